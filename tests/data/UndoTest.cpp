// Undo and redo through the document: every kind of correction is one step that undo takes
// back to the exact bytes and redo replays, telling the views what changed; the modified
// mark follows the saved state; a long random run of corrections undone gives the loaded
// test back.

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "CVardexDoc.h"
#include "NoticeRecorder.h"
#include "ProfileBuilder.h"
#include "Simulator.h"
#include "TempDir.h"

using namespace vardex;
using fixtures::NoticeRecorder;

namespace {

template <typename T> void append(std::vector<std::uint8_t>& out, const T& v) {
    const auto* b = reinterpret_cast<const std::uint8_t*>(&v);
    out.insert(out.end(), b, b + sizeof v);
}

// Everything a correction can change, byte for byte: the file image, every point field the
// file does not hold, the statistics and the selection.
std::vector<std::uint8_t> imageOf(const CProfile& p) {
    std::vector<std::uint8_t> out = serializeProfile(p);
    append(out, p.header());
    append(out, p.stats());
    for (const MeasPoint& m : p.points()) {
        append(out, m.label);
        append(out, m.soundTime);
        append(out, m.amplitude);
        append(out, m.position);
        append(out, m.frequency);
        append(out, m.waveExtra);
        append(out, m.waveDelay);
        append(out, m.pointExtra);
        append(out, m.distance);
        append(out, m.velocity);
        append(out, m.psd);
        append(out, m.pointNote);
        append(out, m.arrivalOrigin);
        append(out, m.pickStatus);
        append(out, m.pickQuality);
        append(out, m.wave);
    }
    append(out, p.currentPoint());
    append(out, p.currentIsEndPoint());
    append(out, p.hasCurrentPoint());
    return out;
}

// A simulated pile of 40 points with real waveforms (the picker finds their arrivals), the
// third point current.
struct Loaded {
    TempDir dir;
    CVardexDoc doc;
    std::string path;

    explicit Loaded(int points = 40) {
        path = dir.file("pile.CS");
        SimulationOptions options;
        options.points = points;
        options.seed = 7;
        options.noise = 6;
        EXPECT_TRUE(writeProfile(simulateProfile(options), path).ok());
        EXPECT_TRUE(doc.OnOpenDocument(path).loaded);
        doc.selectPoint(2);
    }
    CProfile& p() { return *doc.currentProfile(); }
    // A panel field typed key by key, one text per keystroke, then left.
    void type(int id, const std::vector<std::function<void(CProfile&)>>& keys) {
        for (const auto& key : keys)
            doc.editCurrent("修改字段", "panel:" + std::to_string(id), key);
        doc.closeEditRun();
    }
};

} // namespace

