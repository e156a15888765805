// Archive: finds the end of the central directory (classic or ZIP64), lists
// the entries and opens them through their local headers.
#include <algorithm>
#include <optional>

#include "byte_view.hpp"
#include "decoder.hpp"
#include "entry_name_encoding.hpp"
#include "entry_source.hpp"
#include "errors.hpp"
#include "sonvale/zip/archive.hpp"

namespace sonvale::zip {
namespace {

// Signatures are compared as little-endian numbers: 0x04034b50 stands for the bytes 50 4b 03 04 in
// the archive.
constexpr std::uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr std::uint32_t kCentralHeaderSignature = 0x02014b50;
constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kZip64EndSignature = 0x06064b50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;

// Sizes of the fixed part of each record. Checking that many bytes with contains() covers the
// reads at fixed offsets, which do no checking of their own.
constexpr std::uint64_t kLocalHeaderSize = 30;
constexpr std::uint64_t kCentralHeaderSize = 46;
constexpr std::uint64_t kEndSize = 22;
constexpr std::uint64_t kZip64EndSize = 56;
constexpr std::uint64_t kZip64LocatorSize = 20;
// The comment length is a 16-bit field, which limits how far back the end record can start.
constexpr std::uint64_t kMaxCommentSize = 0xFFFF;

constexpr std::uint16_t kZip64ExtraId = 0x0001;
constexpr std::uint16_t kEncryptedFlag = 0x0001;
constexpr std::uint16_t kUtf8NameFlag = 0x0800;

// Filled by position as count, offset, size. The records store the size before the offset, so the
// initialisers below read the later field first.
struct CentralDirectory {
    std::uint64_t entry_count = 0;
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
};

// The last end record whose comment fits inside the archive.
std::uint64_t find_end_record(const ByteView& view) {
    // Without this check the subtraction below would wrap around for tiny inputs.
    if (view.size() < kEndSize) throw invalid_archive("could not find the end of the central directory");
    const std::uint64_t last = view.size() - kEndSize;
    const std::uint64_t first = last > kMaxCommentSize ? last - kMaxCommentSize : 0;
    // Compares before decrementing, so the body sees last down to first inclusive and the unsigned
    // counter cannot wrap inside it. For a 30-byte archive last is 8 and first is 0, giving
    // positions 8 to 0.
    for (std::uint64_t at = last + 1; at-- > first;) {
        // The comment has to fit but need not reach the last byte, so some extra bytes after the
        // archive are tolerated.
        if (view.u32(at) == kEndSignature && view.contains(at + kEndSize, view.u16(at + 20))) return at;
    }
    throw invalid_archive("could not find the end of the central directory");
}

CentralDirectory read_end_records(const ByteView& view) {
    const std::uint64_t end = find_end_record(view);
    std::uint32_t disk = view.u16(end + 4);
    std::uint32_t directory_disk = view.u16(end + 6);
    std::uint64_t entries_on_disk = view.u16(end + 8);
    CentralDirectory directory{view.u16(end + 10), view.u32(end + 16), view.u32(end + 12)};

    // A ZIP64 locator right before the end record points at the ZIP64 end record.
    if (end >= kZip64LocatorSize && view.u32(end - kZip64LocatorSize) == kZip64LocatorSignature) {
        // The locator holds the record's position counted from the start of the archive. It may be
        // any 64-bit number, hence the range check before the signature is read.
        const std::uint64_t record = view.u64(end - kZip64LocatorSize + 8);
        if (!view.contains(record, kZip64EndSize) || view.u32(record) != kZip64EndSignature) {
            throw invalid_archive("invalid ZIP64 end of central directory record");
        }
        // Once a ZIP64 record is found, its values replace all the classic ones, not just the
        // saturated ones. The last read, at 48, ends at byte 56, exactly the size checked above.
        disk = view.u32(record + 16);
        directory_disk = view.u32(record + 20);
        entries_on_disk = view.u64(record + 24);
        directory = {view.u64(record + 32), view.u64(record + 48), view.u64(record + 40)};
    }

    if (disk != 0 || directory_disk != 0 || entries_on_disk != directory.entry_count) {
        throw unsupported_archive("archives split over several disks are not supported");
    }
    // The constructor slices the directory by these two numbers, and slice() does not check them.
    if (!view.contains(directory.offset, directory.size)) {
        throw invalid_archive("central directory lies outside the archive");
    }
    // Each entry takes at least a fixed-size header, which bounds a lying count.
    if (directory.entry_count > directory.size / kCentralHeaderSize) {
        // A directory of 100 bytes has room for at most 2 headers of 46 bytes, so a count of 3
        // ends here, before the constructor reserves memory for it.
        throw invalid_archive("entry count does not fit the central directory");
    }
    return directory;
}

// Replaces the 32-bit fields that are saturated with their ZIP64 values.
void apply_zip64_extra(const ByteView& extra, std::uint64_t& uncompressed, std::uint64_t& compressed,
                       std::uint64_t& local_offset) {
    // Decided before any value is overwritten, because the original 32-bit values determine which
    // fields the extra block contains.
    const bool need_uncompressed = uncompressed == 0xFFFFFFFF;
    const bool need_compressed = compressed == 0xFFFFFFFF;
    const bool need_offset = local_offset == 0xFFFFFFFF;
    if (!need_uncompressed && !need_compressed && !need_offset) return;

    // Walks blocks made of a 2-byte id, a 2-byte length and the data. If no ZIP64 block turns up,
    // saturated values stay as they are and count as ordinary numbers.
    for (std::uint64_t at = 0; extra.contains(at, 4);) {
        const std::uint16_t id = extra.u16(at);
        const std::uint16_t length = extra.u16(at + 2);
        if (!extra.contains(at + 4, length)) break;  // a damaged tail is ignored like any padding
        if (id == kZip64ExtraId) {
            // The fields appear in this fixed order, each only when saturated above.
            std::uint64_t field = at + 4;
            const std::uint64_t field_end = at + 4 + length;
            auto next = [&](std::uint64_t& value) {
                // With the uncompressed size and the offset saturated, 16 bytes are needed; a
                // block of length 8 supplies the first and throws on the second.
                if (field + 8 > field_end) throw invalid_archive("ZIP64 extra field is too short");
                value = extra.u64(field);
                field += 8;
            };
            if (need_uncompressed) next(uncompressed);
            if (need_compressed) next(compressed);
            if (need_offset) next(local_offset);
            return;
        }
        // Advances by at least 4 even when the length is 0, so the walk always ends.
        at += 4 + length;
    }
}

}  // namespace

// Lists the entries from the central directory alone. Local headers are not looked at until
// stored_span(), so a damaged one surfaces when its entry is used. Any bad central header makes
// the whole construction fail.
Archive::Archive(std::span<const std::byte> bytes) : bytes_(bytes) {
    const ByteView view(bytes);
    const CentralDirectory directory = read_end_records(view);
    const ByteView headers(view.slice(directory.offset, directory.size));

    entries_.reserve(static_cast<std::size_t>(directory.entry_count));
    placements_.reserve(static_cast<std::size_t>(directory.entry_count));
    std::uint64_t at = 0;
    for (std::uint64_t index = 0; index < directory.entry_count; ++index) {
        if (!headers.contains(at, kCentralHeaderSize) || headers.u32(at) != kCentralHeaderSignature) {
            throw invalid_archive("invalid central directory header");
        }
        const std::uint16_t flags = headers.u16(at + 8);
        const std::uint16_t name_length = headers.u16(at + 28);
        const std::uint16_t extra_length = headers.u16(at + 30);
        const std::uint16_t comment_length = headers.u16(at + 32);
        const std::uint64_t name_at = at + kCentralHeaderSize;
        // One check covers name, extra block and comment, so the slices below stay within the
        // directory.
        if (!headers.contains(name_at, std::uint64_t{name_length} + extra_length + comment_length)) {
            throw invalid_archive("central directory header runs past the directory");
        }

        Entry entry;
        entry.method = headers.u16(at + 10);
        entry.crc32 = headers.u32(at + 16);
        entry.compressed_size = headers.u32(at + 20);
        entry.uncompressed_size = headers.u32(at + 24);
        std::uint64_t local_offset = headers.u32(at + 42);
        // Settles the real sizes and offset before they are stored. The arguments follow the order
        // of the ZIP64 fields, uncompressed first, whereas the header has the compressed size
        // first.
        apply_zip64_extra(ByteView(headers.slice(name_at + name_length, extra_length)), entry.uncompressed_size,
                          entry.compressed_size, local_offset);
        entry.name = decode_entry_name(headers.slice(name_at, name_length), (flags & kUtf8NameFlag) != 0);
        entry.encrypted = (flags & kEncryptedFlag) != 0;
        // Either slash at the end marks a directory. The empty test comes first because back() on
        // an empty string is undefined.
        entry.is_directory = !entry.name.empty() && (entry.name.back() == '/' || entry.name.back() == '\\');

        entries_.push_back(std::move(entry));
        // Pushed in step with entries_, so one index serves both lists.
        placements_.push_back({local_offset, flags});
        // A header with a 5-byte name and nothing else moves on by 46 + 5 = 51 bytes.
        at = name_at + name_length + extra_length + comment_length;
    }
}

// Gives the range from the local header to the end of the compressed data. An index out of range
// throws in at(), which also covers the unchecked placements_ lookup.
Archive::Span Archive::stored_span(std::size_t index) const {
    const Entry& entry = entries_.at(index);
    const ByteView view(bytes_);
    const std::uint64_t header = placements_[index].local_header_offset;
    if (!view.contains(header, kLocalHeaderSize) || view.u32(header) != kLocalHeaderSignature) {
        throw invalid_archive("invalid local file header");
    }
    // The local header's own name and extra lengths decide where the data starts.
    const std::uint64_t data = header + kLocalHeaderSize + view.u16(header + 26) + view.u16(header + 28);
    // A header at 100 with a 5-byte name and 4 extra bytes puts the data at 100 + 30 + 5 + 4 =
    // 139. The length comes from the central directory.
    if (!view.contains(data, entry.compressed_size)) throw invalid_archive("entry data runs past the end of the archive");
    return {header, data + entry.compressed_size};
}

EntryReader Archive::open(std::size_t index) const {
    const Entry& entry = entries_.at(index);
    const Placement& placement = placements_[index];
    // Refused before the local header is examined, so an encrypted entry reports this error even
    // if its header is damaged.
    if (entry.encrypted) throw unsupported_archive("Password required to decrypt file");

    const Span span = stored_span(index);
    // Undoes the addition in stored_span() to get back to the first data byte, past the local name
    // and extra block.
    const std::uint64_t data = span.end - entry.compressed_size;
    EntryData source{entry.method, placement.flags, entry.uncompressed_size,
                     ByteView(bytes_).slice(data, entry.compressed_size)};
    return EntryReader(std::make_unique<EntryReader::Source>(make_decoder(source), entry.crc32, entry.uncompressed_size));
}

}  // namespace sonvale::zip
