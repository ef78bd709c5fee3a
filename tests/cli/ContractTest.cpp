// The exit statuses and messages every command keeps: 0 success, 1 a bad input file (one
// line on stderr, nothing on stdout, nothing written), 2 a usage error.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "CliRunner.h"
#include "ProfileBuilder.h"
#include "RawFile.h"
#include "Simulator.h"
#include "TempDir.h"

using namespace vardex;

namespace {

std::string writeSimulated(const TempDir& dir, const std::string& name, int points = 20) {
    SimulationOptions o;
    o.points = points;
    std::string path = dir.file(name);
    EXPECT_TRUE(writeProfile(simulateProfile(o), path).ok());
    return path;
}

} // namespace

TEST(CliContract, BadInputFilesGiveExitOneAndOneLineForEveryCommand) {
    TempDir dir;
    TempDir::write(dir.file("empty.CS"), {});
    TempDir::write(dir.file("one.CS"), {0x41});
    std::vector<std::uint8_t> header(kHeaderBytes, 0);
    std::int16_t negative = -1;
    std::memcpy(&header[kPointCountOffset], &negative, 2);
    TempDir::write(dir.file("negative.CS"), header);
    std::filesystem::create_directory(dir.file("folder.CS"));

    const std::string bad[] = {dir.file("missing.CS"), dir.file("empty.CS"), dir.file("one.CS"),
                               dir.file("negative.CS"), dir.file("folder.CS")};
    const std::string out = dir.file("out.CS");
    for (const std::string& file : bad) {
        const std::vector<std::string> commands[] = {
            {"info", file},
            {"info", file, "--json"},
            {"points", file},
            {"points", file, "--json", "--waves"},
            {"points", file, "--csv"},
            {"edit", file, "-o", out, "--distance", "250"},
        };
        for (const auto& args : commands) {
            CliResult r = runCli(args);
            EXPECT_EQ(r.code, 1) << args[0] << " " << file;
            EXPECT_TRUE(r.oneErrorLine()) << args[0] << " " << file << ": " << r.err;
            EXPECT_TRUE(r.out.empty()) << args[0] << " " << file;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST(CliContract, UsageErrorsGiveExitTwoAndWriteNothing) {
    TempDir dir;
    std::string in = writeSimulated(dir, "in.CS");
    std::string out = dir.file("out.CS");
    const std::vector<std::string> cases[] = {
        {},
        {"bogus"},
        {"info"},
        {"info", in, in},
        {"info", in, "--bogus"},
        {"points", in, "--json", "--csv"},
        {"points", in, "--waves"},
        {"edit", in},
        {"edit", in, "-o"},
        {"edit", in, "-o", out, "--distance", "12a"},
        {"edit", in, "-o", out, "--distance", ""},
        {"edit", in, "-o", out, "--distance", " 250"},
        {"edit", in, "-o", out, "--distance", "2.5"},
        {"edit", in, "-o", out, "--distance", "40000"},
        {"edit", in, "-o", out, "--judge-mode", "0x1"},
        {"edit", in, "-o", out, "--time-correction", "1.5us"},
        {"edit", in, "-o", out, "--time-correction", "nan"},
        {"edit", in, "-o", out, "--time-correction", "inf"},
        {"edit", in, "-o", out, "--velocity-critical", "1e39"},
        {"edit", in, "-o", out, "--sound-time", "3"},
        {"edit", in, "-o", out, "--sound-time", "3=12a"},
        {"edit", in, "-o", out, "--sound-time", "x=12"},
        {"edit", in, "-o", out, "--sound-time", "-1=12"},
        {"edit", in, "-o", out, "--sound-time"},
        {"edit", in, "-o", out, "--select", "1.0"},
        {"edit", in, "-o", out, "--bogus"},
        {"simulate"},
        {"simulate", "-o", out, "--points", "0"},
        {"simulate", "-o", out, "--points", "40000"},
        {"simulate", "-o", out, "--points", "12a"},
        {"simulate", "-o", out, "--period-code", "8"},
        {"simulate", "-o", out, "--columns", "9", "--points", "8"},
        {"simulate", "-o", out, "extra"},
    };
    for (const auto& args : cases) {
        CliResult r = runCli(args);
        std::string shown;
        for (const std::string& a : args)
            shown += a + " ";
        EXPECT_EQ(r.code, 2) << shown << "\n" << r.err;
        EXPECT_FALSE(r.err.empty()) << shown;
        EXPECT_FALSE(std::filesystem::exists(out)) << shown;
    }
}

// Edits that the window would not offer stop the command before anything is written.
TEST(CliContract, EditsOutsideThePointsAreUsageErrors) {
    TempDir dir;
    std::string in = writeSimulated(dir, "in.CS", 5);
    std::string out = dir.file("out.CS");
    const std::vector<std::string> cases[] = {
        {"--sound-time", "5=80"}, // the setter would ignore it silently
        {"--amplitude", "7=80"},
        {"--point-distance", "5=250"},
        {"--select", "5"},
        {"--delete"},                  // no point selected yet
        {"--select", "2", "--insert"}, // a middle point: the menus do not offer it
        {"--select", "4", "--delete", "--sound-time", "4=80"}, // the point went
    };
    for (const auto& edits : cases) {
        std::vector<std::string> args{"edit", in, "-o", out};
        args.insert(args.end(), edits.begin(), edits.end());
        CliResult r = runCli(args);
        EXPECT_EQ(r.code, 2) << edits[0] << " " << r.err;
        EXPECT_FALSE(std::filesystem::exists(out)) << edits[0];
    }
}

TEST(CliContract, HelpListsEveryCommandWithExitZero) {
    CliResult r = runCli({"--help"});
    EXPECT_EQ(r.code, 0);
    for (const char* name : {"info", "points", "edit", "simulate", "--sound-time", "--insert"})
        EXPECT_NE(r.out.find(name), std::string::npos) << name;

    CliResult none = runCli({});
    EXPECT_EQ(none.code, 2);
    EXPECT_NE(none.err.find("simulate"), std::string::npos);

    CliResult one = runCli({"edit", "--help"});
    EXPECT_EQ(one.code, 0);
    EXPECT_NE(one.out.find("-o OUT"), std::string::npos);
}

TEST(CliContract, DamagedButReadableFilesLoadWithWarningsOnStderrAndInJson) {
    TempDir dir;
    auto bytes = serializeProfile(fixtures::profileWithVelocities({4, 4, 4, 4}));
    auto truncated = bytes;
    truncated.resize(bytes.size() - 100);
    auto longer = bytes;
    longer.insert(longer.end(), 7, 0xAB);
    TempDir::write(dir.file("short.CS"), truncated);
    TempDir::write(dir.file("long.CS"), longer);
    for (const char* name : {"short.CS", "long.CS"}) {
        CliResult r = runCli({"info", dir.file(name), "--json"});
        EXPECT_EQ(r.code, 0) << name;
        EXPECT_TRUE(r.oneErrorLine()) << name << ": " << r.err;
        bool ok = false;
        QJsonDocument d = r.json(&ok);
        ASSERT_TRUE(ok) << name;
        EXPECT_EQ(d["warnings"].toArray().size(), 1) << name;
        EXPECT_EQ(d["header"]["pointCount"].toInt(), 4);
    }
}

TEST(CliContract, FailedSaveGivesExitOneAndKeepsNothingHalfWritten) {
    TempDir dir;
    std::string in = writeSimulated(dir, "in.CS");
    CliResult r =
        runCli({"edit", in, "-o", dir.file("no-such-folder/out.CS"), "--distance", "250"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.oneErrorLine()) << r.err;
    CliResult sim = runCli({"simulate", "-o", dir.path()}); // a folder is no file
    EXPECT_EQ(sim.code, 1);
    EXPECT_TRUE(std::filesystem::is_directory(dir.path()));
}
