// vardex-cli report: the PDF of a raw data file with the program's or a named settings
// file, its page count as info --json gives it, the pile's report of several files, and
// the refusals.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <QJsonObject>

#include <sys/stat.h>

#include "CliRunner.h"
#include "GbkText.h"
#include "PileFiles.h"
#include "RawFile.h"
#include "ShellOutput.h"
#include "Simulator.h"
#include "TempDir.h"

using namespace vardex;

namespace {

std::string shell(const std::string& command) {
    return fixtures::shellOutput(command);
}

// The count is read from the text of pdfinfo, where 6 is the length of "Pages:" and atoi skips the
// blanks after it: "Pages:   7" gives 7. With no such line, as for a PDF that was not written, the
// result is -1, which no real page count equals.
int pdfPages(const std::string& pdf) {
    const std::string info = shell("pdfinfo '" + pdf + "'");
    const auto at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

// path is initialised from dir, so dir has to stay declared first. The constructor uses
// EXPECT_TRUE because googletest's ASSERT macros return from the function and cannot stand in a
// constructor.
struct PileFile {
    TempDir dir;
    std::string path = dir.file("pile.CS");
    PileFile() {
        SimulationOptions o;
        o.points = 200;
        EXPECT_TRUE(writeProfile(simulateProfile(o), path).ok());
    }
};

} // namespace

TEST(ReportCli, PdfPagesMatchInfoAndTextsComeFromTheSettings) {
    PileFile f;
    const std::string ini = f.dir.file("my-settings.txt");
    // The settings are written as GBK with CRLF line ends, while the PDF's text is searched as
    // UTF-8 below, so the texts are found only if the encoding was converted on the way.
    std::string bytes = "[Data]\r\n" + utf8ToGbk("委托单位=某建设集团") + "\r\n" +
                        utf8ToGbk("检测单位地址=文一路1号") + "\r\n";
    TempDir::write(ini, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    const std::string pdf = f.dir.file("r.pdf");
    CliResult r = runCli({"report", f.path, "-o", pdf, "--settings", ini});
    ASSERT_EQ(r.code, 0) << r.err;

    CliResult info = runCli({"info", f.path, "--json"});
    ASSERT_EQ(info.code, 0);
    // A missing or non-numeric reportPageCount becomes -1 and fails the lower bound of 5, so it
    // cannot agree by chance with the -1 of pdfPages.
    const int pages = info.json().object().value("reportPageCount").toInt(-1);
    EXPECT_GE(pages, 5);
    EXPECT_EQ(pdfPages(pdf), pages);
    const std::string text = shell("pdftotext -enc UTF-8 '" + pdf + "' -");
    EXPECT_NE(text.find("某建设集团"), std::string::npos);
    EXPECT_NE(text.find("地址：文一路1号"), std::string::npos);
    EXPECT_NE(text.find("非金属超声波探伤仪数据分析报告"), std::string::npos);
}

TEST(ReportCli, SeveralFilesPrintThePilesPages) {
    TempDir dir;
    const std::vector<std::string> pile = fixtures::writeSimulatedPile(dir.file("p"), "8#桩", 3, 4);
    const std::string one = dir.file("one.pdf"), three = dir.file("three.pdf");
    ASSERT_EQ(runCli({"report", pile[0], "-o", one}).code, 0);
    CliResult r = runCli({"report", pile[0], pile[1], pile[2], "-o", three});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_GT(pdfPages(three), pdfPages(one));
    const std::string text = shell("pdftotext -enc UTF-8 '" + three + "' -");
    EXPECT_NE(text.find("桩身完整性分析"), std::string::npos);
    // The same heading must be absent from the single file's report, which ties it to the pile and
    // not to reports in general.
    EXPECT_EQ(shell("pdftotext -enc UTF-8 '" + one + "' -").find("桩身完整性分析"),
              std::string::npos);
    // At most six profiles.
    std::vector<std::string> seven{"report", "-o", dir.file("seven.pdf")};
    // k % 3 runs 0, 1, 2, 0, 1, 2, 0: seven arguments out of three files, so repeated files count
    // towards the limit too.
    for (int k = 0; k < 7; ++k)
        seven.push_back(pile[std::size_t(k % 3)]);
    r = runCli(seven);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("最多 6 个剖面"), std::string::npos) << r.err;
}

TEST(ReportCli, Refusals) {
    PileFile f;
    // Settings that name no readable file say what stands there instead.
    ASSERT_EQ(::mkfifo(f.dir.file("fifo.ini").c_str(), 0600), 0);
    // Each link names the other as its target. The first is made while its target does not exist
    // yet, which create_symlink allows.
    std::filesystem::create_symlink(f.dir.file("loop-b.ini"), f.dir.file("loop-a.ini"));
    std::filesystem::create_symlink(f.dir.file("loop-a.ini"), f.dir.file("loop-b.ini"));
    std::filesystem::create_directory(f.dir.file("folder.ini"));
    const std::string pdf = f.dir.file("r.pdf");
    struct Case {
        std::vector<std::string> args;
        // 2 stands for a command line that is wrong in itself, 1 for a well-formed one whose files
        // cannot be read or written.
        int code;
        std::string says; // a part of the message; empty: not checked
    } cases[] = {
        {{"report", f.path}, 2, ""},                     // no -o
        {{"report", "-o", pdf}, 2, ""},                  // no file
        {{"report", f.path, "-o", pdf, "--bad"}, 2, ""}, // unknown option
        {{"report", f.dir.file("none.CS"), "-o", pdf}, 1, ""},
        {{"report", f.path, "-o", pdf, "--settings", f.dir.file("none.ini")},
         1,
         "打印参数文件不存在"},
        {{"report", f.path, "-o", pdf, "--settings", "/dev/null"}, 1, "是一个设备"},
        {{"report", f.path, "-o", pdf, "--settings", f.dir.file("fifo.ini")}, 1, "命名管道"},
        {{"report", f.path, "-o", pdf, "--settings", f.dir.file("loop-a.ini")},
         1,
         "成环的符号链接"},
        {{"report", f.path, "-o", pdf, "--settings", f.dir.file("folder.ini")}, 1, "文件夹"},
        {{"report", f.path, "-o", f.dir.file("no/such/folder/r.pdf")}, 1, ""},
    };
    for (const Case& c : cases) {
        // Nothing writes to the FIFO, so a blocking open of it for reading would wait here; the
        // refusal has to come without one.
        CliResult r = runCli(c.args);
        EXPECT_EQ(r.code, c.code) << c.args.back();
        EXPECT_NE(r.err.find("vardex-cli report"), std::string::npos) << r.err;
        // An empty says is found at position 0, so those cases pass here and rest on the exit code
        // and the command's name in the message.
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    // The cases share this output path, except for the one without -o and the last, so one check
    // after the loop shows that no refusal left a PDF there.
    EXPECT_FALSE(std::filesystem::exists(pdf));
}
