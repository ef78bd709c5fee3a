// The document's pile: the engineer's decisions change the verdict, tell their profiles and
// survive a save and a reopen through the analysis files; overrides move with their lines;
// the other profiles of a pile are found beside one of its files.

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "CVardexDoc.h"
#include "NoticeRecorder.h"
#include "PileFolder.h"
#include "PileSiblings.h"
#include "ProfileBuilder.h"
#include "TempDir.h"

using namespace vardex;

namespace {

// Three profiles of sound concrete: without a decision the pile is of class I.
class PileDocument : public ::testing::Test {
protected:
    void SetUp() override {
        PileSimulationOptions options;
        options.points = 40;
        options.defects = 0;
        folder = fixtures::writeSimulatedPile(dir, 3, options);
        ASSERT_EQ(folder.paths.size(), 3u);
        openAll(doc);
    }
    void openAll(CVardexDoc& d) {
        ASSERT_TRUE(d.OnOpenDocument(folder.paths[0]).loaded);
        for (std::size_t j = 1; j < folder.paths.size(); ++j)
            ASSERT_TRUE(d.addProfile(folder.paths[j]).loaded);
    }
    // Lines first .. first + n - 1 of slot i judged by hand.
    void overrideRun(int i, int first, int n, LineSeverity s) {
        for (int k = first; k < first + n; ++k)
            ASSERT_TRUE(doc.setLineOverride(i, k, s));
    }

    TempDir dir;
    fixtures::PileFolder folder;
    CVardexDoc doc;
};

} // namespace

TEST_F(PileDocument, DecisionsChangeTheVerdictAndTellTheProfilesThatKeepThem) {
    ASSERT_EQ(doc.analysePile().suggestedClass, PileClass::I);
    EXPECT_EQ(doc.profileName(1), "1-3");
    EXPECT_EQ(doc.pileName(), folder.pile.pile);

    fixtures::NoticeRecorder notices(doc);
    ASSERT_TRUE(doc.setLineOverride(1, 10, LineSeverity::Severe));
    EXPECT_EQ(notices.texts(), (std::vector<std::string>{"Modified true", "PileDecisions 10+1"}));
    EXPECT_EQ(notices.slotsTold, (std::vector<int>{1, 1}));
    EXPECT_FALSE(doc.isProfileModified(0));
    // One severe line alone: III; a run of three: IV.
    EXPECT_EQ(doc.analysePile().suggestedClass, PileClass::III);
    overrideRun(1, 11, 2, LineSeverity::Severe);
    PileResult result = doc.analysePile();
    EXPECT_EQ(result.suggestedClass, PileClass::IV);
    EXPECT_TRUE(result.profiles[1].lines[11].overridden);

    // Nothing changes, nothing is told.
    notices.clear();
    EXPECT_FALSE(doc.setLineOverride(1, 10, LineSeverity::Severe));
    EXPECT_FALSE(doc.setLineOverride(0, 3, std::nullopt));
    EXPECT_FALSE(doc.setLineOverride(1, 40, LineSeverity::Slight)); // no such line
    EXPECT_FALSE(doc.setLineOverride(3, 0, LineSeverity::Slight));  // no such slot
    EXPECT_TRUE(notices.notices.empty());

    // A decision about the pile: every profile's file keeps it.
    ASSERT_TRUE(doc.setPileFinalClass(PileClass::III));
    EXPECT_EQ(notices.texts(),
              (std::vector<std::string>{"Modified true", "Modified true", "PileDecisions"}));
    result = doc.analysePile();
    EXPECT_EQ(result.suggestedClass, PileClass::IV);
    EXPECT_EQ(result.finalClass, PileClass::III);
    EXPECT_TRUE(result.classSetByHand);

    // Lines judged sound again: the class falls back.
    for (int k = 10; k < 13; ++k)
        ASSERT_TRUE(doc.setLineOverride(1, k, std::nullopt));
    EXPECT_TRUE(doc.lineOverrides(1).empty());
    EXPECT_EQ(doc.analysePile().suggestedClass, PileClass::I);

    ASSERT_TRUE(doc.setPileVelocityCritical(9.0)); // above every line: all abnormal
    result = doc.analysePile();
    EXPECT_EQ(result.velocityCriticalSource, VelocityCriticalSource::Hand);
    EXPECT_EQ(result.pileVelocityCritical, 9.0);
    EXPECT_EQ(result.suggestedClass, PileClass::IV);
    for (double bad : {0.0, -1.0, std::nan("")})
        EXPECT_FALSE(doc.setPileVelocityCritical(bad));

    PileSettings settings;
    settings.runLines = 5;
    ASSERT_TRUE(doc.setPileSettings(settings));
    EXPECT_EQ(doc.analysePile().settings.runLines, 5);
    settings.severeRatio = 0.99; // not below the obvious ratio
    EXPECT_FALSE(doc.setPileSettings(settings));
    EXPECT_EQ(doc.pileSettings().runLines, 5);
}

