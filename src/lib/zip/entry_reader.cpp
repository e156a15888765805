// EntryReader: runs an entry's decoder and checks CRC-32 and size as the bytes pass.
#include <zlib.h>

#include "decoder.hpp"
#include "entry_source.hpp"
#include "sonvale/zip/archive.hpp"

namespace sonvale::zip {

EntryReader::Source::Source(std::unique_ptr<Decoder> decoder, std::uint32_t expected_crc,
                            std::uint64_t expected_size)
    : decoder_(std::move(decoder)), expected_crc_(expected_crc), expected_size_(expected_size) {}

EntryReader::Source::~Source() = default;

std::size_t EntryReader::Source::read(std::byte* buffer, std::size_t n) {
    if (failure_) throw *failure_;
    if (finished_ || n == 0) return 0;
    try {
        const std::size_t count = decoder_->decode(buffer, n);
        if (count == 0) {
            if (produced_ != expected_size_ || crc_ != expected_crc_) throw checksum_mismatch();
            finished_ = true;
            decoder_.reset();  // release the codec's memory early
            return 0;
        }
        // More bytes than recorded cannot match; stop before they run on without bound.
        if (count > expected_size_ - produced_) throw checksum_mismatch();
        produced_ += count;
        crc_ = static_cast<std::uint32_t>(crc32_z(crc_, reinterpret_cast<const Bytef*>(buffer), count));
        return count;
    } catch (const Error& error) {
        failure_ = error;
        decoder_.reset();
        throw;
    }
}

EntryReader::EntryReader(std::unique_ptr<Source> source) : source_(std::move(source)) {}
EntryReader::EntryReader(EntryReader&&) noexcept = default;
EntryReader& EntryReader::operator=(EntryReader&&) noexcept = default;
EntryReader::~EntryReader() = default;

std::size_t EntryReader::read(std::byte* buffer, std::size_t n) { return source_->read(buffer, n); }

}  // namespace sonvale::zip
