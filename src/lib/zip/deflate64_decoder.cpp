/*
 * Decompresses a Deflate64 stream as a resumable state machine: decode fills the caller's buffer
 * and may stop inside a stored block or a match, whose remainder stays in members until the next
 * call. Block headers set the phase and the Huffman tables, BitReader hands out the bits, and
 * output bytes also go into a circular window from which matches are copied. Bit reads must follow
 * the stream's order, because each one moves the shared position. Damaged input ends in an
 * exception, not a return value.
 */
#include "deflate64_decoder.hpp"

#include <algorithm>

#include "errors.hpp"

namespace sonvale::zip {
namespace {

// Sizes the per-length counters in build; a length must also fit the low four bits of a table
// entry.
constexpr unsigned kMaxCodeBits = 15;
constexpr unsigned kEndOfBlock = 256;

[[noreturn]] void corrupt() { throw corrupt_data("corrupt deflate64 stream"); }

// Length symbols 257..285. Deflate64 gives 285 sixteen extra bits on base 3.
constexpr std::array<std::uint16_t, 29> kLengthBase = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                                       31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 3};
constexpr std::array<std::uint8_t, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                       2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 16};
// Distance symbols 0..31; 30 and 31 reach into the second half of the 64 KiB window.
constexpr std::array<std::uint32_t, 32> kDistanceBase = {
    1,    2,    3,    4,    5,    7,     9,     13,    17,    25,    33,    49,    65,    97,    129,   193,
    257,  385,  513,  769,  1025, 1537,  2049,  3073,  4097,  6145,  8193,  12289, 16385, 24577, 32769, 49153};
// A distance is its base plus this many extra bits. Symbol 31 reaches at most 49153 + 16383 =
// 65536, exactly the window size.
constexpr std::array<std::uint8_t, 32> kDistanceExtra = {0, 0, 0, 0, 1, 1, 2,  2,  3,  3,  4,  4,  5,  5,  6,  6,
                                                         7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14};
// Order in which a dynamic block lists the code-length code's lengths.
constexpr std::array<std::uint8_t, 19> kCodeLengthOrder = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5,
                                                           11, 4, 12, 3, 13, 2, 14, 1, 15};

// Huffman codes arrive first bit first, while the reader puts the first bit lowest, so a code is
// flipped before it indexes a table: 110 (6) with length 3 becomes 011 (3).
unsigned reverse_bits(unsigned code, unsigned length) {
    unsigned reversed = 0;
    for (unsigned i = 0; i < length; ++i) {
        reversed = (reversed << 1) | (code & 1);
        code >>= 1;
    }
    return reversed;
}

// Peeks as many bits as the longest code has, then consumes only the length of the code found.
// Near the end of the input the peek may include padding zeros, which become an error only if the
// code itself uses them.
unsigned decode_symbol(BitReader& bits, const HuffmanTable& table) {
    const std::uint16_t entry = table.lookup(bits.peek(table.max_bits()));
    // A real entry has a length of at least 1 in its low bits, so 0 can only mean that no code was
    // assigned.
    if (entry == 0) corrupt();
    bits.consume(entry & 0xF);
    return entry >> 4;
}

// Built on first use and then shared. Symbols 286 and 287 get lengths because the fixed code needs
// them to fill its space; start_match rejects them if they occur.
const HuffmanTable& fixed_literal_lengths() {
    static const HuffmanTable table = [] {
        std::array<std::uint8_t, 288> lengths{};
        std::fill(lengths.begin(), lengths.begin() + 144, 8);
        std::fill(lengths.begin() + 144, lengths.begin() + 256, 9);
        std::fill(lengths.begin() + 256, lengths.begin() + 280, 7);
        std::fill(lengths.begin() + 280, lengths.end(), 8);
        HuffmanTable built;
        built.build(lengths);
        return built;
    }();
    return table;
}

const HuffmanTable& fixed_distances() {
    static const HuffmanTable table = [] {
        std::array<std::uint8_t, 32> lengths{};
        lengths.fill(5);
        HuffmanTable built;
        built.build(lengths);
        return built;
    }();
    return table;
}

}  // namespace

