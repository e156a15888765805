// Unpacking real archives into a temporary data directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "files/file_system.hpp"
#include "links.hpp"
#include "sonvale/zip/unpack.hpp"
#include "test_support.hpp"

namespace sonvale::zip {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::read_fixture;
using testing::read_text;
using testing::snapshot;
using testing::write_text;

// Runs unpack_archive against fixture archives and judges it by what is on disk afterwards as much
// as by the error it throws. Successful runs are compared through snapshot or read_text. Failing
// runs mostly go through unpack_failure, and then the tests check which files exist. GoogleTest
// builds a new fixture object for each test, so temp_ is never shared between tests, but a test
// that loops over archives has to clear the directory itself.
class UnpackArchive : public ::testing::Test {
protected:
    // The data directory sits two levels down so that escapes have somewhere to land.
    fs::path home() const { return temp_.path() / "home"; }
    // Only computes the path and creates nothing. Several tests rely on this: if home() is still
    // missing after a refusal, nothing was written.
    fs::path data() const { return home() / "data"; }

    // Returns a copy of the error, so callers can inspect it after the handler ends. If nothing is
    // thrown, the test is marked as failed but continues with a placeholder error. FAIL() would
    // not compile here, because it returns without a value. Exceptions of other types pass through
    // to GoogleTest.
    Error unpack_failure(const Bytes& bytes) {
        try {
            unpack_archive(bytes, data());
        } catch (const Error& error) {
            return error;
        }
        ADD_FAILURE() << "unpacking succeeded";
        return Error(Error::Kind::io, "none");
    }

    // Nothing half-written: no temporary file left anywhere below the data directory.
    void expect_no_temporary_files() {
        // recursive_directory_iterator throws on a missing directory, and an unpack that failed
        // early may not have created one.
        if (!fs::exists(data())) return;
        for (const auto& item : fs::recursive_directory_iterator(data())) {
            // With start position 0, rfind can only match at the beginning, so this is a prefix
            // test: a leftover yields 0 and fails, any other name yields npos.
            EXPECT_EQ(testing::generic_utf8(item.path().filename()).rfind(".sonvale-unpack-", 0), std::string::npos)
                << item.path();
        }
    }

    testing::TemporaryDirectory temp_;
};

TEST_F(UnpackArchive, CreatesTheDataDirectoryAndFoldersWithOrWithoutDirectoryEntries) {
    for (const char* fixture : {"with-directories.zip", "without-directories.zip"}) {
        SCOPED_TRACE(fixture);
        // Without this, the second archive could pass on files the first one left behind.
        fs::remove_all(home());
        unpack_archive(read_fixture(fixture), data());
        EXPECT_EQ(read_text(data() / "sounds/silence.wav"), "marker");
        EXPECT_EQ(read_text(data() / "sounds/rain/drops.mp3"), "rain");
        // snapshot lists regular files only, so both archives give 2 whether or not they carry
        // directory entries.
        EXPECT_EQ(snapshot(data()).size(), 2u);
    }
}

TEST_F(UnpackArchive, StreamsLargeEntriesIntoPlace) {
    unpack_archive(read_fixture("deflate64.zip"), data());
    // EXPECT_TRUE on a comparison keeps a mismatch from printing both payloads in full, as
    // EXPECT_EQ would.
    EXPECT_TRUE(read_text(data() / "sounds/sample.bin") == testing::sample_payload());
}

TEST_F(UnpackArchive, AcceptsOddButSafeNames) {
    unpack_archive(read_fixture("odd-names.zip"), data());
    const std::map<std::string, std::string> expected = {
        {"b.wav", "b"},
        {"sounds/x.mp3", "second x"},  // "./sounds/x.mp3" and then "sounds//x.mp3"
        {"sounds/rain/y.mp3", "y"},
        {"sounds/雨.mp3", "rain in utf-8"},
    };
    EXPECT_EQ(snapshot(data()), expected);
    // An empty folder would not show up in the snapshot, so it needs its own check.
    EXPECT_FALSE(fs::exists(data() / "a"));
}

TEST_F(UnpackArchive, StopsAtAnUnsafeNameAfterWritingTheEntriesBefore) {
    const char* names[] = {"../x.wav", "/x.wav", "\\x.wav", "C:x.wav", "a/../../x.wav"};
    // The loop number picks the fixture, while names only labels failures: i = 3 opens
    // unsafe-3.zip and is traced as "\\x.wav". Keep the two in step when adding a case.
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(names[i - 1]);
        fs::remove_all(temp_.path());
        fs::create_directories(temp_.path());
        const Error error = unpack_failure(read_fixture("unsafe-" + std::to_string(i) + ".zip"));
        EXPECT_EQ(error.kind(), Error::Kind::unsafe_path);
        EXPECT_STREQ(error.what(), "压缩包路径非法");
        // Entries are written in archive order and not rolled back, so the file before the bad
        // name stays and the one after it never appears.
        EXPECT_EQ(read_text(data() / "sounds/before.wav"), "before");
        EXPECT_FALSE(fs::exists(data() / "sounds/after.wav"));
        // Seen from data(), both "../x.wav" and "a/../../x.wav" would land here. The next check
        // rules out that a bad name was trimmed and written inside instead.
        EXPECT_FALSE(fs::exists(home() / "x.wav"));
        EXPECT_FALSE(fs::exists(data() / "x.wav"));
        EXPECT_FALSE(fs::exists("/x.wav"));
    }
}

