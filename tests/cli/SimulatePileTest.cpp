// simulate --pile writes every profile of one simulated pile, a file per tube pair.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "CliRunner.h"
#include "PileSimulator.h"
#include "RawFile.h"
#include "TempDir.h"

using namespace vardex;

TEST(CliSimulatePile, WritesOneFilePerProfile) {
    TempDir dir;
    PileSimulationOptions o;
    o.points = 80;
    o.seed = 4;
    o.tubeSpacingMm = 750;
    o.defects = 3;
    PileSimulation four = simulatePile(4, o);

    // Into a folder (made when the path ends in "/"), named by the member names.
    std::string folder = dir.file("24/");
    CliResult r = runCli({"simulate", "--pile", "4", "-o", folder, "--points", "80", "--seed", "4",
                          "--distance", "750", "--defects", "3"});
    ASSERT_EQ(r.code, 0) << r.err;
    std::string listed;
    for (std::size_t j = 0; j < four.tests.size(); ++j) {
        std::string path = folder + four.tests[j].profile.memberName() + ".CS";
        listed += path + "\n";
        EXPECT_EQ(TempDir::read(path), serializeProfile(four.tests[j].profile)) << path;
    }
    EXPECT_EQ(r.out, listed);

    // With a prefix: PREFIX<designation>.CS; the defaults of the pile simulator.
    PileSimulation three = simulatePile(3, {});
    std::string prefix = dir.file("p_");
    r = runCli({"simulate", "--pile=3", "-o", prefix});
    ASSERT_EQ(r.code, 0) << r.err;
    for (std::size_t j = 0; j < three.tests.size(); ++j)
        EXPECT_EQ(TempDir::read(prefix + three.profiles[j] + ".CS"),
                  serializeProfile(three.tests[j].profile));
}

// --noise gives every profile of the pile that noise (RMS in counts), as it does one test.
TEST(CliSimulatePile, TakesTheNoiseOfItsWaveforms) {
    TempDir dir;
    PileSimulationOptions o;
    o.noise = 9.0 * std::sqrt(3.0); // as the command turns the RMS into the uniform noise's bound
    const PileSimulation noisy = simulatePile(2, o);
    CliResult r = runCli({"simulate", "--pile", "2", "--noise", "9", "-o", dir.file("n_")});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(TempDir::read(dir.file("n_1-2.CS")), serializeProfile(noisy.tests[0].profile));
    EXPECT_NE(serializeProfile(noisy.tests[0].profile),
              serializeProfile(simulatePile(2, {}).tests[0].profile));
}

TEST(CliSimulatePile, RefusesWhatIsNoPile) {
    TempDir dir;
    for (auto args : {std::vector<std::string>{"simulate", "--pile", "5", "-o", dir.file("a")},
                      {"simulate", "--pile", "1", "-o", dir.file("a")},
                      {"simulate", "--pile", "3", "--columns", "4", "-o", dir.file("a")}}) {
        CliResult r = runCli(args);
        EXPECT_EQ(r.code, 2) << args[2];
        EXPECT_NE(r.err.find("--"), std::string::npos);
    }
    // Several files cannot go to standard output; "-" is no prefix of names either.
    const CliResult toStdout =
        runCli({"simulate", "--pile", "3", "-o", "-"}, CliRun{false, 600, dir.path()});
    EXPECT_EQ(toStdout.code, 2);
    EXPECT_TRUE(toStdout.oneErrorLine()) << toStdout.err;
    EXPECT_TRUE(toStdout.out.empty());
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    // A folder that cannot be made.
    TempDir::write(dir.file("file"), {1});
    CliResult r = runCli({"simulate", "--pile", "2", "-o", dir.file("file/sub/")});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.oneErrorLine()) << r.err;
}