TEST_F(PileDocument, DecisionsSurviveASaveAndAReopen) {
    overrideRun(0, 5, 3, LineSeverity::Obvious);
    ASSERT_TRUE(doc.setLineOverride(2, 20, LineSeverity::None));
    ASSERT_TRUE(doc.setPileVelocityCritical(3.6));
    ASSERT_TRUE(doc.setPileFinalClass(PileClass::II));
    PileSettings settings;
    settings.lowVelocity = 3.2;
    settings.psdCriterion = true;
    ASSERT_TRUE(doc.setPileSettings(settings));
    const PileResult before = doc.analysePile();
    for (int i = 0; i < doc.profileCount(); ++i)
        ASSERT_TRUE(doc.saveProfileAt(i).ok()) << i;
    EXPECT_FALSE(doc.isModified());
    for (const std::string& path : folder.paths)
        EXPECT_TRUE(std::filesystem::exists(analysisPathFor(path))) << path;

    CVardexDoc again;
    openAll(again);
    EXPECT_FALSE(again.isModified());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(again.lineOverrides(i), doc.lineOverrides(i)) << i;
    EXPECT_EQ(again.pileSettings(), doc.pileSettings());
    EXPECT_EQ(again.pileDecisions(), doc.pileDecisions());
    const PileResult after = again.analysePile();
    EXPECT_EQ(after.suggestedClass, before.suggestedClass);
    EXPECT_EQ(after.finalClass, PileClass::II);
    EXPECT_EQ(after.reasons.size(), before.reasons.size());

    // One profile alone keeps its lines and the pile's decisions.
    CVardexDoc alone;
    ASSERT_TRUE(alone.OnOpenDocument(folder.paths[2]).loaded);
    EXPECT_EQ(alone.lineOverrides(0), (std::vector<LineOverride>{{20, LineSeverity::None}}));
    EXPECT_EQ(alone.pileDecisions().finalClass, PileClass::II);

    // A profile that joins a pile with decisions of its own brings none of its file's.
    CVardexDoc fresh;
    ASSERT_TRUE(fresh.OnOpenDocument(folder.paths[0]).loaded);
    ASSERT_TRUE(fresh.setPileFinalClass(PileClass::IV));
    ASSERT_TRUE(fresh.addProfile(folder.paths[1]).loaded);
    EXPECT_EQ(fresh.pileDecisions().finalClass, PileClass::IV);
}

TEST_F(PileDocument, AnAnalysisFileThatCannotBeUsedLeavesTheRawFileLoadedWithAWarning) {
    ASSERT_TRUE(doc.setPileFinalClass(PileClass::III));
    ASSERT_TRUE(doc.saveProfileAt(0).ok());
    std::ofstream(analysisPathFor(folder.paths[0])) << "{\"format\": ";
    CVardexDoc again;
    const ReadResult read = again.OnOpenDocument(folder.paths[0]);
    ASSERT_TRUE(read.loaded);
    EXPECT_EQ(again.analysisLoad(0).status, AnalysisStatus::Damaged);
    EXPECT_NE(again.analysisLoad(0).warning.find("分析文件已损坏"), std::string::npos);
    EXPECT_EQ(again.pileDecisions(), PileDecisions{});
}

TEST_F(PileDocument, OverridesMoveWithTheirLinesWhenPointsAreInsertedOrDeleted) {
    ASSERT_TRUE(doc.setLineOverride(0, 0, LineSeverity::Slight));
    ASSERT_TRUE(doc.setLineOverride(0, 5, LineSeverity::Severe));
    doc.selectPoint(0);
    ASSERT_TRUE(doc.insertPoint()); // a copy of point 1 before it
    EXPECT_EQ(doc.lineOverrides(0),
              (std::vector<LineOverride>{{1, LineSeverity::Slight}, {6, LineSeverity::Severe}}));
    doc.selectPoint(1);
    ASSERT_TRUE(doc.deletePoint());
    EXPECT_EQ(doc.lineOverrides(0), (std::vector<LineOverride>{{5, LineSeverity::Severe}}));
    doc.selectPoint(doc.currentProfile()->pointCount() - 1);
    ASSERT_TRUE(doc.insertPoint()); // after the last point: nothing moves
    EXPECT_EQ(doc.lineOverrides(0), (std::vector<LineOverride>{{5, LineSeverity::Severe}}));
}

