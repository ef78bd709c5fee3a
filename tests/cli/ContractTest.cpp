// The exit statuses and messages every command keeps: 0 success, 1 a bad input file (one
// line on stderr, nothing on stdout, nothing written), 2 a usage error.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>

#include "CliRunner.h"
#include "ProfileBuilder.h"
#include "RawFile.h"
#include "Simulator.h"
#include "TempDir.h"

using namespace vardex;

namespace {

// Writes a simulated profile with the given number of points, all other simulator options left at
// their defaults, and returns its full path ready for a command line. The write is checked with
// EXPECT because gtest's ASSERT macros need a function that returns void; after a failed write the
// caller still gets the path and goes on.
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
    // Zero bytes and one byte: neither can hold even the two bytes of the point count, let alone a
    // header.
    TempDir::write(dir.file("empty.CS"), {});
    TempDir::write(dir.file("one.CS"), {0x41});
    // This file has a complete header, so it passes a check on length alone and has to be refused
    // for its content. All bytes are zero except the count of -1, whose two bytes are both 0xFF,
    // so the byte order makes no difference. memcpy is used because the offset in a byte vector
    // need not be aligned for a 16-bit number.
    std::vector<std::uint8_t> header(kHeaderBytes, 0);
    std::int16_t negative = -1;
    std::memcpy(&header[kPointCountOffset], &negative, 2);
    TempDir::write(dir.file("negative.CS"), header);
    // A folder with the right extension: the path exists, so a mere test for existence would let
    // it through.
    std::filesystem::create_directory(dir.file("folder.CS"));

    const std::string bad[] = {dir.file("missing.CS"), dir.file("empty.CS"), dir.file("one.CS"),
                               dir.file("negative.CS"), dir.file("folder.CS")};
    const std::string out = dir.file("out.CS");
    for (const std::string& file : bad) {
        // The list is built anew for each file because the path is part of every command. The edit
        // line is valid in itself, with an output and a number in range, so only the input can
        // make it fail; otherwise the status would be 2.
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
            // Holds for --json and --csv as well: a script reading stdout gets nothing rather than
            // the beginning of a document.
            EXPECT_TRUE(r.out.empty()) << args[0] << " " << file;
        }
    }
    // One check after both loops is enough: nothing else in this test creates the file, so it
    // would still be there if any of the five edit runs had written it.
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST(CliContract, UsageErrorsGiveExitTwoAndWriteNothing) {
    TempDir dir;
    // The input is a good file, so that a refusal can only come from the arguments. With a bad one
    // the status could be 1 and the case would prove nothing.
    std::string in = writeSimulated(dir, "in.CS");
    std::string out = dir.file("out.CS");
    // Numbers must be the whole argument: "12a", "", " 250" and "0x1" are refused, and so is "2.5"
    // where an integer is wanted. 40000 lies above 32767, the largest distance, and 1e39 above the
    // largest float, about 3.4e38. A point's value has the form N=value, so "3" and "x=12" fail
    // too. Nine columns with eight points would not fill a single row.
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
        // The whole command is joined for the messages, because the first case has no arguments
        // and args[0] would not exist.
        std::string shown;
        for (const std::string& a : args)
            shown += a + " ";
        EXPECT_EQ(r.code, 2) << shown << "\n" << r.err;
        EXPECT_FALSE(r.err.empty()) << shown;
        // The file is not removed between cases. Once a case writes it, all later ones fail here
        // as well, so the first failure reported is the one to look at.
        EXPECT_FALSE(std::filesystem::exists(out)) << shown;
    }
}

