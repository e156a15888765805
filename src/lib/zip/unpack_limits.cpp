#include "unpack_limits.hpp"

#include <algorithm>
#include <limits>
#include <vector>

#include "entry_path.hpp"
#include "files/file_system.hpp"
#include "sonvale/zip/size_text.hpp"
#include "texts/host_texts.hpp"

namespace sonvale::zip {

namespace {

// Entries that share compressed bytes let a small archive expand many times over,
// each file passing its own CRC; a well-formed archive stores every entry once.
bool entries_overlap(const Archive& archive) {
    std::vector<Archive::Span> spans;
    spans.reserve(archive.size());
    for (std::size_t index = 0; index < archive.size(); ++index) spans.push_back(archive.stored_span(index));
    std::sort(spans.begin(), spans.end(), [](const auto& a, const auto& b) { return a.begin < b.begin; });
    for (std::size_t i = 1; i < spans.size(); ++i) {
        if (spans[i].begin < spans[i - 1].end) return true;
    }
    return false;
}

// Unsafe names are refused in their turn; this only looks at names that pass.
bool names_reserved_path(const Archive& archive, const UnpackOptions& options) {
    if (!options.is_reserved) return false;
    for (const Entry& entry : archive.entries()) {
        if (!is_safe_entry_name(entry.name)) continue;
        // Compared as the system compares names: "STORE.JSON" is "store.json" on Windows.
        for (const std::string& component : entry_path_components(entry.name))
            if (options.is_reserved(files::file_name_key(component))) return true;
    }
    return false;
}

// Sizes claimed by a hostile archive may add up past the type's range: they stop at its top.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    return b > kMax - a ? kMax : a + b;
}

std::uint64_t total_file_size(const Archive& archive) {
    std::uint64_t total = 0;
    for (const Entry& entry : archive.entries()) {
        if (!entry.is_directory) total = saturating_add(total, entry.uncompressed_size);
    }
    return total;
}

}  // namespace

void check_unpack_limits(const Archive& archive, const UnpackOptions& options,
                         std::optional<std::uint64_t> free_bytes) {
    if (names_reserved_path(archive, options))
        throw Error(Error::Kind::unsafe_path, std::string(host_text(Text::archive_unsafe_path)));
    if (entries_overlap(archive))
        throw Error(Error::Kind::overlapping_entries, std::string(host_text(Text::archive_overlapping_entries)));
    const std::uint64_t total = total_file_size(archive);
    if (total > options.max_total_size) {
        throw Error(Error::Kind::too_large, host_text(Text::archive_too_large, {size_text(options.max_total_size)}));
    }
    if (!free_bytes) return;
    const std::uint64_t needed = saturating_add(total, options.free_space_margin);
    if (needed > *free_bytes) {
        throw Error(Error::Kind::no_space,
                    host_text(Text::archive_no_space, {size_text(needed), size_text(*free_bytes)}));
    }
}

}  // namespace sonvale::zip
