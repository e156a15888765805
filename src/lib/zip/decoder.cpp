/*
 * Picks the decompressor for an entry by its method number and supplies the simplest one, which
 * copies bytes that were stored without compression. Callers enter through make_decoder, which
 * passes on only the compressed bytes, except that LZMA receives the whole entry. The stored
 * decoder keeps a view, so the bytes must outlive it.
 */
#include "decoder.hpp"

#include <algorithm>
#include <cstring>

#include "errors.hpp"
#include "sonvale/zip/archive.hpp"

namespace sonvale::zip {
namespace {

class StoredDecoder final : public Decoder {
public:
    explicit StoredDecoder(std::span<const std::byte> data) : data_(data) {}

    std::size_t decode(std::byte* out, std::size_t n) override {
        const std::size_t count = std::min(n, data_.size());
        if (count > 0) std::memcpy(out, data_.data(), count);
        // The view itself is the read position: 10 bytes read with n = 4 come out as 4, 4, 2 and
        // then 0.
        data_ = data_.subspan(count);
        return count;
    }

private:
    std::span<const std::byte> data_;
};

}  // namespace

std::unique_ptr<Decoder> make_stored_decoder(std::span<const std::byte> compressed) {
    return std::make_unique<StoredDecoder>(compressed);
}

std::unique_ptr<Decoder> make_decoder(const EntryData& entry) {
    switch (entry.method) {
        case method::stored: return make_stored_decoder(entry.compressed);
        case method::deflate: return make_inflate_decoder(entry.compressed);
        case method::deflate64: return make_deflate64_decoder(entry.compressed);
        case method::bzip2: return make_bzip2_decoder(entry.compressed);
        case method::lzma: return make_lzma_decoder(entry);
        case method::zstd: return make_zstd_decoder(entry.compressed);
        case method::xz: return make_xz_decoder(entry.compressed);
        default: throw unsupported_archive("Compression method not supported");
    }
}

}  // namespace sonvale::zip