// Edits that the window would not offer stop the command before anything is written.
TEST(CliContract, EditsOutsideThePointsAreUsageErrors) {
    // With five points, 5 is the last valid number and 6 the first refused.
    TempDir dir;
    std::string in = writeSimulated(dir, "in.CS", 5);
    std::string out = dir.file("out.CS");
    // A number is checked against the profile as edited so far, not against the input file. In the
    // last case point 5 exists when it is selected, but the deletion leaves four points, so 5=80
    // no longer names one. The deletion that did work must not reach the disk either, which is why
    // saving has to wait until every edit has been accepted.
    const std::vector<std::string> cases[] = {
        {"--sound-time", "6=80"}, // the setter would ignore it silently
        {"--amplitude", "7=80"},
        {"--point-distance", "6=250"},
        {"--select", "6"},
        {"--delete"},                  // no point selected yet
        {"--select", "3", "--insert"}, // a middle point: the menus do not offer it
        {"--select", "5", "--delete", "--sound-time", "5=80"}, // the point went
    };
    for (const auto& edits : cases) {
        std::vector<std::string> args{"edit", in, "-o", out};
        // Appending the edits after a complete "edit in -o out" leaves them as the only possible
        // reason for a refusal.
        args.insert(args.end(), edits.begin(), edits.end());
        CliResult r = runCli(args);
        EXPECT_EQ(r.code, 2) << edits[0] << " " << r.err;
        EXPECT_FALSE(std::filesystem::exists(out)) << edits[0];
    }
}

TEST(CliContract, HelpListsEveryCommandWithExitZero) {
    // Help that was asked for is a success and goes to stdout.
    CliResult r = runCli({"--help"});
    EXPECT_EQ(r.code, 0);
    for (const char* name : {"info", "points", "edit", "simulate", "--sound-time", "--insert"})
        EXPECT_NE(r.out.find(name), std::string::npos) << name;

    // Without arguments the command names are shown too, but on stderr and with status 2, so a
    // script that lost its arguments does not take this for success.
    CliResult none = runCli({});
    EXPECT_EQ(none.code, 2);
    EXPECT_NE(none.err.find("simulate"), std::string::npos);

    // --help is honoured before the required arguments are checked: edit without a file and
    // without -o would otherwise be a usage error.
    CliResult one = runCli({"edit", "--help"});
    EXPECT_EQ(one.code, 0);
    EXPECT_NE(one.out.find("-o OUT"), std::string::npos);
}

TEST(CliContract, DamagedButReadableFilesLoadWithWarningsOnStderrAndInJson) {
    TempDir dir;
    // Both damaged files come from the same valid four-point profile: one loses its last 100
    // bytes, the other gains seven bytes after its end. The header is intact in both, so the point
    // count can still be read.
    auto bytes = serializeProfile(fixtures::profileWithVelocities({4, 4, 4, 4}));
    auto truncated = bytes;
    truncated.resize(bytes.size() - 100);
    auto longer = bytes;
    longer.insert(longer.end(), 7, 0xAB);
    TempDir::write(dir.file("short.CS"), truncated);
    TempDir::write(dir.file("long.CS"), longer);
    for (const char* name : {"short.CS", "long.CS"}) {
        // The warning appears twice, as a line on stderr and as an entry in the JSON. The two
        // streams are kept apart, so the line does not spoil the document on stdout.
        CliResult r = runCli({"info", dir.file(name), "--json"});
        EXPECT_EQ(r.code, 0) << name;
        EXPECT_TRUE(r.oneErrorLine()) << name << ": " << r.err;
        bool ok = false;
        QJsonDocument d = r.json(&ok);
        // Stops the test, since the fields read below would mean nothing without a parsed
        // document. If this happens for the first file, the second is not tried.
        ASSERT_TRUE(ok) << name;
        EXPECT_EQ(d["warnings"].toArray().size(), 1) << name;
        // The count stays 4 for the shortened file too; points are not dropped from it to match
        // the bytes that are left.
        EXPECT_EQ(d["header"]["pointCount"].toInt(), 4);
    }
}

