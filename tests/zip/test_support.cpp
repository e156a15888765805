/*
 * Loads fixture archives and rebuilds the sample content that decoded entries are compared with.
 * Other helpers locate header fields inside an archive's bytes, so that a test can damage a copy
 * at an exact place. The rest reads and writes plain files and captures a directory tree as a map.
 */
#include "test_support.hpp"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace sonvale::zip::testing {

namespace fs = std::filesystem;

Bytes read_fixture(std::string_view name) {
    const fs::path path = fs::path(SONVALE_ZIP_FIXTURES) / name;
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("missing fixture " + path.string());
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Bytes bytes(text.size());
    std::transform(text.begin(), text.end(), bytes.begin(), [](char c) { return std::byte(c); });
    return bytes;
}

const std::string& sample_payload() {
    static const std::string payload = [] {
        std::uint32_t state = 20240601;
        auto letters = [&](std::size_t count) {
            std::string out;
            for (std::size_t i = 0; i < count; ++i) {
                // Bits 16 and 17 pick the letter because the low bits of such a generator repeat
                // quickly. state carries on between calls, so swapping the two calls below would
                // change the payload.
                state = (state * 1103515245u + 12345u) & 0x7FFFFFFFu;
                out += "ACGT"[(state >> 16) & 3];
            }
            return out;
        };
        const std::string repeated = letters(34000);
        const std::string filler = letters(16000);
        // The copies of repeated start 34001 and then 50000 bytes apart: too far for deflate's
        // 32768-byte window, within the 65536 of Deflate64.
        return repeated + "\n" + repeated + filler + repeated + std::string(70000, 'z') + "end of sample\n";
    }();
    return payload;
}

std::string read_entry(const Archive& archive, std::size_t index, std::size_t chunk) {
    EntryReader reader = archive.open(index);
    std::string out;
    std::vector<std::byte> buffer(chunk);
    while (const std::size_t count = reader.read(buffer.data(), buffer.size())) {
        out.append(reinterpret_cast<const char*>(buffer.data()), count);
    }
    return out;
}

namespace {
std::uint32_t get_u16(const Bytes& bytes, std::size_t offset) {
    return std::to_integer<std::uint32_t>(bytes.at(offset)) | std::to_integer<std::uint32_t>(bytes.at(offset + 1)) << 8;
}
}  // namespace

std::size_t entry_data_offset(const Bytes& archive, std::size_t local_header_offset) {
    // 30 fixed bytes, then the name and the extra field, whose lengths are at 26 and 28: a 17-byte
    // name with no extra field gives 47.
    return local_header_offset + 30 + get_u16(archive, local_header_offset + 26) +
           get_u16(archive, local_header_offset + 28);
}

std::size_t central_directory_offset(const Bytes& archive) {
    const std::size_t end = archive.size() - 22;  // the fixtures carry no archive comment
    return get_u16(archive, end + 16) | get_u16(archive, end + 18) << 16;
}

void put_u32(Bytes& bytes, std::size_t offset, std::uint32_t value) {
    // Lowest byte first: 1000 becomes E8 03 00 00.
    for (int i = 0; i < 4; ++i) bytes.at(offset + i) = std::byte(value >> (8 * i));
}

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void write_text(const fs::path& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::map<std::string, std::string> snapshot(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& item : fs::recursive_directory_iterator(root)) {
        // Only regular files are recorded, so an empty directory leaves no trace.
        if (item.is_regular_file()) files[generic_utf8(fs::relative(item.path(), root))] = read_text(item.path());
    }
    return files;
}

}  // namespace sonvale::zip::testing
