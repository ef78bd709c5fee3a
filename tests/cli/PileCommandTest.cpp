// vardex-cli pile: the files as one pile, judged by the same engine the program links; its
// JSON members, its text, its settings, its refusals, and `info --json` carrying the
// single-profile verdict.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "CVardexDoc.h"
#include "CliRunner.h"
#include "PileAnalysis.h"
#include "PileFiles.h"
#include "RawFile.h"
#include "TempDir.h"

using namespace vardex;
using namespace vardex::fixtures;

namespace {

// As sets, the members can be compared whole: a missing one and an extra one both fail, and their
// order does not matter.
std::set<std::string> keysOf(const QJsonObject& o) {
    std::set<std::string> keys;
    for (const QString& k : o.keys())
        keys.insert(k.toStdString());
    return keys;
}

// The pile analysed here, as the command should analyse it.
struct Pile {
    // The two vectors run in parallel: profiles[j] was read from paths[j].
    std::vector<std::string> paths;
    std::vector<CProfile> profiles;
    // The inputs point into the profiles vector instead of holding copies, so it must not change
    // during the call. Their order is that of the paths, which the tests also give to the command;
    // this lets results be compared index by index.
    PileResult analyse(const PileSettings& settings = {}) const {
        std::vector<PileProfileInput> inputs;
        for (std::size_t j = 0; j < profiles.size(); ++j)
            inputs.push_back({&profiles[j], paths[j], {}, {}});
        return analysePile(inputs, settings);
    }
};

// Writes the pile into the subfolder "p" and reads it back, so the expected verdict starts from
// the same files the command reads. The number of files follows from the tubes, one per pair: 2
// tubes give 1 profile, 3 give 3 and 4 give 6.
Pile writtenPile(const TempDir& dir, int tubes, std::uint64_t seed) {
    Pile pile;
    pile.paths = writeSimulatedPile(dir.file("p"), "24#桩", tubes, seed, 60);
    for (const std::string& path : pile.paths) {
        CProfile p;
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and so does not
        // compile in a function that returns a Pile.
        EXPECT_FALSE(readProfile(p, path).refused());
        // Done before the profile is stored, so analyse() works on recomputed values.
        p.recompute();
        pile.profiles.push_back(std::move(p));
    }
    return pile;
}

} // namespace

