// edit runs the profile's setters in command-line order and saves; simulate writes the
// simulator's test. Points are named as the table counts them (from 1); numbers outside
// their physical range and texts that do not fit their field are usage errors.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <sstream>

#include <QJsonObject>

#include "CliRunner.h"
#include "GbkText.h"
#include "RawFile.h"
#include "Simulator.h"
#include "TempDir.h"
#include "ValueRanges.h"

using namespace vardex;

namespace {

// Reads a file back and recomputes the derived values, so that the profile can be compared with
// the results of a command. A file that does not load is recorded as a failure, and the caller
// gets whatever the profile then holds.
CProfile load(const std::string& path) {
    CProfile p;
    EXPECT_TRUE(readProfile(p, path).loaded);
    p.recompute();
    return p;
}

// Takes the options whole, so that a test can choose a grid as well as a pile, and returns the
// path for the command line.
std::string simulated(const TempDir& dir, const std::string& name, SimulationOptions o) {
    std::string path = dir.file(name);
    EXPECT_TRUE(writeProfile(simulateProfile(o), path).ok());
    return path;
}

// Keeps the edits in the given order, which matters because edit applies them from left to right.
std::vector<std::string> editArgs(const std::string& in, const std::string& out,
                                  const std::vector<std::string>& edits) {
    std::vector<std::string> args{"edit", in, "-o", out};
    args.insert(args.end(), edits.begin(), edits.end());
    return args;
}

// Only labels failure messages; the trailing space separates the command from what is printed
// after it.
std::string joined(const std::vector<std::string>& args) {
    std::string line;
    for (const std::string& a : args)
        line += a + " ";
    return line;
}

} // namespace

TEST(CliEdit, EditsRunInOrderThroughTheSettersAndTheResultIsSaved) {
    TempDir dir;
    SimulationOptions o;
    o.points = 30;
    std::string in = dir.file("in.CS"), out = dir.file("out.CS");
    ASSERT_TRUE(writeProfile(simulateProfile(o), in).ok());

    // Follow the point numbers through the sequence: 30 points become 31 with the insertion at 1,
    // so 31 is then the last and can be selected for the second insertion, which gives 32;
    // deleting point 4 leaves 31. The numbers after that refer to this new order. The line also
    // mixes the accepted spellings: "--distance=260", a sign as in "+60", a value beginning with a
    // dash, and options given twice.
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
                          "1",
                          "--insert",
                          "--select",
                          "31",
                          "--insert",
                          "--select",
                          "4",
                          "--delete",
                          "--sound-time",
                          "3=80.5",
                          "--amplitude",
                          "2=90.25",
                          "--point-distance",
                          "1=212",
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
    // The setters count from 0, so --select 31 becomes selectPoint(30) and 3=80.5 becomes
    // setPointSoundTime(2, 80.5f).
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
    // The repeated options are replayed in their place at the end instead of being merged with the
    // first ones, because the command carries out each occurrence.
    expected.setDistance(260);
    expected.setTimeCorrection(-0.5f);
    // Guards the test itself: if the insertions had been refused on both sides, the files would
    // still be equal and the comparison would show nothing.
    ASSERT_EQ(expected.pointCount(), 31);

    // Compares the whole file byte for byte, so a field changed by mistake is caught as well as
    // one not set.
    EXPECT_EQ(TempDir::read(out), serializeProfile(expected));

    // --json is the info of the edited profile: the typed critical values stay (they are
    // not stored in the file), the means are recomputed.
    bool ok = false;
    QJsonObject info = r.json(&ok).object();
    ASSERT_TRUE(ok);
    EXPECT_EQ(info["file"].toString().toStdString(), out);
    QJsonObject s = info["stats"].toObject();
    // JSON numbers are doubles, and the double 3.8 is not equal to 3.8f widened to double.
    // Narrowing to float first makes the comparison exact.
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
    // The input has to be read completely before the output is opened for writing, since both are
    // the same path.
    CliResult r =
        runCli({"edit", file, "-o", file, "--sound-time", "11=99.5"}); // point 11 is index 10
    ASSERT_EQ(r.code, 0) << r.err;
    // Without --json a successful edit prints nothing.
    EXPECT_TRUE(r.out.empty());
    EXPECT_EQ(load(file).points()[10].soundTime, 99.5f);
}

