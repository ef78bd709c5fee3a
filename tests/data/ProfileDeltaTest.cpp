// Undo and redo of a profile's corrections through deltas: every kind of correction comes
// back byte for byte, a long random sequence undone to the start gives the loaded profile,
// merged deltas act as one, and a delta keeps only what changed.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "ProfileBuilder.h"
#include "ProfileDelta.h"
#include "Simulator.h"

using namespace vardex;

namespace {

// Everything of a profile a correction may change, as bytes: the file image, the
// statistics, the selection, and each point's derived and in-memory fields.
std::vector<std::uint8_t> state(const CProfile& p) {
    std::vector<std::uint8_t> out = serializeProfile(p);
    // Compares bytes instead of values: a NaN then equals its own copy, and 0.0 differs from -0.0,
    // which a comparison of floats would see the other way round.
    auto add = [&](const void* data, std::size_t n) {
        const auto* b = static_cast<const std::uint8_t*>(data);
        out.insert(out.end(), b, b + n);
    };
    add(&p.stats(), sizeof(ProfileStats));
    const int selection[3] = {p.currentPoint(), p.currentIsEndPoint(), p.hasCurrentPoint()};
    add(selection, sizeof selection);
    // Goes field by field, so padding between the members of a point cannot get into the
    // comparison.
    for (const MeasPoint& m : p.points()) {
        add(&m.velocity, sizeof m.velocity);
        add(&m.psd, sizeof m.psd);
        add(&m.distance, sizeof m.distance);
        add(m.pointNote, sizeof m.pointNote);
        add(&m.arrivalOrigin, sizeof m.arrivalOrigin);
        add(&m.pickStatus, sizeof m.pickStatus);
        add(&m.pickQuality, sizeof m.pickQuality);
    }
    return out;
}

// The label names the failing correction in a test's message. The function gets the snapshot that
// was already taken, so it can declare an insertion, a deletion or a new waveform before it makes
// the change.
struct Correction {
    const char* what;
    std::function<void(CProfile&, ProfileSnapshot&)> run;
};

// One of each kind of correction the window makes; each declares to the snapshot what it
// cannot see (a point inserted or deleted, a waveform replaced).
std::vector<Correction> corrections() {
    return {
        {"sound time", [](CProfile& p, ProfileSnapshot&) { p.setPointSoundTime(3, 51.5f); }},
        {"amplitude", [](CProfile& p, ProfileSnapshot&) { p.setPointAmplitude(2, 70.0f); }},
        {"point distance", [](CProfile& p, ProfileSnapshot&) { p.setPointDistance(1, 290); }},
        {"distance", [](CProfile& p, ProfileSnapshot&) { p.setDistance(310); }},
        {"time correction", [](CProfile& p, ProfileSnapshot&) { p.setTimeCorrection(1.5f); }},
        {"judge mode", [](CProfile& p, ProfileSnapshot&) { p.setJudgeMode(1); }},
        {"imported critical",
         [](CProfile& p, ProfileSnapshot&) {
             // Two setters form one correction here: the snapshot was taken before both, so a
             // single undo has to take back both.
             p.setJudgeMode(1);
             p.setVelocityCritical(4.2f);
         }},
        {"obvious limit",
         [](CProfile& p, ProfileSnapshot&) { p.setVelocityObviousAbnormal(2.5f); }},
        {"texts",
         [](CProfile& p, ProfileSnapshot&) {
             p.setProjectName("滨江大桥");
             p.setMemberName("24#桩 1-2");
             p.setTestDate("2026年12月18日");
         }},
        {"selection", [](CProfile& p, ProfileSnapshot&) { p.selectPoint(5); }},
        {"insert first",
         [](CProfile& p, ProfileSnapshot& s) {
             // insertPoint takes no index and works from the selection, so the selection comes
             // first; the snapshot is then told the same place.
             p.selectPoint(0);
             s.expectInsertAt(0);
             p.insertPoint();
         }},
        {"insert last",
         [](CProfile& p, ProfileSnapshot& s) {
             p.selectPoint(p.pointCount() - 1);
             // The new point goes behind the last one, so its index is the old count: with 40
             // points, 39 is selected and 40 declared. The count must be read before the insertion
             // changes it.
             s.expectInsertAt(p.pointCount());
             p.insertPoint();
         }},
        {"delete",
         [](CProfile& p, ProfileSnapshot& s) {
             p.selectPoint(4);
             s.expectDeleteAt(4);
             p.deletePoint();
         }},
        {"delete the last",
         [](CProfile& p, ProfileSnapshot& s) {
             p.selectPoint(p.pointCount() - 1);
             // Declared before the deletion, while pointCount() - 1 is still the index of the
             // point that goes.
             s.expectDeleteAt(p.pointCount() - 1);
             p.deletePoint();
         }},
        {"paste a waveform",
         [](CProfile& p, ProfileSnapshot& s) {
             // Must come before the memset: afterwards the old samples are gone and undo could not
             // bring them back.
             s.keepWave(6);
             MeasPoint* m = p.editablePoint(6);
             std::memset(m->wave, 200, 100);
             m->waveDelay = 12;
             // Writing through editablePoint goes past the setters, so the change has to be marked
             // by hand.
             p.markModified();
         }},
        {"automatic pick",
         [](CProfile& p, ProfileSnapshot&) {
             for (int i = 0; i < p.pointCount(); i += 2) {
                 p.setPointSoundTime(i, p.pointAt(i).soundTime + 0.4f);
                 // The marks are written after the setter, so they stand whatever it does to them.
                 MeasPoint* m = p.editablePoint(i);
                 m->arrivalOrigin = ArrivalOrigin::Automatic;
                 // i is even here, so the points alternate: 0, 4, 8 become unreliable and 2, 6, 10
                 // picked.
                 m->pickStatus = i % 4 ? PickStatus::Picked : PickStatus::Unreliable;
                 m->pickQuality = 0.5f;
             }
         }},
    };
}

// The fixed seed gives the same profile on every call. Point 2 is selected because the corrections
// select others, such as 0, 4, 5 or the last, so a selection that undo fails to restore shows up.
CProfile sample() {
    SimulationOptions o;
    o.points = 40;
    o.seed = 11;
    CProfile p = simulateProfile(o);
    p.recompute();
    p.selectPoint(2);
    return p;
}

} // namespace

