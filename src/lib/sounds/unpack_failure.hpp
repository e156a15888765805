#pragma once
// What went wrong with unpacking the sound pack, in the words the user reads.
#include <filesystem>
#include <string>

#include "sonvale/zip/archive.hpp"

namespace sonvale {

/// A short sentence for the failure in the host's language, then the reader's or the
/// system's own text on a line of its own. The reader's refusals in the host's language
/// already (unsafe paths, overlapping entries, size limits, too little room) stand as
/// they are.
std::string unpack_failure_text(const zip::Error& error, const std::filesystem::path& data_dir);

}  // namespace sonvale
