/*
 * Runs CVardexDoc against real files in temporary folders: profiles are built, written, loaded
 * into the document's slots, edited and saved, and the outcome is checked through the document's
 * getters or by reading the file back. OnOpenDocument and loadFromList leave one profile in slot
 * 0, while addProfile puts further ones behind it. A load or a save also fixes the disk state that
 * the document takes as known, and a later plain save is refused when the file no longer matches
 * it. So a file must be written before it is loaded, and outside changes must come between the
 * load and the save.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <set>
#include <sys/stat.h>

#include "CVardexDoc.h"
#include "ProfileBuilder.h"
#include "TempDir.h"

using namespace vardex;
using fixtures::distinctiveFileImage;
using fixtures::profileWithVelocities;

namespace {

// Writes a file with one point per velocity, so the length of the list later tells which file is
// loaded. The check is EXPECT because a fatal ASSERT cannot be used in a function that returns a
// value; after a failed write the path is still returned and the test is marked as failed.
std::string saveTest(const TempDir& dir, const std::string& name, std::vector<float> velocities) {
    std::string path = dir.file(name);
    CProfile p = profileWithVelocities(velocities, 300);
    EXPECT_TRUE(writeProfile(p, path).ok());
    return path;
}

} // namespace

TEST(Document, EmptyBeforeTheFirstLoad) {
    CVardexDoc doc;
    EXPECT_EQ(doc.currentProfile(), nullptr);
    EXPECT_EQ(doc.profileCount(), 0);
    EXPECT_TRUE(doc.saveProfile().ok());               // nothing loaded: nothing to do
    doc.setPointValue(0, PointField::SoundTime, 1.0f); // and no crash
}

// One profile fills slot 0 only, and asking for slot 1 gives null.
TEST(Document, OpenRecomputesIntoSlotZero) {
    TempDir dir;
    std::string a = saveTest(dir, "a.CS", {4, 4, 4});
    CVardexDoc doc;
    ReadResult r = doc.OnOpenDocument(a);
    ASSERT_TRUE(r.loaded);
    EXPECT_EQ(doc.profileCount(), 1);
    EXPECT_EQ(doc.profileAt(1), nullptr);
    EXPECT_EQ(doc.currentPath(), a);
    EXPECT_EQ(doc.profilePath(0), a);
    EXPECT_FLOAT_EQ(doc.currentProfile()->points()[0].velocity, 4.0f);
}

TEST(Document, RefusedFileKeepsTheLoadedTest) {
    TempDir dir;
    std::string a = saveTest(dir, "a.CS", {4, 4, 4});
    std::string bad = dir.file("bad.CS");
    TempDir::write(bad, {1, 2, 3});
    CVardexDoc doc;
    doc.OnOpenDocument(a);
    // Both ways of loading meet a three-byte file and a path where nothing was written. The point
    // count is checked besides the path, since a half-done load could keep the path and still lose
    // the points.
    for (const std::string& path : {bad, dir.file("missing.CS")}) {
        EXPECT_TRUE(doc.OnOpenDocument(path).refused());
        EXPECT_TRUE(doc.loadFromList(path).refused());
        EXPECT_EQ(doc.currentPath(), a);
        EXPECT_EQ(doc.currentProfile()->pointCount(), 3);
    }
}

TEST(Document, ListPickChangesTheSavedFile) {
    TempDir dir;
    std::string a = saveTest(dir, "a.CS", {4, 4, 4});
    std::string b = saveTest(dir, "b.CS", {5, 5});
    CVardexDoc doc;
    doc.OnOpenDocument(a);
    // The result is not checked here; a refused load would leave the path at a and fail the next
    // line.
    doc.loadFromList(b);
    EXPECT_EQ(doc.currentPath(), b);
    EXPECT_EQ(doc.profileCount(), 1);
    doc.setPointValue(0, PointField::SoundTime, 100.0f);
    ASSERT_TRUE(doc.saveProfile().ok());
    CProfile back;
    readProfile(back, b);
    EXPECT_FLOAT_EQ(back.points()[0].soundTime, 100.0f);
}

TEST(Document, SetPointValueByField) {
    TempDir dir;
    CVardexDoc doc;
    doc.OnOpenDocument(saveTest(dir, "a.CS", {4, 4, 4}));
    // This reference is held across the edits below, so setPointValue has to change the loaded
    // profile in place.
    CProfile& p = *doc.currentProfile();
    // The distance is stored whole and cut, not rounded: 212.9 becomes 212, where rounding would
    // give 213.
    doc.setPointValue(1, PointField::Distance, 212.9f);
    EXPECT_EQ(p.points()[1].distance, 212);
    doc.setPointValue(1, PointField::SoundTime, 65.5f);
    // The velocity follows from the stored distance, 212 / 65.5 or about 3.24, not from the 212.9
    // passed in.
    EXPECT_FLOAT_EQ(p.points()[1].velocity, 212.0f / 65.5f);
    doc.setPointValue(1, PointField::Amplitude, 80.0f);
    EXPECT_FLOAT_EQ(p.points()[1].amplitude, 80.0f);
    // Comparing the serialized bytes catches a change to any saved value, not just to the field
    // named in the call.
    std::vector<std::uint8_t> before = serializeProfile(p);
    for (PointField untyped : {PointField::Label, PointField::Position, PointField::Velocity,
                               PointField::Frequency, PointField::Psd, PointField::WaveDelay})
        doc.setPointValue(1, untyped, 1.0f);
    EXPECT_EQ(serializeProfile(p), before);
}

TEST(Document, SaveAfterLoadReproducesTheFile) {
    TempDir dir;
    std::string path = dir.file("x.CS");
    std::vector<std::uint8_t> original = distinctiveFileImage(3);
    // Records whose per-point distance and reserved bytes already match what a save writes.
    for (int k = 0; k < 3; ++k) {
        // Record k starts at 302 + 569 * k, so k = 2 gives 1440 and its distance lands in bytes
        // 1475 and 1476.
        std::size_t r = 302 + 569 * std::size_t(k);
        std::int16_t d = 300;
        // Copied bytewise because the offset can be odd, as 337 is for the first record, where a
        // direct 16-bit store would be misaligned.
        std::memcpy(&original[r + 35], &d, 2);
        std::fill(original.begin() + r + 37, original.begin() + r + 57, 0);
    }
    TempDir::write(path, original);
    CVardexDoc doc;
    doc.OnOpenDocument(path);
    ASSERT_TRUE(doc.saveProfile().ok());
    EXPECT_EQ(TempDir::read(path), original);
}

TEST(Document, ModifiedUntilSaved) {
    TempDir dir;
    std::string path = saveTest(dir, "m.CS", {4, 4, 4});
    CVardexDoc doc;
    doc.OnOpenDocument(path);
    EXPECT_FALSE(doc.isModified());
    doc.setPointValue(0, PointField::Amplitude, 70.0f);
    EXPECT_TRUE(doc.isModified());
    ASSERT_TRUE(doc.saveProfile().ok());
    EXPECT_FALSE(doc.isModified());
    // A fresh edit, so that the failing save has something unsaved to keep.
    doc.setPointValue(0, PointField::Amplitude, 60.0f);
    ::chmod(dir.path().c_str(), 0500); // the folder refuses the temporary file
    // Root is not held back by the folder's permission bits, so the save would not fail there.
    if (::geteuid() != 0) {
        const WriteResult failed = doc.saveProfile();
        EXPECT_FALSE(failed.ok());
        EXPECT_FALSE(failed.message.empty());
        EXPECT_TRUE(doc.isModified());
    }
}

// Up to six profiles of one test object: the first added is current, others join behind it;
// each has its path and a load generation that no later profile gets again.
TEST(Document, ProfileSlotsAddRemoveAndSelect) {
    TempDir dir;
    std::vector<std::string> paths;
    // File k has k + 1 points, which lets a point count identify the profile below.
    for (int k = 0; k < 7; ++k)
        paths.push_back(
            saveTest(dir, "p" + std::to_string(k) + ".CS", std::vector<float>(k + 1, 4.0f)));
    CVardexDoc doc;
    std::set<ProfileId> ids;
    for (int k = 0; k < 6; ++k) {
        ASSERT_TRUE(doc.addProfile(paths[k]).loaded) << k;
        EXPECT_TRUE(ids.insert(doc.profileId(k)).second) << "a generation given twice";
        EXPECT_EQ(doc.indexOfProfile(doc.profileId(k)), k);
    }
    EXPECT_EQ(doc.currentProfileIndex(), 0) << "the first profile stays current";
    EXPECT_TRUE(doc.addProfile(paths[6]).refused()) << "six slots";
    EXPECT_EQ(doc.profileCount(), 6);
    EXPECT_EQ(doc.profilePath(6), "");
    EXPECT_EQ(doc.profileId(6), kNoProfile);

    ASSERT_TRUE(doc.selectProfile(2));
    EXPECT_EQ(doc.currentProfile()->pointCount(), 3);
    EXPECT_EQ(doc.currentPath(), paths[2]);
    const ProfileId third = doc.currentProfileId();
    // A slot before the current one goes: the same profile stays current, one slot up.
    ASSERT_TRUE(doc.removeProfile(0));
    EXPECT_EQ(doc.currentProfileIndex(), 1);
    EXPECT_EQ(doc.currentProfileId(), third);
    // The set is ordered, so this is the smallest id; it belongs to the removed first profile as
    // long as later loads get larger ids.
    EXPECT_EQ(doc.indexOfProfile(*ids.begin()), -1);
    // The current one goes: the profile now in its slot takes over.
    ASSERT_TRUE(doc.removeProfile(1));
    // Slots now held files 1 to 5; with file 2 gone from slot 1, file 3 moves in with its four
    // points.
    EXPECT_EQ(doc.currentProfile()->pointCount(), 4);
    EXPECT_EQ(doc.indexOfProfile(third), -1);
    EXPECT_FALSE(doc.selectProfile(9));
    EXPECT_FALSE(doc.removeProfile(-1));
    EXPECT_EQ(doc.profileCount(), 4);

    // One file opened fills slot 0 alone, under a generation never seen before.
    ASSERT_TRUE(doc.OnOpenDocument(paths[0]).loaded);
    EXPECT_EQ(doc.profileCount(), 1);
    // The set still holds the ids of removed profiles, so reusing one of those would fail too.
    EXPECT_EQ(ids.count(doc.currentProfileId()), 0u);
    while (doc.profileCount() > 0)
        doc.removeProfile(0);
    EXPECT_EQ(doc.currentProfile(), nullptr);
    EXPECT_EQ(doc.currentProfileId(), kNoProfile);
}

// Save leaves a file alone that another program changed since it was read, until told to
// overwrite it; a file nobody touched saves at once, and so does the next save after ours.
TEST(Document, SaveRefusesAFileChangedOnDisk) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> change; // null: nobody touches the file
    };
    const Case cases[] = {
        {"untouched", nullptr},
        {"other values, same size",
         [](const std::string& path) {
             // Three points again, so the size alone cannot give the change away.
             ASSERT_TRUE(writeProfile(profileWithVelocities({5, 5, 5}, 300), path).ok());
         }},
        {"only its time",
         [](const std::string& path) {
             // The first entry leaves the access time alone; the second sets the modification
             // time, while the content stays the same.
             const timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
             ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
         }},
        {"grown",
         [](const std::string& path) {
             std::vector<std::uint8_t> bytes = TempDir::read(path);
             bytes.push_back(0);
             TempDir::write(path, bytes);
         }},
        {"removed", [](const std::string& path) { std::filesystem::remove(path); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = saveTest(dir, "s.CS", {4, 4, 4});
        CVardexDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(path).loaded);
        doc.setPointValue(0, PointField::Amplitude, 70.0f);
        // An unsaved edit in memory does not count as a change on disk.
        EXPECT_FALSE(doc.changedOnDisk(0));
        if (c.change)
            c.change(path);
        // Taken after the change and before the save, to show that a refused save neither alters
        // the file nor recreates a removed one.
        const bool exists = std::filesystem::exists(path);
        const std::vector<std::uint8_t> theirs =
            exists ? TempDir::read(path) : std::vector<std::uint8_t>{};
        EXPECT_EQ(doc.changedOnDisk(0), c.change != nullptr);

        const WriteResult first = doc.saveProfile();
        if (c.change) {
            EXPECT_EQ(first.kind, WriteFailure::ChangedOnDisk);
            EXPECT_EQ(first.path, path);
            EXPECT_EQ(std::filesystem::exists(path), exists);
            if (exists) {
                EXPECT_EQ(TempDir::read(path), theirs) << "their file stays";
            }
            EXPECT_TRUE(doc.isModified());
            ASSERT_TRUE(doc.saveProfile(CVardexDoc::SaveMode::OverwriteChangedFile).ok());
        } else {
            ASSERT_TRUE(first.ok());
        }
        CProfile back;
        ASSERT_TRUE(readProfile(back, path).loaded);
        // The edit made before the refusal must still be in memory for the overwrite to write it.
        EXPECT_FLOAT_EQ(back.points()[0].amplitude, 70.0f);
        EXPECT_FALSE(doc.changedOnDisk(0)) << "what was saved is what the document knows";
        // A plain save must pass again after either branch, so the overwrite has to renew the
        // known disk state as well.
        doc.setPointValue(0, PointField::Amplitude, 71.0f);
        EXPECT_TRUE(doc.saveProfile().ok());
    }
}