TEST(ProfileDelta, EveryKindOfCorrectionUndoesAndRedoesByteForByte) {
    for (const Correction& c : corrections()) {
        // Each correction starts from a fresh profile, so a failure in one cannot spoil the next.
        CProfile p = sample();
        const std::vector<std::uint8_t> before = state(p);
        // The order matters: the snapshot before the correction, the delta after it, since the
        // delta is the difference between the snapshot and the profile as it is then.
        ProfileSnapshot snapshot(p);
        c.run(p, snapshot);
        const std::vector<std::uint8_t> after = state(p);
        const ProfileDelta delta(snapshot, p);
        // A correction that changed nothing would pass the undo and redo checks without testing
        // them.
        EXPECT_FALSE(delta.empty()) << c.what;
        delta.undo(p);
        EXPECT_EQ(state(p), before) << c.what;
        delta.redo(p);
        EXPECT_EQ(state(p), after) << c.what;
    }
}

TEST(ProfileDelta, ALongRandomSequenceUndoneToTheStartGivesTheLoadedProfile) {
    // A fixed seed repeats the same sequence in every run, so a failing step can be found again.
    std::mt19937 random(5);
    const std::vector<Correction> all = corrections();
    CProfile p = sample();
    const std::vector<std::uint8_t> loaded = state(p);
    std::vector<ProfileDelta> deltas;
    // Holds one entry more than deltas: states[k] is the profile before delta k, and states[k + 1]
    // the one after it.
    std::vector<std::vector<std::uint8_t>> states{loaded};
    for (int step = 0; step < 300; ++step) {
        const Correction& c = all[random() % all.size()];
        ProfileSnapshot snapshot(p);
        c.run(p, snapshot);
        // Vary the values, so that repeated kinds still change something.
        if (step % 3 == 0)
            p.setPointSoundTime(int(random() % unsigned(p.pointCount())),
                                40.0f + float(random() % 400) / 10.0f);
        // The delta spans the correction and the extra sound time together, because the snapshot
        // was taken before both.
        deltas.emplace_back(snapshot, p);
        states.push_back(state(p));
    }
    // Goes backwards, as each delta fits only the state it was made from. The counter is signed so
    // that it can reach -1 and end the loop.
    for (int k = int(deltas.size()) - 1; k >= 0; --k) {
        deltas[std::size_t(k)].undo(p);
        // Stops at the first mismatch, because every further undo would start from a wrong state
        // and fail as well.
        ASSERT_EQ(state(p), states[std::size_t(k)]) << "undo of step " << k;
    }
    EXPECT_EQ(state(p), loaded);
    // Redo runs forwards for the same reason; only the final state is compared.
    for (std::size_t k = 0; k < deltas.size(); ++k)
        deltas[k].redo(p);
    EXPECT_EQ(state(p), states.back());
}

