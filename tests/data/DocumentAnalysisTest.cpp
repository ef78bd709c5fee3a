// The analysis file through the document: read at every load (after the recompute), written
// with every save with the fingerprint of the bytes just written; one that does not belong
// to its raw file is left out with a warning and never keeps the raw file from loading.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "AnalysisFile.h"
#include "CVardexDoc.h"
#include "Simulator.h"
#include "TempDir.h"

using namespace vardex;

namespace {

struct Pile {
    TempDir dir;
    std::string path = dir.file("24#桩 1-2.CS");
    std::string analysis = path + ".vardex";
    CVardexDoc doc;
    Pile() {
        SimulationOptions o;
        o.points = 60;
        o.seed = 3;
        o.noise = 10;
        EXPECT_TRUE(writeProfile(simulateProfile(o), path).ok());
        EXPECT_TRUE(doc.OnOpenDocument(path).loaded);
    }
    CProfile& p() { return *doc.currentProfile(); }
};

struct Marks {
    std::vector<ArrivalOrigin> origins;
    std::vector<PickStatus> statuses;
    std::vector<float> qualities;
    bool operator==(const Marks&) const = default;
};

Marks marksOf(const CProfile& p) {
    Marks m;
    for (const MeasPoint& point : p.points()) {
        m.origins.push_back(point.arrivalOrigin);
        m.statuses.push_back(point.pickStatus);
        m.qualities.push_back(point.pickQuality);
    }
    return m;
}

} // namespace

// Picks, a hand fix and typed 引入 values are there after save and reopen, the test not
// modified, its abnormal points the same.
TEST(DocumentAnalysis, TheDecisionsSurviveSaveAndReopen) {
    Pile t;
    t.doc.autoPick({});
    t.doc.pickArrivalByHand(7, 88.25f);
    t.doc.editCurrent("改为引入判定", {}, [](CProfile& p) { p.setJudgeMode(1); });
    t.doc.editCurrent("修改声速临界值", {}, [](CProfile& p) { p.setVelocityCritical(4.05f); });
    t.doc.editCurrent("修改幅度临界值", {}, [](CProfile& p) { p.setAmplitudeCritical(95.5f); });
    t.doc.editCurrent("", {}, [](CProfile& p) { p.setVelocityAdjacent(0.2f); });
    t.doc.editCurrent("", {}, [](CProfile& p) { p.setAmplitudeAdjacent(1.5f); });
    const Marks marks = marksOf(t.p());
    const ProfileStats stats = t.p().stats();
    const int abnormal = t.p().abnormalPointCount();
    ASSERT_GT(abnormal, 0);
    ASSERT_TRUE(t.doc.saveProfile().ok());
    ASSERT_TRUE(std::filesystem::exists(t.analysis));

    CVardexDoc reopened;
    ASSERT_TRUE(reopened.OnOpenDocument(t.path).loaded);
    const CProfile& p = *reopened.currentProfile();
    EXPECT_EQ(reopened.analysisLoad(0).status, AnalysisStatus::Loaded);
    EXPECT_TRUE(reopened.analysisLoad(0).warning.empty());
    EXPECT_EQ(marksOf(p), marks);
    EXPECT_EQ(p.points()[7].arrivalOrigin, ArrivalOrigin::Hand);
    EXPECT_EQ(p.stats().velocityCritical, 4.05f);
    EXPECT_EQ(p.stats().amplitudeCritical, 95.5f);
    EXPECT_EQ(p.stats().velocityAdjacent, stats.velocityAdjacent);
    EXPECT_EQ(p.stats().amplitudeAdjacent, stats.amplitudeAdjacent);
    EXPECT_EQ(p.abnormalPointCount(), abnormal);
    EXPECT_FALSE(reopened.isModified());
    EXPECT_FALSE(reopened.canUndo());

    // Every decision undone and saved: nothing is left to record, and the file goes.
    while (t.doc.undo()) {
    }
    ASSERT_TRUE(t.doc.saveProfile().ok());
    EXPECT_FALSE(std::filesystem::exists(t.analysis));
}

