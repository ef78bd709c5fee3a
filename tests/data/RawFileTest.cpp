/*
 * Checks the raw file format in both directions: profiles pass through serializeProfile or
 * writeProfile, come back through parseProfile or readProfile, and the tests compare bytes, values
 * and reported problems. The offsets used here follow one layout, a header of 302 bytes and then
 * 569 bytes per point. Tests on byte images go through load, while those about paths, permissions
 * and replacing a file work in a TempDir. Failing saves are produced by handing
 * writeFileAtomically a set of file operations with one step replaced, so no real disk fault is
 * needed.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>

#include "AnalysisFile.h"
#include "AtomicFile.h"
#include "ProfileBuilder.h"
#include "TempDir.h"

using namespace vardex;
using fixtures::distinctiveFileImage;
using fixtures::profileWithVelocities;

namespace {

// Parses into the p it is given, which may already hold a profile; the refusal test relies on that
// to see that the old points survive.
ReadResult load(CProfile& p, const std::vector<std::uint8_t>& bytes) {
    return parseProfile(p, bytes.data(), bytes.size());
}

} // namespace

TEST(RawFile, SizesOfWrittenFiles) {
    TempDir dir;
    // No points gives the bare header of 302 bytes; three points give 302 + 3 * 569 = 2009.
    for (int n : {0, 3}) {
        CProfile p = profileWithVelocities(std::vector<float>(n, 4.0f));
        std::string path = dir.file("n.CS");
        ASSERT_TRUE(writeProfile(p, path).ok());
        EXPECT_EQ(std::filesystem::file_size(path), 302u + 569u * n);
        CProfile back;
        ReadResult r = readProfile(back, path);
        EXPECT_TRUE(r.loaded);
        EXPECT_TRUE(r.problems.empty());
        EXPECT_EQ(back.pointCount(), n);
    }
}

TEST(RawFile, LoadThenSaveChangesOnlyRecordReservedBytesAndDistances) {
    const int n = 4;
    std::vector<std::uint8_t> original = distinctiveFileImage(n);
    CProfile p;
    ASSERT_TRUE(load(p, original).loaded);
    std::vector<std::uint8_t> saved = serializeProfile(p);
    ASSERT_EQ(saved.size(), original.size());
    // Every header byte: reserved fields, the 21-byte date span, bytes after text NULs.
    EXPECT_TRUE(std::equal(saved.begin(), saved.begin() + 302, original.begin()));
    // Records are compared byte by byte with two exceptions, the distance at bytes 35-36 and the
    // reserved bytes 37-56; a field that shifts or is dropped shows up as the first differing
    // byte.
    for (int k = 0; k < n; ++k) {
        std::size_t r = 302 + 569 * std::size_t(k);
        for (std::size_t i = 0; i < 569; ++i) {
            std::uint8_t expect = original[r + i];
            if (i >= 35 && i < 37) { // distance comes back as the header's 300
                std::int16_t d = 300;
                // Picks one byte of the 16-bit value in memory order: i = 35 gives its first byte,
                // i = 36 its second.
                expect = reinterpret_cast<std::uint8_t*>(&d)[i - 35];
            } else if (i >= 37 && i < 57) {
                // The profile does not carry the 20 reserved bytes of a record, so whatever the
                // original held there is written as zero.
                expect = 0;
            }
            ASSERT_EQ(saved[r + i], expect) << "record " << k << " byte " << i;
        }
    }
    EXPECT_EQ(p.projectName(), "工程");
    EXPECT_FLOAT_EQ(p.points()[2].frequency, 42.0f);
    EXPECT_FLOAT_EQ(p.points()[2].position, 1.0f);
}

TEST(RawFile, EditedPointDistanceIsSavedButReadBackAsHeaderDistance) {
    TempDir dir;
    CProfile p = profileWithVelocities({4, 4, 4}, 300);
    // The edit makes point 1 differ from the header's 300, which lets the two halves of the test
    // tell the record's field from the header's.
    p.setPointDistance(1, 250);
    std::string path = dir.file("d.CS");
    ASSERT_TRUE(writeProfile(p, path).ok());
    std::vector<std::uint8_t> bytes = TempDir::read(path);
    std::int16_t stored;
    // Point 1 is the second record, so its distance lies at 302 + 569 + 35 = byte 906.
    std::memcpy(&stored, &bytes[302 + 569 + 35], 2);
    EXPECT_EQ(stored, 250);
    CProfile back;
    readProfile(back, path);
    EXPECT_EQ(back.points()[1].distance, 300);
}

TEST(RawFile, TimeCorrectionChangeIsSavedWithShiftedTimes) {
    CProfile p = profileWithVelocities({5.0f}, 300); // 60 us
    p.setTimeCorrection(2.5f);
    CProfile back;
    std::vector<std::uint8_t> bytes = serializeProfile(p);
    load(back, bytes);
    EXPECT_FLOAT_EQ(back.timeCorrection(), 2.5f);
    // The sound time was 300 mm / 5 km/s = 60 us, and the new correction of 2.5 us comes off it:
    // 57.5. Both values must survive the file, without the correction being taken off a second
    // time on load.
    EXPECT_FLOAT_EQ(back.points()[0].soundTime, 57.5f);
}

TEST(RawFile, BadFilesAreRefusedAndLeaveTheProfile) {
    CProfile p = profileWithVelocities({4, 4});
    // An image without records whose point count, at byte 188, is overwritten with -3; it has its
    // full header, so the refusal comes from the count and not from the length.
    std::vector<std::uint8_t> negative = distinctiveFileImage(0);
    std::int16_t minus = -3;
    std::memcpy(&negative[188], &minus, 2);
    struct Case {
        std::vector<std::uint8_t> bytes;
        FileProblem kind;
    } cases[] = {{{}, FileProblem::TooShort},
                 {{0x41}, FileProblem::TooShort},
                 {std::vector<std::uint8_t>(301), FileProblem::TooShort},
                 {negative, FileProblem::NegativePointCount}};
    for (const Case& c : cases) {
        ReadResult r = load(p, c.bytes);
        EXPECT_TRUE(r.refused());
        EXPECT_TRUE(r.has(c.kind)) << c.bytes.size();
        EXPECT_FALSE(r.message().empty());
        // The same p goes through every case, so its two points must outlast each refusal in turn.
        EXPECT_EQ(p.pointCount(), 2);
    }
}

TEST(RawFile, TruncatedAndLongFilesLoadWithWarnings) {
    // 5 points announced, the header and one and a half records present.
    std::vector<std::uint8_t> bytes = distinctiveFileImage(5);
    // 880 bytes in all. The sound time starts at byte 7 of a record, so the 9 bytes present of the
    // second record end after two of its four bytes.
    bytes.resize(302 + 569 + 9); // the second record ends inside its sound time
    CProfile p;
    ReadResult r = load(p, bytes);
    ASSERT_TRUE(r.loaded);
    EXPECT_TRUE(r.has(FileProblem::Truncated));
    // The announced count is kept, not the number of records found; points past the end of the
    // data exist and hold zeros.
    ASSERT_EQ(p.pointCount(), 5);
    EXPECT_FLOAT_EQ(p.points()[0].soundTime, 70.0f);
    // Two of the four bytes of the second sound time were there; the others are zero.
    float expect = 71.0f;
    // Builds the expected value as the loader must: the bytes that were present, then zeros. On a
    // little-endian machine 71.0f is 00 00 8E 42 in memory, so the two kept bytes are zero and the
    // result is 0.
    std::uint8_t half[4] = {};
    std::memcpy(half, &expect, 2);
    std::memcpy(&expect, half, 4);
    EXPECT_EQ(p.points()[1].soundTime, expect);
    EXPECT_EQ(p.points()[4].amplitude, 0.0f);
    EXPECT_EQ(p.points()[4].wave[511], 0);

    std::vector<std::uint8_t> longer = distinctiveFileImage(2);
    longer.resize(longer.size() + 17, 0xEE);
    // p still holds five points from the cut file; the load must replace them, leaving two.
    ReadResult l = load(p, longer);
    EXPECT_TRUE(l.loaded);
    EXPECT_TRUE(l.has(FileProblem::ExtraBytes));
    // The message has to name how many bytes were left over.
    EXPECT_NE(l.message().find("17"), std::string::npos);
    EXPECT_EQ(p.pointCount(), 2);
}

TEST(RawFile, UnopenablePathsAreRefused) {
    TempDir dir;
    std::string locked = dir.file("locked.CS");
    TempDir::write(locked, distinctiveFileImage(1));
    ::chmod(locked.c_str(), 0);
    bool root = ::geteuid() == 0; // root reads anything
    // A folder can be opened for reading on Linux and fails only when read, yet it must be
    // reported as CannotOpen like the missing and the locked file.
    for (const std::string& path : {dir.file("missing.CS"), dir.path(), locked}) {
        if (path == locked && root)
            continue;
        CProfile p;
        ReadResult r = readProfile(p, path);
        EXPECT_TRUE(r.refused()) << path;
        EXPECT_TRUE(r.has(FileProblem::CannotOpen)) << path;
    }
}

TEST(RawFile, LargestFileRoundTrips) {
    std::vector<std::uint8_t> bytes = distinctiveFileImage(kMaxPoints);
    CProfile p;
    ASSERT_TRUE(load(p, bytes).problems.empty());
    EXPECT_EQ(p.pointCount(), kMaxPoints);
    // Recomputing at the largest count must neither fail nor change the number of records written.
    p.recompute();
    EXPECT_EQ(serializeProfile(p).size(), bytes.size());
}

// A save that fails at any step leaves the old file byte for byte and no temporary file.
TEST(RawFile, FailedSaveKeepsTheOldFile) {
    TempDir dir;
    std::string path = dir.file("keep.CS");
    // Two points on disk against four to be saved: the contents differ in length, so a partly
    // replaced file cannot pass for the old one.
    std::vector<std::uint8_t> old = distinctiveFileImage(2);
    TempDir::write(path, old);
    CProfile p = profileWithVelocities({4, 4, 4, 4});
    std::vector<std::uint8_t> bytes = serializeProfile(p);

    // Returns the system's operations with the one for this step made to fail; the others stay
    // real, so the save truly runs up to that point and has something to clean up.
    auto failing = [](int step) {
        FileOps ops = systemFileOps();
        int writes = 0;
        if (step == 0) { // neither an unnamed nor a named temporary file
            ops.makeUnnamed = [](const char*, unsigned) {
                errno = EACCES;
                return -1;
            };
            ops.makeTemp = [](char*) {
                errno = EACCES;
                return -1;
            };
        }
        // The lambda holds its own copy of the counter, hence mutable. Its first call accepts at
        // most 100 of the 2578 bytes, so the writer has to call again and meets the full disk with
        // a partial temporary file behind it.
        if (step == 1) // full disk after the first chunk
            ops.write = [writes](int fd, const void* d, std::size_t n) mutable -> ssize_t {
                if (writes++ > 0) {
                    errno = ENOSPC;
                    return -1;
                }
                return ::write(fd, d, n < 100 ? n : 100);
            };
        if (step == 2)
            ops.sync = [](int) {
                errno = EIO;
                return -1;
            };
        // The descriptor is really closed before the error is reported, so the test leaks none.
        if (step == 3)
            ops.close = [](int fd) {
                ::close(fd);
                errno = EIO;
                return -1;
            };
        if (step == 4)
            ops.rename = [](const char*, const char*) {
                errno = EXDEV;
                return -1;
            };
        if (step == 5) // the complete temporary file cannot be given its name
            ops.giveName = [](int, const char*) {
                errno = EMLINK;
                return -1;
            };
        return ops;
    };
    // All steps share one folder and one target; each starts from the old file because the step
    // before had to leave it intact.
    for (int step = 0; step < 6; ++step) {
        const WriteResult saved =
            writeFileAtomically(path, bytes.data(), bytes.size(), failing(step));
        EXPECT_FALSE(saved.ok()) << step;
        EXPECT_FALSE(saved.message.empty());
        EXPECT_EQ(TempDir::read(path), old) << step;
        // Counts the folder's entries: only keep.CS may be there, and a temporary file left behind
        // would make it 2.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << step;
    }
    // And the real thing replaces it, keeping its permissions.
    ::chmod(path.c_str(), 0640);
    ASSERT_TRUE(writeProfile(p, path).ok());
    EXPECT_EQ(TempDir::read(path), bytes);
    struct stat st;
    ::stat(path.c_str(), &st);
    // Masks off the file type bits, leaving the permissions set just before the save; a
    // replacement is a new file and would not have them by itself.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(RawFile, SaveIntoFolderThatCannotBeWrittenFails) {
    TempDir dir;
    CProfile p = profileWithVelocities({4});
    // The parent folders do not exist, so the save must fail when creating its file and not make
    // the folders itself.
    const WriteResult saved = writeProfile(p, dir.file("no/such/folder/x.CS"));
    EXPECT_FALSE(saved.ok());
    EXPECT_EQ(saved.kind, WriteFailure::CannotCreate);
    EXPECT_FALSE(saved.message.empty());
    EXPECT_FALSE(writeProfile(p, dir.path()).ok()); // a folder is not a file
}

// A load stamps the file from the bytes it reads: the stamp is the one the file would get on
// its own, whole, padded after its last record or cut short, and its fingerprint is that of
// the same bytes in memory.
TEST(RawFile, TheLoadsStampIsTheFilesStamp) {
    TempDir dir;
    const std::vector<std::uint8_t> whole = serializeProfile(profileWithVelocities({4, 3, 4, 5}));
    std::vector<std::uint8_t> padded = whole;
    padded.insert(padded.end(), 1000, 0x5A);
    // Taking 700 bytes off removes the whole last record (569) and 131 bytes of the one before.
    const std::vector<std::uint8_t> cut(whole.begin(), whole.end() - 700);
    const std::vector<std::uint8_t>* files[] = {&whole, &padded, &cut};
    for (const std::vector<std::uint8_t>* bytes : files) {
        const std::string path = dir.file("t.CS");
        TempDir::write(path, *bytes);
        CProfile p;
        const ReadResult read = readProfile(p, path);
        ASSERT_TRUE(read.loaded);
        // The stamp is optional and is dereferenced below, so its absence must stop the test here.
        ASSERT_TRUE(read.stamp);
        EXPECT_EQ(*read.stamp, *stampFile(path)) << bytes->size();
        // Ties three ways of stamping together: during the load, from the file alone and from
        // memory. Padding and missing bytes must count as they are on disk, not as the parsed
        // profile would be written.
        EXPECT_EQ(fingerprintOf(*read.stamp), fingerprintOf(bytes->data(), bytes->size()))
            << bytes->size();
    }
    // Bytes after the last record change the size, so the stamp tells the files apart.
    EXPECT_NE(fingerprintOf(padded.data(), padded.size()),
              fingerprintOf(whole.data(), whole.size()));
}
