// vardex-cli pick: the window's automatic first-arrival pick on the command line, its JSON,
// the hand-pick rule, and the analysis file it and `edit` keep beside the saved test, as
// `info --json` reports it.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include "CVardexDoc.h"
#include "CliRunner.h"
#include "RawFile.h"
#include "Simulator.h"
#include "TempDir.h"

using namespace vardex;

namespace {

// A noisy simulated pile of 120 points, some without an arrival.
struct NoisyPile {
    TempDir dir;
    std::string path = dir.file("pile.CS");
    std::string out = dir.file("picked.CS");
    NoisyPile() {
        SimulationOptions o;
        o.points = 120;
        o.seed = 11;
        o.noise = 14;
        o.missing = 3;
        EXPECT_TRUE(writeProfile(simulateProfile(o), path).ok());
    }
};

std::vector<float> soundTimes(const std::string& path) {
    CProfile p;
    EXPECT_TRUE(readProfile(p, path).loaded);
    std::vector<float> times;
    for (const MeasPoint& m : p.points())
        times.push_back(m.soundTime);
    return times;
}

QJsonObject jsonOf(const CliResult& r) {
    bool ok = false;
    QJsonObject o = r.json(&ok).object();
    EXPECT_TRUE(ok) << r.out;
    return o;
}

} // namespace

