/*
 * Runs whole installations of a sound pack, from the download over a local HTTPS server to the
 * files on disk, and checks the answer, the progress events and what lies in the data folder. A
 * test builds an archive, serves it, creates a FakeShell on a temporary data folder and calls
 * install_sound_pack; text_of turns the result into one comparable string. Hostile servers and
 * archives run in a child process so that memory can be measured and the folder compared before
 * and after. The last test goes through PackInstallations, which adds cancelling.
 */
#include "sounds/sound_pack_installer.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <memory>
#include <thread>
#include <sstream>

#include "bridge/tray_contract.hpp"
#include "sounds/pack_installations.hpp"
#include "child_run.hpp"
#include "fake_shell.hpp"
#include "https_test_server.hpp"
#include "refusing_dir.hpp"
#include "run_process.hpp"
#include "temp_dir.hpp"

namespace sonvale {
namespace {

namespace fs = std::filesystem;
using testing::FakeShell;

// Tests that make their archives with the build machine's tools run only where it can.
#define NEEDS_BUILD_TOOLS() \
  if (!testing::can_run_build_tools()) GTEST_SKIP() << testing::kNoBuildTools
using testing::HttpsTestServer;
using testing::Refusal;
using testing::RefusingDir;
using testing::TempDir;

// The stream is a temporary, so the file is closed by the end of the statement and can be read or
// zipped straight away.
void write_file(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// A missing file reads as an empty string, so comparing with a text that is not empty also shows
// that the file exists.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Every path below `root` with the content of its files.
std::map<std::string, std::string> snapshot(const fs::path& root) {
  std::map<std::string, std::string> found;
  // A data folder may not exist yet; the iterator would throw on it, so it counts as empty.
  if (!fs::exists(root)) return found;
  // Folders are recorded too, so an empty one left behind still makes two snapshots differ.
  for (const auto& item : fs::recursive_directory_iterator(root))
    found[fs::relative(item.path(), root).string()] = item.is_regular_file() ? read_file(item.path()) : "<dir>";
  return found;
}

// Writes an archive with Python's zipfile, which keeps names as they are given.
void write_zip_with_python(const fs::path& zip, const std::vector<std::string>& names, const fs::path& work) {
  // With -c, sys.argv[1] is the archive and the rest are the names. Entries are written in the
  // order given, each with the content "x"; tests that depend on entry order rely on this.
  std::vector<std::string> argv = {"python3", "-c",
                                   "import sys, zipfile\n"
                                   "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                                   "    for name in sys.argv[2:]: z.writestr(name, 'x')\n",
                                   zip.string()};
  argv.insert(argv.end(), names.begin(), names.end());
  ASSERT_EQ(testing::run_process(argv, work), 0);
}

// The server serves the whole suite, while the temporary folders are new for each test. Archives
// are built in work_, apart from the data folder, so they never show up in what is checked there.
class SoundPackInstaller : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = std::make_unique<HttpsTestServer>(); }
  static void TearDownTestSuite() { server_.reset(); }

  // Zips `files` (path → content) with Info-ZIP and serves the result as `name`.
  fs::path serve_pack(const std::string& name, const std::map<std::string, std::string>& files) {
    // zip runs inside this folder, so the relative paths become the entry names. They are passed
    // in the map's sorted order, not in the order a test lists them.
    const fs::path source = work_.path() / ("src-" + name);
    std::vector<std::string> argv = {"zip", "-q", "-X", (work_.path() / name).string()};
    for (const auto& [path, content] : files) {
      write_file(source / path, content);
      argv.push_back(path);
    }
    // EXPECT, since ASSERT returns without a value and cannot be used in a function that returns a
    // path.
    EXPECT_EQ(testing::run_process(argv, source), 0);
    server_->put_file_from(name, work_.path() / name);
    return work_.path() / name;
  }

  static PackRequest request_for(const std::string& path) {
    PackRequest request;
    request.url = server_->url(path);
    request.ca_file = server_->ca_file();
    return request;
  }

  // Failures get a prefix, so a failure text can't be mistaken for an answer. The ordered JSON
  // keeps its keys in insertion order, which makes the dumped text comparable.
  static std::string text_of(const CommandResult& result) {
    if (const auto* failure = std::get_if<CommandFailure>(&result)) return "failure: " + failure->text;
    return std::get<nlohmann::ordered_json>(result).dump();
  }

