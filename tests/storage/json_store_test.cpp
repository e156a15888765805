#include "storage/json_store.hpp"

#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>
#include <sstream>

#include "files/file_system.hpp"
#include "refusing_dir.hpp"
#include "speaking.hpp"
#include "temp_dir.hpp"

using namespace sonvale;
using sonvale::testing::Refusal;
using sonvale::testing::RefusingDir;
using sonvale::testing::TempDir;
namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as "", the same as an empty one, so a test that must tell
// them apart has to check existence separately.
std::string read(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Gives bare file names in whatever order the system lists them. Comparing the whole vector is
// therefore dependable only where a single entry is expected.
std::vector<fs::path> entries(const fs::path& dir) {
  std::vector<fs::path> out;
  for (const auto& entry : fs::directory_iterator(dir)) out.push_back(entry.path().filename());
  return out;
}

}  // namespace

TEST(JsonStore, RoundTripsValuesInTheirMemberOrder) {
  TempDir tmp;
  const fs::path file = tmp.path() / "data" / "sonvale.v1.json";
  {
    // The block ends this store before the next one loads, so the second can only know the value
    // from the disk.
    JsonStore store(file);
    ASSERT_FALSE(store.load());  // missing file: empty store
    EXPECT_FALSE(store.get("state"));
    // The members are deliberately not in alphabetical order: a sorting JSON type would put
    // "globalVolume" before "version" and fail the comparison below.
    store.set("state", OrderedJson::parse(R"({"version":1,"globalVolume":0.6,"presets":[],"mix":[]})"));
    ASSERT_FALSE(store.save());  // creates the folder too
  }
  JsonStore again(file);
  ASSERT_FALSE(again.load());
  const auto state = again.get("state");
  ASSERT_TRUE(state);
  EXPECT_EQ(state->dump(), R"({"version":1,"globalVolume":0.6,"presets":[],"mix":[]})");
  // Only the store file is left: no temporary files beside it.
  EXPECT_EQ(entries(file.parent_path()), std::vector<fs::path>{"sonvale.v1.json"});
}

TEST(JsonStore, UnreadableFileIsKeptAsideNeverOverwritten) {
  // The cases are JSON cut off midway, text that is no JSON, valid JSON whose top level is an
  // array instead of an object, and an empty file.
  for (const std::string damaged : {"{\"state\": {\"version\": 1", "not json", "[1,2,3]", ""}) {
    TempDir tmp;
    const fs::path file = tmp.path() / "sonvale.v1.json";
    // The temporary stream closes at the end of this statement, so the text is on disk before load
    // reads it.
    std::ofstream(file) << damaged;
    JsonStore store(file);
    ASSERT_FALSE(store.load()) << damaged;
    EXPECT_FALSE(store.get("state"));
    // Where it went is told once.
    const auto aside = store.take_kept_aside();
    ASSERT_TRUE(aside);
    EXPECT_EQ(read(*aside), damaged);
    EXPECT_FALSE(store.take_kept_aside());
    // The store stays usable after the damaged file has moved: this save writes a new file under
    // the old name, and the copy set aside must not change.
    store.set("state", 1);
    ASSERT_FALSE(store.save());

    int kept = 0;
    for (const auto& name : entries(tmp.path())) {
      if (name.string().rfind("sonvale.v1.json.unreadable-", 0) == 0) {
        ++kept;
        EXPECT_EQ(read(tmp.path() / name), damaged);
      }
    }
    EXPECT_EQ(kept, 1) << damaged;
    EXPECT_EQ(OrderedJson::parse(read(file))["state"], 1);
  }
}

