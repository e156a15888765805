/*
 * Gives a test a fresh directory of its own under the system's temporary path.
 */
#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>

// A temporary directory removed with the fixture.
struct TestDir {
  std::filesystem::path path;
  TestDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "sonvale-test-XXXXXX").string();
    path = mkdtemp(pattern.data());
  }
  ~TestDir() {
    // With an error code, a failed removal cannot throw from the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};