  // The answer a finished installation must give. It names the sounds folder inside the data
  // folder even when installed is false.
  std::string status_text(bool installed) const {
    return nlohmann::ordered_json({{"installed", installed}, {"sounds_dir", (data_dir_ / "sounds").string()}}).dump();
  }

  static std::unique_ptr<HttpsTestServer> server_;
  TempDir work_;
  TempDir home_;
  // Built from home_, which therefore has to be declared before it. The fixture does not create
  // the folder, so tests can tell whether an installation did.
  fs::path data_dir_ = home_.path() / "share" / "org.sonvale.Test";
};

std::unique_ptr<HttpsTestServer> SoundPackInstaller::server_;

TEST_F(SoundPackInstaller, InstallsThePackAndReportsTheEnd) {
  NEEDS_BUILD_TOOLS();
  const fs::path pack = serve_pack("full.zip", {{"sounds/silence.wav", "RIFF"},
                                                {"sounds/nature/river.mp3", "river"},
                                                {"sounds/alarm.mp3", "alarm"}});
  FakeShell shell(data_dir_);

  EXPECT_EQ(text_of(install_sound_pack(shell, request_for("/files/full.zip"))), status_text(true));
  EXPECT_EQ(read_file(data_dir_ / "sounds" / "nature" / "river.mp3"), "river");
  EXPECT_EQ(read_file(data_dir_ / "sounds" / "alarm.mp3"), "alarm");
  // The archive's size on disk is both the amount downloaded and the total expected in the single
  // final report.
  const auto size = std::to_string(fs::file_size(pack));
  const std::vector<std::string> reports = shell.payloads_sent(kSoundsDownloadProgress);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], R"({"downloaded_bytes":)" + size + R"(,"total_bytes":)" + size + R"(,"bytes_per_sec":0.0,"done":true})");
}

TEST_F(SoundPackInstaller, ADownloadedPackGoesToTheDataFolderAndTakesOverFromTheShippedLibrary) {
  NEEDS_BUILD_TOOLS();
  serve_pack("over.zip", {{"sounds/silence.wav", "RIFF"}, {"sounds/nature/river.mp3", "downloaded"}});
  const fs::path shipped = work_.path() / "prefix" / "share" / "sonvale" / "sounds";
  write_file(shipped / "silence.wav", "RIFF");
  write_file(shipped / "nature" / "river.mp3", "shipped");
  // Taken before the installation, so that the comparison at the end shows the shipped library
  // untouched, down to its file contents.
  const auto shipped_before = snapshot(shipped);
  FakeShell shell(data_dir_);
  shell.shipped_dir = shipped;

  EXPECT_EQ(text_of(install_sound_pack(shell, request_for("/files/over.zip"))), status_text(true));
  EXPECT_EQ(read_file(data_dir_ / "sounds" / "nature" / "river.mp3"), "downloaded");
  EXPECT_EQ(snapshot(shipped), shipped_before);
}

TEST_F(SoundPackInstaller, PackWithoutMarkerInstallsButIsNotInstalled) {
  NEEDS_BUILD_TOOLS();
  serve_pack("no-marker.zip", {{"sounds/rain/thunder.mp3", "thunder"}});
  FakeShell shell(data_dir_);
  // The installation succeeds, yet the status says not installed: that depends on
  // sounds/silence.wav, which this pack lacks.
  EXPECT_EQ(text_of(install_sound_pack(shell, request_for("/files/no-marker.zip"))), status_text(false));
  EXPECT_EQ(read_file(data_dir_ / "sounds" / "rain" / "thunder.mp3"), "thunder");
}

TEST_F(SoundPackInstaller, SecondInstallOverwritesAndKeepsEarlierFiles) {
  NEEDS_BUILD_TOOLS();
  serve_pack("first.zip", {{"sounds/silence.wav", "one"}, {"sounds/old.mp3", "old"}});
  serve_pack("second.zip", {{"sounds/silence.wav", "two"}, {"sounds/new.mp3", "new"}});
  // Stands for the program's own store, which lies beside the sounds folder and must survive both
  // installations.
  write_file(data_dir_ / "sonvale.v1.json", "{}");
  FakeShell shell(data_dir_);
  EXPECT_EQ(text_of(install_sound_pack(shell, request_for("/files/first.zip"))), status_text(true));
  EXPECT_EQ(text_of(install_sound_pack(shell, request_for("/files/second.zip"))), status_text(true));
  EXPECT_EQ(read_file(data_dir_ / "sounds" / "silence.wav"), "two");
  // Installing merges into the folder: a file the second pack does not have stays.
  EXPECT_EQ(read_file(data_dir_ / "sounds" / "old.mp3"), "old");
  EXPECT_EQ(read_file(data_dir_ / "sounds" / "new.mp3"), "new");
  EXPECT_EQ(read_file(data_dir_ / "sonvale.v1.json"), "{}");
}