// The disk fills up in the middle of a save: a child process may write no file beyond a
// few kilobytes (a limit that holds for root too), so the save's temporary file is cut
// short while the store is written.
TEST(JsonStore, FailedSaveLeavesThePreviousFileWhole) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no limit on the size of a process's files to fill the disk with";
#else
  TempDir tmp;
  const fs::path file = tmp.path() / "store.json";
  JsonStore store(file);
  store.load();
  store.set("a", 1);
  ASSERT_FALSE(store.save());
  const std::string saved = read(file);
  // The value alone is 65536 bytes, far beyond the 4096 the child may write, while the file saved
  // before fits easily.
  store.set("a", std::string(64 * 1024, 'x'));

  // The child inherits the store with the large value already set. Limiting only the child leaves
  // the test process free to write files afterwards.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);  // the write fails instead of ending the process
    const rlimit room{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &room);
    // The exit code is the child's only report: 0 when the save failed with system error 27, file
    // too large, and 1 otherwise. Leaving through _exit skips the exit handlers inherited from the
    // test process.
    const auto error = store.save();
    ::_exit(error && error->text.find("(os error 27)") != std::string::npos ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the save reports the full disk";
  EXPECT_EQ(read(file), saved);
  EXPECT_EQ(entries(tmp.path()), std::vector<fs::path>{"store.json"}) << "no temporary file is left";
#endif
}

TEST(JsonStore, FailuresAreReportedAsTexts) {
  // Both cases hold for root too, who ignores permissions.
  TempDir tmp;
  std::ofstream(tmp.path() / "plain-file") << "x";
  JsonStore below_a_file(tmp.path() / "plain-file" / "store.json");
  // A path that leads through a plain file loads like a missing file, as an empty store. The
  // trouble shows only when save needs a folder there.
  EXPECT_FALSE(below_a_file.load());
  below_a_file.set("a", 1);
  const auto error = below_a_file.save();
  ASSERT_TRUE(error);
  EXPECT_EQ(error->error, std::errc::not_a_directory);
  EXPECT_NE(error->text.find("(os error 20)"), std::string::npos) << error->text;

  // A folder where the file should be is neither read nor replaced.
  fs::create_directories(tmp.path() / "store.json" / "inner");
  JsonStore folder(tmp.path() / "store.json");
  EXPECT_TRUE(folder.load().has_value());
  folder.set("a", 1);
  EXPECT_TRUE(folder.save().has_value());
  EXPECT_TRUE(fs::is_directory(tmp.path() / "store.json" / "inner"));
}

TEST(StoreRegistry, OpensStoresByNameInsideTheDataDirectoryOnly) {
  TempDir tmp;
  StoreRegistry stores(tmp.path());
  auto store = stores.open("sonvale.v1.json");
  EXPECT_EQ(store->file(), tmp.path() / "sonvale.v1.json");
  EXPECT_EQ(stores.open("sonvale.v1.json"), store);  // one handle per name
  EXPECT_EQ(stores.find("sonvale.v1.json"), store);
  EXPECT_EQ(stores.find("other.json"), nullptr);
  // Besides paths that are absolute or climb upwards, this refuses a leading "./", a trailing
  // slash, a name without the .json ending and a bare ".json" with nothing before it.
  for (const char* bad : {"", "../x.json", "/etc/x.json", "a/../../x.json", "./x.json", "x", "x.json/", ".json"})
    EXPECT_THROW(stores.open(bad), std::runtime_error) << bad;
  // Without a data directory even a well-formed name is refused, since there is no folder to put
  // the store in.
  EXPECT_THROW(StoreRegistry(std::nullopt).open("x.json"), std::runtime_error);
}

TEST(StoreRegistry, NamesAreJudgedAsTheSystemJudgesThem) {
#ifdef _WIN32
  constexpr bool on_windows = true;
#else
  constexpr bool on_windows = false;
#endif
  // Windows reads these as a drive, a way up, a device or an alternate stream; elsewhere
  // they are plain file names inside the data directory.
  for (const char* name : {"C:x.json", "a\\..\\..\\x.json", "CON.json", "sub/nul.json", "x/a:b.json", "a./b.json"}) {
    EXPECT_EQ(is_safe_store_name(name), !on_windows) << name;
  }
  EXPECT_TRUE(is_safe_store_name("预设/sonvale.v1.json"));
  TempDir tmp;
  StoreRegistry stores(tmp.path());
  stores.open("预设/混音.json")->set("k", 1);
  stores.save_all([](const std::string& line) { ADD_FAILURE() << line; });
  // The u8 literals fix the encoding of the expected names, so the check does not depend on the
  // system's narrow character set. The subfolder has to be created by the save.
  EXPECT_TRUE(fs::exists(tmp.path() / fs::path(u8"预设") / fs::path(u8"混音.json")));
}

