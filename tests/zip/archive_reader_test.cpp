// Reading archives written by real tools: every method, ZIP64, names, and the
// failures a damaged or unusual archive must produce.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>

#include "decoder.hpp"
#include "sonvale/zip/archive.hpp"
#include "test_support.hpp"

namespace sonvale::zip {
namespace {

using testing::Bytes;
using testing::read_entry;
using testing::read_fixture;
using testing::sample_payload;

// Runs body and returns the Error it throws; fails the test when none is thrown.
template <typename Body>
Error error_from(Body body) {
    try {
        body();
    } catch (const Error& error) {
        return error;
    }
    // ADD_FAILURE records the failure without leaving the function, so an Error must still be
    // returned; its io kind and "none" text match no expectation in these tests.
    ADD_FAILURE() << "no sonvale::zip::Error was thrown";
    return Error(Error::Kind::io, "none");
}

struct MethodCase {
    const char* fixture;
    std::uint16_t method;
};

// stored.zip has to stay first: the EachCodec suite takes this table from its second element on.
const MethodCase kMethodCases[] = {
    {"stored.zip", method::stored}, {"deflate.zip", method::deflate}, {"deflate64.zip", method::deflate64},
    {"bzip2.zip", method::bzip2},   {"lzma.zip", method::lzma},       {"zstd.zip", method::zstd},
    {"xz.zip", method::xz},
};

// GoogleTest finds this by argument-dependent lookup, so it has to live in MethodCase's namespace;
// without it a failing parameter would print as raw bytes.
void PrintTo(const MethodCase& value, std::ostream* out) { *out << value.fixture; }

class EachMethod : public ::testing::TestWithParam<MethodCase> {};
class EachCodec : public ::testing::TestWithParam<MethodCase> {};  // every method but stored

TEST_P(EachMethod, DecodesTheSampleByteForByteWhateverTheReadSize) {
    const Bytes bytes = read_fixture(GetParam().fixture);
    const Archive archive(bytes);
    ASSERT_EQ(archive.size(), 1u);
    const Entry& entry = archive.entry(0);
    EXPECT_EQ(entry.name, "sounds/sample.bin");
    EXPECT_EQ(entry.method, GetParam().method);
    EXPECT_EQ(entry.uncompressed_size, sample_payload().size());
    EXPECT_FALSE(entry.encrypted);
    EXPECT_FALSE(entry.is_directory);

    // Reads of one byte stop decoders in the middle of matches and blocks.
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{1000}, std::size_t{1} << 20}) {
        SCOPED_TRACE(chunk);
        const std::string content = read_entry(archive, 0, chunk);
        ASSERT_EQ(content.size(), sample_payload().size());
        // Compared inside EXPECT_TRUE so that a mismatch does not print two strings of 188015
        // bytes each.
        EXPECT_TRUE(content == sample_payload());
    }
}

TEST_P(EachCodec, ACutShortStreamIsCorruptNotAnEarlyEnd) {
    const Bytes bytes = read_fixture(GetParam().fixture);
    const Archive archive(bytes);
    const std::size_t data = testing::entry_data_offset(bytes);
    // Half of the compressed bytes are paired with the full uncompressed size. The span only views
    // bytes, which has to outlive the decoder.
    EntryData half{GetParam().method, 0, archive.entry(0).uncompressed_size,
                   std::span(bytes).subspan(data, archive.entry(0).compressed_size / 2)};
    // make_decoder is driven directly, without EntryReader and its checksum error, so the failure
    // has to come from the codec. A decoder that returned 0 at the cut would end the loop quietly,
    // and error_from would fail the test.
    const Error error = error_from([&] {
        auto decoder = make_decoder(half);
        std::vector<std::byte> buffer(4096);
        while (decoder->decode(buffer.data(), buffer.size()) > 0) {
        }
    });
    EXPECT_EQ(error.kind(), Error::Kind::corrupt_data) << error.what();
}

// Test names may hold only letters, digits and underscores, so the fixture name is cut at the dot:
// "deflate64.zip" gives "deflate64".
std::string method_test_name(const ::testing::TestParamInfo<MethodCase>& info) {
    std::string name = info.param.fixture;
    return name.substr(0, name.find('.'));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, EachMethod, ::testing::ValuesIn(kMethodCases), method_test_name);
INSTANTIATE_TEST_SUITE_P(Fixtures, EachCodec, ::testing::ValuesIn(std::begin(kMethodCases) + 1, std::end(kMethodCases)),
                         method_test_name);

TEST(ArchiveReader, LzmaWithoutTheEndMarkerFlagStopsAtTheRecordedSize) {
    // Python and 7-Zip both flag an end marker (bit 1); without the flag the
    // decoder goes by the recorded size and still accepts a marker right there.
    Bytes bytes = read_fixture("lzma.zip");
    // The flags sit 8 bytes into a central directory header, after the signature and two version
    // fields (4 + 2 + 2). Only this copy is changed; the local header keeps its bit.
    const std::size_t flags = testing::central_directory_offset(bytes) + 8;
    ASSERT_EQ(bytes[flags] & std::byte{2}, std::byte{2});
    bytes[flags] &= ~std::byte{2};
    EXPECT_TRUE(read_entry(Archive(bytes), 0) == sample_payload());
}

