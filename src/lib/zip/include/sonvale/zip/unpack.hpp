// Unpacking the sound pack into the data directory.
#pragma once

#include <cstddef>
#include <filesystem>
#include <span>
#include <string_view>

#include "sonvale/zip/archive.hpp"

namespace sonvale::zip {

// Whether an entry name may be unpacked: no NUL, no drive or network prefix,
// no leading separator ("/" or "\"), and no ".." that would climb above the
// top folder when the components are read from left to right.
bool is_safe_entry_name(std::string_view name);

// Unpacks every entry, in central-directory order, below data_dir, which is
// created with its parents. Directory entries become folders; file entries
// are written beside their target under a temporary name and renamed into
// place once their CRC-32 checked out, so a failed entry never leaves a
// half-written file and an existing file stays intact. An existing symbolic
// link at a target is replaced, not followed; a symbolic link below data_dir
// that leads outside it is refused as an unsafe path.
//
// Throws Error at the first failure; entries before it stay written. Files
// that the archive does not name are left alone.
void unpack_archive(std::span<const std::byte> archive_bytes, const std::filesystem::path& data_dir);

}  // namespace sonvale::zip
