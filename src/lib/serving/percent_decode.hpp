#pragma once
#include <string>
#include <string_view>

namespace sonvale {

/// Decodes %XX escapes into bytes. A "%" not followed by two hex digits stays as it is.
std::string percent_decode_bytes(std::string_view text);

/// Replaces every byte sequence that is not valid UTF-8 by U+FFFD.
std::string to_valid_utf8(std::string_view bytes);

}  // namespace sonvale
