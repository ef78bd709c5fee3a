// The change notices: what every edit of the document and of its profiles tells its
// observers, in order, with the slot of the profile each notice names (-1: none, or no
// longer in the document); then the observer list itself.

#include <gtest/gtest.h>

#include <functional>

#include "CVardexDoc.h"
#include "NoticeRecorder.h"
#include "ProfileBuilder.h"
#include "TempDir.h"

using namespace vardex;
using fixtures::NoticeRecorder;

namespace {

// Five points at 1000 mm: 250 us (4 km/s), the fourth 333.33 us (3 km/s).
struct Loaded {
    // Declared before doc, so it is destroyed after it: the document is gone before the folder
    // that its files came from.
    TempDir dir;
    CVardexDoc doc;
    std::string a, b, bad;

    // Writes two readable files and one of three bytes that the loaders are expected to refuse,
    // then opens a, which becomes the current profile in slot 0. The checks are EXPECT because the
    // ASSERT macros return from the function, which a constructor does not allow.
    Loaded() {
        a = dir.file("a.CS");
        b = dir.file("b.CS");
        bad = dir.file("bad.CS");
        EXPECT_TRUE(writeProfile(fixtures::profileWithVelocities({4, 4, 4, 3, 4}), a).ok());
        EXPECT_TRUE(writeProfile(fixtures::profileWithVelocities({4, 4}), b).ok());
        TempDir::write(bad, {1, 2, 3});
        EXPECT_TRUE(doc.OnOpenDocument(a).loaded);
    }
    // Looks up the current profile on each call, so it follows selectProfile. It dereferences the
    // pointer directly: call it only while a profile is loaded, never after releaseProfiles.
    CProfile& p() { return *doc.currentProfile(); }
};

} // namespace

