// Turning the raw bytes of an entry name into UTF-8.
#pragma once

#include <cstddef>
#include <span>
#include <string>

namespace sonvale::zip {

// Names flagged as UTF-8 (general-purpose bit 11) are kept, with each invalid
// sequence replaced by U+FFFD; all other names are code page 437.
std::string decode_entry_name(std::span<const std::byte> raw, bool utf8_flag);

}  // namespace sonvale::zip