// A file that does not belong to its raw file loads the raw file alone, and says why.
TEST(DocumentAnalysis, AFileThatDoesNotBelongIsLeftOutWithItsWarning) {
    struct Case {
        const char* what;
        std::function<void(Pile&)> spoil;
        AnalysisStatus status;
    };
    const Case cases[] = {
        {"damaged",
         [](Pile& t) {
             TempDir::write(t.analysis, {'{', '"', 'p'});
         },
         AnalysisStatus::Damaged},
        {"another program's JSON",
         [](Pile& t) {
             const std::string text = R"({"format": "other", "version": 1})";
             TempDir::write(t.analysis, std::vector<std::uint8_t>(text.begin(), text.end()));
         },
         AnalysisStatus::Foreign},
        {"a later version",
         [](Pile& t) {
             std::string text =
                 serializeAnalysis(captureAnalysis(t.p()), *fingerprintOfFile(t.path));
             text.replace(text.find("\"version\": 1"), 12, "\"version\": 9");
             TempDir::write(t.analysis, std::vector<std::uint8_t>(text.begin(), text.end()));
         },
         AnalysisStatus::Foreign},
        {"the raw file changed underneath",
         [](Pile& t) {
             CProfile other = t.p();
             other.setProjectName("另一个工程");
             ASSERT_TRUE(writeProfile(other, t.path).ok());
         },
         AnalysisStatus::Stale},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pile t;
        t.doc.autoPick({});
        t.doc.editCurrent("", {}, [](CProfile& p) { p.setJudgeMode(1); });
        t.doc.editCurrent("", {}, [](CProfile& p) { p.setVelocityCritical(4.0f); });
        ASSERT_TRUE(t.doc.saveProfile().ok());
        c.spoil(t);

        CVardexDoc reopened;
        ASSERT_TRUE(reopened.OnOpenDocument(t.path).loaded);
        const AnalysisLoad& load = reopened.analysisLoad(0);
        EXPECT_EQ(load.status, c.status);
        EXPECT_NE(load.warning.find(t.analysis), std::string::npos) << load.warning;
        const CProfile& p = *reopened.currentProfile();
        EXPECT_EQ(p.stats().velocityCritical, 0.0f);
        for (const MeasPoint& m : p.points())
            ASSERT_EQ(m.pickStatus, PickStatus::None);
        EXPECT_FALSE(reopened.isModified());
    }
}

// The pile's fields of the analysis file are the pile analysis's to change: a save of the
// profile keeps them.
TEST(DocumentAnalysis, ASaveKeepsThePilesFields) {
    Pile t;
    AnalysisRecord pile;
    pile.pileName = "24#桩";
    pile.designation = "1-2";
    pile.pileFiles = {"24#桩 1-2.CS", "24#桩 1-3.CS"};
    pile.overrides = {{11, "severe"}};
    pile.finalClass = "III";
    ASSERT_TRUE(writeAnalysisFile(t.path, pile, *fingerprintOfFile(t.path)).ok());
    ASSERT_TRUE(t.doc.OnOpenDocument(t.path).loaded);
    EXPECT_EQ(t.doc.analysisExtras(0)->overrides, pile.overrides);
    t.doc.pickArrivalByHand(3, 70.5f);
    ASSERT_TRUE(t.doc.setPileFinalClass(PileClass::IV));
    ASSERT_TRUE(t.doc.saveProfile().ok());

    const AnalysisLoad load = readAnalysisFile(t.path, *fingerprintOfFile(t.path));
    ASSERT_TRUE(load.applied()) << load.warning;
    EXPECT_EQ(load.record.pileFiles, pile.pileFiles);
    EXPECT_EQ(load.record.overrides, pile.overrides);
    EXPECT_EQ(load.record.finalClass, "IV");
    ASSERT_EQ(load.record.arrivals.size(), 1u);
    EXPECT_EQ(load.record.arrivals[0].index, 3);
}
