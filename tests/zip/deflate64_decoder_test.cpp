// Deflate64 features that the 7-Zip fixture cannot be relied on to use:
// length code 285 with 16 extra bits, the full 64 KiB distance, and the
// ways a hand-made stream can be broken.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "deflate64_decoder.hpp"
#include "sonvale/zip/archive.hpp"

namespace sonvale::zip {
namespace {

// Writes deflate bit fields, least significant bit first.
class BitWriter {
public:
    void bits(std::uint32_t value, unsigned count) {
        for (unsigned i = 0; i < count; ++i) push((value >> i) & 1);
    }
    // Huffman codes go most significant bit first.
    void code(std::uint32_t value, unsigned length) {
        for (unsigned i = length; i-- > 0;) push((value >> i) & 1);
    }
    void align() {
        while (count_ % 8 != 0) push(0);
    }
    void byte(std::uint8_t value) { bits(value, 8); }
    std::vector<std::byte> finish() {
        align();
        return bytes_;
    }

    // Fixed Huffman codes.
    void literal(unsigned symbol) {
        if (symbol < 144) code(0x30 + symbol, 8);
        else if (symbol < 256) code(0x190 + symbol - 144, 9);
        else if (symbol < 280) code(symbol - 256, 7);
        else code(0xC0 + symbol - 280, 8);
    }
    void distance(unsigned symbol) { code(symbol, 5); }

private:
    void push(unsigned bit) {
        if (count_ % 8 == 0) bytes_.push_back(std::byte{0});
        bytes_.back() |= std::byte(bit << (count_ % 8));
        ++count_;
    }
    std::vector<std::byte> bytes_;
    std::size_t count_ = 0;
};

std::string decode_all(const std::vector<std::byte>& input, std::size_t chunk = 4096) {
    Deflate64Decoder decoder(input);
    std::string out;
    std::vector<std::byte> buffer(chunk);
    while (const std::size_t count = decoder.decode(buffer.data(), buffer.size())) {
        out.append(reinterpret_cast<const char*>(buffer.data()), count);
    }
    return out;
}

void expect_corrupt(const std::vector<std::byte>& input) {
    try {
        decode_all(input);
        ADD_FAILURE() << "the stream was accepted";
    } catch (const Error& error) {
        EXPECT_EQ(error.kind(), Error::Kind::corrupt_data);
        EXPECT_STREQ(error.what(), "corrupt deflate64 stream");
    }
}

// One 'a', then a match of length 3 + 1000 at distance 1.
std::vector<std::byte> long_match_stream() {
    BitWriter w;
    w.bits(1, 1);  // final block
    w.bits(1, 2);  // fixed codes
    w.literal('a');
    w.literal(285);
    w.bits(1000, 16);
    w.distance(0);
    w.literal(256);
    return w.finish();
}

std::string pattern(std::size_t size) {
    std::string out(size, '\0');
    for (std::size_t i = 0; i < size; ++i) out[i] = static_cast<char>('A' + (i * 7 + i / 251) % 26);
    return out;
}

// 65536 bytes in two stored blocks, then a fixed block copying 3 bytes from
// 65536 back: distance code 31 with all 14 extra bits set.
std::vector<std::byte> full_window_stream() {
    const std::string data = pattern(65536);
    BitWriter w;
    std::size_t at = 0;
    for (const std::size_t length : {std::size_t{65535}, std::size_t{1}}) {
        w.bits(0, 1);
        w.bits(0, 2);  // stored
        w.align();
        w.bits(static_cast<std::uint32_t>(length), 16);
        w.bits(static_cast<std::uint32_t>(~length & 0xFFFF), 16);
        for (std::size_t i = 0; i < length; ++i) w.byte(static_cast<std::uint8_t>(data[at++]));
    }
    w.bits(1, 1);
    w.bits(1, 2);
    w.literal(285);
    w.bits(0, 16);  // length 3
    w.distance(31);
    w.bits(16383, 14);  // 49153 + 16383 = 65536
    w.literal(256);
    return w.finish();
}

TEST(Deflate64Decoder, LengthCode285CarriesSixteenExtraBits) {
    EXPECT_EQ(decode_all(long_match_stream()), std::string(1004, 'a'));
    EXPECT_EQ(decode_all(long_match_stream(), 1), std::string(1004, 'a'));
}

TEST(Deflate64Decoder, ReachesBackTheWholeSixtyFourKilobyteWindow) {
    const std::string data = pattern(65536);
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{1} << 17}) {
        SCOPED_TRACE(chunk);
        EXPECT_TRUE(decode_all(full_window_stream(), chunk) == data + data.substr(0, 3));
    }
}

TEST(Deflate64Decoder, RefusesBrokenStreams) {
    BitWriter before_start;  // a distance longer than the output so far
    before_start.bits(1, 1);
    before_start.bits(1, 2);
    before_start.literal('a');
    before_start.literal(257);
    before_start.distance(1);  // distance 2, one byte written
    before_start.literal(256);

    BitWriter reserved_type;
    reserved_type.bits(1, 1);
    reserved_type.bits(3, 2);

    BitWriter bad_stored_length;
    bad_stored_length.bits(1, 1);
    bad_stored_length.bits(0, 2);
    bad_stored_length.align();
    bad_stored_length.bits(5, 16);
    bad_stored_length.bits(5, 16);  // must be the complement

    BitWriter invalid_symbol;  // 286 and 287 have fixed codes but no meaning
    invalid_symbol.bits(1, 1);
    invalid_symbol.bits(1, 2);
    invalid_symbol.literal(286);

    std::vector<std::byte> cut = long_match_stream();
    cut.resize(cut.size() - 2);

    const std::pair<const char*, std::vector<std::byte>> cases[] = {
        {"distance before the start", before_start.finish()},
        {"reserved block type", reserved_type.finish()},
        {"stored length without its complement", bad_stored_length.finish()},
        {"length symbol 286", invalid_symbol.finish()},
        {"cut short", cut},
        {"empty input", {}},
    };
    for (const auto& [label, stream] : cases) {
        SCOPED_TRACE(label);
        expect_corrupt(stream);
    }
}

}  // namespace
}  // namespace sonvale::zip
