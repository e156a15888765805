/*
 * Turns percent-encoded text into bytes and, in a separate pass, bytes into valid UTF-8. Decoding
 * neither checks nor repairs what it produces, so a caller that needs text passes the result on to
 * the second function. Malformed input is no error in either: a broken escape stays literal and a
 * broken sequence becomes U+FFFD.
 */
#include "serving/percent_decode.hpp"

#include <cstdint>

namespace sonvale {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes the sequence at i. Returns its length when it is valid; otherwise sets
// `invalid` to the length of its maximal valid prefix (at least 1), which is replaced
// by one U+FFFD as Unicode recommends.
std::size_t utf8_sequence_length(std::string_view s, std::size_t i, std::size_t& invalid) {
  const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
  const std::uint8_t lead = byte(i);
  invalid = 1;
  if (lead < 0x80) return 1;
  std::size_t length;
  // Bounds for the second byte only. The leads E0, ED, F0 and F4 narrow them to shut out overlong
  // forms, surrogates and values above U+10FFFF.
  std::uint8_t low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  for (std::size_t k = 1; k < length; ++k) {
    if (i + k >= s.size()) return 0;
    const std::uint8_t b = byte(i + k);
    const bool ok = k == 1 ? (b >= low && b <= high) : (b >= 0x80 && b <= 0xBF);
    if (!ok) return 0;
    invalid = k + 1;
  }
  return length;
}

}  // namespace

std::string percent_decode_bytes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits must lie inside the text, so "%4" at the end stays as it is. Decoded bytes are
    // not scanned again: "%2541" gives "%41".
    if (text[i] == '%' && i + 2 < text.size()) {
      const int hi = hex_value(text[i + 1]), lo = hex_value(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

std::string to_valid_utf8(std::string_view bytes) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    std::size_t invalid = 1;
    if (const std::size_t n = utf8_sequence_length(bytes, i, invalid)) {
      out.append(bytes.substr(i, n));
      i += n;
    } else {
      out.append(kReplacement);
      // Skips only the valid prefix, so the byte that broke the sequence is examined afresh: E2 82
      // 41 gives one U+FFFD, then "A".
      i += invalid;
    }
  }
  return out;
}

}  // namespace sonvale
