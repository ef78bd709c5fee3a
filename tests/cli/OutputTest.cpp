// What info and points print: the data model's names and the stored values exactly (JSON,
// CSV), the display formats of the window (text), texts as valid UTF-8 JSON, and never a
// "nan" or "inf".

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>

#include <QJsonArray>
#include <QJsonObject>

#include "CliRunner.h"
#include "GbkText.h"
#include "RawFile.h"
#include "Simulator.h"
#include "TempDir.h"
#include "TextFormat.h"

using namespace vardex;

namespace {

// A JSON number read back as the float the file holds.
float f(const QJsonValue& v) {
    // Qt reads every JSON number as a double; narrowing it gives the stored float back when enough
    // digits were printed. 0.1 is read as the double nearest 0.1, which is not the double value of
    // 0.1f, so comparing as doubles would fail where the narrowed value matches. A value that is
    // no number comes back as 0.
    return float(v.toDouble());
}

// Expected values come from a file that was written and read back, not from the simulated profile
// in memory, so whatever the file format does to a value is in both sides of a comparison. The
// member order matters: path is initialised from dir, and the folder has to last as long as the
// tests run commands on the file.
struct SimulatedFile {
    TempDir dir;
    std::string path = dir.file("pile.CS");
    CProfile profile; // as the program loads it: read, then recomputed

    // EXPECT, because gtest's ASSERT macros return from the function, which does not compile in a
    // constructor. A failed write or read is therefore reported and the test goes on.
    explicit SimulatedFile(SimulationOptions o = {}) {
        EXPECT_TRUE(writeProfile(simulateProfile(o), path).ok());
        EXPECT_TRUE(readProfile(profile, path).loaded);
        profile.recompute();
    }
};

// Sorted in the same QString order as sorted() gives the expected lists, so that comparing the two
// fails on a missing key as well as on an extra one, whatever order a test lists its names in.
QStringList keys(const QJsonObject& o) {
    QStringList k;
    for (auto it = o.begin(); it != o.end(); ++it)
        k << it.key();
    k.sort();
    return k;
}

// Takes its list by value, so a braced list of names can be passed straight in and sorted in
// place.
QStringList sorted(QStringList l) {
    l.sort();
    return l;
}

} // namespace

