/*
 * Imports sound files into a temporary data directory and removes them again, checking both the
 * returned outcome and what is left on disk. The Encoded tests make real audio with command line
 * tools in one directory and import it into a second. The other tests do without those tools and
 * write a short WAV head where a sound is needed. An import answers with the sounds added and the
 * error texts, both in the order of the paths given; a removal answers with an error text or
 * nothing. Refusals are expected in Chinese unless a test sets the host's language first.
 */
#include "my_sounds/my_sound_import.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "files/file_system.hpp"
#include "run_process.hpp"
#include "speaking.hpp"
#include "temp_dir.hpp"

namespace sonvale {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// 1,048,576 bytes. The size is passed to the import as an argument, so a test can cross it with a
// small file.
constexpr std::uint64_t kLimit = 1 << 20;

void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string read_file(const fs::path& path) {
  std::ifstream input(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(input), {}};
}

// The head of a WAV file: enough for the signature, whatever follows.
std::string wav_head() { return std::string("RIFF\x24\x00\x00\x00WAVEfmt ", 16); }

// A missing folder yields an empty list, because the error_code overload gives an end iterator
// instead of throwing. The names are sorted since directory order is unspecified.
std::vector<std::string> folder_names(const fs::path& data_dir) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(data_dir / kMySoundsFolder, error))
    names.push_back(files::path_to_utf8(entry.path().filename()));
  std::sort(names.begin(), names.end());
  return names;
}

class Encoded : public ::testing::Test {
 protected:
  // A skip or a failed assertion here keeps the test body from running, so the bodies can rely on
  // tone.wav being there.
  void SetUp() override {
    if (!testing::can_run_build_tools()) GTEST_SKIP() << "makes its files with sox and the encoders";
    ASSERT_EQ(run({"sox", "-n", "-r", "44100", "-c", "1", "-b", "16", "tone.wav", "synth", "0.5", "sine", "440"}), 0);
  }
  // The tools run with the source directory as their working directory, so the bare names in the
  // commands name the same files as at().
  int run(const std::vector<std::string>& argv) { return testing::run_process(argv, source.path()); }
  fs::path at(const std::string& name) const { return source.path() / name; }

  TempDir source;
  TempDir data;
};

// Each format the encoders make is taken in under a name of the host's making with the
// extension of what it is, and named after the user's file.
TEST_F(Encoded, TakesInEveryEncoderFormatAndTellsEachBadFileApart) {
  ASSERT_EQ(run({"lame", "--quiet", "tone.wav", "tone.mp3"}), 0);
  ASSERT_EQ(run({"oggenc", "-Q", "tone.wav", "-o", "tone.ogg"}), 0);
  ASSERT_EQ(run({"opusenc", "--quiet", "tone.wav", "tone.opus"}), 0);
  ASSERT_EQ(run({"flac", "-s", "tone.wav", "-o", "tone.flac"}), 0);
  write_file(at("notes.mp3"), "not a sound at all\n");
  write_file(at("empty.wav"), "");
  // 16 bytes of head plus 1,048,576 zeros is 16 bytes over kLimit. The valid signature makes size
  // the only ground for refusal.
  write_file(at("huge.wav"), wav_head() + std::string(kLimit, '\0'));
  fs::create_directory(at("folder.mp3"));
  // The bytes 0xFF and 0xFE cannot occur in UTF-8, so this name tests both the copying and the
  // later conversion to JSON.
  const fs::path odd_name = at("\xff\xfe-odd.wav");
  fs::copy_file(at("tone.wav"), odd_name);

  const ImportOutcome outcome = import_my_sounds(
      data.path(),
      {at("tone.mp3"), at("notes.mp3"), at("tone.ogg"), at("empty.wav"), at("tone.opus"), at("huge.wav"),
       at("tone.flac"), at("folder.mp3"), at("missing.wav"), at("tone.wav"), odd_name},
      kLimit);

  const std::vector<fs::path> taken = {at("tone.mp3"), at("tone.ogg"), at("tone.opus"), at("tone.flac"), at("tone.wav"), odd_name};
  // This has to stop the test on a mismatch, since the loop below indexes added by the positions
  // in taken.
  ASSERT_EQ(outcome.added.size(), taken.size());
  std::vector<std::string> extensions;
  for (std::size_t i = 0; i < taken.size(); ++i) {
    const ImportedSound& sound = outcome.added[i];
    extensions.push_back(fs::path(sound.file).extension().string());
    // The stored name is 16 characters and the extension: 20 for a .wav, 21 for a .flac.
    EXPECT_EQ(sound.file.size(), 16 + extensions.back().size()) << sound.file;
    EXPECT_EQ(sound.name, files::path_to_utf8(taken[i].stem()));
    EXPECT_EQ(read_file(data.path() / kMySoundsFolder / sound.file), read_file(taken[i])) << sound.file;
  }
  // The .opus file is stored as .ogg because Opus files use the Ogg container; the extension
  // follows the content and not the user's name.
  EXPECT_EQ(extensions, (std::vector<std::string>{".mp3", ".ogg", ".ogg", ".flac", ".wav", ".wav"}));
  // The last element is compared with itself, so this line pins the first four texts and their
  // order. The fifth ends in a reason in brackets that depends on the system, and only its
  // beginning is checked next.
  EXPECT_EQ(outcome.errors, (std::vector<std::string>{"不是音频文件：notes.mp3", "不是音频文件：empty.wav",
                                                      "文件过大：huge.wav", "不是音频文件：folder.mp3",
                                                      outcome.errors[4]}));
  EXPECT_EQ(outcome.errors[4].rfind("无法复制：missing.wav（", 0), 0u) << outcome.errors[4];
  // The same bytes under two names are one file; its first name is what the page knows.
  EXPECT_EQ(outcome.added[4].file, outcome.added[5].file);
  // Six sounds were added but tone.wav and its oddly named copy share a file, which leaves five.
  EXPECT_EQ(folder_names(data.path()).size(), 5u);
  // A name that is not UTF-8 still crosses to the page as text.
  const std::string text = to_json(outcome).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  // The replace handler puts U+FFFD, the bytes EF BF BD, in place of each invalid byte; a strict
  // dump would throw on this name.
  EXPECT_NE(text.find("\xEF\xBF\xBD\xEF\xBF\xBD-odd"), std::string::npos);
}

