// Deflate64 ("enhanced deflate", method 9): deflate with a 64 KiB window,
// length code 285 meaning 3 plus 16 extra bits, and distance codes 30 and 31
// (14 extra bits each). No packaged library decodes it, so it lives here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "decoder.hpp"

namespace sonvale::zip {

// A canonical Huffman code decoded with one lookup table indexed by the
// code's longest length in bits.
class HuffmanTable {
public:
    // Returns false when the lengths over-subscribe the code space. Codes that
    // leave space unused are accepted; reaching the unused space is an error
    // when decoding.
    bool build(std::span<const std::uint8_t> lengths);

    unsigned max_bits() const { return max_bits_; }
    // Entry for the next max_bits() input bits, least significant first:
    // symbol << 4 | code length, or 0 where no code exists.
    std::uint16_t lookup(std::uint32_t bits) const { return table_[bits]; }

private:
    std::vector<std::uint16_t> table_{0};
    unsigned max_bits_ = 0;
};

// Reads bits least significant first from an input held whole in memory.
// Peeking past the end yields zeros; consuming past it is an error.
class BitReader {
public:
    explicit BitReader(std::span<const std::byte> input) : input_(input) {}

    std::uint32_t peek(unsigned count);   // count <= 32
    void consume(unsigned count);         // throws once past the end
    std::uint32_t take(unsigned count) {  // count <= 32
        const std::uint32_t value = peek(count);
        consume(count);
        return value;
    }
    void align_to_byte() { consume(static_cast<unsigned>((8 - consumed_bits_ % 8) % 8)); }
    // After align_to_byte: copies n whole bytes, fewer only at the input's end (then throws).
    void copy_bytes(std::uint8_t* out, std::size_t n);

private:
    void refill();

    std::span<const std::byte> input_;
    std::size_t next_byte_ = 0;  // may run past the end by the zero padding
    std::uint64_t buffer_ = 0;
    unsigned buffered_ = 0;
    std::uint64_t consumed_bits_ = 0;
};

class Deflate64Decoder final : public Decoder {
public:
    explicit Deflate64Decoder(std::span<const std::byte> input);

    // Throws Error (corrupt_data, "corrupt deflate64 stream") on damaged or truncated input.
    std::size_t decode(std::byte* out, std::size_t n) override;

private:
    enum class Phase { block_header, stored, huffman, done };

    void read_block_header();
    void read_dynamic_tables();
    void start_match(unsigned length_symbol);
    void emit(std::uint8_t value, std::byte* out, std::size_t& produced);

    static constexpr std::size_t kWindowSize = 65536;

    BitReader bits_;
    std::vector<std::uint8_t> window_;
    std::uint32_t window_pos_ = 0;  // masked to the window size on use
    std::uint64_t total_out_ = 0;
    Phase phase_ = Phase::block_header;
    bool last_block_ = false;
    std::uint32_t stored_left_ = 0;
    std::uint32_t copy_left_ = 0;
    std::uint32_t copy_distance_ = 0;
    HuffmanTable literal_lengths_;
    HuffmanTable distances_;
};

}  // namespace sonvale::zip