// Every point once, 1-based, with its verdict; the stored sound times are what the saved file
// holds, the same the window's pick stores; the summary counts the verdicts.
TEST(CliPick, JsonListsEveryPickAndTheFileHoldsThem) {
    NoisyPile pile;
    const std::vector<float> before = soundTimes(pile.path);
    const CliResult r = runCli({"pick", pile.path, "-o", pile.out, "--json"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(r.err.empty()) << r.err;
    const QJsonObject o = jsonOf(r);
    EXPECT_EQ(o["file"].toString().toStdString(), pile.out);
    const QJsonArray points = o["points"].toArray();
    ASSERT_EQ(points.size(), 120);
    const std::vector<float> after = soundTimes(pile.out);
    int counts[3] = {};
    for (int k = 0; k < points.size(); ++k) {
        const QJsonObject p = points[k].toObject();
        SCOPED_TRACE(k);
        EXPECT_EQ(p["point"].toInt(), k + 1);
        const std::string status = p["status"].toString().toStdString();
        EXPECT_EQ(float(p["soundTime"].toDouble()), after[std::size_t(k)]);
        EXPECT_EQ(float(p["previousSoundTime"].toDouble()), before[std::size_t(k)]);
        const double quality = p["quality"].toDouble(-1);
        EXPECT_TRUE(quality >= 0 && quality <= 1);
        if (status == "noSignal") {
            ++counts[2];
            EXPECT_TRUE(p["sample"].isNull());
            EXPECT_EQ(after[std::size_t(k)], before[std::size_t(k)]);
        } else {
            ++counts[status == "picked" ? 0 : 1];
            EXPECT_TRUE(status == "picked" || status == "unreliable") << status;
            EXPECT_GT(p["sample"].toDouble(), 0.0);
        }
    }
    const QJsonObject summary = o["summary"].toObject();
    EXPECT_EQ(summary["picked"].toInt(), counts[0]);
    EXPECT_EQ(summary["unreliable"].toInt(), counts[1]);
    EXPECT_EQ(summary["noSignal"].toInt(), counts[2]);
    EXPECT_GE(counts[2], 3); // the points without an arrival

    // The window's pick of the same file stores the same sound times.
    CVardexDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(pile.path).loaded);
    doc.autoPick({});
    for (int k = 0; k < 120; ++k)
        EXPECT_EQ(doc.currentProfile()->points()[std::size_t(k)].soundTime, after[std::size_t(k)])
            << k;

    // Reopened, the verdicts are there.
    const QJsonObject info = jsonOf(runCli({"info", pile.out, "--json"}))["analysis"].toObject();
    EXPECT_EQ(info["status"].toString(), "loaded");
    EXPECT_TRUE(info["warning"].isNull());
    EXPECT_EQ(info["origins"].toObject()["automatic"].toInt(), counts[0] + counts[1]);
    EXPECT_EQ(info["pickStatuses"].toObject()["noSignal"].toInt(), counts[2]);
    EXPECT_EQ(info["pickStatuses"].toObject()["unreliable"].toInt(), counts[1]);
}

// A sound time typed with `edit` is a hand pick: `pick` leaves it unless asked, and a range
// picks only its points.
TEST(CliPick, HandPicksStayUnlessIncludedAndARangePicksItsPoints) {
    NoisyPile pile;
    ASSERT_EQ(runCli({"edit", pile.path, "-o", pile.out, "--sound-time", "5=99.5"}).code, 0);
    const QJsonObject edited = jsonOf(runCli({"info", pile.out, "--json"}))["analysis"].toObject();
    EXPECT_EQ(edited["origins"].toObject()["hand"].toInt(), 1);

    auto pickedPoints = [&](std::vector<std::string> extra) {
        std::vector<std::string> args = {"pick", pile.out, "-o", pile.out, "--json"};
        args.insert(args.end(), extra.begin(), extra.end());
        const CliResult r = runCli(args);
        EXPECT_EQ(r.code, 0) << r.err;
        std::vector<int> numbers;
        for (const QJsonValue& p : jsonOf(r)["points"].toArray())
            numbers.push_back(p.toObject()["point"].toInt());
        return numbers;
    };
    EXPECT_EQ(pickedPoints({"--points", "3-7"}), (std::vector<int>{3, 4, 6, 7}));
    EXPECT_EQ(soundTimes(pile.out)[4], 99.5f);
    EXPECT_EQ(pickedPoints({"--points", "3-7", "--include-manual"}),
              (std::vector<int>{3, 4, 5, 6, 7}));
    EXPECT_NE(soundTimes(pile.out)[4], 99.5f);
    EXPECT_EQ(pickedPoints({"--points", "9"}), (std::vector<int>{9}));

    // Ranges that name no points of the file, refused before anything is written.
    for (const char* range : {"7-3", "0-4", "100-121", "a-b"}) {
        const CliResult r =
            runCli({"pick", pile.path, "-o", pile.dir.file("no.CS"), "--points", range});
        EXPECT_EQ(r.code, 2) << range << r.err;
        EXPECT_TRUE(r.oneErrorLine()) << r.err;
    }
    EXPECT_FALSE(std::filesystem::exists(pile.dir.file("no.CS")));
}

// The analysis file as `info --json` reports it: the 引入 values typed with `edit` survive
// the save and the reopening; a damaged or stale file is left out with its warning and the
// raw file loads all the same.
// With the test itself on standard output, JSON beside it would make neither readable.
TEST(CliPick, JsonIsRefusedWhileTheTestGoesToStandardOutput) {
    NoisyPile pile;
    for (const char* command : {"pick", "edit"})
        for (const char* out : {"-", "/dev/stdout"}) {
            const CliResult r = runCli({command, pile.path, "-o", out, "--json"}, CliRun{true});
            EXPECT_EQ(r.code, 2) << command << " " << out;
            EXPECT_TRUE(r.out.empty()) << command << " " << out;
            EXPECT_TRUE(r.oneErrorLine()) << r.err;
        }
}

TEST(CliPick, InfoReportsTheAnalysisFileAndItsWarnings) {
    NoisyPile pile;
    ASSERT_EQ(runCli({"edit", pile.path, "-o", pile.out, "--judge-mode", "1", "--velocity-critical",
                      "3.5", "--amplitude-critical", "88"})
                  .code,
              0);
    QJsonObject info = jsonOf(runCli({"info", pile.out, "--json"}));
    EXPECT_FLOAT_EQ(float(info["stats"].toObject()["velocityCritical"].toDouble()), 3.5f);
    const QJsonObject limits = info["analysis"].toObject()["importedLimits"].toObject();
    EXPECT_FLOAT_EQ(float(limits["velocityCritical"].toDouble()), 3.5f);
    EXPECT_FLOAT_EQ(float(limits["amplitudeCritical"].toDouble()), 88.0f);
    EXPECT_TRUE(jsonOf(runCli({"info", pile.path, "--json"}))["analysis"]
                    .toObject()["importedLimits"]
                    .isNull());
    EXPECT_EQ(jsonOf(runCli({"info", pile.path, "--json"}))["analysis"].toObject()["status"],
              "missing");

    struct Case {
        const char* what;
        std::function<void()> spoil;
        const char* status;
    };
    const std::string analysis = pile.out + ".vardex";
    const Case cases[] = {
        {"damaged",
         [&] {
             TempDir::write(analysis, {'{', 'x'});
         },
         "damaged"},
        {"stale",
         [&] {
             ASSERT_EQ(runCli({"edit", pile.out, "-o", pile.out, "--judge-mode", "1",
                               "--velocity-critical", "3.5"})
                           .code,
                       0);
             const std::vector<std::uint8_t> kept = TempDir::read(analysis);
             ASSERT_EQ(
                 runCli({"edit", pile.out, "-o", pile.dir.file("other.CS"), "--project", "x"}).code,
                 0);
             std::filesystem::copy_file(pile.dir.file("other.CS"), pile.out,
                                        std::filesystem::copy_options::overwrite_existing);
             TempDir::write(analysis, kept);
         },
         "stale"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.spoil();
        const CliResult r = runCli({"info", pile.out, "--json"});
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_NE(r.err.find("分析文件"), std::string::npos) << r.err;
        const QJsonObject o = jsonOf(r);
        const QJsonObject a = o["analysis"].toObject();
        EXPECT_EQ(a["status"].toString(), c.status);
        EXPECT_FALSE(a["warning"].toString().isEmpty());
        EXPECT_EQ(o["warnings"].toArray().size(), 1);
        // Not applied: 引入 with its critical value of 0.
        EXPECT_EQ(o["stats"].toObject()["velocityCritical"].toDouble(), 0.0);
    }
}
