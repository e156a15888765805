// LZMA (method 14) and XZ (method 95) through liblzma.
#include <lzma.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "byte_view.hpp"
#include "decoder.hpp"
#include "errors.hpp"

namespace sonvale::zip {
namespace {

// General-purpose bit 1 on an LZMA entry: the stream ends with an end marker.
constexpr std::uint16_t kLzmaEndMarkerFlag = 0x0002;

class LiblzmaDecoder final : public Decoder {
public:
    // stream_ must have been initialised by the caller's chosen decoder.
    LiblzmaDecoder(lzma_stream stream, std::span<const std::byte> input, std::string corrupt_text)
        : stream_(stream), corrupt_text_(std::move(corrupt_text)) {
        stream_.next_in = reinterpret_cast<const std::uint8_t*>(input.data());
        stream_.avail_in = input.size();
    }
    ~LiblzmaDecoder() override { lzma_end(&stream_); }
    LiblzmaDecoder(const LiblzmaDecoder&) = delete;
    LiblzmaDecoder& operator=(const LiblzmaDecoder&) = delete;

    std::size_t decode(std::byte* out, std::size_t n) override {
        stream_.next_out = reinterpret_cast<std::uint8_t*>(out);
        stream_.avail_out = n;
        // All input is handed over at once, so the decoder may be told to
        // finish; a stream cut short then ends in LZMA_BUF_ERROR.
        while (stream_.avail_out > 0 && !ended_) {
            switch (lzma_code(&stream_, LZMA_FINISH)) {
                case LZMA_STREAM_END: ended_ = true; break;
                case LZMA_OK: break;
                case LZMA_MEM_ERROR: throw io_error(std::strerror(ENOMEM));
                case LZMA_MEMLIMIT_ERROR: throw unsupported_archive("entry needs more memory to decode than allowed");
                default: throw corrupt_data(corrupt_text_);  // data, format, options and cut-short errors
            }
        }
        return n - stream_.avail_out;
    }

private:
    lzma_stream stream_;
    std::string corrupt_text_;
    bool ended_ = false;
};

void check_init(lzma_ret status, const char* corrupt_text) {
    if (status == LZMA_OK) return;
    if (status == LZMA_MEM_ERROR) throw io_error(std::strerror(ENOMEM));
    throw corrupt_data(corrupt_text);
}

}  // namespace

std::unique_ptr<Decoder> make_lzma_decoder(const EntryData& entry) {
    constexpr const char* kCorrupt = "corrupt LZMA stream";
    // ZIP's LZMA header: two version bytes, a 16-bit properties size, the
    // properties, then the raw LZMA1 data.
    const ByteView view(entry.compressed);
    if (!view.contains(0, 4)) throw corrupt_data(kCorrupt);
    const std::uint16_t properties_size = view.u16(2);
    if (!view.contains(4, properties_size)) throw corrupt_data(kCorrupt);

    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1EXT, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
    const auto properties = view.slice(4, properties_size);
    check_init(lzma_properties_decode(&filters[0], nullptr, reinterpret_cast<const std::uint8_t*>(properties.data()),
                                      properties.size()),
               kCorrupt);
    auto* options = static_cast<lzma_options_lzma*>(filters[0].options);
    // A valid stream never reaches back further than its own length, so the
    // dictionary need not be larger than the entry; a bigger one is refused.
    const std::uint64_t useful_dictionary = std::max<std::uint64_t>(entry.uncompressed_size, LZMA_DICT_SIZE_MIN);
    options->dict_size = static_cast<std::uint32_t>(std::min<std::uint64_t>(options->dict_size, useful_dictionary));
    if (options->dict_size > kDecoderMemoryLimit) {
        std::free(options);
        throw unsupported_archive("entry needs more memory to decode than allowed");
    }
    if (entry.flags & kLzmaEndMarkerFlag) {
        lzma_set_ext_size(*options, UINT64_MAX);  // the end marker is required
        options->ext_flags = 0;
    } else {
        lzma_set_ext_size(*options, entry.uncompressed_size);
        options->ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
    }

    lzma_stream stream = LZMA_STREAM_INIT;
    const lzma_ret status = lzma_raw_decoder(&stream, filters);
    std::free(options);  // liblzma copied what it needs
    check_init(status, kCorrupt);
    return std::make_unique<LiblzmaDecoder>(stream, entry.compressed.subspan(4 + properties_size), kCorrupt);
}

std::unique_ptr<Decoder> make_xz_decoder(std::span<const std::byte> compressed) {
    constexpr const char* kCorrupt = "corrupt XZ stream";
    lzma_stream stream = LZMA_STREAM_INIT;
    const lzma_ret status = lzma_stream_decoder(&stream, kDecoderMemoryLimit, LZMA_CONCATENATED);
    check_init(status, kCorrupt);
    return std::make_unique<LiblzmaDecoder>(stream, compressed, kCorrupt);
}

}  // namespace sonvale::zip