// Runs the command once for each set of options and compares its JSON with analysePile called here
// with the same settings. No verdict is written out as a literal, so a change to the engine's
// rules moves both sides together, while a lost option or a wrong member shows up as a difference.
TEST(CliPile, JsonHasTheMembersAndTheEnginesVerdict) {
    TempDir dir;
    const Pile pile = writtenPile(dir, 3, 5);
    // The same criteria twice, as command line options and as engine settings. The two must be
    // changed together, or the comparison fails.
    struct Case {
        std::vector<std::string> options;
        PileSettings settings;
    };
    // Sets only the two velocities, which are optional. Its options cover both spellings, the
    // value as the next argument and the value after "=".
    PileSettings low;
    low.lowVelocity = 3.95;
    low.coreVelocity = 4.5;
    PileSettings strict;
    // The limits have to stay in order, severe ratio 0.9 below obvious 0.98 and severe 8 dB above
    // obvious 3 dB, since the command refuses them otherwise.
    strict.runLines = 2;
    strict.obviousRatio = 0.98;
    strict.severeRatio = 0.9;
    strict.obviousDb = 3;
    strict.severeDb = 8;
    const std::vector<Case> cases{
        {{}, {}},
        {{"--low-velocity", "3.95", "--core-velocity=4.5"}, low},
        {{"--run-lines", "2", "--obvious-ratio", "0.98", "--severe-ratio", "0.9", "--obvious-db",
          "3", "--severe-db", "8"},
         strict},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"pile"};
        args.insert(args.end(), pile.paths.begin(), pile.paths.end());
        args.push_back("--json");
        args.insert(args.end(), c.options.begin(), c.options.end());
        const CliResult r = runCli(args);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.err, "");
        bool ok = false;
        const QJsonObject json = r.json(&ok).object();
        ASSERT_TRUE(ok) << r.out.substr(0, 200);
        const PileResult expected = pile.analyse(c.settings);

        EXPECT_EQ(keysOf(json),
                  (std::set<std::string>{"pile", "class", "pileVelocityCritical", "profiles",
                                         "reasons", "settings", "warnings"}));
        EXPECT_EQ(json["pile"].toString().toStdString(), "24#桩");
        EXPECT_EQ(json["class"].toString().toStdString(), classKey(expected.finalClass));
        // Fatal, because the next check dereferences the optional.
        ASSERT_TRUE(expected.pileVelocityCritical);
        // Compared as floats with a few units of rounding allowed, since the value has been
        // through JSON text.
        EXPECT_FLOAT_EQ(float(json["pileVelocityCritical"].toDouble()),
                        float(*expected.pileVelocityCritical));
        const QJsonArray profiles = json["profiles"].toArray();
        ASSERT_EQ(profiles.size(), 3);
        for (qsizetype j = 0; j < profiles.size(); ++j) {
            const QJsonObject p = profiles[j].toObject();
            const PileProfileResult& e = expected.profiles[std::size_t(j)];
            EXPECT_EQ(keysOf(p),
                      (std::set<std::string>{"file", "name", "velocityMean", "velocityStdDev",
                                             "velocityCv", "lambda", "excludedLow", "excludedHigh",
                                             "velocityProfileCritical", "velocityCritical",
                                             "amplitudeMean", "amplitudeCritical", "lines"}));
            // Ties entry j to argument j, so the profiles must come out in the order the files
            // were given.
            EXPECT_EQ(p["file"].toString().toStdString(), pile.paths[std::size_t(j)]);
            EXPECT_EQ(p["name"].toString().toStdString(), e.name);
            EXPECT_FLOAT_EQ(float(p["velocityProfileCritical"].toDouble()),
                            float(*e.velocityProfileCritical));
            EXPECT_EQ(p["excludedLow"].toInt(), e.excludedLow);
            EXPECT_EQ(p["excludedHigh"].toInt(), e.excludedHigh);
            EXPECT_DOUBLE_EQ(p["lambda"].toDouble(), *e.lambda);
            const QJsonArray lines = p["lines"].toArray();
            // Fatal on a different length, because the loop indexes the engine's lines by the
            // JSON's count.
            ASSERT_EQ(lines.size(), qsizetype(e.lines.size()));
            for (qsizetype i = 0; i < lines.size(); ++i) {
                const QJsonObject line = lines[i].toObject();
                const PileLine& el = e.lines[std::size_t(i)];
                // The member names are checked on the first line only; the values are checked on
                // all of them.
                if (i == 0) {
                    EXPECT_EQ(keysOf(line),
                              (std::set<std::string>{"point", "depth", "velocity", "amplitude",
                                                     "psd", "frequency", "velocityAbnormal",
                                                     "amplitudeAbnormal", "severity"}));
                }
                // Points are numbered from 1 in the JSON, while the engine's lines are indexed
                // from 0.
                EXPECT_EQ(line["point"].toInt(), i + 1);
                EXPECT_EQ(float(line["depth"].toDouble()), float(el.depth));
                EXPECT_EQ(line["velocityAbnormal"].toBool(), el.velocityAbnormal);
                EXPECT_EQ(line["amplitudeAbnormal"].toBool(), el.amplitudeAbnormal);
                EXPECT_EQ(line["severity"].toString().toStdString(), severityKey(el.severity));
            }
        }
        const QJsonArray reasons = json["reasons"].toArray();
        ASSERT_EQ(reasons.size(), qsizetype(expected.reasons.size()));
        for (qsizetype z = 0; z < reasons.size(); ++z) {
            const QJsonObject zone = reasons[z].toObject();
            const PileZone& ez = expected.reasons[std::size_t(z)];
            EXPECT_EQ(zone["rule"].toString().toStdString(), ruleKey(ez.rule));
            EXPECT_EQ(zone["severity"].toString().toStdString(), severityKey(ez.severity));
            // Exactly the zone at decidingZone may carry the flag. With a negative index no zone
            // matches, and all must say false.
            EXPECT_EQ(zone["deciding"].toBool(), z == expected.decidingZone);
            EXPECT_EQ(float(zone["depthFrom"].toDouble()), float(ez.depthFrom));
        }
        // The settings come back as they were used, so the first case, which gives no options,
        // checks the defaults.
        const QJsonObject settings = json["settings"].toObject();
        EXPECT_EQ(settings["runLines"].toInt(), c.settings.runLines);
        EXPECT_DOUBLE_EQ(settings["obviousRatio"].toDouble(), c.settings.obviousRatio);
        EXPECT_DOUBLE_EQ(settings["severeDb"].toDouble(), c.settings.severeDb);
        // A low velocity that was not set must be present as null. A member left out would read as
        // undefined, for which isNull() is false.
        if (c.settings.lowVelocity)
            EXPECT_DOUBLE_EQ(settings["lowVelocity"].toDouble(), *c.settings.lowVelocity);
        else
            EXPECT_TRUE(settings["lowVelocity"].isNull());
        // Only the number of warnings is compared, not their text.
        EXPECT_EQ(json["warnings"].toArray().size(), qsizetype(expected.warnings.size()));
    }
}

