// What an archive may cost before any of it is written.
#pragma once

#include <cstdint>
#include <optional>

#include "sonvale/zip/archive.hpp"
#include "sonvale/zip/unpack.hpp"

namespace sonvale::zip {

// Throws Error when a safe entry name passes through a component that
// options.is_reserved refuses (unsafe_path), when entries share stored bytes
// (overlapping_entries), when the file entries total more than
// options.max_total_size (too_large), or more than free_bytes less
// options.free_space_margin (no_space; not checked without free_bytes). Local
// headers that do not fit throw as Archive::open does.
void check_unpack_limits(const Archive& archive, const UnpackOptions& options,
                         std::optional<std::uint64_t> free_bytes);

}  // namespace sonvale::zip