TEST_F(SoundPackInstaller, UnsafeEntryNameFails) {
  NEEDS_BUILD_TOOLS();
  // Info-ZIP strips "../", so this archive is written by Python's zipfile.
  const fs::path pack = work_.path() / "unsafe.zip";
  write_zip_with_python(pack, {"sounds/first.mp3", "../escaped.wav"}, work_.path());
  server_->put_file_from("unsafe.zip", pack);
  FakeShell shell(data_dir_);
  EXPECT_EQ(text_of(install_sound_pack(shell, request_for("/files/unsafe.zip"))), "failure: 压缩包路径非法");
  // The entry before the bad name has already been written and is not taken back; the failure only
  // stops what follows.
  EXPECT_EQ(read_file(data_dir_ / "sounds" / "first.mp3"), "x");
  // Joined to the data folder, "../escaped.wav" would land in its parent, so that is where to
  // look.
  EXPECT_FALSE(fs::exists(data_dir_.parent_path() / "escaped.wav"));
}

// A hostile server or archive must cost neither memory nor disk: each case runs in a
// child process whose peak memory is measured, against a data directory holding only
// the store, which must be all it holds afterwards.
struct HostileCase {
  std::string path;
  std::string answer;
};

class HostilePacks : public SoundPackInstaller {
 protected:
  // 8 << 20 is 8 MiB, the limit named in the expected failure text; a change here has to be made
  // there too.
  static constexpr std::uint64_t kMaxSize = 8 << 20;
  static constexpr std::uint64_t kMemorySlack = 32 << 20;  // TLS, libcurl, the test itself

  // Each case starts from the same folder contents, since the comparison after every case would
  // already have failed on a leftover.
  void expect_refused(const std::vector<HostileCase>& cases) {
    write_file(data_dir_ / "sonvale.v1.json", "{}");
    const auto before = snapshot(data_dir_);
    for (const HostileCase& c : cases) {
      SCOPED_TRACE(c.path);
      PackRequest request = request_for(c.path);
      request.max_size = kMaxSize;
      const testing::ChildOutcome outcome = testing::run_in_child(
          [&] {
            // The shell is created inside the child, so its event bus runs in the process whose
            // memory is measured. Only the returned text is compared here.
            FakeShell shell(data_dir_);
            return text_of(install_sound_pack(shell, request));
          },
          std::chrono::seconds(120));
      // Stops at a child that ran out of time, because its text and memory figures would say
      // nothing.
      ASSERT_TRUE(outcome.finished) << "still running at the time limit";
      EXPECT_EQ(outcome.text, c.answer);
      // The bound is 8 + 32 = 40 MiB, so a buffer sized by the announced 100 GiB, or one that
      // grows with an endless body, would break it.
      EXPECT_LT(outcome.peak_growth_bytes, kMaxSize + kMemorySlack);
      EXPECT_EQ(snapshot(data_dir_), before);
    }
  }
};

TEST_F(HostilePacks, ServersAreRefused) {
  const std::string too_large = "failure: 下载失败: 声音包大于 8 MiB 的上限";
  const std::string redirect_refused = "failure: 下载失败: HTTP 302 Found";
  // The first redirect below points to this existing file, with "https" cut to "http" by replacing
  // five characters. If it were followed, the answer would no longer be the bare status 302.
  server_->put_file("pack.zip", "not reached");
  expect_refused({
      {"/endless?chunked=1", too_large},
      {"/endless", too_large},                      // no length, ends only when the server closes
      {"/endless?length=107374182400", too_large},  // announces 100 GiB
      {"/status/302?location=" + server_->url("/files/pack.zip").replace(0, 5, "http"), redirect_refused},
      {"/status/302?location=HTTP://127.0.0.1:1/files/pack.zip", redirect_refused},
      {"/status/302?location=file:///etc/passwd", redirect_refused},
  });
}

