// Reading ZIP archives held in memory.
//
// The archive is hostile input: every size and offset is checked against the
// buffer before use, and entries are decoded as a stream so that an entry's
// decompressed bytes are never held whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace sonvale::zip {

// Every failure of the reader and the unpacker. what() is the text shown to
// the user unchanged; the unpacker's own refusals are in the host's language:
//   invalid_archive      "invalid Zip archive: <detail>"
//   unsupported_archive  "unsupported Zip archive: <detail>" (an encrypted entry
//                        gives exactly "unsupported Zip archive: Password
//                        required to decrypt file")
//   io                   "i/o error: <detail>"
//   corrupt_data         the decoder's description, e.g. "corrupt deflate stream"
//   checksum             "Invalid checksum" (CRC-32 or size differs from the
//                        central directory)
//   unsafe_path          "The archive contains an unsafe path"
//   file_system          the OS message + " (os error N)"
//   overlapping_entries  "The archive's entries overlap" (two entries share
//                        stored bytes)
//   too_large            "The archive unpacks to more than the <limit> limit"
//   no_space             "Not enough disk space: unpacking needs <size>, <size>
//                        available"
class Error : public std::runtime_error {
public:
    enum class Kind {
        invalid_archive,
        unsupported_archive,
        io,
        corrupt_data,
        checksum,
        unsafe_path,
        file_system,
        overlapping_entries,
        too_large,
        no_space,
    };

    Error(Kind kind, const std::string& message, std::error_code system_error = {})
        : std::runtime_error(message), kind_(kind), system_error_(system_error) {}
    Kind kind() const noexcept { return kind_; }
    // The operating system's error behind a file_system failure (a number of
    // files::last_os_error()'s kind in the system category, or std::filesystem's
    // code); empty otherwise.
    std::error_code system_error() const noexcept { return system_error_; }

private:
    Kind kind_;
    std::error_code system_error_;
};

// Compression methods this reader decodes.
namespace method {
inline constexpr std::uint16_t stored = 0;
inline constexpr std::uint16_t deflate = 8;
inline constexpr std::uint16_t deflate64 = 9;
inline constexpr std::uint16_t bzip2 = 12;
inline constexpr std::uint16_t lzma = 14;
inline constexpr std::uint16_t zstd = 93;
inline constexpr std::uint16_t xz = 95;
}  // namespace method

// One entry as the central directory describes it.
struct Entry {
    std::string name;  // UTF-8; CP437 names are converted, invalid UTF-8 becomes U+FFFD
    std::uint16_t method = 0;
    std::uint64_t compressed_size = 0;
    std::uint64_t uncompressed_size = 0;
    std::uint32_t crc32 = 0;
    bool encrypted = false;
    bool is_directory = false;  // the name ends in "/" or "\"
};

// Streams one entry's decompressed bytes. Move-only; must not outlive the
// archive's bytes.
class EntryReader {
public:
    EntryReader(EntryReader&&) noexcept;
    EntryReader& operator=(EntryReader&&) noexcept;
    ~EntryReader();

    // Copies up to n decompressed bytes into buffer and returns how many.
    // Returns 0 only at the entry's end, after the CRC-32 and the size have
    // been verified. Throws Error on damaged data or a failed check; the
    // reader is then finished and every further call throws the same error.
    std::size_t read(std::byte* buffer, std::size_t n);

    class Source;  // the decoding state behind the reader

private:
    friend class Archive;
    explicit EntryReader(std::unique_ptr<Source> source);
    std::unique_ptr<Source> source_;
};

// A ZIP archive (ZIP64 included) over bytes the caller keeps alive; nothing is copied.
class Archive {
public:
    // Reads the central directory. Throws Error (invalid_archive or
    // unsupported_archive) when the bytes are not a readable single-disk archive.
    explicit Archive(std::span<const std::byte> bytes);

    // Entries in central-directory order.
    const std::vector<Entry>& entries() const noexcept { return entries_; }
    std::size_t size() const noexcept { return entries_.size(); }
    const Entry& entry(std::size_t index) const { return entries_.at(index); }

    // Opens entry number index for reading. Throws Error for an encrypted
    // entry, an unsupported method or a local header that does not fit the
    // archive; std::out_of_range for a bad index.
    EntryReader open(std::size_t index) const;

    // Where entry number index lies in the archive: from the start of its
    // local header to the end of its compressed data, end exclusive. Throws
    // Error like open() for a local header or data that does not fit.
    struct Span {
        std::uint64_t begin = 0;
        std::uint64_t end = 0;
    };
    Span stored_span(std::size_t index) const;

private:
    struct Placement {
        std::uint64_t local_header_offset = 0;
        std::uint16_t flags = 0;
    };

    std::span<const std::byte> bytes_;
    std::vector<Entry> entries_;
    std::vector<Placement> placements_;
};

}  // namespace sonvale::zip
