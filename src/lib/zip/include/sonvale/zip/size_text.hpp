// Sizes as the user reads them in failure texts.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "texts/host_texts.hpp"

namespace sonvale::zip {

// "1 GiB", "1.5 MiB", "12 KiB", "512 bytes" (the unit in the host's language): the largest binary unit that gives at least
// 1, with one decimal when the value is not whole in that unit.
inline std::string size_text(std::uint64_t bytes) {
    const std::string bytes_unit(host_text(Text::size_bytes));
    const char* const units[] = {bytes_unit.c_str(), "KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
    int unit = 0;
    std::uint64_t scale = 1;
    while (unit < 6 && bytes / scale >= 1024) {
        scale *= 1024;
        ++unit;
    }
    char text[64];
    if (bytes % scale == 0) {
        std::snprintf(text, sizeof text, "%llu %s", static_cast<unsigned long long>(bytes / scale), units[unit]);
    } else {
        std::snprintf(text, sizeof text, "%.1f %s", static_cast<double>(bytes) / static_cast<double>(scale),
                      units[unit]);
    }
    return text;
}

}  // namespace sonvale::zip