TEST_F(HostilePacks, ArchivesAreRefused) {
  NEEDS_BUILD_TOOLS();
  const fs::path fixtures = SONVALE_ZIP_FIXTURES;
  server_->put_file_from("overlapping.zip", fixtures / "overlapping.zip");
  server_->put_file_from("declared-5gib.zip", fixtures / "declared-5gib.zip");
  std::vector<HostileCase> cases = {
      {"/files/overlapping.zip", "failure: 压缩包条目重叠"},
      {"/files/declared-5gib.zip", "failure: 压缩包解压后大于 4 GiB 的上限"},
  };
  // Entries that would take the store's place, or that of its temporary, come first or
  // last: either way nothing is written.
  int i = 0;
  // The names try to put a folder where the store file is, to replace the file itself, and to
  // climb out of sounds to a name like that of its temporary.
  for (const char* shadow : {"sonvale.v1.json/", "sonvale.v1.json", "sounds/../sonvale.v1.json.tmp-7/x.mp3"}) {
    const std::string name = "shadow-" + std::to_string(++i) + ".zip";
    // Two good entries stand before the bad one. If they stayed on disk, the snapshot would show a
    // sounds folder and the case would fail.
    write_zip_with_python(work_.path() / name, {"sounds/silence.wav", "sounds/a.mp3", shadow}, work_.path());
    server_->put_file_from(name, work_.path() / name);
    cases.push_back({"/files/" + name, "failure: 压缩包路径非法"});
  }
  expect_refused(cases);
}

TEST_F(SoundPackInstaller, TheMarkerIsWrittenOnlyOnceEveryOtherFileIsWhole) {
  NEEDS_BUILD_TOOLS();
  // The marker comes first in the archive; the entry after it is damaged.
  const fs::path pack = work_.path() / "damaged.zip";
  write_zip_with_python(pack, {"sounds/silence.wav", "sounds/a.mp3", "sounds/b.mp3"}, work_.path());
  std::string bytes = read_file(pack);
  // Finds the second record of the archive's central directory: the inner search gives the first
  // signature, and + 4 moves past it. The entries hold only "x", so the signature cannot turn up
  // in their content.
  const std::size_t second_central = bytes.find("PK\x01\x02", bytes.find("PK\x01\x02") + 4);
  // XOR with a value other than zero always changes the byte, so the checksum is certain to be
  // wrong.
  bytes[second_central + 16] ^= 0x55;  // the CRC-32 of sounds/a.mp3
  server_->put_file("damaged.zip", bytes);
  FakeShell shell(data_dir_);
  EXPECT_EQ(text_of(install_sound_pack(shell, request_for("/files/damaged.zip"))),
            "failure: 声音包已损坏，请重试。\nInvalid checksum");
  // The marker is first in the archive and undamaged, so its absence shows that it isn't written
  // in archive order. Otherwise a half-unpacked pack would count as installed.
  EXPECT_FALSE(fs::exists(data_dir_ / "sounds" / "silence.wav"));
}

TEST_F(SoundPackInstaller, WithoutTheMainWindowInstallsSilently) {
  NEEDS_BUILD_TOOLS();
  serve_pack("quiet.zip", {{"sounds/silence.wav", "RIFF"}});
  FakeShell shell(data_dir_, /*has_main_window=*/false);
  EXPECT_EQ(text_of(install_sound_pack(shell, request_for("/files/quiet.zip"))), status_text(true));
  // Without a window named "main" no progress is sent, though the answer is the same as with one.
  EXPECT_TRUE(shell.payloads_sent(kSoundsDownloadProgress).empty());
}

TEST_F(SoundPackInstaller, DemoPackGivesTheWholeLibrary) {
  NEEDS_BUILD_TOOLS();
  const fs::path pack = work_.path() / "demo.zip";
  ASSERT_EQ(testing::run_process({"python3", std::string(SONVALE_SOUND_PACK_TOOLS_DIR) + "/make_demo_pack.py",
                                  pack.string(), "--seconds", "1"},
                                 work_.path()),
            0);
  server_->put_file_from("demo.zip", pack);
  FakeShell shell(data_dir_);
  EXPECT_EQ(text_of(install_sound_pack(shell, request_for("/files/demo.zip"))), status_text(true));
  std::size_t files = 0;
  // Adds 1 for a file and 0 for a folder, so the folders of the library are not counted.
  for (const auto& entry : fs::recursive_directory_iterator(data_dir_ / "sounds")) files += entry.is_regular_file();
  EXPECT_EQ(files, 83u);  // 82 recordings and the marker
  EXPECT_GT(fs::file_size(data_dir_ / "sounds" / "things" / "clock.mp3"), 1000u);
}

