#include <gtest/gtest.h>

#include "CVardexDoc.h"
#include "ProfileBuilder.h"
#include "TempDir.h"

using namespace vardex;
using fixtures::distinctiveFileImage;
using fixtures::profileWithVelocities;
using fixtures::RecordingRefresher;

namespace {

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
    EXPECT_TRUE(doc.saveProfile());                    // nothing loaded: nothing to do
    doc.setPointValue(0, PointField::SoundTime, 1.0f); // and no crash
}

TEST(Document, OpenRecomputesRebuildsAndListsTheFolder) {
    TempDir dir;
    std::string a = saveTest(dir, "a.CS", {4, 4, 4});
    RecordingRefresher views;
    CVardexDoc doc(&views);
    ReadResult r = doc.OnOpenDocument(a);
    ASSERT_TRUE(r.loaded);
    EXPECT_EQ(doc.profileCount(), 1);
    EXPECT_EQ(doc.profileAt(1), nullptr);
    EXPECT_EQ(doc.dataPaths()[0], a);
    EXPECT_FLOAT_EQ(doc.currentProfile()->points()[0].velocity, 4.0f);
    EXPECT_EQ(views.calls,
              (std::vector<std::string>{"rebuildTable", "refreshFields", "rebuildTable",
                                        "listDataFiles " + a, "unmodified"}));
}

TEST(Document, RefusedFileKeepsTheLoadedTest) {
    TempDir dir;
    std::string a = saveTest(dir, "a.CS", {4, 4, 4});
    std::string bad = dir.file("bad.CS");
    TempDir::write(bad, {1, 2, 3});
    CVardexDoc doc;
    doc.OnOpenDocument(a);
    for (const std::string& path : {bad, dir.file("missing.CS")}) {
        EXPECT_TRUE(doc.OnOpenDocument(path).refused());
        EXPECT_TRUE(doc.loadFromList(path).refused());
        EXPECT_EQ(doc.dataPaths()[0], a);
        EXPECT_EQ(doc.currentProfile()->pointCount(), 3);
    }
}

TEST(Document, ListPickChangesTheSavedFile) {
    TempDir dir;
    std::string a = saveTest(dir, "a.CS", {4, 4, 4});
    std::string b = saveTest(dir, "b.CS", {5, 5});
    RecordingRefresher views;
    CVardexDoc doc(&views);
    doc.OnOpenDocument(a);
    views.calls.clear();
    doc.loadFromList(b);
    EXPECT_EQ(doc.dataPaths()[0], b);
    EXPECT_EQ(views.calls,
              (std::vector<std::string>{"rebuildTable", "refreshFields", "rebuildTable",
                                        "refreshFields", "repaintWavePage", "unmodified"}));
    doc.setPointValue(0, PointField::SoundTime, 100.0f);
    ASSERT_TRUE(doc.saveProfile());
    CProfile back;
    readProfile(back, b);
    EXPECT_FLOAT_EQ(back.points()[0].soundTime, 100.0f);
}

TEST(Document, SetPointValueByField) {
    TempDir dir;
    CVardexDoc doc;
    doc.OnOpenDocument(saveTest(dir, "a.CS", {4, 4, 4}));
    CProfile& p = *doc.currentProfile();
    doc.setPointValue(1, PointField::Distance, 212.9f);
    EXPECT_EQ(p.points()[1].distance, 212);
    doc.setPointValue(1, PointField::SoundTime, 65.5f);
    EXPECT_FLOAT_EQ(p.points()[1].velocity, 212.0f / 65.5f);
    doc.setPointValue(1, PointField::Amplitude, 80.0f);
    EXPECT_FLOAT_EQ(p.points()[1].amplitude, 80.0f);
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
        std::size_t r = 302 + 569 * std::size_t(k);
        std::int16_t d = 300;
        std::memcpy(&original[r + 35], &d, 2);
        std::fill(original.begin() + r + 37, original.begin() + r + 57, 0);
    }
    TempDir::write(path, original);
    CVardexDoc doc;
    doc.OnOpenDocument(path);
    ASSERT_TRUE(doc.saveProfile());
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
    std::string error;
    std::string folderInstead = dir.path();
    ASSERT_TRUE(doc.saveProfile(&error));
    EXPECT_FALSE(doc.isModified());
    doc.setPointValue(0, PointField::Amplitude, 60.0f);
    ::chmod(dir.path().c_str(), 0500); // the folder refuses the temporary file
    if (::geteuid() != 0) {
        EXPECT_FALSE(doc.saveProfile(&error));
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(doc.isModified());
    }
}
