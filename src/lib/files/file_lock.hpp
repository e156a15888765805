#pragma once
// An exclusive lock on one file, taken without waiting and held until the lock goes or
// the process ends (a crash included). Advisory: it keeps out only those who ask for it.
// The system calls are in this folder's file for the system.
#include <cstdint>
#include <filesystem>
#include <string>

namespace sonvale::files {

class FileLock {
 public:
  enum class Outcome { Held, HeldElsewhere, Failed };

  /// Opens `file`, creating it when missing, and tries to lock it. Another process
  /// holding it, or another FileLock of this process, gives HeldElsewhere.
  explicit FileLock(const std::filesystem::path& file);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  Outcome outcome() const { return outcome_; }
  /// Why the lock could not be taken at all (Failed), as the system says it.
  const std::string& error() const { return error_; }

 private:
  Outcome outcome_ = Outcome::Failed;
  std::string error_;
  std::intptr_t handle_ = -1;  // the open file, while held
};

}  // namespace sonvale::files
