#include "app/leftovers.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "temp_dir.hpp"

using namespace sonvale;
using sonvale::testing::TempDir;
namespace fs = std::filesystem;

TEST(Leftovers, RemovesWhatEndedProcessesLeftAndNothingElse) {
  TempDir tmp;
  const fs::path data = tmp.path() / "data";
  const std::string alive = std::to_string(::getpid());
  const std::vector<std::string> removed = {
      "sonvale.v1.json.tmp-99999999",
      "sounds/rain/.sonvale-unpack-99999999-0123456789abcdef.part",
      "sounds/.sonvale-unpack-0123456789abcdef.part",  // an earlier version's, owner unknown
  };
  const std::vector<std::string> kept = {
      "sonvale.v1.json",
      "sonvale.v1.json.tmp-" + alive,
      "sonvale.v1.json.unreadable-20261213T120000Z",
      "sounds/silence.wav",
      "sounds/.sonvale-unpack-" + alive + "-0123456789abcdef.part",
      "sounds/river.mp3.tmp-99999999",
  };
  for (const auto& name : removed) {
    fs::create_directories((data / name).parent_path());
    std::ofstream(data / name) << "x";
  }
  for (const auto& name : kept) {
    fs::create_directories((data / name).parent_path());
    std::ofstream(data / name) << "x";
  }
  // A link out of the data directory is not followed.
  fs::create_directories(tmp.path() / "elsewhere");
  std::ofstream(tmp.path() / "elsewhere" / "other.json.tmp-99999999") << "not ours";
  fs::create_directory_symlink(tmp.path() / "elsewhere", data / "link");

  remove_leftovers(data, [&](long pid) { return std::to_string(pid) == alive; });

  for (const auto& name : removed) EXPECT_FALSE(fs::exists(data / name)) << name;
  for (const auto& name : kept) EXPECT_TRUE(fs::exists(data / name)) << name;
  EXPECT_TRUE(fs::exists(tmp.path() / "elsewhere" / "other.json.tmp-99999999"));
  remove_leftovers(tmp.path() / "missing");  // no data directory yet: nothing to do
}

TEST(Leftovers, ProcessesAreAskedWhetherTheyRun) {
  EXPECT_TRUE(process_is_running(::getpid()));
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  EXPECT_FALSE(process_is_running(child));
  EXPECT_FALSE(process_is_running(0));
}
