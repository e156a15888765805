/*
 * Checks the clean-up of files that ended processes left in the data folder, and the process query
 * it can rest on. The first test lays out names to remove and names to keep, runs the clean-up
 * with its own idea of which process lives, then looks at what is still there. The second asks
 * about real processes: this one, one that has just ended, and the id 0.
 */
#include "app/leftovers.hpp"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <fstream>

#include "links.hpp"
#include "temp_dir.hpp"

using namespace sonvale;
using sonvale::testing::TempDir;
namespace fs = std::filesystem;

namespace {

// The id of a process that has just ended.
long ended_process_id() {
#ifdef _WIN32
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // CreateProcessW may write into its command line, so this has to be a writable array and not a
  // literal.
  wchar_t command[] = L"cmd.exe /c exit 0";
  if (!CreateProcessW(nullptr, command, nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                      &process))
    return 0;
  // The id is only useful once the process has ended, hence the wait before the handles are
  // closed.
  WaitForSingleObject(process.hProcess, INFINITE);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<long>(process.dwProcessId);
#else
  const pid_t child = ::fork();
  // _exit leaves at once, so the child runs none of the test program's exit handlers and flushes
  // none of its buffers.
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  // The child has been reaped by now; an unreaped one would still occupy its id and could look
  // alive.
  return child;
#endif
}

}  // namespace

TEST(Leftovers, RemovesWhatEndedProcessesLeftAndNothingElse) {
  TempDir tmp;
  const fs::path data = tmp.path() / "data";
  const std::string alive = std::to_string(files::current_process_id());
  const std::vector<std::string> removed = {
      "sonvale.v1.json.tmp-99999999",
      "sounds/rain/.sonvale-unpack-99999999-0123456789abcdef.part",
      "sounds/.sonvale-unpack-0123456789abcdef.part",  // an earlier version's, owner unknown
  };
  // The river.mp3 entry carries the same dead id as the removed ones and still stays: a temporary
  // suffix alone is not enough.
  const std::vector<std::string> kept = {
      "sonvale.v1.json",
      "sonvale.v1.json.tmp-" + alive,
      "sonvale.v1.json.unreadable-20261213T120000Z",
      "sounds/silence.wav",
      "sounds/.sonvale-unpack-" + alive + "-0123456789abcdef.part",
      "sounds/river.mp3.tmp-99999999",
      "sounds/雨声/雨.mp3",  // names beyond the system's legacy code page do not stop the walk
  };
  for (const auto& name : removed) {
    fs::create_directories((data / name).parent_path());
    std::ofstream(data / name) << "x";
  }
  for (const auto& name : kept) {
    fs::create_directories((data / files::path_from_utf8(name)).parent_path());
    std::ofstream(data / files::path_from_utf8(name)) << "x";
  }
  // A link out of the data directory is not followed.
  fs::create_directories(tmp.path() / "elsewhere");
  std::ofstream(tmp.path() / "elsewhere" / "other.json.tmp-99999999") << "not ours";
  const bool linked = sonvale::testing::make_link(tmp.path() / "elsewhere", data / "link");

  // Only this process counts as alive here, so 99999999 is dead whatever runs on the machine.
  remove_leftovers(data, [&](long pid) { return std::to_string(pid) == alive; });

  for (const auto& name : removed) EXPECT_FALSE(fs::exists(data / name)) << name;
  for (const auto& name : kept) EXPECT_TRUE(fs::exists(data / files::path_from_utf8(name))) << name;
  EXPECT_TRUE(fs::exists(tmp.path() / "elsewhere" / "other.json.tmp-99999999"));
  remove_leftovers(tmp.path() / "missing");  // no data directory yet: nothing to do
  // The skip comes last so that every other check has run even where links cannot be made.
  if (!linked) GTEST_SKIP() << "the link case: " << sonvale::testing::kNoLinksHere;
}

TEST(Leftovers, ProcessesAreAskedWhetherTheyRun) {
  EXPECT_TRUE(files::process_is_running(files::current_process_id()));
  const long ended = ended_process_id();
  // A process that could not be started gives 0 or a negative number, which must not pass for an
  // ended one.
  ASSERT_GT(ended, 0);
  EXPECT_FALSE(files::process_is_running(ended));
  EXPECT_FALSE(files::process_is_running(0));
}
