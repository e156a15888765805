// The shipped library on POSIX systems: <prefix>/share/sonvale/sounds beside <prefix>/bin.
#include <system_error>

#include "sounds/shipped_library.hpp"

namespace sonvale {

std::filesystem::path shipped_sounds_dir_for(const std::filesystem::path& executable) {
  // The parent's parent, not "..": the answer is shown to the page as it is.
  return executable.parent_path().parent_path() / "share" / "sonvale" / "sounds";
}

std::optional<std::filesystem::path> locate_shipped_sounds_dir() {
  // The kernel's link names the executable itself, every link on its way resolved.
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || !executable.is_absolute()) return std::nullopt;
  return shipped_sounds_dir_for(executable);
}

}  // namespace sonvale
