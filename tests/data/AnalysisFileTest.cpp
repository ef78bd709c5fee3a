// The analysis file beside a raw file: what it keeps survives a round trip, and a damaged,
// foreign or stale file is never applied and says why.

#include <gtest/gtest.h>

#include "AnalysisFile.h"
#include "ProfileBuilder.h"
#include "RawFile.h"
#include "TempDir.h"

using namespace vardex;

namespace {

// Fills a record with values that differ from an empty one, so that a field lost in writing or
// reading shows in the comparison. The refusal test edits the text made from this record: changing
// a value here, such as 3.85 or "III", means changing the string searched for there. A new field
// needs a telling value here too.
AnalysisRecord everyField() {
    AnalysisRecord r;
    r.hasImportedLimits = true;
    // 3.85 has no exact float; widened to double it is about 3.8499999. The refusal test looks for
    // the text 3.85, so the file must hold the short decimal form.
    r.velocityCritical = 3.85f;
    r.amplitudeCritical = 92.5f;
    r.velocityAdjacent = 0.125f;
    r.amplitudeAdjacent = 6.0f;
    // Points count from 0 here and from 1 in the file: index 0 is written as "point": 1 and index
    // 4 as "point": 5. They stand in ascending order, which the reader demands.
    r.arrivals = {{0, ArrivalOrigin::Hand, PickStatus::None, 0},
                  {4, ArrivalOrigin::Automatic, PickStatus::Unreliable, 0.25f},
                  {7, ArrivalOrigin::Instrument, PickStatus::NoSignal, 0}};
    r.pileName = "24#桩";
    r.designation = "2-3";
    r.pileFiles = {"24#桩 1-2.CS", "24#桩 2-3.CS"};
    r.overrides = {{3, "severe"}, {9, "none"}};
    r.velocityCriticalByHand = 3.9;
    r.finalClass = "III";
    PileSettings settings;
    settings.lowVelocity = 3.5;
    settings.runLines = 4;
    // The severe ratio has to stay below the obvious one, left at its default here: 0.8 is
    // accepted, while 0.97 is refused in the test below.
    settings.severeRatio = 0.8;
    settings.psdCriterion = true;
    settings.psdThreshold = 400;
    settings.psdSeverity = LineSeverity::Obvious;
    r.pileSettings = settings;
    return r;
}

} // namespace

TEST(AnalysisFile, EveryFieldSurvivesARoundTrip) {
    // Three bytes stand in for a raw file; parsing compares this fingerprint with the one stored
    // in the text.
    const RawFingerprint raw = fingerprintOf("abc", 3);
    const AnalysisRecord r = everyField();
    const AnalysisLoad back = parseAnalysis(serializeAnalysis(r, raw), raw);
    ASSERT_TRUE(back.applied()) << back.warning;
    // This comparison sees only what the record's own equality covers, so a new field has to be
    // added there as well.
    EXPECT_EQ(back.record, r);
    // Nothing to record: a record that is empty stays empty.
    EXPECT_TRUE(parseAnalysis(serializeAnalysis({}, raw), raw).record.empty());
}

TEST(AnalysisFile, AFileThatCannotBeTrustedIsNotAppliedAndSaysWhy) {
    const RawFingerprint raw = fingerprintOf("abc", 3);
    const std::string good = serializeAnalysis(everyField(), raw);
    // Changes the first occurrence only, and relies on the writer's spacing of one blank after the
    // colon. If the text is not found, find gives npos and replace throws std::out_of_range, so a
    // case whose edit no longer matches fails instead of testing the unchanged text.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    // Damaged covers text that does not parse or breaks a rule of the format, Foreign covers valid
    // JSON of another program or version, and Stale a sound file made for other raw bytes. The two
    // stale cases differ in length ("abcd") and in content alone ("abd").
    struct Case {
        const char* what;
        std::string text;
        AnalysisStatus status;
    } cases[] = {
        {"not JSON", "{\"format\": ", AnalysisStatus::Damaged},
        {"empty", "", AnalysisStatus::Damaged},
        {"an array", "[1, 2]", AnalysisStatus::Damaged},
        {"another program's JSON", "{\"name\": \"x\"}", AnalysisStatus::Foreign},
        {"a later version", replaced("\"version\": 1", "\"version\": 2"), AnalysisStatus::Foreign},
        {"raw file grew", serializeAnalysis(everyField(), fingerprintOf("abcd", 4)),
         AnalysisStatus::Stale},
        {"raw file rewritten", serializeAnalysis(everyField(), fingerprintOf("abd", 3)),
         AnalysisStatus::Stale},
        {"no hash", replaced("\"hash\"", "\"hush\""), AnalysisStatus::Damaged},
        {"point 0", replaced("\"point\": 1,", "\"point\": 0,"), AnalysisStatus::Damaged},
        {"points out of order", replaced("\"point\": 5,", "\"point\": 1,"),
         AnalysisStatus::Damaged},
        {"unknown origin", replaced("\"hand\"", "\"magic\""), AnalysisStatus::Damaged},
        {"unknown severity", replaced("\"severe\"", "\"grave\""), AnalysisStatus::Damaged},
        {"unknown class", replaced("\"III\"", "\"V\""), AnalysisStatus::Damaged},
        {"a run of one line", replaced("\"runLines\": 4", "\"runLines\": 1"),
         AnalysisStatus::Damaged},
        {"severe ratio above the obvious one",
         replaced("\"severeRatio\": 0.8", "\"severeRatio\": 0.97"), AnalysisStatus::Damaged},
        {"a number for a switch", replaced("\"psdCriterion\": true", "\"psdCriterion\": 1"),
         AnalysisStatus::Damaged},
        {"no severity for the PSD",
         replaced("\"psdSeverity\": \"obvious\"", "\"psdSeverity\": \"none\""),
         AnalysisStatus::Damaged},
        {"a text for a limit", replaced("3.85", "\"3.85\""), AnalysisStatus::Damaged},
        {"deeply nested", std::string(100000, '[') + std::string(100000, ']'),
         AnalysisStatus::Damaged},
    };
    for (const Case& c : cases) {
        // The third argument is the name the warning must carry, so that a user can tell which
        // file was refused.
        const AnalysisLoad load = parseAnalysis(c.text, raw, "x.CS.vardex");
        EXPECT_EQ(load.status, c.status) << c.what;
        EXPECT_FALSE(load.applied()) << c.what;
        // Much of a refused text may be valid, as when only the class is wrong, yet none of it may
        // be left in the record.
        EXPECT_TRUE(load.record.empty()) << c.what;
        EXPECT_NE(load.warning.find("x.CS.vardex"), std::string::npos) << c.what;
    }
}

