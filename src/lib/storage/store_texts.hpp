#pragma once
// What the page shows when a store cannot be read or written: a sentence that names the
// place and, where the user can act on it, the reason; then the system's own text on a
// line of its own.
#include <filesystem>
#include <string>

namespace sonvale {

struct StoreFailure;

/// "Cannot save changes: <folder> (Permission denied)\n<system text>" in the host's
/// language; without a reason the parenthesis is left out.
std::string save_failed_text(const std::filesystem::path& folder, const StoreFailure& failure);

/// "Cannot read <file> (Permission denied)\n<system text>" in the host's language;
/// without a reason the parenthesis is left out.
std::string load_failed_text(const std::filesystem::path& file, const StoreFailure& failure);

}  // namespace sonvale