TEST(CliSimulate, WritesTheSimulatorsTestForTheOptions) {
    TempDir dir;
    std::string a = dir.file("a.CS"), b = dir.file("b.CS"), c = dir.file("c.CS");
    // Each option gets a value of its own, so that one passed on to the wrong field changes the
    // bytes compared below.
    CliResult r = runCli({"simulate", "-o", a, "--points", "120", "--seed", "9", "--distance",
                          "400", "--period-code", "4", "--defects", "3"});
    ASSERT_EQ(r.code, 0) << r.err;
    SimulationOptions o;
    o.points = 120;
    o.seed = 9;
    o.distanceMm = 400;
    o.periodCode = 4;
    o.defects = 3;
    // Possible only because the simulator is repeatable: the same options and seed give the same
    // bytes in this process and in the command.
    EXPECT_EQ(TempDir::read(a), serializeProfile(simulateProfile(o)));

    // A noisier instrument: the noise RMS in counts.
    ASSERT_EQ(runCli({"simulate", "-o", a, "--points", "50", "--noise", "4"}).code, 0);
    SimulationOptions noisy;
    noisy.points = 50;
    // The option is an RMS value, while the simulator's field is the half-width of the noise.
    // Uniform noise between -A and A has an RMS of A/√3, so 4 becomes 4·√3, about 6.93. The
    // expression has to give the same double as the command does, or the bytes differ.
    noisy.noise = double(4.0f) * std::sqrt(3.0);
    EXPECT_EQ(TempDir::read(a), serializeProfile(simulateProfile(noisy)));
    EXPECT_EQ(runCli({"simulate", "-o", a, "--noise", "-1"}).code, 2);

    // A grid has ten rows unless told otherwise.
    ASSERT_EQ(runCli({"simulate", "-o", b, "--columns", "8"}).code, 0);
    CProfile grid = load(b);
    EXPECT_EQ(grid.columnCount(), 8);
    // 8 columns of 10 rows, as --points was not given.
    EXPECT_EQ(grid.pointCount(), 80);

    // The default is a 300-point pile whose info prints sound statistics.
    ASSERT_EQ(runCli({"simulate", "-o", c}).code, 0);
    CliResult info = runCli({"info", c, "--json"});
    ASSERT_EQ(info.code, 0);
    bool ok = false;
    QJsonDocument d = info.json(&ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(d["header"]["pointCount"].toInt(), 300);
    // A mean between 3.8 and 4.4 passes: this asks for plausible sound statistics, not for one
    // exact result.
    EXPECT_NEAR(d["stats"]["velocityMean"].toDouble(), 4.1, 0.3);
}

// Every option naming a point takes the number the table shows (测点数, label 001 = 1).
TEST(CliEdit, PointsAreNumberedAsTheTableCountsThem) {
    TempDir dir;
    SimulationOptions o;
    o.points = 5;
    const std::string in = simulated(dir, "in.CS", o), out = dir.file("out.CS");
    // Loaded before any edit; it serves both as the starting point of the expected profile and as
    // the source of the waves compared further down.
    const CProfile before = load(in);

    // Uses both ends of the table, 1 and 5, where a number off by one would hit the wrong point or
    // none. Point 5 is the last, so insertion is allowed there and gives six points.
    CliResult r = runCli(editArgs(in, out,
                                  {"--sound-time", "1=50", "--amplitude", "5=70.5",
                                   "--point-distance", "2=250", "--select", "5", "--insert"}));
    ASSERT_EQ(r.code, 0) << r.err;
    CProfile expected = before;
    expected.setPointSoundTime(0, 50.0f);
    expected.setPointAmplitude(4, 70.5f);
    expected.setPointDistance(1, 250);
    expected.selectPoint(4);
    expected.insertPoint();
    ASSERT_EQ(expected.pointCount(), 6);
    EXPECT_EQ(TempDir::read(out), serializeProfile(expected));

    // wave --point N is the point labelled N.
    for (int n : {1, 5}) {
        const std::string text = dir.file("wave" + std::to_string(n) + ".txt");
        ASSERT_EQ(runCli({"wave", in, "--point", std::to_string(n), "--text", text}).code, 0);
        // The text file is read as integers separated by white space, in sample order.
        std::istringstream samples(slurp(text));
        const MeasPoint& m = before.points()[std::size_t(n - 1)];
        int k = 0;
        for (int s; samples >> s; ++k)
            ASSERT_EQ(s, m.wave[k]) << "point " << n << " sample " << k;
        // The loop ends quietly when the numbers run out, so an empty or short file would pass
        // without this count.
        EXPECT_EQ(k, kWaveSamples);
    }

    // There is no point 0.
    const std::vector<std::string> zero[] = {
        {"edit", in, "-o", out, "--select", "0"},
        {"edit", in, "-o", out, "--sound-time", "0=50"},
        {"edit", in, "-o", out, "--amplitude", "0=50"},
        {"edit", in, "-o", out, "--point-distance", "0=250"},
        {"wave", in, "--point", "0", "--text", dir.file("zero.txt")},
    };
    // The successful edit above left this file behind; without removing it the check for existence
    // below would fail each time.
    std::filesystem::remove(out);
    for (const auto& args : zero) {
        CliResult z = runCli(args);
        EXPECT_EQ(z.code, 2) << joined(args);
        EXPECT_TRUE(z.oneErrorLine()) << z.err;
        // The message has to say that numbering starts at 1, so that someone counting from 0 sees
        // the reason.
        EXPECT_NE(z.err.find("从 1 起"), std::string::npos) << z.err;
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

// Insertion and deletion do not recompute in the window; edit recomputes before it reports,
// so that its JSON is what info of the saved file prints, to the last bit.
TEST(CliEdit, JsonAfterInsertAndDeleteIsWhatInfoOfTheSavedFileShows) {
    TempDir dir;
    SimulationOptions pile;
    pile.points = 30;
    // Thirty points again, but as 5 columns of 6 rows, so that the same edits also run on a grid.
    SimulationOptions grid;
    grid.columns = 5;
    grid.points = 30;
    const std::string files[] = {simulated(dir, "pile.CS", pile), simulated(dir, "grid.CS", grid)};
    // The numbers follow the changing count. In the pile the sixth sequence goes from 30 to 31
    // points, back to 30 and then to 29. The last one sets a value first and deletes afterwards,
    // so anything computed by the setter is out of date when the JSON is written unless edit
    // computes again.
    const std::vector<std::string> sequences[] = {
        {"--select", "1", "--insert"},
        {"--select", "30", "--insert"},
        {"--select", "5", "--delete"},
        {"--select", "30", "--delete"},
        {"--select", "1", "--delete", "--select", "1", "--delete"},
        {"--select", "1", "--insert", "--select", "2", "--delete", "--select", "29", "--delete"},
        {"--sound-time", "3=80", "--select", "3", "--delete"},
    };
    for (const std::string& in : files)
        for (const auto& edits : sequences) {
            const std::string out = dir.file("out.CS");
            // The sequence is const and shared by both files, so the lambda copies it before
            // adding --json, and is called on the spot.
            CliResult edited = runCli(editArgs(in, out, [&] {
                auto e = edits;
                e.push_back("--json");
                return e;
            }()));
            ASSERT_EQ(edited.code, 0) << joined(edits) << edited.err;
            CliResult info = runCli({"info", out, "--json"});
            ASSERT_EQ(info.code, 0) << info.err;
            // Compares the text itself, not parsed values, so every digit counts. The file name
            // inside matches too, because edit reports its output path and info is given the same
            // one.
            EXPECT_EQ(edited.out, info.out) << in << ": " << joined(edits);
        }
}

// A number outside the physical range of its quantity is a slip, refused with one line
// naming the option and the range; the range's ends themselves are values.
TEST(CliEdit, NumbersOutsideTheirRangeAreUsageErrors) {
    TempDir dir;
    SimulationOptions o;
    o.points = 5;
    const std::string in = simulated(dir, "in.CS", o), out = dir.file("out.CS");
    // The pointer refers to the constants of ValueRanges.h, so the text expected in the message
    // comes from the same definition as the range.
    struct Case {
        std::string option;
        std::string value;
        const ValueRange* range; // null: not a physical quantity (its own words)
    };
    // Some values lie just past an end, such as 1000.5 for a limit of 1000 or 32768 for 32767,
    // others far out. 3.4e38 still fits a float while 1e39 does not, yet both must be answered
    // with the range and not with a general complaint about the number.
    const Case outside[] = {
        {"--time-correction", "3.4e38", &ranges::timeCorrection},
        {"--time-correction", "1000.5", &ranges::timeCorrection},
        {"--time-correction", "-1001", &ranges::timeCorrection},
        {"--sound-time", "1=-0.5", &ranges::soundTime},
        {"--sound-time", "2=100001", &ranges::soundTime},
        {"--sound-time", "3=1e39", &ranges::soundTime},
        {"--amplitude", "1=300.5", &ranges::amplitude},
        {"--amplitude", "1=-101", &ranges::amplitude},
        {"--distance", "-1", &ranges::distance},
        {"--distance", "32768", &ranges::distance},
        {"--point-distance", "1=-5", &ranges::distance},
        {"--velocity-obvious", "21", &ranges::velocityLimit},
        {"--velocity-critical", "-0.1", &ranges::velocityLimit},
        {"--velocity-adjacent", "1e30", &ranges::velocityLimit},
        {"--amplitude-obvious", "301", &ranges::amplitudeLimit},
        {"--amplitude-critical", "-150", &ranges::amplitudeLimit},
        {"--amplitude-adjacent", "1e6", &ranges::amplitudeLimit},
        {"--judge-mode", "2", nullptr},
    };
    for (const Case& c : outside) {
        CliResult r = runCli(editArgs(in, out, {c.option, c.value}));
        // Adds the option and its value to every failure reported until the end of this pass.
        SCOPED_TRACE(c.option + " " + c.value);
        EXPECT_EQ(r.code, 2);
        EXPECT_TRUE(r.oneErrorLine()) << r.err;
        EXPECT_NE(r.err.find(c.option), std::string::npos) << r.err;
        if (c.range) {
            EXPECT_NE(r.err.find(c.range->describe()), std::string::npos) << r.err;
        }
        EXPECT_FALSE(std::filesystem::exists(out));
    }

    // The counterpart of the list above: exact limits must be accepted. The time correction is
    // given twice to try both of its ends in one run, and the sound times and amplitudes use
    // different points so that each value stays in the file.
    CliResult ends = runCli(editArgs(
        in, out,
        {"--time-correction",  "-1000",    "--time-correction",   "1000",   "--sound-time", "1=0",
         "--sound-time",       "2=100000", "--amplitude",         "3=-100", "--amplitude",  "4=300",
         "--velocity-obvious", "20",       "--amplitude-obvious", "-100",   "--distance",   "32767",
         "--point-distance",   "5=0",      "--judge-mode",        "1"}));
    ASSERT_EQ(ends.code, 0) << ends.err;
    CProfile expected = load(in);
    expected.setTimeCorrection(-1000.0f);
    expected.setTimeCorrection(1000.0f);
    expected.setPointSoundTime(0, 0.0f);
    expected.setPointSoundTime(1, 100000.0f);
    expected.setPointAmplitude(2, -100.0f);
    expected.setPointAmplitude(3, 300.0f);
    expected.setVelocityObviousAbnormal(20.0f);
    expected.setAmplitudeObviousAbnormal(-100.0f);
    expected.setDistance(32767);
    expected.setPointDistance(4, 0);
    expected.setJudgeMode(1);
    EXPECT_EQ(TempDir::read(out), serializeProfile(expected));
    // Of the two time corrections the later one is what the file holds.
    EXPECT_EQ(load(out).timeCorrection(), 1000.0f);
}

// Files that already hold values no instrument measures load and take other edits as
// before, keeping those values.
TEST(CliEdit, FilesHoldingValuesOutsideTheRangesStillLoadAndEdit) {
    TempDir dir;
    SimulationOptions o;
    o.points = 5;
    // The values are written straight into the header and the points, because the command refuses
    // them. This makes the kind of file that the range checks must not lock out.
    CProfile odd = simulateProfile(o);
    odd.mutableHeader().timeCorrection = 3.4e38f;
    odd.mutableHeader().velocityObviousAbnormal = -7.0f;
    odd.editablePoint(1)->soundTime = 1e6f;
    odd.editablePoint(2)->amplitude = -500.0f;
    const std::string in = dir.file("odd.CS"), out = dir.file("out.CS");
    ASSERT_TRUE(writeProfile(odd, in).ok());

    CliResult info = runCli({"info", in, "--json"});
    EXPECT_EQ(info.code, 0) << info.err;
    // Changes the project name and point 4, which is index 3, so the odd values at index 1 and 2
    // are not touched by the edit itself.
    CliResult edit = runCli(editArgs(in, out, {"--project", "桩基", "--sound-time", "4=80"}));
    ASSERT_EQ(edit.code, 0) << edit.err;
    const CProfile p = load(out);
    // Exact equality is meant: the values are kept as they were, neither clamped to their range
    // nor rounded, and the recomputation in load leaves them alone too.
    EXPECT_EQ(p.timeCorrection(), 3.4e38f);
    EXPECT_EQ(p.velocityObviousAbnormal(), -7.0f);
    EXPECT_EQ(p.points()[1].soundTime, 1e6f);
    EXPECT_EQ(p.points()[2].amplitude, -500.0f);
    EXPECT_EQ(p.projectName(), "桩基");
}

// A text must fit its field in GBK bytes (the NUL takes one) and have a GBK code for every
// character; otherwise nothing is cut or replaced silently: a usage error names the field
// and its size.
TEST(CliEdit, TextsThatDoNotFitTheirFieldAreUsageErrors) {
    TempDir dir;
    SimulationOptions o;
    o.points = 5;
    const std::string in = simulated(dir, "in.CS", o), out = dir.file("out.CS");
    // 49 characters of two GBK bytes and one letter make 99 bytes, the most the field takes. In
    // UTF-8 the same text has 148 bytes, so measuring the argument as it arrives would refuse it
    // wrongly.
    std::string project99;
    for (int k = 0; k < 49; ++k)
        project99 += "工";
    project99 += "a";
    // field is the Chinese name by which the message calls the text, and room is a string because
    // it is searched for in the message.
    struct Case {
        const char* option;
        std::string text;
        const char* field;
        const char* room; // the bytes the field holds before its NUL
    };
    // Lengths count in GBK: ten Chinese characters are 20 bytes against 19. The project name with
    // "b" added reaches 100 against 99. The date is 14 bytes up to 日 (eight digits and three
    // characters), and seven more digits make 21 against 20.
    const Case refused[] = {
        {"--member", "一二三四五六七八九十", "试块名称", "19"}, // 20 bytes
        {"--member", std::string(30, 'm'), "试块名称", "19"},
        {"--member", "桩ð", "试块名称", "19"}, // an emoji: no GBK code
        {"--member",
         "aÿ"
         "b",
         "试块名称", "19"}, // not UTF-8
        {"--project", project99 + "b", "工程名称", "99"},
        {"--test-date", "2024年01月02日1234567", "检测日期", "20"}, // 21 bytes
    };
    for (const Case& c : refused) {
        CliResult r = runCli(editArgs(in, out, {c.option, c.text}));
        SCOPED_TRACE(std::string(c.option) + " " + c.text);
        EXPECT_EQ(r.code, 2);
        EXPECT_TRUE(r.oneErrorLine()) << r.err;
        // All three must be in the one line: the option typed, the field it fills and the number
        // of bytes allowed.
        for (const char* word : {c.option, c.field, c.room})
            EXPECT_NE(r.err.find(word), std::string::npos) << word << " in " << r.err;
        EXPECT_FALSE(std::filesystem::exists(out));
    }

    // What fits is stored whole.
    const std::string member = "一二三四五六七八九a", date = "2024年01月02日123456";
    // Each text fills its field to the last byte: nine characters and a letter are 19, the project
    // name is 99, and the date with six more digits is 20. One byte less room in any of them would
    // make the command fail.
    CliResult r = runCli(
        editArgs(in, out, {"--member", member, "--project", project99, "--test-date", date}));
    ASSERT_EQ(r.code, 0) << r.err;
    const CProfile p = load(out);
    // The texts come back as UTF-8 after being stored in GBK, so equality shows that nothing was
    // cut and that the conversion works in both directions.
    EXPECT_EQ(p.memberName(), member);
    EXPECT_EQ(p.projectName(), project99);
    EXPECT_EQ(p.testDate(), date);
}