TEST(Undo, EveryStepUndoesToItsBytesAndRedoesToItsResult) {
    struct Case {
        const char* what;
        std::function<void(Loaded&)> prepare; // not recorded
        std::function<void(Loaded&)> act;     // one step
        std::string name;                     // the step's name
        std::vector<std::string> undoTold, redoTold;
    };
    auto none = [](Loaded&) {};
    const std::vector<Case> cases = {
        {"声时 cell: a hand pick",
         none,
         [](Loaded& t) { t.doc.setPointValue(5, PointField::SoundTime, 120.0f); },
         "修改声时 (测点 6)",
         {"Modified false", "PointValues 5+1 SoundTime|Marks", "Statistics"},
         {"Modified true", "PointValues 5+1 SoundTime|Marks", "Statistics"}},
        {"测距 cell",
         none,
         [](Loaded& t) { t.doc.setPointValue(1, PointField::Distance, 290.0f); },
         "修改测距 (测点 2)",
         {"Modified false", "PointValues 1+1 Distance", "Statistics"},
         {"Modified true", "PointValues 1+1 Distance", "Statistics"}},
        {"幅值 cell",
         none,
         [](Loaded& t) { t.doc.setPointValue(3, PointField::Amplitude, 20.0f); },
         "修改幅值 (测点 4)",
         {"Modified false", "PointValues 3+1 Amplitude", "Statistics"},
         {"Modified true", "PointValues 3+1 Amplitude", "Statistics"}},
        {"a first-arrival click",
         none,
         [](Loaded& t) { t.doc.pickArrivalByHand(2, 95.5f); },
         "判读首波 (测点 3)",
         {"Modified false", "PointValues 2+1 SoundTime|Marks", "Statistics"},
         {"Modified true", "PointValues 2+1 SoundTime|Marks", "Statistics"}},
        {"测距 typed key by key: one step",
         none,
         [](Loaded& t) {
             t.type(1,
                    {[](CProfile& p) { p.setDistance(2); }, [](CProfile& p) { p.setDistance(25); },
                     [](CProfile& p) { p.setDistance(250); }});
         },
         "修改字段",
         {"Modified false", "Header Distance", "PointValues 0+40 Distance", "Statistics"},
         {"Modified true", "Header Distance", "PointValues 0+40 Distance", "Statistics"}},
        {"声时修正 shifted three times: one step",
         none,
         [](Loaded& t) {
             t.type(2, {[](CProfile& p) { p.setTimeCorrection(1); },
                        [](CProfile& p) { p.setTimeCorrection(1.5f); },
                        [](CProfile& p) { p.setTimeCorrection(-2); }});
         },
         "修改字段",
         {"Modified false", "Header TimeCorrection", "PointValues 0+40 SoundTime", "Statistics"},
         {"Modified true", "Header TimeCorrection", "PointValues 0+40 SoundTime", "Statistics"}},
        {"the judgment mode",
         none,
         [](Loaded& t) {
             t.doc.editCurrent("改为引入判定", {}, [](CProfile& p) { p.setJudgeMode(1); });
         },
         "改为引入判定",
         {"Modified false", "Header JudgeMode", "Statistics"},
         {"Modified true", "Header JudgeMode", "Statistics"}},
        {"a typed critical value (引入)",
         [](Loaded& t) { t.p().setJudgeMode(1); },
         [](Loaded& t) {
             t.doc.editCurrent("修改声速临界值", {},
                               [](CProfile& p) { p.setVelocityCritical(3.5f); });
         },
         "修改声速临界值",
         {"Modified false", "Statistics"},
         {"Modified true", "Statistics"}},
        {"an obvious-abnormal limit",
         none,
         [](Loaded& t) {
             t.doc.editCurrent("修改声速明显异常值", {},
                               [](CProfile& p) { p.setVelocityObviousAbnormal(3.2f); });
         },
         // (built-in mode: the statistics come out the same, so they are not told again)
         "修改声速明显异常值",
         {"Modified false", "Header VelocityObviousAbnormal"},
         {"Modified true", "Header VelocityObviousAbnormal"}},
        {"工程名称 typed",
         none,
         [](Loaded& t) {
             t.type(3, {[](CProfile& p) { p.setProjectName("滨"); },
                        [](CProfile& p) { p.setProjectName("滨江"); }});
         },
         "修改字段",
         {"Modified false", "Header ProjectName"},
         {"Modified true", "Header ProjectName"}},
        {"检测日期",
         none,
         [](Loaded& t) {
             t.doc.editCurrent("修改检测日期", {},
                               [](CProfile& p) { p.setTestDate("2024年05月06日"); });
         },
         "修改检测日期",
         {"Modified false", "Header TestDate"},
         {"Modified true", "Header TestDate"}},
        // Insert and delete tell the point list only (nothing recomputed), as the edit does.
        {"插入测点 before the first",
         [](Loaded& t) { t.doc.selectPoint(0); },
         [](Loaded& t) { t.doc.insertPoint(); },
         "插入测点 (测点 1)",
         {"Modified false", "PointsDeleted 0+1"},
         {"Modified true", "PointsInserted 0+1"}},
        {"插入测点 after the last",
         [](Loaded& t) { t.doc.selectPoint(39); },
         [](Loaded& t) { t.doc.insertPoint(); },
         // (the last point current is an end point again, then not)
         "插入测点 (测点 41)",
         {"Modified false", "PointsDeleted 40+1", "Selection"},
         {"Modified true", "PointsInserted 40+1", "Selection"}},
        {"删除测点: the selection comes back with the point",
         [](Loaded& t) { t.doc.selectPoint(39); },
         [](Loaded& t) { t.doc.deletePoint(); },
         "删除测点 (测点 40)",
         {"Modified false", "PointsInserted 39+1", "Selection"},
         {"Modified true", "PointsDeleted 39+1", "Selection"}},
        {"波形粘贴",
         none,
         [](Loaded& t) { t.doc.pasteWave(t.p().points()[30]); },
         "波形粘贴 (测点 3)",
         {"Modified false", "PointValues 2+1 SoundTime|Amplitude|Wave"},
         {"Modified true", "PointValues 2+1 SoundTime|Amplitude|Wave"}},
        {"自动判读首波 of every point",
         none,
         [](Loaded& t) { t.doc.autoPick({}); },
         "自动判读首波 (40 个测点)",
         {"Modified false", "PointValues 0+40 SoundTime|Marks", "Statistics"},
         {"Modified true", "PointValues 0+40 SoundTime|Marks", "Statistics"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Loaded t;
        c.prepare(t);
        t.p().clearModified();
        t.doc.closeEditRun();
        const std::size_t stepsBefore = t.doc.history().stepCount();
        const std::vector<std::uint8_t> before = imageOf(t.p());
        c.act(t);
        const std::vector<std::uint8_t> after = imageOf(t.p());
        ASSERT_NE(before, after);
        EXPECT_EQ(t.doc.history().stepCount(), stepsBefore + 1);
        EXPECT_EQ(t.doc.undoName(), c.name);
        EXPECT_TRUE(t.doc.isModified());

        NoticeRecorder told(t.doc);
        ASSERT_TRUE(t.doc.undo());
        EXPECT_EQ(imageOf(t.p()), before);
        EXPECT_EQ(told.texts(), c.undoTold);
        EXPECT_EQ(t.doc.redoName(), c.name);
        told.clear();
        ASSERT_TRUE(t.doc.redo());
        EXPECT_EQ(imageOf(t.p()), after);
        EXPECT_EQ(told.texts(), c.redoTold);
        EXPECT_TRUE(t.doc.isModified());
    }
}

// Undoing back to the state of the last save clears the mark, a save keeps the history and
// loading another file clears it; a run of one field's keystrokes that ends where it began is
// no step at all.
TEST(Undo, TheModifiedMarkFollowsTheSavedState) {
    Loaded t;
    t.doc.setPointValue(0, PointField::Amplitude, 10.0f);
    t.doc.setPointValue(1, PointField::Amplitude, 11.0f);
    ASSERT_TRUE(t.doc.saveProfile().ok());
    EXPECT_FALSE(t.doc.isModified());
    EXPECT_EQ(t.doc.history().stepCount(), 2u);

    t.doc.setPointValue(2, PointField::Amplitude, 12.0f);
    EXPECT_TRUE(t.doc.isModified());
    t.doc.undo();
    EXPECT_FALSE(t.doc.isModified()); // as saved
    t.doc.undo();
    EXPECT_TRUE(t.doc.isModified()); // before the save
    t.doc.redo();
    EXPECT_FALSE(t.doc.isModified());
    // A new step from here drops the one undone.
    t.doc.setPointValue(3, PointField::Amplitude, 13.0f);
    EXPECT_FALSE(t.doc.canRedo());
    t.doc.undo();
    EXPECT_FALSE(t.doc.isModified());

    // Typed and typed back: no step (the one undone is gone all the same), nothing unsaved.
    const std::string last = t.doc.undoName();
    const float distance = float(t.p().distance());
    t.type(1, {[](CProfile& p) { p.setDistance(3); },
               [distance](CProfile& p) { p.setDistance(int(distance)); }});
    EXPECT_EQ(t.doc.undoName(), last);
    EXPECT_EQ(t.doc.history().stepCount(), 2u);
    EXPECT_FALSE(t.doc.canRedo());
    EXPECT_FALSE(t.doc.isModified());

    // Another file: a fresh history.
    ASSERT_TRUE(t.doc.OnOpenDocument(t.path).loaded);
    EXPECT_FALSE(t.doc.canUndo());
    EXPECT_FALSE(t.doc.canRedo());
    EXPECT_TRUE(t.doc.undoName().empty());
}

// Many corrections of every kind in a random order, a save among them: undone to the start
// they give the loaded bytes, redone to the end the last ones, with the mark right at each end.
TEST(Undo, ALongRandomRunUndoneGivesTheLoadedTest) {
    Loaded t(60);
    const std::vector<std::uint8_t> loaded = imageOf(t.p());
    std::mt19937 random(20240506);
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    const PointField kTyped[] = {PointField::Distance, PointField::SoundTime,
                                 PointField::Amplitude};
    int savedAt = -1;
    for (int k = 0; k < 300; ++k) {
        const int n = t.p().pointCount();
        switch (pick(12)) {
        case 0:
            t.doc.setPointValue(pick(n), kTyped[pick(3)], float(20 + pick(300)));
            break;
        case 1:
            t.doc.pickArrivalByHand(pick(n), float(60 + pick(100)) + 0.25f);
            break;
        case 2:
            t.type(1, {[&](CProfile& p) { p.setDistance(200 + pick(200)); },
                       [&](CProfile& p) { p.setDistance(200 + pick(200)); }});
            break;
        case 3:
            t.type(2, {[&](CProfile& p) { p.setTimeCorrection(float(pick(40)) / 10.0f); }});
            break;
        case 4:
            t.doc.editCurrent("判定方式", {}, [&](CProfile& p) { p.setJudgeMode(pick(2)); });
            break;
        case 5:
            t.doc.editCurrent("临界值", {}, [&](CProfile& p) {
                p.setVelocityCritical(3.0f + float(pick(10)) / 10);
            });
            break;
        case 6:
            t.doc.selectPoint(pick(2) ? 0 : n - 1);
            t.doc.insertPoint();
            break;
        case 7:
            if (n > 30) {
                t.doc.selectPoint(pick(n));
                t.doc.deletePoint();
            }
            break;
        case 8:
            t.doc.selectPoint(pick(n));
            t.doc.pasteWave(t.p().points()[std::size_t(pick(n))]);
            break;
        case 9: {
            CVardexDoc::AutoPickRequest request;
            for (int j = 0; j < 8; ++j)
                request.points.push_back(pick(n));
            request.includeHandPicked = pick(2) == 0;
            t.doc.autoPick(request);
            break;
        }
        case 10:
            t.type(3, {[&](CProfile& p) { p.setMemberName("桩" + std::to_string(pick(99))); }});
            break;
        default:
            if (savedAt < 0 && k > 100) {
                ASSERT_TRUE(t.doc.saveProfile().ok());
                savedAt = int(t.doc.history().stepCount());
            }
            t.doc.selectPoint(pick(n));
            break;
        }
    }
    ASSERT_GT(savedAt, 0);
    const std::vector<std::uint8_t> last = imageOf(t.p());
    const std::size_t steps = t.doc.history().stepCount();
    ASSERT_GT(steps, 150u);
    for (std::size_t k = steps; k > 0; --k) {
        EXPECT_EQ(t.doc.isModified(), int(k) != savedAt) << k;
        ASSERT_TRUE(t.doc.undo());
    }
    EXPECT_FALSE(t.doc.undo());
    EXPECT_EQ(imageOf(t.p()), loaded);
    EXPECT_TRUE(t.doc.isModified()); // the file on disk holds the saved state
    while (t.doc.redo()) {
    }
    EXPECT_EQ(imageOf(t.p()), last);
}

// A step may join the pile's decisions (outside any profile) to a profile's change: undo takes
// the decision back first, redo makes it last; during undo a step records nothing.
TEST(Undo, DocumentChangesJoinAStep) {
    struct Log {
        std::vector<std::string> calls;
    };
    class Decision : public DocumentChange {
    public:
        explicit Decision(Log& log) : m_log(log) {}
        void undo(CVardexDoc& doc) const override {
            m_log.calls.push_back("undo");
            // Reusing the recording setters is harmless while replaying.
            CVardexDoc::Step inner(doc, "inner");
            inner.currentProfile()->setMemberName("undone");
        }
        void redo(CVardexDoc&) const override { m_log.calls.push_back("redo"); }
        std::size_t byteSize() const override { return 16; }
        std::vector<std::uint64_t> savedWith() const override { return m_savedWith; }
        std::vector<std::uint64_t> m_savedWith;

    private:
        Log& m_log;
    };
    Loaded t;
    Log log;
    const float a11 = t.p().points()[11].amplitude, a12 = t.p().points()[12].amplitude;
    {
        CVardexDoc::Step step(t.doc, "修改异常程度 (1-2 剖面 测点 12)");
        step.currentProfile()->setPointAmplitude(11, 30.0f);
        step.addDocumentChange(std::make_shared<Decision>(log));
        // A step opened inside joins the open one.
        CVardexDoc::Step inner(t.doc, "inner");
        inner.currentProfile()->setPointAmplitude(12, 31.0f);
    }
    EXPECT_EQ(t.doc.history().stepCount(), 1u);
    EXPECT_EQ(t.doc.undoName(), "修改异常程度 (1-2 剖面 测点 12)");
    ASSERT_TRUE(t.doc.undo());
    EXPECT_EQ(log.calls, (std::vector<std::string>{"undo"}));
    EXPECT_EQ(t.doc.history().stepCount(), 1u); // nothing recorded while undoing
    EXPECT_EQ(t.p().points()[11].amplitude, a11);
    EXPECT_EQ(t.p().points()[12].amplitude, a12);
    ASSERT_TRUE(t.doc.redo());
    EXPECT_EQ(log.calls, (std::vector<std::string>{"undo", "redo"}));
    EXPECT_EQ(t.p().points()[11].amplitude, 30.0f);
    EXPECT_EQ(t.p().points()[12].amplitude, 31.0f);

    // A decision alone, kept in the profile's analysis file: the profile is modified by it,
    // and no longer once it is undone back to the saved state.
    ASSERT_TRUE(t.doc.saveProfile().ok());
    auto decision = std::make_shared<Decision>(log);
    decision->m_savedWith = {t.doc.currentProfileId()};
    {
        CVardexDoc::Step step(t.doc, "判定类别 (24#桩)");
        step.addDocumentChange(decision);
    }
    EXPECT_EQ(t.doc.undoName(), "判定类别 (24#桩)");
    EXPECT_TRUE(t.doc.isModified());
    ASSERT_TRUE(t.doc.undo());
    EXPECT_FALSE(t.doc.isModified());
    ASSERT_TRUE(t.doc.redo());
    EXPECT_TRUE(t.doc.isModified());
}

// The hand-pick rule of the automatic pick, and its verdicts on the points.
TEST(Undo, AutomaticPickMarksItsPointsAndLeavesHandPicksAlone) {
    Loaded t;
    t.doc.pickArrivalByHand(4, 77.0f);
    const CVardexDoc::AutoPickOutcome first = t.doc.autoPick({});
    EXPECT_EQ(first.skippedByHand, 1);
    EXPECT_EQ(first.picks.summary.total(), 39);
    EXPECT_EQ(t.p().points()[4].soundTime, 77.0f);
    EXPECT_EQ(t.p().points()[4].arrivalOrigin, ArrivalOrigin::Hand);
    for (const PointPick& pick : first.picks.points) {
        const MeasPoint& m = t.p().points()[std::size_t(pick.point)];
        EXPECT_EQ(m.pickStatus, pick.status) << pick.point;
        EXPECT_FLOAT_EQ(m.pickQuality, float(pick.quality)) << pick.point;
        if (pick.status == PickStatus::NoSignal) {
            EXPECT_EQ(m.soundTime, pick.previousSoundTime);
            EXPECT_EQ(m.arrivalOrigin, ArrivalOrigin::Instrument);
        } else {
            EXPECT_EQ(m.soundTime, pick.soundTime);
            EXPECT_EQ(m.arrivalOrigin, ArrivalOrigin::Automatic);
        }
    }
    // Asked for: the hand pick is picked again, and a hand fix after it wins once more.
    CVardexDoc::AutoPickRequest request;
    request.points = {4, 5};
    request.includeHandPicked = true;
    const CVardexDoc::AutoPickOutcome second = t.doc.autoPick(request);
    EXPECT_EQ(second.skippedByHand, 0);
    ASSERT_EQ(second.picks.points.size(), 2u);
    EXPECT_NE(t.p().points()[4].arrivalOrigin, ArrivalOrigin::Hand);
    EXPECT_EQ(t.doc.undoName(), "自动判读首波 (2 个测点)");
    t.doc.setPointValue(5, PointField::SoundTime, 90.0f);
    EXPECT_EQ(t.p().points()[5].arrivalOrigin, ArrivalOrigin::Hand);
    EXPECT_EQ(t.p().points()[5].pickStatus, PickStatus::None);
}

// A step keeps only what it changed: a pick of the largest test holds its sound times and
// marks, a small part of the file.
TEST(Undo, APickOfTheLargestTestStoresLittle) {
    Loaded t(kMaxPoints);
    const std::size_t before = t.doc.history().byteSize();
    t.doc.autoPick({});
    ASSERT_EQ(t.doc.history().stepCount(), 1u);
    const std::size_t held = t.doc.history().byteSize() - before;
    const std::size_t file = serializeProfile(t.p()).size();
    EXPECT_LT(held, file / 8) << held << " of " << file;
}