TEST_F(SoundPackInstaller, FailuresBeforeUnpackingLeaveTheDiskAlone) {
  server_->put_file("garbage.zip", std::string(5000, 'g'));
  struct Case {
    std::string path;
    std::optional<fs::path> data_dir;
    std::string expected_start;
  };
  // The same garbage file is used with and without a data folder: without one the answer is about
  // the path, with one it is about the archive.
  const std::vector<Case> cases = {
      {"/status/404", data_dir_, "failure: 下载失败: HTTP 404 Not Found"},
      {"/files/garbage.zip", std::nullopt, "failure: unknown path"},
      {"/files/garbage.zip", data_dir_, "failure: 下载的文件不是 ZIP 压缩包，无法安装。\ninvalid Zip archive: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    FakeShell shell(c.data_dir);
    const std::string answer = text_of(install_sound_pack(shell, request_for(c.path)));
    EXPECT_EQ(answer.rfind(c.expected_start, 0), 0u) << answer;
    // Not even an empty sounds folder may be left behind.
    EXPECT_FALSE(fs::exists(data_dir_ / "sounds"));
  }
}

TEST_F(SoundPackInstaller, ADiskThatRefusesThePackIsToldInChinese) {
  NEEDS_BUILD_TOOLS();
  serve_pack("small.zip", {{"sounds/silence.wav", "RIFF"}, {"sounds/rain/x.mp3", "x"}});
  struct Case {
    Refusal how;
    std::string expected_start;
  };
  const std::string cannot_save = "failure: 无法保存声音包：" + data_dir_.string();
  for (const Case& c : {Case{Refusal::no_permission, cannot_save + "（权限不足）\n"},
                        Case{Refusal::read_only_disk, cannot_save + "（磁盘为只读）\n"},
                        // Too little room is found before anything is written.
                        Case{Refusal::full_disk, "failure: 磁盘空间不足: 解压需要 "}}) {
    // A skip leaves the whole test, not just this round, so cases placed after an unavailable one
    // do not run.
    SCOPED_TRACE(c.expected_start);
    // The cases that need root come last.
    if (auto why = RefusingDir::unavailable(c.how)) GTEST_SKIP() << *why;
    // The folder has to exist before it can be made to refuse. The refusal is set up anew in each
    // round and ends with it.
    fs::create_directories(data_dir_);
    RefusingDir refusing(data_dir_, c.how);
    FakeShell shell(data_dir_);
    const std::string answer = text_of(install_sound_pack(shell, request_for("/files/small.zip")));
    EXPECT_EQ(answer.rfind(c.expected_start, 0), 0u) << answer;
    EXPECT_FALSE(fs::exists(data_dir_ / "sounds" / "silence.wav"));
  }
}

TEST_F(SoundPackInstaller, ACancelledInstallationLeavesNothingAndTheNextOneRuns) {
  NEEDS_BUILD_TOOLS();
  serve_pack("pack.zip", {{"sounds/silence.wav", "RIFF"}});
  // This and the shell are declared before the future, whose destructor waits for the task; the
  // task therefore never outlives what it refers to.
  PackInstallations installations;
  FakeShell shell(data_dir_);
  // A download that trickles in, stopped by the user.
  auto trickling = std::async(std::launch::async, [&] {
    return text_of(installations.install(shell, request_for("/slow/pack.zip?chunk=10&interval_ms=200"), {}));
  });
  while (shell.payloads_sent(kSoundsDownloadProgress).empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // Called only after a first progress event has come, so the cancel meets a download that is
  // really under way.
  installations.cancel();
  ASSERT_EQ(trickling.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_EQ(trickling.get().rfind("failure: 下载已取消。\n", 0), 0u);
  // Nothing in this test creates the data folder, so finding it here would mean the cancelled
  // installation had made it.
  EXPECT_FALSE(fs::exists(data_dir_));

  // What is asked for after the cancel runs as usual.
  EXPECT_EQ(text_of(installations.install(shell, request_for("/files/pack.zip"), {})), status_text(true));
}

}  // namespace
}  // namespace sonvale
