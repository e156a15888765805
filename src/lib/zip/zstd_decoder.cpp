// Zstandard (method 93) through libzstd.
#include <zstd.h>
#include <zstd_errors.h>

#include <cerrno>
#include <cstring>

#include "decoder.hpp"
#include "errors.hpp"

namespace sonvale::zip {
namespace {

// Keeps the read position and frame state between decode() calls, so a caller can pull the output
// in pieces. The input bytes are referenced, not copied, and must outlive the decoder.
class ZstdDecoder final : public Decoder {
public:
    explicit ZstdDecoder(std::span<const std::byte> input)
        : stream_(ZSTD_createDStream()), input_{input.data(), input.size(), 0} {
        if (stream_ == nullptr) throw io_error(std::strerror(ENOMEM));
    }
    ~ZstdDecoder() override { ZSTD_freeDStream(stream_); }
    ZstdDecoder(const ZstdDecoder&) = delete;
    ZstdDecoder& operator=(const ZstdDecoder&) = delete;

    // Returns fewer than n bytes only when the input ends exactly at a frame end.
    std::size_t decode(std::byte* out, std::size_t n) override {
        ZSTD_outBuffer output{out, n, 0};
        while (output.pos < output.size) {
            // frame_complete_ starts false, so empty input is not taken for a finished stream: it
            // goes on to the cut-short check.
            if (input_.pos == input_.size && frame_complete_) break;  // every frame decoded
            const std::size_t in_before = input_.pos;
            const std::size_t out_before = output.pos;
            const std::size_t hint = ZSTD_decompressStream(stream_, &output, &input_);
            if (ZSTD_isError(hint)) {
                if (ZSTD_getErrorCode(hint) == ZSTD_error_memory_allocation) throw io_error(std::strerror(ENOMEM));
                // libzstd's default window limit (128 MiB) keeps a hostile frame from claiming gigabytes.
                if (ZSTD_getErrorCode(hint) == ZSTD_error_frameParameter_windowTooLarge) {
                    throw unsupported_archive("entry needs more memory to decode than allowed");
                }
                throw corrupt_data("corrupt Zstandard stream");
            }
            // 0 means a frame ended and was flushed; more frames may follow.
            frame_complete_ = hint == 0;
            // Used-up input alone proves nothing, as libzstd may still hold decoded bytes to
            // flush. If one call takes the last 10 input bytes in mid-frame, the loop goes round
            // again, and only a call that moves neither position throws.
            if (!frame_complete_ && input_.pos == input_.size && input_.pos == in_before && output.pos == out_before) {
                throw corrupt_data("corrupt Zstandard stream");  // cut short
            }
        }
        return output.pos;
    }

private:
    ZSTD_DStream* stream_;
    ZSTD_inBuffer input_;
    bool frame_complete_ = false;
};

}  // namespace

std::unique_ptr<Decoder> make_zstd_decoder(std::span<const std::byte> compressed) {
    return std::make_unique<ZstdDecoder>(compressed);
}

}  // namespace sonvale::zip