TEST(CliPile, TextShowsTheVerdictTheProfilesAndTheZones) {
    TempDir dir;
    const Pile pile = writtenPile(dir, 4, 8);
    const PileResult expected = pile.analyse();
    std::vector<std::string> args{"pile"};
    args.insert(args.end(), pile.paths.begin(), pile.paths.end());
    const CliResult r = runCli(args);
    ASSERT_EQ(r.code, 0) << r.err;
    // The spaces are part of the match, so the column layout is tested along with the label.
    EXPECT_NE(r.out.find(std::string("建议类别      ") + classLabel(expected.suggestedClass)),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("各剖面 v0 的平均值"), std::string::npos);
    // The line break before and the two spaces after pin the name to the first column of a table
    // row, so a mention elsewhere in the text does not count.
    for (const PileProfileResult& p : expected.profiles)
        EXPECT_NE(r.out.find("\n" + p.name + "  "), std::string::npos) << p.name;
    // The index is used below to find the zone, so a pile without a deciding zone must stop the
    // test here.
    ASSERT_GE(expected.decidingZone, 0);
    // Zones are numbered from 1 in the text and the deciding one has a star: index 2 would be
    // looked for as a row starting "3 *".
    EXPECT_NE(r.out.find("\n" + std::to_string(expected.decidingZone + 1) + " *"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find(ruleLabel(expected.reasons[std::size_t(expected.decidingZone)].rule)),
              std::string::npos);
}

TEST(CliPile, InfoCarriesTheSingleProfileVerdict) {
    TempDir dir;
    // Two tubes give the single profile 1-2, so the verdict on the whole pile is also the verdict
    // on that one file, and `info` can be held against it.
    const Pile pile = writtenPile(dir, 2, 3);
    const PileResult expected = pile.analyse();
    CliResult r = runCli({"info", pile.paths[0], "--json"});
    ASSERT_EQ(r.code, 0) << r.err;
    const QJsonObject info = r.json().object();
    const QJsonObject single = info["pile"].toObject();
    EXPECT_EQ(single["class"].toString().toStdString(), classKey(expected.finalClass));
    EXPECT_EQ(single["profiles"].toArray().size(), 1);
    EXPECT_EQ(single["profiles"].toArray()[0].toObject()["name"].toString(), QStringLiteral("1-2"));
    r = runCli({"info", pile.paths[0]});
    EXPECT_NE(r.out.find(std::string("桩身完整性") + "      " + classLabel(expected.finalClass)),
              std::string::npos)
        << r.out;
}

TEST(CliPile, RefusesWhatCannotBeOnePile) {
    TempDir dir;
    const Pile pile = writtenPile(dir, 4, 2);
    // Four tubes give six profiles, which is just allowed; repeating the first makes seven.
    std::vector<std::string> seven{"pile"};
    seven.insert(seven.end(), pile.paths.begin(), pile.paths.end());
    seven.push_back(pile.paths[0]);
    // This file exists and can be read, but its three bytes are no raw data, which sets it apart
    // from the missing file.
    TempDir::write(dir.file("note.CS"), {'a', 'b', 'c'});
    // The criteria are checked against each other and against defaults: a severe ratio of 0.96 or
    // a severe limit of 4 dB is refused although the obvious one was not given. Bad options end
    // with code 2, unusable files with 1.
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* says;
    } cases[] = {
        {seven, 2, "最多 6 个剖面"},
        {{"pile"}, 2, "缺少文件"},
        {{"pile", pile.paths[0], "--severe-ratio", "0.96"}, 2, "严重异常比值"},
        {{"pile", pile.paths[0], "--obvious-ratio", "1.5"}, 2, "0 到 1"},
        {{"pile", pile.paths[0], "--severe-db", "4"}, 2, "明显异常dB"},
        {{"pile", pile.paths[0], "--low-velocity", "4.6", "--core-velocity", "4.5"}, 2, "低限值"},
        {{"pile", pile.paths[0], "--run-lines", "1"}, 2, "--run-lines"},
        {{"pile", pile.paths[0], "--low-velocity", "fast"}, 2, "需要一个数字"},
        {{"pile", pile.paths[0], dir.file("missing.CS")}, 1, "missing.CS"},
        {{"pile", pile.paths[0], dir.file("note.CS")}, 1, "不是原始数据文件"},
    };
    for (const Case& c : cases) {
        const CliResult r = runCli(c.args);
        EXPECT_EQ(r.code, c.code) << c.says;
        EXPECT_TRUE(r.oneErrorLine()) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        // A refusal leaves standard output empty, so a caller reading it gets no partial result.
        EXPECT_EQ(r.out, "");
    }
}

