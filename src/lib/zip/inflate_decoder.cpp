// Deflate (method 8) through zlib's raw inflate.
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "decoder.hpp"
#include "errors.hpp"

namespace sonvale::zip {
namespace {

class InflateDecoder final : public Decoder {
public:
    explicit InflateDecoder(std::span<const std::byte> input) : input_(input) {
        // Negative window bits: a raw deflate stream, as ZIP stores it.
        const int status = inflateInit2(&stream_, -MAX_WBITS);
        if (status == Z_MEM_ERROR) throw io_error(std::strerror(ENOMEM));
        if (status != Z_OK) throw corrupt_data("corrupt deflate stream");
    }
    ~InflateDecoder() override { inflateEnd(&stream_); }
    InflateDecoder(const InflateDecoder&) = delete;
    InflateDecoder& operator=(const InflateDecoder&) = delete;

    std::size_t decode(std::byte* out, std::size_t n) override {
        std::size_t produced = 0;
        while (produced < n && !ended_) {
            // zlib counts in 32-bit units; larger inputs and outputs go in slices.
            if (stream_.avail_in == 0 && !input_.empty()) {
                const std::size_t slice = std::min<std::size_t>(input_.size(), UINT_MAX);
                stream_.next_in = reinterpret_cast<Bytef*>(const_cast<std::byte*>(input_.data()));
                stream_.avail_in = static_cast<uInt>(slice);
                input_ = input_.subspan(slice);
            }
            const std::size_t want = std::min<std::size_t>(n - produced, UINT_MAX);
            stream_.next_out = reinterpret_cast<Bytef*>(out + produced);
            stream_.avail_out = static_cast<uInt>(want);
            const uInt in_before = stream_.avail_in;
            const int status = inflate(&stream_, Z_NO_FLUSH);
            const std::size_t written = want - stream_.avail_out;
            produced += written;
            if (status == Z_STREAM_END) {
                ended_ = true;
            } else if (status == Z_MEM_ERROR) {
                throw io_error(std::strerror(ENOMEM));
            } else if (status != Z_OK && status != Z_BUF_ERROR) {
                throw corrupt_data("corrupt deflate stream");
            } else if (written == 0 && stream_.avail_in == in_before && input_.empty()) {
                // No progress with every input byte handed over: the stream is cut short.
                throw corrupt_data("corrupt deflate stream");
            }
        }
        return produced;
    }

private:
    std::span<const std::byte> input_;  // not yet handed to zlib
    z_stream stream_{};
    bool ended_ = false;
};

}  // namespace

std::unique_ptr<Decoder> make_inflate_decoder(std::span<const std::byte> compressed) {
    return std::make_unique<InflateDecoder>(compressed);
}

}  // namespace sonvale::zip
