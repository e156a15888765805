// Unpacking the sound pack into the data directory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "sonvale/zip/archive.hpp"

namespace sonvale::zip {

// Whether an entry name may be unpacked: no NUL, no drive or network prefix,
// no leading separator ("/" or "\"), no ".." that would climb above the
// top folder when the components are read from left to right, and no
// component that the system takes for something other than a file of that
// name (files::is_plain_file_name: devices, streams, trailing dots on Windows).
bool is_safe_entry_name(std::string_view name);

struct UnpackOptions {
    // The largest total of the file entries' sizes. The sizes come from the
    // central directory, and every entry is held to its size as it is read.
    std::uint64_t max_total_size = std::uint64_t{4} << 30;
    // Room to leave on the data directory's file system beyond the files.
    std::uint64_t free_space_margin = std::uint64_t{64} << 20;
    // A path component that no entry may name or pass through (files of the
    // data directory that are not the archive's to replace); an archive with
    // such an entry is refused as an unsafe path. Components are given in the
    // form in which the system compares names (lower case on Windows).
    std::function<bool(std::string_view component)> is_reserved;
    // The entry written after all others, as its components joined by "/"
    // (a marker that says the rest is complete); empty for none.
    std::string write_last;
};

// Unpacks every entry, in central-directory order, below data_dir, which is
// created with its parents. Directory entries become folders; file entries
// are written beside their target under a temporary name, synced to disk and
// renamed into place once their CRC-32 checked out, so a failed entry never
// leaves a half-written file and an existing file stays intact. An existing
// symbolic link at a target is replaced, not followed; a symbolic link below
// data_dir that leads outside it is refused as an unsafe path. The entry
// options.write_last comes after every other entry is durably in place.
//
// Before anything is written, the archive is refused when an entry takes a
// reserved path, when entries overlap in the archive, when its files total
// more than options.max_total_size, or more than the free space of data_dir's
// file system less options.free_space_margin.
//
// Throws Error at the first failure; entries before it stay written. Files
// that the archive does not name are left alone.
void unpack_archive(std::span<const std::byte> archive_bytes, const std::filesystem::path& data_dir,
                    const UnpackOptions& options = {});

// The process that wrote a temporary file of the unpacker, from the file's
// name: its id, 0 for a name of an earlier version that carries none, and
// none for names that are not the unpacker's. Such a file outlives its
// process only when the process ended while unpacking.
std::optional<long> unpack_leftover_owner(std::string_view file_name);

}  // namespace sonvale::zip