TEST(StoreRegistry, SaveAllWritesEveryOpenStoreAndReportsFailures) {
  TempDir tmp;
  StoreRegistry stores(tmp.path());
  stores.open("a.json")->set("k", "a");
  stores.open("b.json")->set("k", "b");
  std::ofstream(tmp.path() / "c") << "a file where a folder should be";
  // Opening succeeds, because loading treats the path below a plain file as missing. Only the save
  // fails, which gives the single log line expected below.
  stores.open("c/c.json")->set("k", "c");  // cannot be written
  std::vector<std::string> log;
  stores.save_all([&](const std::string& line) { log.push_back(line); });
  EXPECT_EQ(OrderedJson::parse(read(tmp.path() / "a.json"))["k"], "a");
  EXPECT_EQ(OrderedJson::parse(read(tmp.path() / "b.json"))["k"], "b");
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].rfind("failed to save store", 0), 0u) << log[0];
}

TEST(StoreRegistry, SavesRunOnTheWriterInOrderAndAllAreWrittenAtExit) {
  TempDir tmp;
  StoreRegistry stores(tmp.path());
  auto store = stores.open("a.json");
  struct Answer {
    int value;
    std::thread::id thread;
    bool ok;
  };
  // Guards the answers while the callbacks add to them from the writer's thread.
  std::mutex mutex;
  std::vector<Answer> answers;
  for (int i = 0; i < 200; ++i) {
    store->set("k", i);
    // The counter is captured by value because the callback may run after the loop has moved on.
    // The answers and the mutex are captured by reference and must outlive every callback.
    stores.save_later("a.json", [&, i](std::optional<std::string> error) {
      std::lock_guard lock(mutex);
      answers.push_back({i, std::this_thread::get_id(), !error});
    });
  }
  // This is also the point of synchronisation: the answers are read below without the lock, which
  // relies on every callback having run before save_all returns.
  stores.save_all([](const std::string& line) { ADD_FAILURE() << line; });

  // Every caller is answered by the time the stores are written at exit, in the order
  // asked, off the caller's thread, and the file holds the last value.
  ASSERT_EQ(answers.size(), 200u);
  for (std::size_t i = 0; i < answers.size(); ++i) {
    EXPECT_EQ(answers[i].value, static_cast<int>(i));
    EXPECT_NE(answers[i].thread, std::this_thread::get_id());
    EXPECT_TRUE(answers[i].ok);
  }
  EXPECT_EQ(OrderedJson::parse(read(tmp.path() / "a.json"))["k"], 199);

  // After the last writing, a save is done at once.
  store->set("k", "late");
  // Starting from a text makes nullopt proof that the callback ran without an error before
  // save_later returned.
  std::optional<std::string> late = "not answered";
  stores.save_later("a.json", [&](std::optional<std::string> error) { late = error; });
  EXPECT_EQ(late, std::nullopt);
  EXPECT_EQ(OrderedJson::parse(read(tmp.path() / "a.json"))["k"], "late");
}

namespace {

// Saves on the registry's writer and waits for the text the page would receive.
std::optional<std::string> save_and_wait(StoreRegistry& stores, const std::string& name) {
  // The callback refers to this local promise, which works because get blocks until the answer is
  // set. A save that was never answered would hang the test here.
  std::promise<std::optional<std::string>> answer;
  stores.save_later(name, [&](std::optional<std::string> error) { answer.set_value(std::move(error)); });
  return answer.get_future().get();
}

// Without a newline, find gives npos and substr returns the whole text.
std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

}  // namespace