TEST(AnalysisFile, ImportedLimitsAndOriginsComeBackBesideTheRawFile) {
    TempDir dir;
    const std::string path = dir.file("t.CS");
    // Only the point at index 2, with velocity 3, lies under the limit of 3.5 set below; the
    // others have 4. That gives the one abnormal point expected after the analysis is applied.
    CProfile p = fixtures::profileWithVelocities({4, 4, 3, 4, 4});
    p.setJudgeMode(1);
    p.setVelocityCritical(3.5f);
    p.setAmplitudeCritical(80.0f);
    p.setVelocityAdjacent(0.2f);
    p.setAmplitudeAdjacent(3.0f);
    p.editablePoint(2)->arrivalOrigin = ArrivalOrigin::Automatic;
    p.editablePoint(2)->pickStatus = PickStatus::Picked;
    p.editablePoint(2)->pickQuality = 0.75f;
    ASSERT_TRUE(writeProfile(p, path).ok());
    // The fingerprint is taken after the raw file is written, since it has to describe the bytes
    // on disk that a later reading will find.
    const RawFingerprint raw = *fingerprintOfFile(path);
    ASSERT_TRUE(writeAnalysisFile(path, captureAnalysis(p), raw).ok());

    CProfile reopened;
    ASSERT_TRUE(readProfile(reopened, path).loaded);
    reopened.recompute();
    EXPECT_EQ(reopened.stats().velocityCritical, 0.0f); // the raw file has no room for them
    const AnalysisLoad load = readAnalysisFile(path, *fingerprintOfFile(path));
    ASSERT_TRUE(load.applied()) << load.warning;
    // No recompute follows: applying the record must itself bring the statistics and the abnormal
    // count up to date.
    applyAnalysis(reopened, load.record);
    EXPECT_EQ(reopened.stats().velocityCritical, 3.5f);
    EXPECT_EQ(reopened.stats().amplitudeCritical, 80.0f);
    // Exact equality is meant: 0.2 has no exact float, so the text has to lead back to the very
    // same float.
    EXPECT_EQ(reopened.stats().velocityAdjacent, 0.2f);
    EXPECT_EQ(reopened.stats().amplitudeAdjacent, 3.0f);
    EXPECT_EQ(reopened.abnormalPointCount(), 1);
    EXPECT_EQ(reopened.pointAt(2).arrivalOrigin, ArrivalOrigin::Automatic);
    EXPECT_EQ(reopened.pointAt(2).pickStatus, PickStatus::Picked);
    EXPECT_EQ(reopened.pointAt(2).pickQuality, 0.75f);
    // Taking over a stored analysis is no edit, so a file that was just opened does not count as
    // changed.
    EXPECT_FALSE(reopened.isModified());

    // A raw file changed by another program makes the analysis stale.
    CProfile other = fixtures::profileWithVelocities({4, 4, 4, 4, 4});
    // Again five points, but the middle velocity is now 4 instead of 3; the analysis file still
    // holds the fingerprint of the earlier bytes.
    ASSERT_TRUE(writeProfile(other, path).ok());
    EXPECT_EQ(readAnalysisFile(path, *fingerprintOfFile(path)).status, AnalysisStatus::Stale);

    // Nothing left to record removes the file; a missing file is normal and silent.
    ASSERT_TRUE(writeAnalysisFile(path, {}, raw).ok());
    const AnalysisLoad missing = readAnalysisFile(path, raw);
    // raw still describes the earlier content, so with an analysis file present its age could
    // matter; with none, the answer is Missing and not Stale.
    EXPECT_EQ(missing.status, AnalysisStatus::Missing);
    EXPECT_TRUE(missing.warning.empty());
}
