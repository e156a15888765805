#pragma once
// The sound library shipped with the program: rendered by the build, installed beside
// the program, read-only. Where it lies follows from where the program's executable is,
// by each system's own layout; the files for each system say which.
#include <filesystem>
#include <optional>

namespace sonvale {

/// The folder a program at `executable` (an absolute path) finds its shipped library
/// in. POSIX: `<exe dir>/../share/sonvale/sounds`, so that /usr and any install prefix
/// work. Windows: `<exe dir>\sounds`, as the installer and the portable zip lay it out.
/// The path is absolute, in the system's form and without "..".
std::filesystem::path shipped_sounds_dir_for(const std::filesystem::path& executable);

/// The same for the running program; none when its executable cannot be found.
std::optional<std::filesystem::path> locate_shipped_sounds_dir();

}  // namespace sonvale