TEST(StoreRegistry, ASaveTheDiskRefusesNamesTheFolderAndTheReasonAndKeepsTheFile) {
  struct Case {
    Refusal how;
    const char* reason;
  };
  for (const Case& c : {Case{Refusal::no_permission, "权限不足"}, Case{Refusal::read_only_disk, "磁盘为只读"},
                        Case{Refusal::full_disk, "磁盘已满"}}) {
    SCOPED_TRACE(c.reason);
    // The cases that need root come last.
    if (auto why = RefusingDir::unavailable(c.how)) GTEST_SKIP() << *why;
    TempDir tmp;
    const fs::path data = tmp.path() / "data";
    fs::create_directory(data);
    StoreRegistry stores(data);
    const auto store = stores.open("sonvale.v1.json");
    store->set("a", 1);
    // Puts a good file with the value 1 in place while the folder still accepts writes, so there
    // is something for the refused save to preserve.
    ASSERT_EQ(save_and_wait(stores, "sonvale.v1.json"), std::nullopt);
    {
      RefusingDir refusing(data, c.how);
      // From here memory holds 2 while the file holds 1. The save after this block sets nothing
      // again, so finding 2 on disk shows that the refused save did not lose the change.
      store->set("a", 2);
      const auto error = save_and_wait(stores, "sonvale.v1.json");
      ASSERT_TRUE(error);
      EXPECT_EQ(first_line(*error), "无法保存更改：" + data.string() + "（" + c.reason + "）");
      EXPECT_NE(error->find("(os error "), std::string::npos) << "the system's own text follows: " << *error;
      EXPECT_EQ(OrderedJson::parse(read(data / "sonvale.v1.json"))["a"], 1);
    }
    // Once the disk takes writes again, so does the store.
    EXPECT_EQ(save_and_wait(stores, "sonvale.v1.json"), std::nullopt);
    EXPECT_EQ(OrderedJson::parse(read(data / "sonvale.v1.json"))["a"], 2);
  }
}

// The text the page shows is in the host's language as it is when the save fails.
TEST(StoreRegistry, ASaveFailureIsToldInTheHostsLanguage) {
  if (auto why = RefusingDir::unavailable(Refusal::read_only_disk)) GTEST_SKIP() << *why;
  sonvale::testing::Speaking english(Language::en);
  TempDir tmp;
  StoreRegistry stores(tmp.path());
  const auto store = stores.open("sonvale.v1.json");
  store->set("a", 1);
  RefusingDir refusing(tmp.path(), Refusal::read_only_disk);
  const auto error = save_and_wait(stores, "sonvale.v1.json");
  ASSERT_TRUE(error);
  EXPECT_EQ(first_line(*error), "Cannot save changes: " + tmp.path().string() + " (The disk is read-only)");
}

#ifdef _WIN32
namespace {

// Another program (a virus scanner, the search indexer) holding a file open as they do,
// letting others read it but neither write, delete nor replace it; it lets go from
// another thread after `hold`.
class HeldOpen {
 public:
  HeldOpen(const fs::path& file, std::chrono::milliseconds hold)
      : handle_(CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr)) {
    if (handle_ != INVALID_HANDLE_VALUE)
      releaser_ = std::thread([this, hold] {
        std::this_thread::sleep_for(hold);
        CloseHandle(handle_);
      });
  }
  ~HeldOpen() {
    if (releaser_.joinable()) releaser_.join();
  }
  bool holds() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
  std::thread releaser_;
};

}  // namespace
#endif