TEST(ArchiveReader, ListsEntriesInCentralDirectoryOrderWithDirectoryFlags) {
    const Bytes bytes = read_fixture("with-directories.zip");
    const Archive archive(bytes);
    std::vector<std::pair<std::string, bool>> listed;
    for (const Entry& entry : archive.entries()) listed.emplace_back(entry.name, entry.is_directory);
    const std::vector<std::pair<std::string, bool>> expected = {
        {"sounds/", true}, {"sounds/silence.wav", false}, {"sounds/rain/", true}, {"sounds/rain/drops.mp3", false}};
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(read_entry(archive, 3), "rain");
    EXPECT_EQ(read_entry(archive, 0), "");
}

TEST(ArchiveReader, ReadsZip64RecordsAndExtraFields) {
    const Bytes bytes = read_fixture("zip64.zip");
    // The fixture must really carry the ZIP64 end record for this to mean anything.
    const std::byte zip64_end[] = {std::byte{'P'}, std::byte{'K'}, std::byte{6}, std::byte{6}};
    ASSERT_NE(std::search(bytes.begin(), bytes.end(), std::begin(zip64_end), std::end(zip64_end)), bytes.end());

    const Archive archive(bytes);
    ASSERT_EQ(archive.size(), 2u);
    EXPECT_EQ(archive.entry(1).name, "sounds/two.txt");
    EXPECT_EQ(archive.entry(1).uncompressed_size, 13u);
    EXPECT_EQ(read_entry(archive, 0), "first entry\n");
    EXPECT_EQ(read_entry(archive, 1), "second entry\n");  // its offset comes from the ZIP64 extra field
}

TEST(ArchiveReader, TakesSizesFromTheCentralDirectoryForStreamedEntries) {
    const Bytes bytes = read_fixture("streamed.zip");  // data descriptor, zeroed local sizes
    const Archive archive(bytes);
    ASSERT_EQ(archive.size(), 1u);
    // Going by the zero sizes in the local header would give an empty string here.
    EXPECT_EQ(read_entry(archive, 0), "streamed through a pipe");
}

TEST(ArchiveReader, DecodesCp437AndUtf8Names) {
    const Bytes cp437 = read_fixture("cp437-name.zip");
    EXPECT_EQ(Archive(cp437).entry(0).name, "café £.txt");

    const Bytes odd = read_fixture("odd-names.zip");
    const Archive archive(odd);
    // Backslashes stay in the listed name; splitting on them is left to entry_path_components.
    EXPECT_EQ(archive.entry(3).name, "sounds\\rain\\y.mp3");
    EXPECT_EQ(archive.entry(4).name, "sounds/雨.mp3");
}

TEST(ArchiveReader, RefusesBytesThatAreNotAReadableArchive) {
    const Bytes stored = read_fixture("stored.zip");
    const std::size_t directory = testing::central_directory_offset(stored);
    // The end record is 22 bytes long when no comment follows it, so this is where it starts.
    const std::size_t end = stored.size() - 22;

    // Cutting 30 bytes removes the whole end record and the last 8 bytes of what precedes it.
    Bytes truncated(stored.begin(), stored.end() - 30);
    Bytes directory_outside = stored;
    // Offset 16 in the end record holds the directory's position; the file size points it just
    // past the last byte.
    testing::put_u32(directory_outside, end + 16, static_cast<std::uint32_t>(stored.size()));
    Bytes too_many_entries = stored;
    // The entry count is stored twice, for this disk and for the whole archive. Both low bytes
    // change, so the two still agree and only the count itself is wrong.
    too_many_entries[end + 8] = too_many_entries[end + 10] = std::byte{200};
    Bytes bad_central_header = stored;
    bad_central_header[directory] = std::byte{'X'};

    const std::pair<const char*, Bytes> cases[] = {
        {"empty", {}},
        {"text", Bytes(100, std::byte{'a'})},
        {"truncated end", truncated},
        {"directory outside", directory_outside},
        {"count beyond directory", too_many_entries},
        {"bad central header", bad_central_header},
    };
    for (const auto& [label, bytes] : cases) {
        SCOPED_TRACE(label);
        const Error error = error_from([&] { Archive archive(bytes); });
        EXPECT_EQ(error.kind(), Error::Kind::invalid_archive);
        // rfind with start 0 can match only at the front, so this is a prefix test that leaves the
        // rest of the message free.
        EXPECT_EQ(std::string(error.what()).rfind("invalid Zip archive: ", 0), 0u) << error.what();
    }
}

