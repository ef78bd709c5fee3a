// edit runs the profile's setters in command-line order and saves; simulate writes the
// simulator's test.

#include <gtest/gtest.h>

#include <cmath>

#include <QJsonObject>

#include "CliRunner.h"
#include "RawFile.h"
#include "Simulator.h"
#include "TempDir.h"

using namespace vardex;

namespace {

CProfile load(const std::string& path) {
    CProfile p;
    EXPECT_TRUE(readProfile(p, path).loaded);
    p.recompute();
    return p;
}

} // namespace

TEST(CliEdit, EditsRunInOrderThroughTheSettersAndTheResultIsSaved) {
    TempDir dir;
    SimulationOptions o;
    o.points = 30;
    std::string in = dir.file("in.CS"), out = dir.file("out.CS");
    ASSERT_TRUE(writeProfile(simulateProfile(o), in).ok());

    CliResult r = runCli({"edit",
                          in,
                          "-o",
                          out,
                          "--json",
                          "--time-correction",
                          "1.5",
                          "--distance",
                          "250",
                          "--select",
                          "0",
                          "--insert",
                          "--select",
                          "30",
                          "--insert",
                          "--select",
                          "3",
                          "--delete",
                          "--sound-time",
                          "2=80.5",
                          "--amplitude",
                          "1=90.25",
                          "--point-distance",
                          "0=212",
                          "--velocity-obvious",
                          "3.25",
                          "--amplitude-obvious",
                          "+60",
                          "--project",
                          "东湖隧道",
                          "--member",
                          "2#桩",
                          "--test-date",
                          "2024年01月02日",
                          "--judge-mode",
                          "1",
                          "--velocity-critical",
                          "3.8",
                          "--amplitude-critical",
                          "85",
                          "--velocity-adjacent",
                          "3.9",
                          "--amplitude-adjacent",
                          "86",
                          "--distance=260",
                          "--time-correction",
                          "-0.5"});
    ASSERT_EQ(r.code, 0) << r.err;

    // The same edits in-process, in the same order.
    CProfile expected = load(in);
    expected.setTimeCorrection(1.5f);
    expected.setDistance(250);
    expected.selectPoint(0);
    expected.insertPoint();
    expected.selectPoint(30);
    expected.insertPoint();
    expected.selectPoint(3);
    expected.deletePoint();
    expected.setPointSoundTime(2, 80.5f);
    expected.setPointAmplitude(1, 90.25f);
    expected.setPointDistance(0, 212);
    expected.setVelocityObviousAbnormal(3.25f);
    expected.setAmplitudeObviousAbnormal(60.0f);
    expected.setProjectName("东湖隧道");
    expected.setMemberName("2#桩");
    expected.setTestDate("2024年01月02日");
    expected.setJudgeMode(1);
    expected.setVelocityCritical(3.8f);
    expected.setAmplitudeCritical(85.0f);
    expected.setVelocityAdjacent(3.9f);
    expected.setAmplitudeAdjacent(86.0f);
    expected.setDistance(260);
    expected.setTimeCorrection(-0.5f);
    ASSERT_EQ(expected.pointCount(), 31);

    EXPECT_EQ(TempDir::read(out), serializeProfile(expected));

    // --json is the info of the edited profile: the typed critical values stay (they are
    // not stored in the file), the means are recomputed.
    bool ok = false;
    QJsonObject info = r.json(&ok).object();
    ASSERT_TRUE(ok);
    EXPECT_EQ(info["file"].toString().toStdString(), out);
    QJsonObject s = info["stats"].toObject();
    EXPECT_EQ(float(s["velocityCritical"].toDouble()), 3.8f);
    EXPECT_EQ(float(s["amplitudeAdjacent"].toDouble()), 86.0f);
    EXPECT_EQ(float(s["velocityMean"].toDouble()), expected.stats().velocityMean);
    EXPECT_EQ(info["abnormalPointCount"].toInt(), expected.abnormalPointCount());
    EXPECT_EQ(info["header"].toObject()["projectName"].toString(), QString::fromUtf8("东湖隧道"));
}

TEST(CliEdit, OutputMayReplaceTheInputFile) {
    TempDir dir;
    std::string file = dir.file("pile.CS");
    ASSERT_TRUE(writeProfile(simulateProfile({}), file).ok());
    CliResult r = runCli({"edit", file, "-o", file, "--sound-time", "10=99.5"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(r.out.empty());
    EXPECT_EQ(load(file).points()[10].soundTime, 99.5f);
}

TEST(CliSimulate, WritesTheSimulatorsTestForTheOptions) {
    TempDir dir;
    std::string a = dir.file("a.CS"), b = dir.file("b.CS"), c = dir.file("c.CS");
    CliResult r = runCli({"simulate", "-o", a, "--points", "120", "--seed", "9", "--distance",
                          "400", "--period-code", "4", "--defects", "3"});
    ASSERT_EQ(r.code, 0) << r.err;
    SimulationOptions o;
    o.points = 120;
    o.seed = 9;
    o.distanceMm = 400;
    o.periodCode = 4;
    o.defects = 3;
    EXPECT_EQ(TempDir::read(a), serializeProfile(simulateProfile(o)));

    // A noisier instrument: the noise RMS in counts.
    ASSERT_EQ(runCli({"simulate", "-o", a, "--points", "50", "--noise", "4"}).code, 0);
    SimulationOptions noisy;
    noisy.points = 50;
    noisy.noise = double(4.0f) * std::sqrt(3.0);
    EXPECT_EQ(TempDir::read(a), serializeProfile(simulateProfile(noisy)));
    EXPECT_EQ(runCli({"simulate", "-o", a, "--noise", "-1"}).code, 2);

    // A grid has ten rows unless told otherwise.
    ASSERT_EQ(runCli({"simulate", "-o", b, "--columns", "8"}).code, 0);
    CProfile grid = load(b);
    EXPECT_EQ(grid.columnCount(), 8);
    EXPECT_EQ(grid.pointCount(), 80);

    // The default is a 300-point pile whose info prints sound statistics.
    ASSERT_EQ(runCli({"simulate", "-o", c}).code, 0);
    CliResult info = runCli({"info", c, "--json"});
    ASSERT_EQ(info.code, 0);
    bool ok = false;
    QJsonDocument d = info.json(&ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(d["header"]["pointCount"].toInt(), 300);
    EXPECT_NEAR(d["stats"]["velocityMean"].toDouble(), 4.1, 0.3);
}