// Windows refuses to replace a file another program holds open: the save waits a moment
// for it, but not for ever.
TEST(StoreRegistry, ASaveWaitsBrieflyForAProgramThatHoldsTheFile) {
#ifndef _WIN32
  GTEST_SKIP() << "only Windows refuses to replace a file that another program holds open";
#else
  using namespace std::chrono_literals;
  TempDir tmp;
  StoreRegistry stores(tmp.path());
  const fs::path file = tmp.path() / "sonvale.v1.json";
  const auto store = stores.open("sonvale.v1.json");
  store->set("a", 1);
  ASSERT_EQ(save_and_wait(stores, "sonvale.v1.json"), std::nullopt);
  {
    HeldOpen held(file, 100ms);
    ASSERT_TRUE(held.holds()) << GetLastError();
    store->set("a", 2);
    EXPECT_EQ(save_and_wait(stores, "sonvale.v1.json"), std::nullopt);
  }
  EXPECT_EQ(OrderedJson::parse(read(file))["a"], 2);
  EXPECT_EQ(entries(tmp.path()), std::vector<fs::path>{"sonvale.v1.json"}) << "no temporary file is left";

  // Held for longer than the save waits (about a second): the save fails and says so,
  // and the file keeps what it had.
  {
    HeldOpen held(file, 3s);
    ASSERT_TRUE(held.holds()) << GetLastError();
    store->set("a", 3);
    const auto error = save_and_wait(stores, "sonvale.v1.json");
    ASSERT_TRUE(error) << "the save waited until the file was let go";
    EXPECT_EQ(first_line(*error), "无法保存更改：" + tmp.path().string() + "（权限不足）");
    EXPECT_NE(error->find("(os error 5)"), std::string::npos) << *error;
  }
  EXPECT_EQ(OrderedJson::parse(read(file))["a"], 2);
  EXPECT_EQ(entries(tmp.path()), std::vector<fs::path>{"sonvale.v1.json"}) << "no temporary file is left";
#endif
}

TEST(StoreRegistry, AStoreThatCannotBeReadIsRefusedWithItsPlaceAndReason) {
  {
    TempDir tmp;
    fs::create_directories(tmp.path() / "sonvale.v1.json" / "inner");
    StoreRegistry stores(tmp.path());
    // Caught by hand instead of with EXPECT_THROW, because the message itself is compared.
    try {
      stores.open("sonvale.v1.json");
      ADD_FAILURE() << "a folder in the store's place was opened";
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(std::string(error.what()),
                "无法读取 " + files::path_to_utf8(tmp.path() / "sonvale.v1.json") + "\n" +
                    files::os_error_text(files::kErrorIsADirectory));
    }
  }
  if (auto why = RefusingDir::unavailable(Refusal::read_only_disk)) GTEST_SKIP() << *why;
  // A damaged file that cannot be moved aside stays where it is, unread.
  TempDir tmp;
  std::ofstream(tmp.path() / "sonvale.v1.json") << "not json";
  // Has to come after the damaged file is written, as the folder takes no writes from here on.
  RefusingDir refusing(tmp.path(), Refusal::read_only_disk);
  StoreRegistry stores(tmp.path());
  try {
    stores.open("sonvale.v1.json");
    ADD_FAILURE() << "a store that could not be kept aside was opened";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(first_line(error.what()), "无法读取 " + (tmp.path() / "sonvale.v1.json").string() + "（磁盘为只读）");
  }
  EXPECT_EQ(read(tmp.path() / "sonvale.v1.json"), "not json");
}

TEST(StoreFileNames, StoresAndTheirTemporariesAreRecognised) {
  struct Case {
    const char* name;
    bool store_file;
    // Set only when the whole rest after ".tmp-" is a number: "sonvale.v1.json.tmp-4242" gives
    // 4242, while "x.json.tmp-" and "x.json.tmp-12a" give none yet still count as store files. In
    // "river.mp3.tmp-12" the number does not help, since no .json name precedes it.
    std::optional<long> temporary_owner;
  };
  for (const Case& c : {Case{"sonvale.v1.json", true, std::nullopt},
                        Case{"sonvale.v1.json.tmp-4242", true, 4242},
                        Case{"sonvale.v1.json.unreadable-20261213T120000Z", true, std::nullopt},
                        Case{"x.json.tmp-", true, std::nullopt},
                        Case{"x.json.tmp-12a", true, std::nullopt},
                        Case{"silence.wav", false, std::nullopt},
                        Case{".json", false, std::nullopt},
                        Case{"river.mp3.tmp-12", false, std::nullopt}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(is_store_file_name(c.name), c.store_file);
    EXPECT_EQ(store_temporary_owner(c.name), c.temporary_owner);
  }
}