TEST_F(UnpackArchive, StopsAtAnEncryptedEntry) {
    const Error error = unpack_failure(read_fixture("encrypted.zip"));
    EXPECT_STREQ(error.what(), "unsupported Zip archive: Password required to decrypt file");
    EXPECT_EQ(read_text(data() / "sounds/before.wav"), "before");
    EXPECT_FALSE(fs::exists(data() / "sounds/locked.wav"));
}

TEST_F(UnpackArchive, AFailedEntryLeavesThePreviousFileIntact) {
    struct Damage {
        const char* fixture;
        std::size_t offset;
        const char* message;
    };
    // Offsets count from the start of the entry's data. Stored bytes have no structure, so a
    // changed byte 100 shows up only in the checksum. Byte 0 of a deflate stream holds the first
    // block's header bits, so there decoding itself fails.
    for (const Damage& damage : {Damage{"stored.zip", 100, "Invalid checksum"},
                                 Damage{"deflate.zip", 0, "corrupt deflate stream"}}) {
        SCOPED_TRACE(damage.fixture);
        fs::create_directories(data() / "sounds");
        write_text(data() / "sounds/sample.bin", "previous pack");
        Bytes bytes = read_fixture(damage.fixture);
        // Flipping all eight bits changes the byte whatever its value was.
        bytes[testing::entry_data_offset(bytes) + damage.offset] ^= std::byte{0xFF};

        EXPECT_STREQ(unpack_failure(bytes).what(), damage.message);
        EXPECT_EQ(read_text(data() / "sounds/sample.bin"), "previous pack");
        expect_no_temporary_files();
    }
}

TEST_F(UnpackArchive, ReplacesASymbolicLinkAtTheTargetInsteadOfFollowingIt) {
    const fs::path outside = temp_.path() / "outside.txt";
    write_text(outside, "not yours");
    fs::create_directories(data() / "sounds");
    if (!sonvale::testing::make_link(outside, data() / "sounds/sample.bin")) GTEST_SKIP() << sonvale::testing::kNoLinksHere;

    unpack_archive(read_fixture("deflate.zip"), data());

    // Reading sample.bin alone would also succeed if the data had been written through the link,
    // so the outside file and the link itself are checked too.
    EXPECT_EQ(read_text(outside), "not yours");
    EXPECT_FALSE(files::is_link(data() / "sounds/sample.bin"));
    EXPECT_TRUE(read_text(data() / "sounds/sample.bin") == testing::sample_payload());
}

TEST_F(UnpackArchive, RefusesADirectoryLinkThatLeadsOutsideTheDataDirectory) {
    const fs::path outside = temp_.path() / "elsewhere";
    fs::create_directories(outside);
    fs::create_directories(data());
    if (!sonvale::testing::make_link(outside, data() / "sounds")) GTEST_SKIP() << sonvale::testing::kNoLinksHere;

    // The entry name is harmless by itself. Only the link already on disk leads it out, so the
    // check has to look at the real directories.
    const Error error = unpack_failure(read_fixture("deflate.zip"));
    EXPECT_STREQ(error.what(), "压缩包路径非法");
    EXPECT_TRUE(fs::is_empty(outside));
}