// Here the repeat comes in a separate call, so the second import has to arrive at the same stored
// name with the first file already in the folder.
TEST_F(Encoded, SameFileTwiceIsOneSound) {
  const auto first = import_my_sounds(data.path(), {at("tone.wav")}, kLimit);
  const auto second = import_my_sounds(data.path(), {at("tone.wav")}, kLimit);
  ASSERT_EQ(first.added.size(), 1u);
  ASSERT_EQ(second.added.size(), 1u);
  EXPECT_EQ(first.added[0].file, second.added[0].file);
  EXPECT_EQ(folder_names(data.path()), std::vector<std::string>{first.added[0].file});
}

// Nowhere to write: one clear message per file, and nothing half-written left behind.
TEST(MySoundImport, UnwritableFolderLeavesNothing) {
  TempDir source, data;
  write_file(source.path() / "a.wav", wav_head());
  // A regular file under the folder's name keeps the folder from being created. Unlike removed
  // permissions, this also stops a privileged user.
  write_file(data.path() / kMySoundsFolder, "a file where the folder belongs");
  const auto outcome = import_my_sounds(data.path(), {source.path() / "a.wav", source.path() / "a.wav"}, kLimit);
  EXPECT_TRUE(outcome.added.empty());
  // The same path is listed twice and refused twice: errors are counted per path given, not per
  // distinct file.
  ASSERT_EQ(outcome.errors.size(), 2u);
  EXPECT_EQ(outcome.errors[0].rfind("无法复制：a.wav（", 0), 0u) << outcome.errors[0];
  std::vector<fs::path> left;
  for (const auto& entry : fs::directory_iterator(data.path())) left.push_back(entry.path().filename());
  EXPECT_EQ(left, std::vector<fs::path>{fs::path(kMySoundsFolder)});
}

TEST(MySoundImport, RemovesOnlyItsOwnFiles) {
  TempDir data;
  fs::create_directories(data.path() / kMySoundsFolder);
  write_file(data.path() / kMySoundsFolder / "0123456789abcdef.wav", wav_head());
  write_file(data.path() / "sonvale.v1.json", "{}");
  // An empty optional means success; otherwise the value is the error text.
  EXPECT_EQ(remove_my_sound(data.path(), "0123456789abcdef.wav"), std::nullopt);
  EXPECT_FALSE(fs::exists(data.path() / kMySoundsFolder / "0123456789abcdef.wav"));
  // Gone already counts as removed.
  EXPECT_EQ(remove_my_sound(data.path(), "0123456789abcdef.wav"), std::nullopt);
  // Two of these names lead from the sounds folder to the real sonvale.v1.json, one of them by way
  // of "sub". The last check shows that the file survived.
  for (const char* outside : {"../sonvale.v1.json", "..", "", "sub/../../sonvale.v1.json"})
    EXPECT_NE(remove_my_sound(data.path(), outside), std::nullopt) << outside;
  EXPECT_TRUE(fs::exists(data.path() / "sonvale.v1.json"));
}

// The refusals the page shows come in the host's language as it is when they are made.
TEST(MySoundImport, RefusalsAreInTheHostsLanguage) {
  testing::Speaking english(Language::en);
  TempDir source, data;
  // 16 bytes, under the limit of 32 used here, so it is refused for its content and not its size.
  write_file(source.path() / "notes.mp3", "not audio at all");
  // 16 + 64 = 80 bytes with a valid signature, so only the limit of 32 refuses it.
  write_file(source.path() / "big.wav", wav_head() + std::string(64, '\0'));
  const auto outcome = import_my_sounds(
      data.path(), {source.path() / "notes.mp3", source.path() / "big.wav", source.path() / "missing.wav"}, 32);
  ASSERT_EQ(outcome.errors.size(), 3u);
  EXPECT_EQ(outcome.errors[0], "Not an audio file: notes.mp3");
  EXPECT_EQ(outcome.errors[1], "File too large: big.wav");
  EXPECT_EQ(outcome.errors[2].rfind("Cannot copy missing.wav (", 0), 0u) << outcome.errors[2];
  EXPECT_EQ(remove_my_sound(data.path(), ".."), "Invalid file name");
}

}  // namespace
}  // namespace sonvale
