// The common face of the per-method decompressors behind EntryReader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace sonvale::zip {

// Decoders never use more memory than this for a dictionary or window; an
// entry that asks for more is refused rather than allowed to exhaust memory.
inline constexpr std::uint64_t kDecoderMemoryLimit = std::uint64_t{1} << 30;

class Decoder {
public:
    virtual ~Decoder() = default;

    // Writes up to n decompressed bytes to out and returns how many. Returns 0
    // only once the compressed stream has ended. Throws Error when the data
    // is damaged or cut short.
    virtual std::size_t decode(std::byte* out, std::size_t n) = 0;
};

struct EntryData {
    std::uint16_t method = 0;
    std::uint16_t flags = 0;  // general-purpose bits; LZMA reads its end-marker bit
    std::uint64_t uncompressed_size = 0;
    std::span<const std::byte> compressed;
};

// Throws Error (unsupported_archive) for a method this reader does not decode.
std::unique_ptr<Decoder> make_decoder(const EntryData& entry);

// The decoders of each method, built by make_decoder.
std::unique_ptr<Decoder> make_stored_decoder(std::span<const std::byte> compressed);
std::unique_ptr<Decoder> make_inflate_decoder(std::span<const std::byte> compressed);
std::unique_ptr<Decoder> make_deflate64_decoder(std::span<const std::byte> compressed);
std::unique_ptr<Decoder> make_bzip2_decoder(std::span<const std::byte> compressed);
std::unique_ptr<Decoder> make_lzma_decoder(const EntryData& entry);
std::unique_ptr<Decoder> make_xz_decoder(std::span<const std::byte> compressed);
std::unique_ptr<Decoder> make_zstd_decoder(std::span<const std::byte> compressed);

}  // namespace sonvale::zip