TEST_F(UnpackArchive, FollowsADirectoryLinkThatStaysInside) {
    fs::create_directories(data() / "library");
    // A relative link target resolves from the link's own folder, so this points to
    // data()/library.
    if (!sonvale::testing::make_link("library", data() / "sounds")) GTEST_SKIP() << sonvale::testing::kNoLinksHere;
    unpack_archive(read_fixture("without-directories.zip"), data());
    EXPECT_EQ(read_text(data() / "library/rain/drops.mp3"), "rain");
}

TEST_F(UnpackArchive, InstallingAgainOverwritesAndKeepsWhatOnlyAnEarlierPackHeld) {
    unpack_archive(read_fixture("pack-v1.zip"), data());
    // Installing the same pack twice must give exactly the same tree.
    const auto first = snapshot(data());
    unpack_archive(read_fixture("pack-v1.zip"), data());
    EXPECT_EQ(snapshot(data()), first);

    unpack_archive(read_fixture("pack-v2.zip"), data());
    const std::map<std::string, std::string> expected = {
        {"sounds/silence.wav", "marker"},
        {"sounds/nature/river.mp3", "river v2"},
        {"sounds/rain/old.mp3", "only in v1"},
        {"sounds/city/new.mp3", "only in v2"},
    };
    EXPECT_EQ(snapshot(data()), expected);
}

TEST_F(UnpackArchive, ReportsFileSystemFailuresWithTheOsMessage) {
    // The data directory's parent is a file.
    write_text(home(), "a file, not a folder");
    EXPECT_STREQ(unpack_failure(read_fixture("pack-v1.zip")).what(), "Not a directory (os error 20)");
    // The file has to go before a folder of the same name can be created.
    fs::remove(home());

    // A folder stands where a file entry goes.
    fs::create_directories(data() / "sounds/silence.wav");
    const Error error = unpack_failure(read_fixture("pack-v1.zip"));
    EXPECT_EQ(error.kind(), Error::Kind::file_system);
#ifdef _WIN32
    EXPECT_EQ(error.what(), files::os_error_text(files::kErrorIsADirectory));
#else
    EXPECT_STREQ(error.what(), "Is a directory (os error 21)");
#endif
}