// Runs each case on a document of its own and compares the whole list of notices, so a missing
// notice, an extra one or a changed order fails alike. For a change of a value the order is
// Modified, then what changed, then Statistics.
TEST(Notices, EveryEditTellsWhatChanged) {
    struct Case {
        const char* what;
        std::function<void(Loaded&)> prepare; // before the recording starts
        std::function<void(Loaded&)> act;
        // "PointValues 1+2 SoundTime @0" reads: two points from point 1 on, their sound time, in
        // the profile of slot 0. Several fields of one notice are joined with "|".
        std::vector<std::string> told; // describe(notice) + " @" + slot
    };
    // A callable that does nothing, since the loop calls prepare for every case and calling an
    // empty std::function would throw.
    auto none = [](Loaded&) {};
    // From point 0 on: the first is what point 0 holds, so the range told starts at 1.
    const float times[] = {250.0f, 300.0f, 310.0f};
    const std::vector<Case> cases = {
        // --- the table's cells and the first-arrival pick: the point, then the statistics
        // (a typed sound time is a hand pick: its origin mark changes with it)
        {"声时 cell",
         none,
         [](Loaded& t) { t.doc.setPointValue(1, PointField::SoundTime, 500.0f); },
         {"Modified true @0", "PointValues 1+1 SoundTime|Marks @0", "Statistics @0"}},
        {"测距 cell",
         none,
         [](Loaded& t) { t.doc.setPointValue(2, PointField::Distance, 212.9f); },
         {"Modified true @0", "PointValues 2+1 Distance @0", "Statistics @0"}},
        {"幅值 cell",
         none,
         [](Loaded& t) { t.doc.setPointValue(4, PointField::Amplitude, 80.0f); },
         {"Modified true @0", "PointValues 4+1 Amplitude @0", "Statistics @0"}},
        {"a cell that holds its value: recomputed only",
         none,
         [](Loaded& t) { t.doc.setPointValue(0, PointField::SoundTime, 250.0f); },
         {"Statistics @0"}},
        {"a second edit: no second Modified",
         [](Loaded& t) { t.doc.setPointValue(0, PointField::Amplitude, 70.0f); },
         [](Loaded& t) { t.doc.setPointValue(1, PointField::Amplitude, 71.0f); },
         {"PointValues 1+1 Amplitude @0", "Statistics @0"}},
        {"a column that takes no edit",
         none,
         [](Loaded& t) { t.doc.setPointValue(1, PointField::Frequency, 1.0f); },
         {}},
        {"a point outside the test",
         none,
         [](Loaded& t) {
             // The loaded test has points 0 to 4, so 7 and -1 lie on either side of it. One edit
             // goes through the document and the other straight to the profile, and neither may
             // even set the modified mark.
             t.doc.setPointValue(7, PointField::SoundTime, 80.0f);
             t.p().setPointAmplitude(-1, 1.0f);
         },
         {}},
        {"many first arrivals in one step: one range",
         none,
         [&](Loaded& t) { t.p().setPointSoundTimes(0, times); },
         {"Modified true @0", "PointValues 1+2 SoundTime @0", "Statistics @0"}},
        {"a step past the last point keeps to the points",
         none,
         [](Loaded& t) {
             // Three values from point 3 on, but only points 3 and 4 exist: the third value is
             // dropped and the range told is 3+2, not 3+3.
             const float more[] = {100, 100, 100};
             t.p().setPointSoundTimes(3, more);
         },
         {"Modified true @0", "PointValues 3+2 SoundTime @0", "Statistics @0"}},
        // --- the panel's fields
        {"测距",
         none,
         [](Loaded& t) { t.p().setDistance(900); },
         {"Modified true @0", "Header Distance @0", "PointValues 0+5 Distance @0",
          "Statistics @0"}},
        {"声时修正",
         none,
         [](Loaded& t) { t.p().setTimeCorrection(1.5f); },
         {"Modified true @0", "Header TimeCorrection @0", "PointValues 0+5 SoundTime @0",
          "Statistics @0"}},
        {"声时修正 as it stands",
         none,
         [](Loaded& t) { t.p().setTimeCorrection(0.0f); },
         {"Statistics @0"}},
        {"引入",
         none,
         [](Loaded& t) { t.p().setJudgeMode(1); },
         {"Modified true @0", "Header JudgeMode @0", "Statistics @0"}},
        {"声速明显异常值",
         none,
         [](Loaded& t) { t.p().setVelocityObviousAbnormal(3.3f); },
         {"Modified true @0", "Header VelocityObviousAbnormal @0", "Statistics @0"}},
        {"幅值明显异常值",
         none,
         [](Loaded& t) { t.p().setAmplitudeObviousAbnormal(55.0f); },
         {"Modified true @0", "Header AmplitudeObviousAbnormal @0", "Statistics @0"}},
        {"a typed 临界值: the marks follow, nothing recomputed",
         none,
         [](Loaded& t) { t.p().setVelocityCritical(3.8f); },
         {"Modified true @0", "Statistics @0"}},
        {"a typed 邻点判定值",
         none,
         [](Loaded& t) { t.p().setAmplitudeAdjacent(3.0f); },
         {"Modified true @0", "Statistics @0"}},
        {"工程名称",
         none,
         [](Loaded& t) { t.p().setProjectName("滨江大桥"); },
         {"Modified true @0", "Header ProjectName @0"}},
        {"试块名称 as it stands", none, [](Loaded& t) { t.p().setMemberName(""); }, {}},
        {"检测日期",
         none,
         [](Loaded& t) { t.p().setTestDate("2011年01月02日"); },
         {"Modified true @0", "Header TestDate @0"}},
        // --- selection and the point list
        {"a point picked", none, [](Loaded& t) { t.doc.selectPoint(2); }, {"Selection @0"}},
        {"the same point again",
         [](Loaded& t) { t.doc.selectPoint(2); },
         [](Loaded& t) { t.doc.selectPoint(2); },
         {}},
        {"a pick below the last row",
         [](Loaded& t) { t.doc.selectPoint(2); },
         [](Loaded& t) { t.doc.selectPoint(9); },
         {"Selection @0"}},
        {"插入测点 at the last point: appended, nothing recomputed",
         [](Loaded& t) { t.doc.selectPoint(4); },
         [](Loaded& t) { t.doc.insertPoint(); },
         {"Modified true @0", "PointsInserted 5+1 @0"}},
        {"插入测点 at the first point",
         [](Loaded& t) { t.doc.selectPoint(0); },
         [](Loaded& t) { t.doc.insertPoint(); },
         {"Modified true @0", "PointsInserted 0+1 @0"}},
        {"插入测点 at a middle point: nothing",
         [](Loaded& t) { t.doc.selectPoint(2); },
         [](Loaded& t) { t.doc.insertPoint(); },
         {}},
        {"删除测点",
         [](Loaded& t) { t.doc.selectPoint(2); },
         [](Loaded& t) { t.doc.deletePoint(); },
         {"Modified true @0", "PointsDeleted 2+1 @0"}},
        {"波形粘贴: the point, nothing recomputed",
         [](Loaded& t) { t.doc.selectPoint(1); },
         [](Loaded& t) { t.doc.pasteWave(t.p().points()[0]); },
         {"Modified true @0", "PointValues 1+1 SoundTime|Amplitude|Distance|Wave @0"}},
        {"波形粘贴 without a current point",
         none,
         [](Loaded& t) { t.doc.pasteWave(t.p().points()[0]); },
         {}},
        // --- the document
        {"File > Save",
         [](Loaded& t) { t.doc.setPointValue(0, PointField::Amplitude, 70.0f); },
         [](Loaded& t) { t.doc.saveProfile(); },
         {"Modified false @0"}},
        {"File > Open", none, [](Loaded& t) { t.doc.OnOpenDocument(t.b); }, {"Loaded Open @0"}},
        {"a pick in the file list",
         none,
         [](Loaded& t) { t.doc.loadFromList(t.b); },
         {"Loaded ListPick @0"}},
        {"a refused file",
         none,
         [](Loaded& t) {
             // The same unreadable file goes through all three ways of loading. The empty list
             // also means that no Released or CurrentProfile notice comes, so observers go on
             // showing the profile they had.
             t.doc.OnOpenDocument(t.bad);
             t.doc.loadFromList(t.bad);
             t.doc.addProfile(t.bad);
         },
         {}},
        {"File > New", none, [](Loaded& t) { t.doc.releaseProfiles(); }, {"Released @-1"}},
        {"File > New with nothing loaded",
         [](Loaded& t) { t.doc.releaseProfiles(); },
         [](Loaded& t) { t.doc.releaseProfiles(); },
         {}},
        {"another profile of the pile",
         none,
         [](Loaded& t) { t.doc.addProfile(t.b); },
         {"ProfileAdded slot 1 @1"}},
        {"the other profile made current",
         [](Loaded& t) { t.doc.addProfile(t.b); },
         [](Loaded& t) { t.doc.selectProfile(1); },
         {"CurrentProfile @1"}},
        {"the current profile removed",
         [](Loaded& t) {
             // The second profile is added and made current first, so that removing it takes the
             // current one. The removal is told with slot -1, because its profile can no longer be
             // found, and only then comes the notice that slot 0 is current.
             t.doc.addProfile(t.b);
             t.doc.selectProfile(1);
         },
         [](Loaded& t) { t.doc.removeProfile(1); },
         {"ProfileRemoved slot 1 @-1", "CurrentProfile @0"}},
        {"an edit of a profile that is not current",
         [](Loaded& t) { t.doc.addProfile(t.b); },
         [](Loaded& t) { t.doc.profileAt(1)->setPointSoundTime(0, 100.0f); },
         {"Modified true @1", "PointValues 0+1 SoundTime @1", "Statistics @1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh document for each case: the modified mark and the selected point decide which
        // notices come, so neither may carry over from the case before.
        Loaded t;
        c.prepare(t);
        // Created after prepare, so the notices of the setup are not recorded, and declared after
        // t, so it is destroyed while the document still exists.
        NoticeRecorder recorder(t.doc);
        c.act(t);
        std::vector<std::string> told;
        // notices and slotsTold run in parallel: the entry at i in one belongs to the entry at i
        // in the other.
        for (std::size_t i = 0; i < recorder.notices.size(); ++i)
            told.push_back(describe(recorder.notices[i]) + " @" +
                           std::to_string(recorder.slotsTold[i]));
        EXPECT_EQ(told, c.told);
    }
}

// Notices name the profile by its load generation: a test loaded in place of another is
// another profile, even where it reuses the memory of the one before.
TEST(Notices, NameTheProfileByItsGeneration) {
    Loaded t;
    // Kept from before the reload, to compare with the number that the same file gets when it is
    // opened again.
    const ProfileId first = t.doc.currentProfileId();
    ASSERT_NE(first, kNoProfile);
    NoticeRecorder recorder(t.doc);
    t.doc.OnOpenDocument(t.a);
    t.doc.setPointValue(0, PointField::SoundTime, 100.0f);
    // One notice for the load and three for the edit: Modified, PointValues and Statistics. It is
    // an ASSERT because the next line takes the first element.
    ASSERT_EQ(recorder.notices.size(), 4u);
    const ProfileId second = recorder.notices[0].profile;
    EXPECT_NE(second, first);
    for (const ChangeNotice& n : recorder.notices)
        EXPECT_EQ(n.profile, second) << describe(n);
    // Slot 0 holds a profile again, loaded from the same path, yet the old number must not lead to
    // it.
    EXPECT_EQ(t.doc.indexOfProfile(first), -1);
    // A copy of a profile is no profile of the document: its edits tell nobody.
    CProfile copy = t.p();
    EXPECT_EQ(copy.noticeId(), kNoProfile);
    // Drops the four notices checked above, so that whatever is recorded from here on could only
    // come from the copy.
    recorder.clear();
    copy.setPointSoundTime(0, 90.0f);
    EXPECT_TRUE(recorder.notices.empty());
}

// Any number of observers, each told in the order they subscribed; one that leaves, or
// joins, while a notice is out is not told that notice, and the others still are.
TEST(Notices, ObserversMayComeAndGoWhileTold) {
    // Writes each notice under its own name into a log shared by all observers, so the log shows
    // the order across them. The hook runs after the entry is written, and a test can use it to
    // change the subscriptions in the middle of a notice.
    struct Observer : ChangeObserver {
        std::vector<std::string>* log = nullptr;
        std::string name;
        std::function<void()> onNotice;
        void changed(const ChangeNotice& n) override {
            log->push_back(name + " " + describe(n));
            if (onNotice)
                onNotice();
        }
    };
    std::vector<std::string> log;
    ChangeNotifier notifier;
    Observer a, b, c, late;
    // Only the first pair spells out its type and the other braces take it over. late gets its log
    // and name here too, although it subscribes only from within a's hook.
    for (auto [o, name] : {std::pair{&a, "a"}, {&b, "b"}, {&c, "c"}, {&late, "late"}}) {
        o->log = &log;
        o->name = name;
    }
    notifier.subscribe(&a);
    notifier.subscribe(&b);
    notifier.subscribe(&b); // once is enough
    notifier.subscribe(&c);
    // Runs while the first notice is out, when a has been told but b and c have not. It removes an
    // observer that is still to come and adds a new one, the two changes that could upset a loop
    // over the list.
    a.onNotice = [&] {
        notifier.unsubscribe(&b);
        notifier.subscribe(&late);
        // Keeps the second notice from changing the list again. The assignment destroys the lambda
        // that is running, so it has to stay the last statement and nothing captured may be used
        // after it.
        a.onNotice = nullptr;
    };
    notifier.changed(ChangeNotice::selection());
    // b left before its turn and is skipped, c after it is still reached, and late has to wait for
    // the next notice.
    EXPECT_EQ(log, (std::vector<std::string>{"a Selection", "c Selection"}));
    log.clear();
    notifier.changed(ChangeNotice::statistics());
    // The newcomer is told last, since it subscribed after a and c.
    EXPECT_EQ(log, (std::vector<std::string>{"a Statistics", "c Statistics", "late Statistics"}));
    // a, c and late. The second subscribe of b left no entry behind that its one unsubscribe would
    // have missed.
    EXPECT_EQ(notifier.observerCount(), 3);
    EXPECT_FALSE(notifier.isSubscribed(&b));
}
