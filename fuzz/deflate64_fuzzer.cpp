// Feeds arbitrary bytes to the deflate64 decoder in uneven read sizes.
#include <cstddef>
#include <cstdint>
#include <span>

#include "deflate64_decoder.hpp"
#include "sonvale/zip/archive.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace sonvale::zip;
    static std::byte buffer[70000];
    if (size == 0) return 0;
    // The first byte picks the read size, so suspensions land everywhere.
    const std::size_t chunk = 1 + std::size_t{data[0]} * 271;
    try {
        Deflate64Decoder decoder(std::as_bytes(std::span(data + 1, size - 1)));
        std::size_t total = 0;
        // Sixteen windows of output; more would only repeat the same code, slower.
        while (total < (std::size_t{1} << 20)) {
            const std::size_t count = decoder.decode(buffer, chunk);
            if (count == 0) break;
            total += count;
        }
    } catch (const Error&) {
    }
    return 0;
}