TEST(ArchiveReader, RefusesALocalHeaderThatDoesNotFit) {
    Bytes bytes = read_fixture("stored.zip");
    // Spoils the signature of the local header at the start of the file. Archive is constructed
    // outside error_from because listing the entries must still succeed; the refusal is expected
    // from open.
    bytes[0] = std::byte{'X'};
    const Archive archive(bytes);
    const Error error = error_from([&] { archive.open(0); });
    EXPECT_STREQ(error.what(), "invalid Zip archive: invalid local file header");
}

TEST(ArchiveReader, RefusesEncryptedEntriesAndUnknownMethods) {
    const Bytes encrypted = read_fixture("encrypted.zip");
    // An entry that cannot be read does not spoil the archive: it is still listed, its neighbour
    // still reads, and the refusal comes from open, before any read.
    const Archive locked(encrypted);
    EXPECT_FALSE(locked.entry(0).encrypted);
    EXPECT_TRUE(locked.entry(1).encrypted);
    EXPECT_EQ(read_entry(locked, 0), "before");
    const Error password = error_from([&] { locked.open(1); });
    EXPECT_EQ(password.kind(), Error::Kind::unsupported_archive);
    EXPECT_STREQ(password.what(), "unsupported Zip archive: Password required to decrypt file");

    const Bytes unknown = read_fixture("unknown-method.zip");
    const Archive shrunk(unknown);
    EXPECT_EQ(shrunk.entry(1).method, 1);
    const Error method = error_from([&] { shrunk.open(1); });
    EXPECT_STREQ(method.what(), "unsupported Zip archive: Compression method not supported");
}

TEST(ArchiveReader, ACrcMismatchFailsAtTheEntrysEndAfterEveryByte) {
    Bytes bytes = read_fixture("stored.zip");
    // Stored data has no coding of its own, so flipping one bit changes just one output byte and
    // leaves the sizes intact; only the checksum can tell.
    bytes[testing::entry_data_offset(bytes) + 100] ^= std::byte{1};
    const Archive archive(bytes);
    EntryReader reader = archive.open(0);
    std::vector<std::byte> buffer(4096);
    std::size_t total = 0;
    const Error error = error_from([&] {
        while (const std::size_t count = reader.read(buffer.data(), buffer.size())) total += count;
    });
    // count is added only when a read returns, so a full total means every byte was handed over
    // before the call that threw.
    EXPECT_EQ(total, sample_payload().size());
    EXPECT_EQ(error.kind(), Error::Kind::checksum);
    EXPECT_STREQ(error.what(), "Invalid checksum");
    // The reader stays failed rather than reporting a clean end afterwards.
    EXPECT_STREQ(error_from([&] { reader.read(buffer.data(), buffer.size()); }).what(), "Invalid checksum");
}

TEST(ArchiveReader, DataLongerThanItsRecordedSizeFailsBeforeRunningOn) {
    Bytes bytes = read_fixture("deflate.zip");
    // The sample inflates to 188015 bytes, far past the 1000 recorded here; the excess is reported
    // with the checksum message, not as a corrupt stream.
    testing::put_u32(bytes, testing::central_directory_offset(bytes) + 24, 1000);  // uncompressed size
    const Archive archive(bytes);
    const Error error = error_from([&] { read_entry(archive, 0); });
    EXPECT_STREQ(error.what(), "Invalid checksum");
}

TEST(ArchiveReader, DamagedCompressedDataFailsWithTheDecodersDescription) {
    struct Damage {
        const char* fixture;
        std::size_t offset;  // into the entry's data
        std::uint8_t value;
        const char* message;
    };
    // In the two deflate rows 0xFF sets both block type bits, giving 3. LZMA data in a Zip opens
    // with 2 version bytes, 2 for the size of the properties and 5 of properties, so offset 9 is
    // where the range coder starts.
    const Damage cases[] = {
        {"deflate.zip", 0, 0xFF, "corrupt deflate stream"},  // block type 3 does not exist
        {"deflate64.zip", 0, 0xFF, "corrupt deflate64 stream"},
        {"bzip2.zip", 0, 'X', "corrupt bzip2 stream"},  // magic
        {"lzma.zip", 9, 0xFF, "corrupt LZMA stream"},   // the range coder's first byte is always 0
        {"xz.zip", 0, 'X', "corrupt XZ stream"},
        {"zstd.zip", 0, 'X', "corrupt Zstandard stream"},
    };
    for (const Damage& damage : cases) {
        SCOPED_TRACE(damage.fixture);
        Bytes bytes = read_fixture(damage.fixture);
        bytes[testing::entry_data_offset(bytes) + damage.offset] = std::byte{damage.value};
        const Archive archive(bytes);
        const Error error = error_from([&] { read_entry(archive, 0); });
        EXPECT_EQ(error.kind(), Error::Kind::corrupt_data);
        EXPECT_STREQ(error.what(), damage.message);
    }
}

}  // namespace
}  // namespace sonvale::zip