// Numbers the codes by length, then by symbol. Lengths {1, 2, 2} give codes 0, 10 and 11; in the
// four-slot table, symbol 0 fills slots 0 and 2, symbol 1 slot 1 and symbol 2 slot 3. No length
// may exceed kMaxCodeBits, since lengths index the counters unchecked.
bool HuffmanTable::build(std::span<const std::uint8_t> lengths) {
    std::array<unsigned, kMaxCodeBits + 1> count{};
    for (std::uint8_t length : lengths) ++count[length];
    count[0] = 0;

    int left = 1;  // code space still free at the current length
    max_bits_ = 0;
    for (unsigned length = 1; length <= kMaxCodeBits; ++length) {
        // Each further bit doubles the free codes. Three codes of length 1 would leave 2 - 3 = -1
        // and are refused.
        left = left * 2 - static_cast<int>(count[length]);
        if (left < 0) return false;
        if (count[length] != 0) max_bits_ = length;
    }

    std::array<unsigned, kMaxCodeBits + 2> next_code{};
    for (unsigned length = 1; length <= kMaxCodeBits; ++length) {
        next_code[length + 1] = (next_code[length] + count[length]) << 1;
    }

    // With no codes at all, max_bits_ is 0 and a single zero slot remains. A block without matches
    // may therefore have an empty distance table; only using it is an error.
    table_.assign(std::size_t{1} << max_bits_, 0);
    for (std::size_t symbol = 0; symbol < lengths.size(); ++symbol) {
        const unsigned length = lengths[symbol];
        if (length == 0) continue;
        const unsigned code = reverse_bits(next_code[length]++, length);
        const auto entry = static_cast<std::uint16_t>(symbol << 4 | length);
        // Every index whose low `length` bits are this code decodes to it.
        for (std::size_t index = code; index < table_.size(); index += std::size_t{1} << length) table_[index] = entry;
    }
    return true;
}

// Loads bytes while a whole one still fits, leaving at least 57 bits buffered, enough for the
// largest request of 32. Past the end it loads zeros and still advances next_byte_.
void BitReader::refill() {
    while (buffered_ <= 56) {
        const std::uint64_t value = next_byte_ < input_.size() ? std::to_integer<std::uint64_t>(input_[next_byte_]) : 0;
        buffer_ |= value << buffered_;
        ++next_byte_;
        buffered_ += 8;
    }
}

std::uint32_t BitReader::peek(unsigned count) {
    if (buffered_ < count) refill();
    return static_cast<std::uint32_t>(buffer_ & ((std::uint64_t{1} << count) - 1));
}

void BitReader::consume(unsigned count) {
    if (buffered_ < count) refill();
    buffer_ >>= count;
    buffered_ -= count;
    consumed_bits_ += count;
    // Padding zeros look like ordinary buffered bits, so only this count against the real input
    // size reveals a truncated stream.
    if (consumed_bits_ > std::uint64_t{input_.size()} * 8) corrupt();
}

void BitReader::copy_bytes(std::uint8_t* out, std::size_t n) {
    // Whole bytes still in the bit buffer come first, then straight from the input.
    while (n > 0 && buffered_ >= 8) {
        *out++ = static_cast<std::uint8_t>(take(8));
        --n;
    }
    if (n == 0) return;
    // next_byte_ is tested first because padding can carry it past the end, where the unsigned
    // subtraction would wrap.
    if (next_byte_ > input_.size() || input_.size() - next_byte_ < n) corrupt();
    std::copy_n(reinterpret_cast<const std::uint8_t*>(input_.data()) + next_byte_, n, out);
    next_byte_ += n;
    // This path bypasses consume, so the count is updated here; alignment and the end-of-input
    // check depend on it.
    consumed_bits_ += std::uint64_t{n} * 8;
}

// The window starts as zeros, but start_match refuses distances beyond the bytes produced so far,
// so these are never copied out.
Deflate64Decoder::Deflate64Decoder(std::span<const std::byte> input) : bits_(input), window_(kWindowSize) {}

void Deflate64Decoder::emit(std::uint8_t value, std::byte* out, std::size_t& produced) {
    out[produced++] = std::byte{value};
    window_[window_pos_++ & (kWindowSize - 1)] = value;
    ++total_out_;
}

std::size_t Deflate64Decoder::decode(std::byte* out, std::size_t n) {
    std::size_t produced = 0;
    while (produced < n) {
        if (copy_left_ > 0) {
            // A match can be up to 65538 bytes long, so it may span several calls; copy_left_
            // carries the rest.
            const std::size_t count = std::min<std::size_t>(copy_left_, n - produced);
            for (std::size_t i = 0; i < count; ++i) {
                // Copying one byte at a time lets a match overlap its own output: distance 1 and
                // length 5 repeat the last byte five times. At distance 65536 the source is the
                // slot about to be overwritten, read just before emit replaces it.
                emit(window_[(window_pos_ - copy_distance_) & (kWindowSize - 1)], out, produced);
            }
            copy_left_ -= static_cast<std::uint32_t>(count);
            continue;
        }
        switch (phase_) {
            case Phase::done: return produced;
            case Phase::block_header:
                // The flag describes the block that has just ended, so it is tested before another
                // header is read.
                if (last_block_) {
                    phase_ = Phase::done;
                } else {
                    read_block_header();
                }
                break;
            case Phase::stored: {
                if (stored_left_ == 0) {
                    phase_ = Phase::block_header;
                    break;
                }
                const std::size_t count = std::min<std::size_t>(stored_left_, n - produced);
                auto* target = reinterpret_cast<std::uint8_t*>(out + produced);
                bits_.copy_bytes(target, count);
                // Stored bytes enter the window too, since matches in later blocks may refer to
                // them.
                for (std::size_t i = 0; i < count; ++i) window_[window_pos_++ & (kWindowSize - 1)] = target[i];
                produced += count;
                total_out_ += count;
                stored_left_ -= static_cast<std::uint32_t>(count);
                break;
            }
            case Phase::huffman: {
                const unsigned symbol = decode_symbol(bits_, literal_lengths_);
                if (symbol < 256) {
                    emit(static_cast<std::uint8_t>(symbol), out, produced);
                } else if (symbol == kEndOfBlock) {
                    phase_ = Phase::block_header;
                } else {
                    start_match(symbol);
                }
                break;
            }
        }
    }
    return produced;
}

