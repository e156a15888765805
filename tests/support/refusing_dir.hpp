#pragma once
// A folder that refuses writes for real, root included (the tests run as root in CI,
// and root ignores permissions).
#include <filesystem>
#include <optional>
#include <string>

namespace sonvale::testing {

enum class Refusal {
  no_permission,   // root: the folder made immutable (chattr +i); others: no write permission
  read_only_disk,  // a read-only bind mount of the folder over itself
  full_disk,       // a small file system of its own over the folder, filled up
};

/// Makes an existing folder refuse writes while the object lives; what the folder held
/// stays readable. Mounting needs root.
class RefusingDir {
 public:
  /// Why this refusal cannot be made here, or none when it can.
  static std::optional<std::string> unavailable(Refusal how);

  RefusingDir(std::filesystem::path dir, Refusal how);  // throws when it cannot
  ~RefusingDir();
  RefusingDir(const RefusingDir&) = delete;
  RefusingDir& operator=(const RefusingDir&) = delete;

 private:
  std::filesystem::path dir_;
  Refusal how_;
};

}  // namespace sonvale::testing
