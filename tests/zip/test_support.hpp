// Shared helpers for the ZIP tests: fixtures, the sample payload, temporary
// directories and small byte patches.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sonvale/zip/archive.hpp"
#include "temp_dir.hpp"

namespace sonvale::zip::testing {

using Bytes = std::vector<std::byte>;

Bytes read_fixture(std::string_view name);

// The bytes of sounds/sample.bin in the per-method fixtures, built the same
// way as zip_fixtures.py builds them.
const std::string& sample_payload();

// Reads an entry to its end in reads of at most chunk bytes.
std::string read_entry(const Archive& archive, std::size_t index, std::size_t chunk = 65536);

// Where the compressed data of the entry whose local header starts at
// local_header_offset begins.
std::size_t entry_data_offset(const Bytes& archive, std::size_t local_header_offset = 0);
// Where the first central directory header begins, from the end record.
std::size_t central_directory_offset(const Bytes& archive);

void put_u32(Bytes& bytes, std::size_t offset, std::uint32_t value);

std::string read_text(const std::filesystem::path& path);
void write_text(const std::filesystem::path& path, std::string_view text);
// Every regular file below root, by relative path, with its content.
std::map<std::string, std::string> snapshot(const std::filesystem::path& root);

// A path as UTF-8 with "/" between its parts, whatever the system's separator.
inline std::string generic_utf8(const std::filesystem::path& path) {
    const std::u8string text = path.generic_u8string();
    return std::string(text.begin(), text.end());
}

// A fresh directory removed with everything in it at the end of the test.
using TemporaryDirectory = sonvale::testing::TempDir;

}  // namespace sonvale::zip::testing
