/*
 * Converts entry names to UTF-8 along one of two paths chosen by the flag. Flagged names are
 * checked sequence by sequence and copied, with a replacement character for bytes that do not fit;
 * the others are mapped byte by byte through a code page table. Neither path fails: every input,
 * even an empty one, yields a string.
 */
#include "entry_name_encoding.hpp"

#include <array>
#include <cstdint>

namespace sonvale::zip {
namespace {

// Code page 437, bytes 0x80 to 0xFF; the lower half is ASCII.
constexpr std::array<char16_t, 128> kCp437High = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// The size of the code point decides the number of bytes: U+00E9 becomes C3 A9 and U+2591 becomes
// E2 96 91. Surrogates are not checked for; the callers pass only ASCII, table values and U+FFFD.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string decode_cp437(std::span<const std::byte> raw) {
    std::string out;
    out.reserve(raw.size());
    for (std::byte b : raw) {
        const auto value = std::to_integer<unsigned>(b);
        // Byte 0x82 uses table index 2, which is U+00E9.
        append_utf8(out, value < 0x80 ? value : kCp437High[value - 0x80]);
    }
    return out;
}

// Length of the well-formed UTF-8 sequence starting at raw[i], or 0.
std::size_t utf8_sequence_length(std::span<const std::byte> raw, std::size_t i) {
    const auto at = [&](std::size_t k) { return std::to_integer<unsigned>(raw[k]); };
    const unsigned lead = at(i);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned low = 0x80, high = 0xBF;  // allowed range of the second byte
    // C0 and C1 are left out because they could only begin overlong forms of ASCII; 80 to BF are
    // continuation bytes and cannot lead.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // A smaller second byte would encode a value below U+10000, which belongs in three bytes.
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    // Must come before the reads below, which would otherwise run past the end of a cut-off name.
    if (raw.size() - i < length) return 0;
    if (at(i + 1) < low || at(i + 1) > high) return 0;
    for (std::size_t k = 2; k < length; ++k) {
        if ((at(i + k) & 0xC0) != 0x80) return 0;
    }
    return length;
}

std::string sanitize_utf8(std::span<const std::byte> raw) {
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size();) {
        const std::size_t length = utf8_sequence_length(raw, i);
        if (length == 0) {
            append_utf8(out, 0xFFFD);
            // Skips just one byte so that valid text right after a bad lead byte survives: E2 41
            // gives U+FFFD and "A". A cut-off E2 82 therefore gives two replacements.
            ++i;
            continue;
        }
        for (std::size_t k = 0; k < length; ++k) out += static_cast<char>(raw[i + k]);
        i += length;
    }
    return out;
}

}  // namespace

std::string decode_entry_name(std::span<const std::byte> raw, bool utf8_flag) {
    return utf8_flag ? sanitize_utf8(raw) : decode_cp437(raw);
}

}  // namespace sonvale::zip