TEST(CliOutput, InfoJsonHoldsTheHeaderAndStatsByNameWithExactValues) {
    SimulatedFile file;
    const CProfile& p = file.profile;
    CliResult r = runCli({"info", file.path, "--json"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(r.err.empty());
    bool ok = false;
    QJsonObject info = r.json(&ok).object();
    ASSERT_TRUE(ok);

    // The key set is checked before any value is read by name: operator[] on a non-const
    // QJsonObject inserts a key it does not find, which would hide the gap. A key added to the
    // command's output has to be added here too.
    EXPECT_EQ(keys(info), sorted({"file", "header", "stats", "abnormalPointCount", "analysis",
                                  "reportPageCount", "warnings", "pile"}));
    EXPECT_EQ(info["file"].toString().toStdString(), file.path);
    EXPECT_EQ(info["abnormalPointCount"].toInt(), p.abnormalPointCount());
    EXPECT_TRUE(info["warnings"].toArray().isEmpty());

    QJsonObject h = info["header"].toObject();
    // The whole set again, reserved fields included: a header field that is renamed or dropped in
    // the output fails here.
    EXPECT_EQ(keys(h), sorted({"fileTag",
                               "headerText1",
                               "testDate",
                               "projectName",
                               "memberName",
                               "distance",
                               "startPosition",
                               "pointSpacing",
                               "columnCount",
                               "reserved1",
                               "samplingChannel",
                               "samplingPeriodCode",
                               "transmitVoltage",
                               "timeCorrection",
                               "reserved3",
                               "pointCount",
                               "reserved4",
                               "reserved5",
                               "judgeMode",
                               "velocityExclusionLimit",
                               "amplitudeExclusionLimit",
                               "velocityObviousAbnormal",
                               "amplitudeObviousAbnormal",
                               "reserved6",
                               "reserved7",
                               "reserved8",
                               "reserved9",
                               "reserved10",
                               "samplingPeriod"}));
    EXPECT_EQ(h["projectName"].toString().toStdString(), p.projectName());
    EXPECT_EQ(h["memberName"].toString().toStdString(), p.memberName());
    EXPECT_EQ(h["testDate"].toString().toStdString(), p.testDate());
    EXPECT_EQ(h["distance"].toInt(), p.distance());
    EXPECT_EQ(h["pointCount"].toInt(), p.pointCount());
    // Exact equality on floats, with no tolerance: a value printed with too few digits fails.
    EXPECT_EQ(f(h["pointSpacing"]), p.pointSpacing());
    EXPECT_EQ(f(h["timeCorrection"]), p.timeCorrection());
    EXPECT_EQ(f(h["samplingPeriod"]), p.samplingPeriod());
    EXPECT_EQ(h["reserved6"].toArray().size(), 64);

    const ProfileStats& s = p.stats();
    QJsonObject st = info["stats"].toObject();
    // Pairs each JSON name with the value recomputed in this process, so one loop checks them all
    // and a failure names its entry.
    const std::pair<const char*, float> expected[] = {
        {"velocityMean", s.velocityMean},
        {"velocityStdDev", s.velocityStdDev},
        {"velocityCv", s.velocityCv},
        {"velocityCritical", s.velocityCritical},
        {"velocityAdjacent", s.velocityAdjacent},
        {"amplitudeMean", s.amplitudeMean},
        {"amplitudeStdDev", s.amplitudeStdDev},
        {"amplitudeCv", s.amplitudeCv},
        {"amplitudeCritical", s.amplitudeCritical},
        {"amplitudeAdjacent", s.amplitudeAdjacent},
        {"frequencyCritical", s.frequencyCritical},
        {"frequencyMean", s.frequencyMean},
        {"frequencyStdDev", s.frequencyStdDev},
        {"frequencyCv", s.frequencyCv},
        {"frequencyAdjacent", s.frequencyAdjacent},
    };
    // With 15 distinct names looked up below, a size of 15 leaves no room for an entry that is not
    // listed.
    EXPECT_EQ(st.size(), 15);
    for (auto [name, value] : expected) {
        // Checked before the read, since an absent entry would read as 0 and pass wherever the
        // expected value is 0.
        ASSERT_TRUE(st.contains(name)) << name;
        EXPECT_EQ(f(st[name]), value) << name; // bit-exact after the text round trip
    }
}

TEST(CliOutput, InfoTextShowsThePanelsFormats) {
    SimulatedFile file;
    const CProfile& p = file.profile;
    CliResult r = runCli({"info", file.path});
    ASSERT_EQ(r.code, 0) << r.err;
    const ProfileStats& s = p.stats();
    // Each text is looked for anywhere in the output, so the layout may change without breaking
    // the test, but the number of decimals may not.
    for (const std::string& shown :
         {p.projectName(), p.memberName(), p.testDate(), std::string("单列测试"),
          strprintf("共%d个测点", p.pointCount()), formatFixed(p.samplingPeriod(), 2) + "us",
          formatFixed(s.velocityMean, 2), formatFixed(s.velocityCritical, 2),
          formatFixed(s.amplitudeAdjacent, 2), formatFixed(s.frequencyCritical, 2),
          strprintf("%d", p.abnormalPointCount())})
        EXPECT_NE(r.out.find(shown), std::string::npos) << shown << "\n" << r.out;
}

TEST(CliOutput, PointsJsonAndCsvGiveEveryStoredValueBack) {
    SimulationOptions o;
    o.points = 40;
    SimulatedFile file(o);
    const CProfile& p = file.profile;

    CliResult r = runCli({"points", file.path, "--json", "--waves"});
    ASSERT_EQ(r.code, 0) << r.err;
    bool ok = false;
    QJsonArray points = r.json(&ok).array();
    ASSERT_TRUE(ok);
    // Must stop the test here when the count is wrong, as the loop below indexes both lists up to
    // 39.
    ASSERT_EQ(points.size(), 40);
    int abnormal = 0;
    for (int i = 0; i < 40; ++i) {
        const MeasPoint& m = p.points()[i];
        QJsonObject j = points[i].toObject();
        // "wave" is among the keys because the command was run with --waves.
        EXPECT_EQ(keys(j), sorted({"point", "index", "label", "position", "distance", "soundTime",
                                   "amplitude", "frequency", "velocity", "psd", "waveDelay",
                                   "abnormal", "wave"}));
        EXPECT_EQ(j["point"].toInt(), i + 1); // as the table counts, and as options take it
        EXPECT_EQ(j["index"].toInt(), i);
        EXPECT_EQ(j["label"].toString().toStdString(), std::string(m.label));
        EXPECT_EQ(f(j["position"]), m.position);
        EXPECT_EQ(j["distance"].toInt(), m.distance);
        EXPECT_EQ(f(j["soundTime"]), m.soundTime);
        EXPECT_EQ(f(j["amplitude"]), m.amplitude);
        EXPECT_EQ(f(j["frequency"]), m.frequency);
        EXPECT_EQ(f(j["velocity"]), m.velocity);
        EXPECT_EQ(f(j["psd"]), m.psd);
        EXPECT_EQ(j["waveDelay"].toInt(), m.waveDelay);
        EXPECT_EQ(j["abnormal"].toBool(), p.isAbnormal(m));
        // A bool adds 0 or 1, so the sum is the number of points flagged in the JSON; it is
        // compared with the profile's own count after the loop.
        abnormal += j["abnormal"].toBool();
        QJsonArray wave = j["wave"].toArray();
        // The length is settled before the samples are indexed. ASSERT in the loop below ends the
        // test at the first wrong sample instead of reporting each one.
        ASSERT_EQ(wave.size(), kWaveSamples);
        for (int k = 0; k < kWaveSamples; ++k)
            ASSERT_EQ(wave[k].toInt(), m.wave[k]) << "point " << i << " sample " << k;
    }
    EXPECT_EQ(abnormal, p.abnormalPointCount());

    CliResult csv = runCli({"points", file.path, "--csv"});
    ASSERT_EQ(csv.code, 0) << csv.err;
    std::istringstream lines(csv.out);
    std::string line;
    std::getline(lines, line);
    // The whole line is compared, so a byte-order mark before "index" would fail too. The columns
    // start at index: the JSON's 1-based "point" has none here.
    EXPECT_EQ(line, "index,label,position,distance,soundTime,amplitude,frequency,velocity,psd,"
                    "waveDelay,abnormal");
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(std::getline(lines, line));
        const MeasPoint& m = p.points()[i];
        std::vector<std::string> cells;
        std::istringstream row(line);
        // A plain split at commas that knows no quoting: a label with a comma in it would give a
        // twelfth cell. An empty last cell would not be counted, as getline yields nothing after a
        // final comma; both cases fail the check for 11.
        for (std::string cell; std::getline(row, cell, ',');)
            cells.push_back(cell);
        ASSERT_EQ(cells.size(), 11u) << line;
        EXPECT_EQ(cells[1], m.label);
        // Cells are counted from 0 in the header's order: 1 is label, 4 soundTime, 7 velocity and
        // 10 abnormal.
        EXPECT_EQ(std::stof(cells[4]), m.soundTime);
        EXPECT_EQ(std::stof(cells[7]), m.velocity);
        EXPECT_EQ(cells[10], p.isAbnormal(m) ? "1" : "0");
    }
    // The newline that ends the last row starts no further line, but an extra row or a blank line
    // at the end would be read here and fail.
    EXPECT_FALSE(std::getline(lines, line));

    CliResult text = runCli({"points", file.path});
    ASSERT_EQ(text.code, 0);
    const MeasPoint& m = p.points()[7];
    for (const std::string& shown :
         {formatFixed(m.soundTime, 2), formatFixed(m.velocity, 3), formatFixed(m.amplitude, 2)})
        EXPECT_NE(text.out.find(shown), std::string::npos) << shown;
}

// Texts arrive as GBK from the file: quotes, backslashes and control characters are
// escaped, bytes GBK cannot decode become U+FFFD, so the JSON is always valid UTF-8.
// Values that are no finite number (a damaged file) are null in JSON and "--" in text.
TEST(CliOutput, AwkwardTextsAndNonFiniteValuesStayValid) {
    // Not a SimulatedFile, because the header has to be altered before the file is written.
    TempDir dir;
    CProfile p = simulateProfile({});
    ProfileHeader& h = p.mutableHeader();
    std::string project = utf8ToGbk("桩\"基\\工程\t\x01");
    storeFieldText(h.projectName, sizeof h.projectName, project);
    // The escape \x80 ends before "ok" since o is no hex digit. The two letters show below that
    // decoding picks up again after the bad bytes.
    storeFieldText(h.memberName, sizeof h.memberName, "\xFF\xFE\x80ok");
    h.startPosition = std::numeric_limits<float>::quiet_NaN();
    h.timeCorrection = std::numeric_limits<float>::infinity();
    std::string path = dir.file("odd.CS");
    ASSERT_TRUE(writeProfile(p, path).ok());

    CliResult r = runCli({"info", path, "--json"});
    ASSERT_EQ(r.code, 0) << r.err;
    bool ok = false;
    QJsonObject header = r.json(&ok)["header"].toObject();
    ASSERT_TRUE(ok) << r.out.substr(0, 400);
    // Compared after parsing, so the escapes are already undone and the text must equal what went
    // in, tab and control character included.
    EXPECT_EQ(header["projectName"].toString(), QString::fromUtf8("桩\"基\\工程\t\x01"));
    EXPECT_TRUE(header["memberName"].toString().contains(QChar(0xFFFD)));
    EXPECT_TRUE(header["memberName"].toString().endsWith("ok"));
    EXPECT_TRUE(header["startPosition"].isNull());
    EXPECT_TRUE(header["timeCorrection"].isNull());

    for (const std::vector<std::string>& args : {std::vector<std::string>{"info", path},
                                                 {"info", path, "--json"},
                                                 {"points", path, "--json"},
                                                 {"points", path, "--csv"},
                                                 {"points", path}}) {
        CliResult out = runCli(args);
        EXPECT_EQ(out.code, 0);
        // The temporary folder's name could itself contain "nan" or "inf", so each occurrence of
        // the path is cut out before the search. Every pass shortens the text, which ends the
        // loop.
        for (std::size_t at; (at = out.out.find(path)) != std::string::npos;)
            out.out.erase(at, path.size());
        // These are substring searches over the whole output: a label or key such as "info" would
        // fail as well.
        EXPECT_EQ(out.out.find("nan"), std::string::npos) << args.back();
        EXPECT_EQ(out.out.find("inf"), std::string::npos) << args.back();
    }
    // The loop proves only that the bad words are absent; this run shows that the placeholder is
    // printed.
    EXPECT_NE(runCli({"info", path}).out.find("--"), std::string::npos);
}