TEST(CliContract, FailedSaveGivesExitOneAndKeepsNothingHalfWritten) {
    TempDir dir;
    std::string in = writeSimulated(dir, "in.CS");
    // The input and the options are right and only the parent folder of the output is absent, so
    // this is a failure while running (1) and not a usage error (2). The command does not create
    // the folder.
    CliResult r =
        runCli({"edit", in, "-o", dir.file("no-such-folder/out.CS"), "--distance", "250"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.oneErrorLine()) << r.err;
    CliResult sim = runCli({"simulate", "-o", dir.path()}); // a folder is no file
    EXPECT_EQ(sim.code, 1);
    // The failed save must leave the folder standing, neither removed nor replaced by a file.
    EXPECT_TRUE(std::filesystem::is_directory(dir.path()));
}

namespace {

// The words of a message that are not Chinese: ASCII words of two letters or more, once the
// paths and arguments of the command, option names, file names and the names of formats,
// units and programs are taken out.
std::string foreignWords(std::string line, const std::vector<std::string>& args,
                         const std::string& folder) {
    // Returns the first word that should not be there, or an empty string when the line is fine,
    // so a failing comparison shows the offending word itself.
    std::vector<std::string> known = args;
    known.push_back(folder);
    // Longest first, because the folder is a prefix of the file paths. If "/tmp/a" were taken out
    // before "/tmp/a/in.CS", the full path would no longer be found and "/in.CS" would stay behind
    // in the line.
    std::sort(known.begin(), known.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    // Each hit becomes one space, so the text on either side cannot join into a new word. Empty
    // arguments are skipped: find would report them at position 0 every time and the loop would
    // never end.
    for (const std::string& k : known)
        for (std::size_t at; !k.empty() && (at = line.find(k)) != std::string::npos;)
            line.replace(at, k.size(), 1, ' ');
    // Compared with the whole token and with case, which is why both "CSV" and "csv" are listed. A
    // new command or format name that turns up in messages has to be added here.
    static const std::set<std::string> allowed = {"vardex-cli", "QT_QPA_PLATFORM",
                                                  "GBK",        "UTF-8",
                                                  "JSON",       "CSV",
                                                  "PDF",        "Word",
                                                  "Excel",      "docx",
                                                  "xlsx",       "csv",
                                                  "km/s",       "dB",
                                                  "us",         "mm",
                                                  "OUT",        "FILE",
                                                  "info",       "points",
                                                  "edit",       "simulate",
                                                  "pick",       "wave",
                                                  "wavetrain",  "report",
                                                  "export",     "curves",
                                                  "pile",       "batch"};
    // The cast is needed because isalnum is undefined for negative values, and the bytes of UTF-8
    // Chinese are negative where char is signed. In the C locale those bytes are no word
    // characters, so Chinese text separates the tokens.
    auto isWordChar = [](char ch) {
        return std::isalnum(static_cast<unsigned char>(ch)) || std::strchr("_./-", ch);
    };
    for (std::size_t i = 0; i < line.size();) {
        if (!isWordChar(line[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < line.size() && isWordChar(line[end]))
            ++end;
        const std::string token = line.substr(i, end - i);
        // Moves past the token before any of the checks, so that the continue below cannot leave
        // the loop on the same spot.
        i = end;
        const bool option = token.rfind("--", 0) == 0;
        // A dot inside marks a file name, as in "w.bmp". A dot at the end is only the end of a
        // sentence, so "failed." is still examined.
        const bool fileName = token.find('.') != std::string::npos && token.back() != '.';
        if (option || fileName || allowed.count(token))
            continue;
        // Two neighbouring letters make a word: "no" is returned, while "x", "3" and "x1" pass.
        // The bound k + 1 keeps a token of one character out of the loop.
        for (std::size_t k = 0; k + 1 < token.size(); ++k)
            if (std::isalpha(static_cast<unsigned char>(token[k])) &&
                std::isalpha(static_cast<unsigned char>(token[k + 1])))
                return token;
    }
    return {};
}

} // namespace

// Under cron, ssh or CI (no XDG_RUNTIME_DIR) as anywhere: every failure of every command is
// one line of ours on stderr, with no note of Qt's, and the drawing commands that succeed
// say nothing at all. The private runtime folder a drawing command makes for itself is gone
// when it ends.
TEST(CliContract, EveryFailureIsOneLineOfOursAlsoWithoutARuntimeFolder) {
    // dir takes the inputs and the outputs named on the command lines. tmp serves as TMPDIR and is
    // named in no command, so whatever lies in it at the end was left there by a command itself.
    TempDir dir, tmp;
    ScopedEnv noRuntime("XDG_RUNTIME_DIR", nullptr);
    ScopedEnv privateTmp("TMPDIR", tmp.path().c_str());
    const std::string in = writeSimulated(dir, "in.CS");
    const std::string missing = dir.file("missing.CS");
    // Never created, so every output below it must fail. The Chinese name also takes a path
    // outside ASCII through the error messages.
    const std::string gone = dir.file("不存在的文件夹");
    // Each group fails at a different stage: arguments, reading, writing. Among the usage errors,
    // point 999 does not exist in a file of 20 points, 3.4e38 is a valid float but far beyond the
    // range of the time correction, and the member name needs 20 GBK bytes where its field has
    // room for 19.
    const std::vector<std::string> failures[] = {
        // usage
        {},
        {"bogus"},
        {"info"},
        {"info", in, "--bogus"},
        {"points", in, "--waves"},
        {"edit", in, "-o", dir.file("x.CS"), "--time-correction", "3.4e38"},
        {"edit", in, "-o", dir.file("x.CS"), "--member", "一二三四五六七八九十"},
        {"simulate", "-o", dir.file("x.CS"), "--points", "0"},
        {"wave", in, "--point", "999", "--bmp", dir.file("w.bmp")},
        {"wavetrain", in},
        {"report", in},
        {"curves", in},
        {"export", "pdf", in, "-o", dir.file("x.pdf")},
        // input files
        {"info", missing},
        {"points", missing, "--csv"},
        {"edit", missing, "-o", dir.file("x.CS")},
        {"wave", missing, "--point", "1", "--bmp", dir.file("w.bmp")},
        {"wavetrain", missing, "-o", dir.file("t.bmp")},
        {"report", missing, "-o", dir.file("r.pdf")},
        {"curves", missing, "-o", dir.file("c.png")},
        {"export", "docx", missing, "-o", dir.file("r.docx")},
        {"report", in, "-o", dir.file("r.pdf"), "--settings", dir.file("missing.ini")},
        {"export", "docx", in, "-o", dir.file("r.docx"), "--template", dir.file("missing.docx")},
        // outputs
        {"edit", in, "-o", gone + "/x.CS", "--distance", "250"},
        {"simulate", "-o", gone + "/x.CS"},
        {"wave", in, "--point", "1", "--text", gone + "/w.txt"},
        {"wave", in, "--point", "1", "--bmp", gone + "/w.bmp"},
        {"wavetrain", in, "-o", gone + "/t.bmp"},
        {"report", in, "-o", gone + "/r.pdf"},
        {"curves", in, "-o", gone + "/c.png"},
        {"export", "docx", in, "-o", gone + "/r.docx"},
        {"export", "xlsx", in, "-o", gone + "/r.xlsx"},
        {"export", "csv", in, "-o", gone + "/r.csv"},
    };
    for (const auto& args : failures) {
        const CliResult r = runCli(args);
        std::string shown;
        for (const std::string& a : args)
            shown += a + " ";
        // Only "not 0" is asked for, because the list mixes usage errors (2) with file errors (1).
        EXPECT_NE(r.code, 0) << shown;
        EXPECT_TRUE(r.oneErrorLine()) << shown << "\n" << r.err;
        // rfind with position 0 tests the beginning of the text. Together with the single line
        // this rules out a note printed by a library before or after the message.
        EXPECT_EQ(r.err.rfind("vardex-cli", 0), 0u) << shown << "\n" << r.err;
        EXPECT_EQ(foreignWords(r.err, args, dir.path()), "") << shown << "\n" << r.err;
    }

    // The same four drawing commands with outputs that can be written: any note on stderr would
    // now come from the missing runtime folder.
    const std::vector<std::string> drawing[] = {
        {"wave", in, "--point", "1", "--bmp", dir.file("w.bmp")},
        {"wavetrain", in, "-o", dir.file("t.bmp")},
        {"report", in, "-o", dir.file("r.pdf")},
        {"curves", in, "-o", dir.file("c.png")},
    };
    for (const auto& args : drawing) {
        const CliResult r = runCli(args);
        EXPECT_EQ(r.code, 0) << args[0] << r.err;
        EXPECT_EQ(r.err, "") << args[0];
    }
    // A platform that cannot start is one line too.
    ScopedEnv badPlatform("QT_QPA_PLATFORM", "no-such-platform");
    // Has to come after the other runs, because the bad platform name stays set until the end of
    // the test and would break each drawing command started after it.
    const CliResult broken = runCli({"report", in, "-o", dir.file("broken.pdf")});
    EXPECT_EQ(broken.code, 1);
    EXPECT_TRUE(broken.oneErrorLine()) << broken.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("broken.pdf")));

    // Covers every run above at once, the failed ones and the platform that did not start
    // included: none may leave its runtime folder behind.
    EXPECT_TRUE(std::filesystem::is_empty(tmp.path()));
}

// "--" ends the options: what follows is a file, also when its name begins with "-".
TEST(CliContract, DoubleDashEndsTheOptions) {
    TempDir dir;
    SimulationOptions o;
    o.points = 7;
    // Written through full paths, which do not begin with a dash. The commands below run inside
    // the folder instead, so they can name the files bare, the form that looks like an option.
    ASSERT_TRUE(writeProfile(simulateProfile(o), dir.file("-pile.CS")).ok());
    ASSERT_TRUE(writeProfile(simulateProfile(o), dir.file("--json")).ok());
    struct Case {
        std::vector<std::string> args;
        int code;
    };
    // The value of an option may begin with a dash without any "--", as "-edited.CS" after -o
    // shows. After "--" even "--json" is a file name, so {"info", "--", "-pile.CS", "--json"} has
    // two files and is refused, although the same words in another order are accepted.
    const Case cases[] = {
        {{"info", "--", "-pile.CS"}, 0},
        {{"info", "--json", "--", "-pile.CS"}, 0},
        {{"info", "--", "--json"}, 0}, // a file named --json, shown as text
        {{"points", "--csv", "--", "-pile.CS"}, 0},
        {{"edit", "-o", "-edited.CS", "--sound-time", "1=50", "--", "-pile.CS"}, 0},
        {{"wave", "--point", "2", "--text", "wave.txt", "--", "-pile.CS"}, 0},
        {{"export", "csv", "-o", "points.csv", "--", "-pile.CS"}, 0},
        {{"info", "-pile.CS"}, 2},                 // without "--" an unknown option
        {{"info", "--", "-pile.CS", "--json"}, 2}, // a second file
        {{"info", "--"}, 2},                       // no file at all
    };
    for (const Case& c : cases) {
        const CliResult r = runCli(c.args, {.cwd = dir.path()});
        std::string shown;
        for (const std::string& a : c.args)
            shown += a + " ";
        EXPECT_EQ(r.code, c.code) << shown << r.err;
        // Successful commands print their result on stdout and are not held to any line count
        // here.
        if (c.code != 0) {
            EXPECT_TRUE(r.oneErrorLine()) << shown << r.err;
        }
    }
    // Status 0 alone does not show how "--json" was read. The Chinese label belongs to the text
    // output, so finding it proves that the word was taken as the file.
    EXPECT_NE(runCli({"info", "--", "--json"}, {.cwd = dir.path()}).out.find("测点数"),
              std::string::npos);
    // The name is reported as it was typed, with its dash and without the folder.
    EXPECT_EQ(
        runCli({"info", "--json", "--", "-pile.CS"}, {.cwd = dir.path()}).json()["file"].toString(),
        "-pile.CS");
    CProfile edited;
    // Must stop the test on failure, because points()[0] below needs a loaded profile. Point 1 on
    // the command line is index 0 here.
    ASSERT_TRUE(readProfile(edited, dir.file("-edited.CS")).loaded);
    EXPECT_EQ(edited.points()[0].soundTime, 50.0f);
}