TEST(PileSiblings, TheFolderOffersTheOtherProfilesOfTheSamePileOnly) {
    TempDir dir;
    auto write = [&](const std::string& name, const std::string& member) {
        CProfile p = fixtures::profileWithVelocities({4.0f, 4.0f, 4.0f});
        p.setMemberName(member);
        EXPECT_TRUE(writeProfile(p, dir.file(name)).ok());
        return dir.file(name);
    };
    const std::string own = write("a.CS", "24#桩 1-2剖面");
    const std::string p13 = write("b.cs", "24#桩 1-3");  // any letter case
    const std::string p23 = write("24#桩 2-3.CS", "");   // the file name tells
    write("c.CS", "24#桩 3-2");                          // the same pair again
    write("d.CS", "24#桩 2-1");                          // own pair the other way round
    write("e.CS", "25#桩 1-4");                          // another pile
    write("f.CS", "24#桩");                              // no designation
    write(".g.CS", "24#桩 1-4");                         // hidden
    write("h.txt", "24#桩 1-4");                         // not a raw file
    TempDir::write(dir.file("i.CS"), {1, 2, 3});         // too short for a header
    std::filesystem::create_directory(dir.file("j.CS")); // a folder
    EXPECT_EQ(findPileSiblings(own, "24#桩 1-2剖面"), (std::vector<std::string>{p13, p23}));
    EXPECT_EQ(readMemberName(p13), "24#桩 1-3");
    EXPECT_EQ(readMemberName(dir.file("i.CS")), std::nullopt);
    // A file without a designation has no pile to complete.
    EXPECT_TRUE(findPileSiblings(dir.file("f.CS"), "24#桩").empty());
    // Four tubes: the five others.
    TempDir four;
    const fixtures::PileFolder pile = fixtures::writeSimulatedPile(four, 4);
    const std::vector<std::string> others(pile.paths.begin() + 1, pile.paths.end());
    EXPECT_EQ(findPileSiblings(pile.paths[0], pile.pile.pile + " 1-2剖面"), others);
}

// Each decision is one named undo step: undo and redo put the decision back with its notice,
// and undoing back to the saved state leaves the profiles unmodified.
TEST_F(PileDocument, EveryDecisionIsOneUndoStep) {
    PileSettings settings;
    settings.runLines = 4;
    struct Case {
        const char* name;
        std::function<bool()> decide;
        std::function<bool()> decided; // the decision stands
        std::vector<int> modified;     // the slots it modifies
    } cases[] = {
        {"修改异常程度 (1-3 剖面 测点 8)",
         [&] { return doc.setLineOverride(1, 7, LineSeverity::Obvious); },
         [&] { return doc.lineOverride(1, 7) == LineSeverity::Obvious; },
         {1}},
        {"修改判定类别",
         [&] { return doc.setPileFinalClass(PileClass::IV); },
         [&] { return doc.pileDecisions().finalClass == PileClass::IV; },
         {0, 1, 2}},
        {"修改声速临界值",
         [&] { return doc.setPileVelocityCritical(3.7); },
         [&] { return doc.pileDecisions().velocityCritical == 3.7; },
         {0, 1, 2}},
        {"修改桩身完整性分析设置",
         [&] { return doc.setPileSettings(settings); },
         [&] { return doc.pileSettings().runLines == 4; },
         {0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.decide());
        EXPECT_EQ(doc.undoName(), c.name);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(doc.isProfileModified(i),
                      std::count(c.modified.begin(), c.modified.end(), i) > 0)
                << i;
        fixtures::NoticeRecorder notices(doc);
        ASSERT_TRUE(doc.undo());
        EXPECT_FALSE(c.decided());
        EXPECT_FALSE(doc.isModified());
        ASSERT_FALSE(notices.notices.empty());
        EXPECT_EQ(notices.notices.front().kind, ChangeKind::PileDecisions);
        ASSERT_TRUE(doc.redo());
        EXPECT_TRUE(c.decided());
        EXPECT_EQ(doc.isProfileModified(c.modified.front()), true);
        // Saved, then undone: modified again, the file still keeps the decision.
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(doc.saveProfileAt(i).ok());
        ASSERT_TRUE(doc.undo());
        EXPECT_TRUE(doc.isProfileModified(c.modified.front()));
        ASSERT_TRUE(doc.redo());
        EXPECT_FALSE(doc.isModified());
    }
}

// An insertion moves the overrides with their lines, and its undo moves them back.
TEST_F(PileDocument, UndoingAnInsertionPutsTheOverridesBack) {
    ASSERT_TRUE(doc.setLineOverride(0, 4, LineSeverity::Severe));
    doc.selectPoint(0);
    ASSERT_TRUE(doc.insertPoint());
    EXPECT_EQ(doc.lineOverride(0, 5), LineSeverity::Severe);
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(doc.lineOverrides(0), (std::vector<LineOverride>{{4, LineSeverity::Severe}}));
    ASSERT_TRUE(doc.redo());
    EXPECT_EQ(doc.lineOverrides(0), (std::vector<LineOverride>{{5, LineSeverity::Severe}}));
    doc.selectPoint(5);
    ASSERT_TRUE(doc.deletePoint());
    EXPECT_TRUE(doc.lineOverrides(0).empty());
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(doc.lineOverride(0, 5), LineSeverity::Severe);
}