TEST(ProfileDelta, MergedDeltasActAsOneAndStoringTheSameValueChangesNothing) {
    CProfile p = sample();
    const std::vector<std::uint8_t> before = state(p);
    // A spin of the time correction: three shifts make one step.
    ProfileSnapshot s1(p);
    p.setTimeCorrection(0.5f);
    ProfileDelta merged(s1, p);
    // Each delta starts where the merged one ends: up to 0.5, then 0.5 to 1.0, then 1.0 to 1.5.
    // Merged, they lead from the first old value straight to 1.5.
    for (float t : {1.0f, 1.5f}) {
        ProfileSnapshot s(p);
        p.setTimeCorrection(t);
        ProfileDelta next(s, p);
        // Asked before each merge, since mergeWith is meant only for deltas that continue one
        // another.
        ASSERT_TRUE(merged.canMergeWith(next));
        merged.mergeWith(next);
    }
    const std::vector<std::uint8_t> after = state(p);
    merged.undo(p);
    EXPECT_EQ(state(p), before);
    merged.redo(p);
    EXPECT_EQ(state(p), after);

    ProfileSnapshot same(p);
    p.setPointSoundTime(3, p.pointAt(3).soundTime);
    // The comparison with the snapshot decides, not the call of a setter: writing back the value
    // just read leaves an empty delta.
    EXPECT_TRUE(ProfileDelta(same, p).empty());
}

TEST(ProfileDelta, APickOfTheLargestFileKeepsTheSoundTimesNotTheFile) {
    SimulationOptions o;
    o.points = kMaxPoints;
    CProfile p = simulateProfile(o);
    p.recompute();
    ProfileSnapshot snapshot(p);
    for (int i = 0; i < p.pointCount(); ++i) {
        // These writes bypass the setters, so the derived values are out of date until the
        // recompute after the loop. It has to run before the delta is built, or redo would bring
        // back the outdated ones.
        MeasPoint* m = p.editablePoint(i);
        m->soundTime += 0.2f;
        m->arrivalOrigin = ArrivalOrigin::Automatic;
        m->pickStatus = PickStatus::Picked;
        m->pickQuality = 0.9f;
    }
    p.recompute();
    const ProfileDelta delta(snapshot, p);
    // Sound time, velocity, PSD and the pick marks, old and new: well under a tenth of the
    // file's 18.6 MB.
    EXPECT_LT(delta.byteSize(), std::size_t(kMaxPoints) * 64);
    // The range is optional, so it must be present before the lines below read it. Both ends are
    // inclusive, hence kMaxPoints - 1.
    ASSERT_TRUE(delta.changedPoints());
    EXPECT_EQ(delta.changedPoints()->first, 0);
    EXPECT_EQ(delta.changedPoints()->second, kMaxPoints - 1);
}
