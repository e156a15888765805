// bzip2 (method 12) through libbz2.
#include <bzlib.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "decoder.hpp"
#include "errors.hpp"

namespace sonvale::zip {
namespace {

// Decompresses a single stream that lies whole in memory. input_ is what libbz2 has not been
// handed yet, and stream_ tracks the slice in hand. Nothing is copied, so the compressed bytes
// must outlive the decoder.
class Bzip2Decoder final : public Decoder {
public:
    explicit Bzip2Decoder(std::span<const std::byte> input) : input_(input) {
        // The zeroed stream_ selects libbz2's default allocator; the two zeros ask for no messages
        // and the faster, larger-memory algorithm.
        const int status = BZ2_bzDecompressInit(&stream_, 0, 0);
        if (status == BZ_MEM_ERROR) throw io_error(std::strerror(ENOMEM));
        if (status != BZ_OK) throw corrupt_data("corrupt bzip2 stream");
    }
    ~Bzip2Decoder() override { BZ2_bzDecompressEnd(&stream_); }
    // A copy would share libbz2's internal state, and both destructors would release it.
    Bzip2Decoder(const Bzip2Decoder&) = delete;
    Bzip2Decoder& operator=(const Bzip2Decoder&) = delete;

    // Returns fewer than n bytes only when the stream ends; later calls return 0.
    std::size_t decode(std::byte* out, std::size_t n) override {
        std::size_t produced = 0;
        while (produced < n && !ended_) {
            if (stream_.avail_in == 0 && !input_.empty()) {
                // avail_in is an unsigned int, so larger input is handed over in several slices.
                const std::size_t slice = std::min<std::size_t>(input_.size(), UINT_MAX);
                stream_.next_in = reinterpret_cast<char*>(const_cast<std::byte*>(input_.data()));
                stream_.avail_in = static_cast<unsigned>(slice);
                input_ = input_.subspan(slice);
            }
            const std::size_t want = std::min<std::size_t>(n - produced, UINT_MAX);
            stream_.next_out = reinterpret_cast<char*>(out + produced);
            stream_.avail_out = static_cast<unsigned>(want);
            const unsigned in_before = stream_.avail_in;
            const int status = BZ2_bzDecompress(&stream_);
            const std::size_t written = want - stream_.avail_out;
            produced += written;
            if (status == BZ_STREAM_END) {
                ended_ = true;
            } else if (status == BZ_MEM_ERROR) {
                throw io_error(std::strerror(ENOMEM));
            } else if (status != BZ_OK) {
                throw corrupt_data("corrupt bzip2 stream");
            } else if (written == 0 && stream_.avail_in == in_before && input_.empty()) {
                // No input left, none consumed and nothing written: another call could not
                // progress, and the loop would never end.
                throw corrupt_data("corrupt bzip2 stream");  // cut short
            }
        }
        return produced;
    }

private:
    std::span<const std::byte> input_;
    bz_stream stream_{};
    bool ended_ = false;
};

}  // namespace

std::unique_ptr<Decoder> make_bzip2_decoder(std::span<const std::byte> compressed) {
    return std::make_unique<Bzip2Decoder>(compressed);
}

}  // namespace sonvale::zip
