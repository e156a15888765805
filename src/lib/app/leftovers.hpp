#pragma once
// Files that a process leaves in the data directory only when it ends mid-write.
#include <filesystem>
#include <functional>

#include "files/file_system.hpp"

namespace sonvale {

/// Removes, anywhere below the data directory, the temporary files of stores and of the
/// sound pack's unpacking whose process no longer runs (a crash, a power cut or a quit
/// during an installation left them). Symbolic links are not followed; failures are
/// ignored, as the next start tries again.
void remove_leftovers(const std::filesystem::path& data_dir,
                      const std::function<bool(long pid)>& is_running = files::process_is_running);

}  // namespace sonvale
