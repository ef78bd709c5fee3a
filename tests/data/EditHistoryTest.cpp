// The undo history: the modified mark follows the saved state through undo, redo and new
// steps; one field's run of edits is one step; the history stays within its bounds.

#include <gtest/gtest.h>

#include "EditHistory.h"
#include "PileDecisionChange.h"
#include "ProfileBuilder.h"

using namespace vardex;

namespace {

constexpr std::uint64_t kProfile = 7;

// A step that sets point i's sound time of p, recorded in history.
void edit(EditHistory& history, CProfile& p, int i, float us, const std::string& key = {}) {
    ProfileSnapshot before(p);
    p.setPointSoundTime(i, us);
    EditStep step;
    step.name = "修改声时 (测点 " + std::to_string(i + 1) + ")";
    step.mergeKey = key;
    step.changes.push_back({kProfile, ProfileDelta(before, p)});
    history.record(std::move(step));
}

void undo(EditHistory& history, CProfile& p) {
    const EditStep* s = history.undo();
    ASSERT_NE(s, nullptr);
    for (const auto& c : s->changes)
        c.delta.undo(p);
}

void redo(EditHistory& history, CProfile& p) {
    const EditStep* s = history.redo();
    ASSERT_NE(s, nullptr);
    for (const auto& c : s->changes)
        c.delta.redo(p);
}

} // namespace

TEST(EditHistory, TheModifiedMarkFollowsTheSavedState) {
    CProfile p = fixtures::profileWithVelocities({4, 4, 4, 4});
    EditHistory h;
    h.markSaved(kProfile);
    EXPECT_FALSE(h.isModified(kProfile));
    edit(h, p, 0, 200);
    edit(h, p, 1, 210);
    EXPECT_TRUE(h.isModified(kProfile));
    EXPECT_EQ(h.undoStep()->name, "修改声时 (测点 2)");

    h.markSaved(kProfile); // a save keeps the history
    EXPECT_FALSE(h.isModified(kProfile));
    undo(h, p);
    EXPECT_TRUE(h.isModified(kProfile));
    EXPECT_EQ(h.redoStep()->name, "修改声时 (测点 2)");
    redo(h, p);
    EXPECT_FALSE(h.isModified(kProfile)); // back at the saved state
    undo(h, p);
    undo(h, p);
    EXPECT_FALSE(h.canUndo());
    EXPECT_TRUE(h.isModified(kProfile));

    // A new step after undoing past the save: the saved state is gone for good.
    edit(h, p, 2, 220);
    EXPECT_FALSE(h.canRedo());
    EXPECT_TRUE(h.isModified(kProfile));
    undo(h, p);
    EXPECT_TRUE(h.isModified(kProfile));

    // Another profile's steps leave this one's mark alone.
    EXPECT_FALSE(h.isModified(kProfile + 1));
}

TEST(EditHistory, OneFieldsRunOfEditsIsOneStep) {
    CProfile p = fixtures::profileWithVelocities({4, 4, 4});
    const float first = p.pointAt(0).soundTime;
    EditHistory h;
    h.markSaved(kProfile);
    // Keystrokes "2", "20", "200" of one cell, then its edit ends.
    for (float us : {2.0f, 20.0f, 200.0f})
        edit(h, p, 0, us, "cell 0");
    h.closeMerge();
    edit(h, p, 0, 300, "cell 0"); // a new edit of the same cell is a step of its own
    EXPECT_EQ(h.stepCount(), 2u);
    undo(h, p);
    EXPECT_EQ(p.pointAt(0).soundTime, 200.0f);
    undo(h, p);
    EXPECT_EQ(p.pointAt(0).soundTime, first);
    EXPECT_FALSE(h.isModified(kProfile));

    // A run that ends where it began leaves no step.
    EditHistory back;
    const float was = p.pointAt(1).soundTime;
    edit(back, p, 1, 999, "cell 1");
    edit(back, p, 1, was, "cell 1");
    EXPECT_FALSE(back.canUndo());

    // A save inside a run keeps the saved state a step boundary.
    EditHistory saved;
    saved.markSaved(kProfile);
    edit(saved, p, 2, 50, "cell 2");
    saved.markSaved(kProfile);
    edit(saved, p, 2, 60, "cell 2");
    EXPECT_EQ(saved.stepCount(), 2u);
    undo(saved, p);
    EXPECT_FALSE(saved.isModified(kProfile));
}

