/*
 * Checks where the program looks for the sounds shipped with it: first the pure mapping from an
 * executable's path to a folder, with sample paths for each system, then the lookup for the
 * running test program itself.
 */
#include "sounds/shipped_library.hpp"

#include <gtest/gtest.h>

namespace sonvale {
namespace {

namespace fs = std::filesystem;

TEST(ShippedLibrary, LiesWhereTheSystemsLayoutPutsItBesideTheProgram) {
  const struct {
    const char* executable;
    const char* folder;
  } cases[] = {
#ifdef _WIN32
      {"C:\\Users\\u\\AppData\\Local\\Programs\\Sonvale\\sonvale.exe", "C:\\Users\\u\\AppData\\Local\\Programs\\Sonvale\\sounds"},
      {"D:/portable/Sonvale/sonvale.exe", "D:\\portable\\Sonvale\\sounds"},  // unpacked zip, written with "/"
#else
      {"/usr/bin/sonvale", "/usr/share/sonvale/sounds"},
      {"/opt/sonvale/bin/sonvale", "/opt/sonvale/share/sonvale/sounds"},
      {"/home/u/.local/bin/sonvale", "/home/u/.local/share/sonvale/sounds"},
#endif
  };
  // Comparing native() compares the exact text. Path equality would accept either separator on
  // Windows and miss an answer that kept the "/".
  for (const auto& c : cases)
    EXPECT_EQ(shipped_sounds_dir_for(c.executable).native(), fs::path(c.folder).native()) << c.executable;
}

// The running program finds its own executable: this test program's.
TEST(ShippedLibrary, TheRunningProgramLooksBesideItsOwnExecutable) {
  const std::optional<fs::path> folder = locate_shipped_sounds_dir();
  ASSERT_TRUE(folder.has_value());
  EXPECT_TRUE(folder->is_absolute());
  // With an error code, equivalent returns false for a path that does not exist instead of
  // throwing, so the check fails and prints the folder.
  std::error_code error;
#ifdef _WIN32
  EXPECT_TRUE(fs::equivalent(folder->parent_path(), SONVALE_TEST_PROGRAM_DIR, error)) << folder->string();
#else
  // <exe dir>/../share/sonvale/sounds: three levels up is the executable folder's parent.
  EXPECT_TRUE(fs::equivalent(folder->parent_path().parent_path().parent_path(),
                             fs::path(SONVALE_TEST_PROGRAM_DIR).parent_path(), error))
      << folder->string();
#endif
}

}  // namespace
}  // namespace sonvale
