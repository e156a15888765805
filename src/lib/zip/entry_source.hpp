// The decoding state behind EntryReader.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "decoder.hpp"
#include "errors.hpp"
#include "sonvale/zip/archive.hpp"

namespace sonvale::zip {

// Passes decoded bytes through while tracking their CRC-32 and count for comparison with the
// recorded values at the end.
class EntryReader::Source {
public:
    Source(std::unique_ptr<Decoder> decoder, std::uint32_t expected_crc, std::uint64_t expected_size);
    ~Source();

    std::size_t read(std::byte* buffer, std::size_t n);

private:
    // Null after the end or a failure, so finished_ and failure_ are tested first.
    std::unique_ptr<Decoder> decoder_;
    std::uint32_t expected_crc_;
    std::uint64_t expected_size_;
    std::uint32_t crc_ = 0;
    std::uint64_t produced_ = 0;
    bool finished_ = false;
    std::optional<Error> failure_;
};

}  // namespace sonvale::zip