void Deflate64Decoder::read_block_header() {
    last_block_ = bits_.take(1) == 1;
    switch (bits_.take(2)) {
        case 0: {
            bits_.align_to_byte();
            const std::uint32_t length = bits_.take(16);
            const std::uint32_t complement = bits_.take(16);
            // The length is followed by its bitwise complement: 0x0005 must be paired with 0xFFFA.
            if ((length ^ 0xFFFF) != complement) corrupt();
            stored_left_ = length;
            phase_ = Phase::stored;
            break;
        }
        case 1:
            // Copied rather than referenced, because a later dynamic block rebuilds these members
            // in place.
            literal_lengths_ = fixed_literal_lengths();
            distances_ = fixed_distances();
            phase_ = Phase::huffman;
            break;
        case 2:
            read_dynamic_tables();
            phase_ = Phase::huffman;
            break;
        default: corrupt();
    }
}

// Reads the lengths of a small code first, then uses that code to read the literal and distance
// code lengths as one run-length coded sequence.
void Deflate64Decoder::read_dynamic_tables() {
    const unsigned literal_count = bits_.take(5) + 257;
    const unsigned distance_count = bits_.take(5) + 1;  // up to 32 in deflate64
    const unsigned code_length_count = bits_.take(4) + 4;
    if (literal_count > 286) corrupt();

    std::array<std::uint8_t, 19> code_length_lengths{};
    for (unsigned i = 0; i < code_length_count; ++i) {
        code_length_lengths[kCodeLengthOrder[i]] = static_cast<std::uint8_t>(bits_.take(3));
    }
    HuffmanTable code_lengths;
    if (!code_lengths.build(code_length_lengths)) corrupt();

    std::array<std::uint8_t, 286 + 32> lengths{};
    const unsigned total = literal_count + distance_count;
    for (unsigned i = 0; i < total;) {
        const unsigned symbol = decode_symbol(bits_, code_lengths);
        if (symbol < 16) {
            lengths[i++] = static_cast<std::uint8_t>(symbol);
            continue;
        }
        std::uint8_t value = 0;
        unsigned repeat = 0;
        if (symbol == 16) {
            if (i == 0) corrupt();  // nothing to repeat
            // The previous length may belong to the literal table even when the run continues into
            // the distance table, as both share one sequence.
            value = lengths[i - 1];
            repeat = 3 + bits_.take(2);
        } else if (symbol == 17) {
            repeat = 3 + bits_.take(3);
        } else {
            repeat = 11 + bits_.take(7);
        }
        // Keeps a run inside the announced total and so inside the array: with 5 lengths left, a
        // run of 11 is refused.
        if (repeat > total - i) corrupt();
        std::fill_n(lengths.begin() + i, repeat, value);
        i += repeat;
    }
    if (lengths[kEndOfBlock] == 0) corrupt();  // the block could never end

    const std::span<const std::uint8_t> all(lengths.data(), total);
    if (!literal_lengths_.build(all.first(literal_count))) corrupt();
    if (!distances_.build(all.subspan(literal_count))) corrupt();
}

// Only records the match; decode does the copying. Symbol 269 has index 12, base 19 and 2 extra
// bits, so extra bits of 3 give length 22.
void Deflate64Decoder::start_match(unsigned length_symbol) {
    const unsigned length_index = length_symbol - 257;
    if (length_index >= kLengthBase.size()) corrupt();  // 286 and 287 are not codes
    const std::uint32_t length = kLengthBase[length_index] + bits_.take(kLengthExtra[length_index]);

    const unsigned distance_symbol = decode_symbol(bits_, distances_);
    const std::uint32_t distance = kDistanceBase[distance_symbol] + bits_.take(kDistanceExtra[distance_symbol]);
    if (distance > total_out_) corrupt();  // reaches back before the first byte

    copy_left_ = length;
    copy_distance_ = distance;
}

std::unique_ptr<Decoder> make_deflate64_decoder(std::span<const std::byte> compressed) {
    return std::make_unique<Deflate64Decoder>(compressed);
}

}  // namespace sonvale::zip
