/*
 * Draws random names under the system's temporary directory until one gives a new folder, and
 * holds its path until the destructor removes the tree. It cannot be copied, since two owners
 * would remove the same folder.
 */
#pragma once
// A fresh directory for one test, removed with everything in it afterwards.
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

#include "links.hpp"

namespace sonvale::testing {

class TempDir {
 public:
  TempDir() {
    std::random_device random;
    // A name already taken and a failed creation both leave path_ empty and lead to the next draw.
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
      const std::filesystem::path candidate =
          std::filesystem::temp_directory_path() / ("sonvale-test-" + std::to_string(random()));
      std::error_code error;
      if (std::filesystem::create_directory(candidate, error)) path_ = candidate;  // false: it existed
    }
    if (path_.empty()) throw std::runtime_error("cannot create a temporary directory");
  }
  ~TempDir() { remove_all_not_following_links(path_); }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace sonvale::testing
