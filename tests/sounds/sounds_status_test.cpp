/*
 * Checks how the sound library's folder and installed state are worked out, using real folders in
 * a temporary directory and a fake shell that supplies the paths. The presence of silence.wav in a
 * sounds folder decides whether a library counts as installed. Each case lays out its files first,
 * then builds the shell and asks for the status, either directly or through a helper that turns a
 * failure into an exception. The table of shipped and downloaded libraries also checks which
 * folders the page may read, so the two answers are tested against the same layout.
 */
#include "sounds/sounds_status.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "fake_shell.hpp"
#include "files/file_system.hpp"
#include "links.hpp"
#include "temp_dir.hpp"

namespace sonvale {
namespace {

namespace fs = std::filesystem;
using testing::FakeShell;
using testing::TempDir;

// Missing parent folders are made first, since opening the stream would not create them. The
// one-byte content is arbitrary: the tests depend on which paths exist, not on valid audio.
void touch(const fs::path& path) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << "x";
}

nlohmann::ordered_json answer_of(const Shell& shell) {
  CommandResult result = sounds_status(shell);
  const auto* json = std::get_if<nlohmann::ordered_json>(&result);
  // Throwing ends the test with the failure's own text, where dereferencing the null pointer would
  // be undefined.
  if (json == nullptr) throw std::runtime_error(std::get<CommandFailure>(result).text);
  return *json;
}

TEST(SoundsStatus, FreshProfileIsNotInstalledAndCreatesNothing) {
  TempDir home;
  const fs::path data_dir = home.path() / "share" / "org.sonvale.Test";
  FakeShell shell(data_dir);

  const auto first = answer_of(shell);
  // Comparing dumped text pins the member order too: installed comes before sounds_dir.
  EXPECT_EQ(first.dump(),
            nlohmann::ordered_json({{"installed", false}, {"sounds_dir", files::path_to_utf8(data_dir / "sounds")}}).dump());
  EXPECT_EQ(answer_of(shell), first);
  // Looks at the parent of the data directory, so creating even the outer folder would be noticed.
  EXPECT_FALSE(fs::exists(home.path() / "share"));
}

TEST(SoundsStatus, OnlyTheMarkerDecides) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& sounds)> prepare;
    bool installed;
  };
  // GTEST_SKIP returns only from this lambda, so the loop below has to check for the skip itself.
  const auto link = [](const fs::path& target, const fs::path& at) {
    if (!testing::make_link(target, at)) GTEST_SKIP() << testing::kNoLinksHere;
  };
  const std::vector<Case> cases = {
      {"marker only", [](const fs::path& s) { touch(s / "silence.wav"); }, true},
      {"recordings without marker",
       [](const fs::path& s) {
         touch(s / "nature" / "river.mp3");
         touch(s / "alarm.mp3");
       },
       false},
      {"directory named like the marker", [](const fs::path& s) { fs::create_directories(s / "silence.wav"); }, true},
      {"link to a marker elsewhere",
       [&](const fs::path& s) {
         touch(s.parent_path() / "elsewhere.wav");
         fs::create_directories(s);
         link(s.parent_path() / "elsewhere.wav", s / "silence.wav");
       },
       true},
      {"broken link", [&](const fs::path& s) {
         fs::create_directories(s);
         // The target is never created, so the link's own name exists but leads nowhere, which
         // must count as not installed.
         link(s / "missing.wav", s / "silence.wav");
       },
       false},
      {"library is a file", [](const fs::path& s) { touch(s); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir data_dir;
    c.prepare(data_dir.path() / "sounds");
    // Without this return, a link that could not be made would be judged as a missing marker,
    // failing the case that expects true. It ends the whole test, so later cases do not run
    // either.
    if (::testing::Test::IsSkipped()) return;
    FakeShell shell(data_dir.path());
    EXPECT_EQ(answer_of(shell)["installed"], c.installed);
  }
}

// The library shipped beside the program plays until the user downloads a pack, which
// then takes precedence; a folder without the marker (a build that carries no library)
// changes nothing. The page may read the shipped folder only while it holds a library.
TEST(SoundsStatus, TheShippedLibraryStandsInForAMissingPack) {
  // Both data_ answers name the sounds folder in the data directory and differ only in the
  // installed flag.
  enum class Answer { shipped, data_installed, data_missing, failure };
  struct Case {
    const char* name;
    bool data_dir_known;
    bool pack_in_data_dir;
    bool shipped_folder_known;
    bool marker_in_shipped_folder;
    Answer answer;
  };
  const Case cases[] = {
      {"fresh home, library shipped", true, false, true, true, Answer::shipped},
      {"downloaded pack and library shipped", true, true, true, true, Answer::data_installed},
      {"shipped folder without its marker", true, false, true, false, Answer::data_missing},
      {"program that cannot tell where it is", true, false, false, false, Answer::data_missing},
      {"unknown data directory, library shipped", false, false, true, true, Answer::shipped},
      {"unknown data directory, nothing shipped", false, false, true, false, Answer::failure},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir root;
    const fs::path data_dir = root.path() / "home" / "org.sonvale.Test";
    const fs::path shipped = root.path() / "prefix" / "share" / "sonvale" / "sounds";
    if (c.pack_in_data_dir) touch(data_dir / "sounds" / "silence.wav");
    // Written in every case, so a case without the marker tests a folder that exists and holds a
    // recording, not an absent one.
    touch(shipped / "nature" / "river.mp3");
    if (c.marker_in_shipped_folder) touch(shipped / "silence.wav");
    FakeShell shell(c.data_dir_known ? std::optional(data_dir) : std::nullopt);
    if (c.shipped_folder_known) shell.shipped_dir = shipped;

    const CommandResult result = sounds_status(shell);
    if (c.answer == Answer::failure) {
      EXPECT_TRUE(std::holds_alternative<CommandFailure>(result));
    } else {
      const auto expected = c.answer == Answer::shipped
                                ? nlohmann::ordered_json({{"installed", true}, {"sounds_dir", files::path_to_utf8(shipped)}})
                                : nlohmann::ordered_json({{"installed", c.answer == Answer::data_installed},
                                                          {"sounds_dir", files::path_to_utf8(data_dir / "sounds")}});
      EXPECT_EQ(answer_of(shell).dump(), expected.dump());
    }

    // The order matters: data directory first, then the shipped folder. A fresh home still lists
    // its data directory though nothing has created it, and a downloaded pack does not remove the
    // shipped folder from the list. With neither available, the list is empty.
    std::vector<fs::path> readable;
    if (c.data_dir_known) readable.push_back(data_dir);
    if (c.marker_in_shipped_folder) readable.push_back(shipped);
    EXPECT_EQ(readable_folders(shell), readable);
  }
}

TEST(SoundsStatus, UnknownDataDirectoryFails) {
  FakeShell shell(std::nullopt);
  CommandResult result = sounds_status(shell);
  ASSERT_TRUE(std::holds_alternative<CommandFailure>(result));
  EXPECT_EQ(std::get<CommandFailure>(result).text, "unknown path");
  EXPECT_FALSE(resolve_sounds_dir(shell).has_value());
}

#ifdef _WIN32
TEST(SoundsStatus, AnswersInWindowsFormAndUnpairedSurrogatesBecomeReplacementCharacters) {
  // The lone surrogate D800 has no UTF-8 form and becomes EF BF BD, while é becomes C3 A9. The
  // trailing slash must not produce a doubled separator before sounds.
  FakeShell shell(fs::path(L"C:/Users/\u00e9/AppData/Roaming/caf\xD800/app/"));
  EXPECT_EQ(answer_of(shell)["sounds_dir"], "C:\\Users\\\xC3\xA9\\AppData\\Roaming\\caf\xEF\xBF\xBD\\app\\sounds");
}
#else
TEST(SoundsStatus, PathBytesWithoutTextFormBecomeReplacementCharacters) {
  // E9 followed by a slash is not valid UTF-8, so that single byte becomes the three bytes EF BF
  // BD.
  FakeShell shell(fs::path("/nonexistent/caf\xE9/app/"));
  EXPECT_EQ(answer_of(shell)["sounds_dir"], "/nonexistent/caf\xEF\xBF\xBD/app/sounds");
}
#endif

}  // namespace
}  // namespace sonvale
