// Opens arbitrary bytes as an archive, checks it against the unpacking limits
// and reads every entry to its end, the way the installer does. Only
// sonvale::zip::Error may come out.
#include <cstddef>
#include <cstdint>
#include <span>

#include "entry_path.hpp"
#include "sonvale/zip/archive.hpp"
#include "sonvale/zip/unpack.hpp"
#include "unpack_limits.hpp"

namespace {
// Sixteen times the largest decoder window (deflate64's 64 KiB) and many
// decoder buffers; a few bytes can legitimately expand to gigabytes, and
// reading further would only repeat the same code at a fraction of the speed.
constexpr std::size_t kOutputCapPerEntry = std::size_t{1} << 20;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace sonvale::zip;
    static std::byte buffer[64 * 1024];
    try {
        const Archive archive(std::as_bytes(std::span(data, size)));
        try {
            check_unpack_limits(archive, UnpackOptions{}, std::uint64_t{1} << 40);
        } catch (const Error&) {
        }
        for (std::size_t index = 0; index < archive.size(); ++index) {
            const std::string& name = archive.entry(index).name;
            if (is_safe_entry_name(name)) entry_path_components(name);
            try {
                EntryReader reader = archive.open(index);
                std::size_t total = 0;
                while (total < kOutputCapPerEntry) {
                    const std::size_t count = reader.read(buffer, sizeof buffer);
                    if (count == 0) break;
                    total += count;
                }
            } catch (const Error&) {
            }
        }
    } catch (const Error&) {
    }
    return 0;
}
