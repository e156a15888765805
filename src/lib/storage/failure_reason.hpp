#pragma once
// Why the disk refused, in the words the user reads.
#include <optional>
#include <string_view>
#include <system_error>

namespace sonvale {

/// A short reason, in the host's language, for the failures to read or write that a user
/// can act on: "Permission denied" (no permission, or a file made immutable), "The disk
/// is read-only" (a read-only file system) and "The disk is full" (no space or quota left). None for every other error, whose own text then
/// has to do. `error` is a number of files::last_os_error()'s kind in the system
/// category, or std::filesystem's code.
std::optional<std::string_view> disk_failure_reason(std::error_code error);

}  // namespace sonvale