TEST_F(UnpackArchive, RefusesHostileArchivesBeforeWritingAnything) {
    UnpackOptions defaults;
    UnpackOptions small_limit;
    // 100,000 / 1024 is 97.66, which the message rounds to 97.7 KiB.
    small_limit.max_total_size = 100'000;
    UnpackOptions store_reserved;
    // Compares the first ten characters, so "store.json.bak" is reserved as well, while
    // "sounds/store.json" is not. Names shorter than ten characters are fine for substr.
    store_reserved.is_reserved = [](std::string_view name) { return name.substr(0, 10) == "store.json"; };
    UnpackOptions disk_too_small;
    // 2^62 bytes is 4 EiB, more than a disk has free. The pack's own size disappears in the
    // rounding to 4.0.
    disk_too_small.free_space_margin = std::uint64_t{1} << 62;
    struct Case {
        const char* fixture;
        // A reference, so the options objects above must outlive the table.
        const UnpackOptions& options;
        Error::Kind kind;
        const char* text;
    };
    const Case cases[] = {
        {"overlapping.zip", defaults, Error::Kind::overlapping_entries, "压缩包条目重叠"},
        {"overlapping-partly.zip", defaults, Error::Kind::overlapping_entries, "压缩包条目重叠"},
        {"declared-5gib.zip", defaults, Error::Kind::too_large, "压缩包解压后大于 4 GiB 的上限"},
        {"deflate.zip", small_limit, Error::Kind::too_large, "压缩包解压后大于 97.7 KiB 的上限"},
        {"shadow-1.zip", store_reserved, Error::Kind::unsafe_path, "压缩包路径非法"},
        {"shadow-2.zip", store_reserved, Error::Kind::unsafe_path, "压缩包路径非法"},
        {"shadow-3.zip", store_reserved, Error::Kind::unsafe_path, "压缩包路径非法"},
        {"shadow-4.zip", store_reserved, Error::Kind::unsafe_path, "压缩包路径非法"},
        {"pack-v1.zip", disk_too_small, Error::Kind::no_space, "磁盘空间不足: 解压需要 4.0 EiB, 可用 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        fs::remove_all(home());
        try {
            unpack_archive(read_fixture(c.fixture), data(), c.options);
            ADD_FAILURE() << "unpacking succeeded";
        } catch (const Error& error) {
            EXPECT_EQ(error.kind(), c.kind);
            // Only the beginning is compared, because the no-space message ends with the free
            // space of the machine running the test.
            EXPECT_EQ(std::string(error.what()).rfind(c.text, 0), 0u) << error.what();
        }
        EXPECT_FALSE(fs::exists(home()));  // not even the data directory
    }
}

TEST_F(UnpackArchive, WritesTheMarkerLastAndOnlyWhenEverythingElseIsWhole) {
    UnpackOptions options;
    options.write_last = "sounds/silence.wav";
    Bytes bytes = read_fixture("pack-v1.zip");  // the marker is its first entry
    unpack_archive(bytes, data(), options);
    EXPECT_EQ(snapshot(data()).size(), 3u);
    EXPECT_EQ(read_text(data() / "sounds/silence.wav"), "marker");

    // The last entry's CRC-32 in the central directory no longer matches.
    fs::remove_all(data());
    // Finds the last central directory header by its signature, P K 1 2. The search starts past
    // the first header's signature, and that header stays the answer if no other follows. The loop
    // bound keeps at + 3 inside the buffer.
    std::size_t last_header = testing::central_directory_offset(bytes);
    for (std::size_t at = last_header + 4; at + 4 < bytes.size(); ++at) {
        if (bytes[at] == std::byte{'P'} && bytes[at + 1] == std::byte{'K'} && bytes[at + 2] == std::byte{1} &&
            bytes[at + 3] == std::byte{2}) {
            last_header = at;
        }
    }
    // The CRC-32 field starts 16 bytes into a central directory header. The entry's data is
    // untouched, so the mismatch appears only once it has been read.
    bytes[last_header + 16] ^= std::byte{0x55};
    try {
        unpack_archive(bytes, data(), options);
        ADD_FAILURE() << "unpacking succeeded";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), "Invalid checksum");
    }
    // The marker comes first in the archive yet is missing, while river.mp3 is in place: it was
    // held back until the failing entry stopped the run.
    EXPECT_FALSE(fs::exists(data() / "sounds/silence.wav"));
    EXPECT_EQ(read_text(data() / "sounds/nature/river.mp3"), "river v1");
}

TEST(UnpackLeftovers, TemporaryNamesTellTheirProcess) {
    EXPECT_EQ(unpack_leftover_owner(".sonvale-unpack-4242-0123456789abcdef.part"), 4242);
    // Zero means the name is a leftover but tells no process, unlike nullopt, which means it is
    // not a leftover at all.
    EXPECT_EQ(unpack_leftover_owner(".sonvale-unpack-0123456789abcdef.part"), 0);  // an earlier version's
    // In turn: nothing between prefix and ending, a process part that is not a number, a wrong
    // ending, and a foreign prefix.
    for (const char* other : {"silence.wav", ".sonvale-unpack-.part", ".sonvale-unpack-x-1.part",
                              ".sonvale-unpack-12-ab.wav", "sonvale.v1.json.tmp-12"}) {
        EXPECT_EQ(unpack_leftover_owner(other), std::nullopt) << other;
    }
}

TEST_F(UnpackArchive, AnInvalidArchiveWritesNothing) {
    // Sixty-four identical bytes cannot contain an end record signature, so the archive is
    // rejected before any folder is created.
    const Error error = unpack_failure(Bytes(64, std::byte{'x'}));
    EXPECT_EQ(error.kind(), Error::Kind::invalid_archive);
    EXPECT_FALSE(fs::exists(home()));
}

}  // namespace
}  // namespace sonvale::zip