TEST(EditHistory, StaysWithinItsBoundsAndNeverCallsAnUnsavedProfileSaved) {
    CProfile p = fixtures::profileWithVelocities({4, 4, 4});
    EditHistory h(3);
    h.markSaved(kProfile);
    for (int k = 0; k < 10; ++k)
        edit(h, p, k % 3, 100.0f + float(k));
    EXPECT_EQ(h.stepCount(), 3u);
    // The saved state lies among the dropped steps: undoing all that is left does not reach
    // it.
    for (int k = 0; k < 3; ++k)
        undo(h, p);
    EXPECT_FALSE(h.canUndo());
    EXPECT_TRUE(h.isModified(kProfile));

    // Loading another file clears the history; unsaved changes stay unsaved.
    h.clear();
    EXPECT_FALSE(h.canUndo());
    EXPECT_TRUE(h.isModified(kProfile));
    h.markSaved(kProfile);
    EXPECT_FALSE(h.isModified(kProfile));

    // The byte bound: a history of one byte still keeps the newest step.
    EditHistory tiny(1000, 1);
    edit(tiny, p, 0, 1);
    edit(tiny, p, 0, 2);
    EXPECT_EQ(tiny.stepCount(), 1u);
}

// A decision about the pile kept in the profiles' analysis files modifies the profiles it
// touches, not the others; undoing back to the saved state clears the mark.
TEST(EditHistory, ADecisionOutsideThePointsModifiesTheProfilesWhoseFilesKeepIt) {
    constexpr std::uint64_t kOther = 8;
    EditHistory h;
    h.markSaved(kProfile);
    h.markSaved(kOther);
    PileDecisionsChange::State before, after;
    after.decisions.finalClass = PileClass::III;
    EditStep pile;
    pile.name = "修改判定类别";
    pile.documentChanges.push_back(std::make_shared<PileDecisionsChange>(
        std::vector<ProfileId>{kProfile, kOther}, before, after));
    h.record(std::move(pile));
    EditStep line;
    line.name = "修改异常程度 (1-2 剖面 测点 3)";
    line.documentChanges.push_back(
        std::make_shared<LineSeverityChange>(kOther, 2, std::nullopt, LineSeverity::Severe));
    h.record(std::move(line));
    EXPECT_TRUE(h.isModified(kProfile));
    EXPECT_TRUE(h.isModified(kOther));
    h.markSaved(kProfile);
    h.markSaved(kOther);
    ASSERT_NE(h.undo(), nullptr); // the line: only its profile
    EXPECT_FALSE(h.isModified(kProfile));
    EXPECT_TRUE(h.isModified(kOther));
    ASSERT_NE(h.redo(), nullptr);
    EXPECT_FALSE(h.isModified(kOther));

    // A history that drops the decision's step still knows it was not saved.
    EditHistory small(1);
    small.markSaved(kProfile);
    EditStep first;
    first.name = "修改判定类别";
    first.documentChanges.push_back(
        std::make_shared<PileDecisionsChange>(std::vector<ProfileId>{kProfile}, before, after));
    small.record(std::move(first));
    EditStep second;
    second.name = "修改异常程度";
    second.documentChanges.push_back(
        std::make_shared<LineSeverityChange>(kOther, 0, std::nullopt, LineSeverity::Slight));
    small.record(std::move(second));
    EXPECT_EQ(small.stepCount(), 1u);
    EXPECT_TRUE(small.isModified(kProfile));
}