// What the engineer decided in the window, kept in the analysis files, is what `pile` and
// `batch` judge by: a line's severity by hand, a class by hand; the criteria options are laid
// over the settings kept there.
TEST(CliPile, TheEngineersDecisionsInTheAnalysisFilesCount) {
    TempDir dir;
    const Pile pile = writtenPile(dir, 3, 6);
    // Taken before anything is decided by hand, to know which lines the engine itself finds sound.
    const PileResult computed = pile.analyse();
    {
        CVardexDoc doc;
        for (const std::string& path : pile.paths)
            ASSERT_FALSE(doc.addProfile(path).refused());
        // A sound line of the first profile judged severe, the class set to II by hand, and a
        // run of two lines for continuity.
        int sound = 0;
        // Stops at the first line without a severity, so judging it severe really changes
        // something and can be recognised as an override.
        while (computed.profiles[0].lines[std::size_t(sound)].severity != LineSeverity::None)
            ++sound;
        ASSERT_TRUE(doc.setLineOverride(0, sound, LineSeverity::Severe));
        ASSERT_TRUE(doc.setPileFinalClass(PileClass::II));
        // Starts from the document's own settings and changes one value, so the others stay as
        // they were.
        PileSettings kept = doc.pileSettings();
        kept.runLines = 2;
        ASSERT_TRUE(doc.setPileSettings(kept));
        // Each profile is saved, since the commands below see only what is on disk.
        for (int i = 0; i < doc.profileCount(); ++i)
            ASSERT_TRUE(doc.saveProfileAt(i).ok());
        std::vector<PileProfileInput> inputs = doc.pileInputs();
        for (std::size_t j = 0; j < inputs.size(); ++j)
            EXPECT_EQ(inputs[j].file, pile.paths[j]);
    }
    std::vector<std::string> args{"pile"};
    args.insert(args.end(), pile.paths.begin(), pile.paths.end());
    // Gives one criterion and leaves runLines out, so the result shows whether options replace the
    // kept settings or are laid over them.
    args.insert(args.end(), {"--json", "--obvious-db", "5"});
    CliResult r = runCli(args);
    ASSERT_EQ(r.code, 0) << r.err;
    const QJsonObject json = r.json().object();
    EXPECT_EQ(json["class"].toString(), QStringLiteral("II"));
    EXPECT_EQ(json["settings"].toObject()["runLines"].toInt(), 2);       // kept
    EXPECT_EQ(json["settings"].toObject()["obviousDb"].toDouble(), 5.0); // given
    bool overridden = false;
    // One zone marked as overridden is enough; which one it is depends on the simulated data.
    for (const QJsonValue& z : json["reasons"].toArray())
        overridden = overridden || z.toObject()["overridden"].toBool();
    EXPECT_TRUE(overridden);

    // Takes the folder that writtenPile filled, with no criteria options, so class and settings
    // can come only from the files there.
    r = runCli({"batch", dir.file("p"), "-o", dir.file("out")});
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string csv = slurp(dir.file("out/summary.csv"));
    EXPECT_NE(csv.find(",24#桩,3,"), std::string::npos) << csv;
    const QJsonObject summary =
        QJsonDocument::fromJson(QByteArray::fromStdString(slurp(dir.file("out/summary.json"))))
            .object();
    // The folder holds one pile, so its entry is the first.
    const QJsonObject first = summary["piles"].toArray()[0].toObject();
    EXPECT_EQ(first["class"].toString(), QStringLiteral("II"));
    EXPECT_EQ(first["settings"].toObject()["runLines"].toInt(), 2);
}
