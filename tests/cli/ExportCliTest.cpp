// vardex-cli export: the Word report, the Excel sheet and the CSV point table written by
// the command-line tool, and its exit codes for bad input, a missing template and an
// unwritable output.

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

#include "CliRunner.h"
#include "OfficePackage.h"
#include "OfficeSample.h"
#include "Simulator.h"

using namespace vardex;
using namespace vardex::fixtures;

namespace {

struct ExportCli : ::testing::Test {
    TempDir dir;
    std::string input = dir.file("pile.CS");
    void SetUp() override { ASSERT_TRUE(writeProfile(sampleProfile(), input).ok()); }

    std::string part(const std::string& path, const std::string& name) {
        office::OfficePackage package;
        std::string error;
        EXPECT_TRUE(package.readFile(path, &error)) << error;
        const std::string* bytes = package.find(name);
        return bytes ? *bytes : std::string();
    }
};

} // namespace

TEST_F(ExportCli, WritesTheReportTheSheetAndTheCsv) {
    CliResult docx = runCli({"export", "docx", input, "-o", dir.file("r.docx")});
    ASSERT_EQ(docx.code, 0) << docx.err;
    EXPECT_TRUE(docx.err.empty());
    std::string body = part(dir.file("r.docx"), "word/document.xml");
    for (const char* text : {"工程名称:桥梁桩基", "采样长度:512", "测点序号", "3.902", "25.00"})
        EXPECT_NE(body.find(text), std::string::npos) << text;
    // The header row repeats on every page; the document is dated by its export.
    const std::string headingRow = "<w:tr><w:trPr><w:tblHeader/></w:trPr>";
    EXPECT_EQ(body.find(headingRow), body.find("<w:tr>")) << "the first row";
    EXPECT_EQ(body.find("<w:tblHeader/>", body.find(headingRow) + headingRow.size()),
              std::string::npos);
    const std::string core = part(dir.file("r.docx"), "docProps/core.xml");
    EXPECT_EQ(core.find("2024-01-01"), std::string::npos) << core;
    EXPECT_NE(core.find("<dcterms:modified xsi:type=\"dcterms:W3CDTF\">20"), std::string::npos)
        << core;

    CliResult xlsx = runCli({"export", "xlsx", input, "-o", dir.file("s.xlsx")});
    ASSERT_EQ(xlsx.code, 0) << xlsx.err;
    EXPECT_NE(part(dir.file("s.xlsx"), "xl/workbook.xml").find("非金属超声波探伤仪数据分析结果"),
              std::string::npos);
    std::string sheet = part(dir.file("s.xlsx"), "xl/worksheets/sheet1.xml");
    for (const char* text : {"起始位置(m):0.50", "幅度(dB)", "<v>38.25</v>"})
        EXPECT_NE(sheet.find(text), std::string::npos) << text;

    const std::string table =
        "测点序号,位置(m),测距(mm),声时(us),幅度(dB),声速(km/s),频率(kHz),PSD(us^2/m)\n"
        "001,0.50,400,100.00,95.50,4.000,40.50,0.00\n"
        "002,0.75,400,102.50,90.25,3.902,38.25,25.00\n"
        "003,1.00,400,0.00,0.00,0.000,0.00,0.00\n";
    CliResult csv = runCli({"export", "csv", input, "-o", dir.file("p.csv")});
    ASSERT_EQ(csv.code, 0) << csv.err;
    EXPECT_EQ(slurp(dir.file("p.csv")), "\xEF\xBB\xBF" + table);
    csv = runCli({"export", "csv", input, "-o", dir.file("p.csv"), "--no-bom"});
    ASSERT_EQ(csv.code, 0) << csv.err;
    EXPECT_EQ(slurp(dir.file("p.csv")), table);
}

// A label that a spreadsheet would run as a formula: the exported table makes it a plain
// text, the machine form of `points --csv` keeps it as stored.
TEST_F(ExportCli, TheExportedTableDisarmsFormulasThePointListKeepsThem) {
    CProfile p = sampleProfile();
    std::vector<MeasPoint> points = p.points();
    std::memcpy(points[1].label, "=2+3", 5);
    p.setPoints(points);
    ASSERT_TRUE(writeProfile(p, input).ok());

    ASSERT_EQ(runCli({"export", "csv", input, "-o", dir.file("p.csv")}).code, 0);
    EXPECT_NE(slurp(dir.file("p.csv")).find("\n'=2+3,0.75,"), std::string::npos);
    CliResult listed = runCli({"points", input, "--csv"});
    ASSERT_EQ(listed.code, 0) << listed.err;
    EXPECT_EQ(listed.out.rfind("index,label,", 0), 0u) << "no byte-order mark";
    EXPECT_NE(listed.out.find("\n1,=2+3,0.75,"), std::string::npos) << listed.out;
}

TEST_F(ExportCli, ATemplateThatHoldsATableGetsThePointsInIt) {
    // The report template with a 4 × 6 table of its own before its first paragraph.
    office::OfficePackage package;
    std::string error;
    const std::string shipped =
        std::filesystem::path(VARDEX_CLI).parent_path().string() + "/检测报告.docx";
    ASSERT_TRUE(package.readFile(shipped, &error)) << error;
    std::string xml = *package.find("word/document.xml");
    std::string table = "<w:tbl><w:tblPr/><w:tblGrid/>";
    for (int r = 0; r < 4; ++r) {
        table += "<w:tr>";
        for (int c = 0; c < 6; ++c)
            table += "<w:tc><w:p/></w:tc>";
        table += "</w:tr>";
    }
    xml.insert(xml.find("<w:body>") + 8, table + "</w:tbl>");
    package.set("word/document.xml", xml);
    std::string bytes;
    ASSERT_TRUE(package.write(bytes, &error));
    std::ofstream(dir.file("own.docx"), std::ios::binary) << bytes;

    CliResult r = runCli(
        {"export", "docx", input, "-o", dir.file("r.docx"), "--template", dir.file("own.docx")});
    ASSERT_EQ(r.code, 0) << r.err;

    pugi::xml_document doc;
    std::string body = part(dir.file("r.docx"), "word/document.xml");
    ASSERT_TRUE(doc.load_string(body.c_str()));
    std::vector<std::string> tableTexts;
    for (pugi::xml_node t : doc.child("w:document").child("w:body").children("w:tbl")) {
        std::string all;
        for (pugi::xpath_node n : t.select_nodes(".//w:t"))
            all += std::string(n.node().text().get()) + " ";
        tableTexts.push_back(all);
    }
    ASSERT_EQ(tableTexts.size(), 2u);
    EXPECT_EQ(
        tableTexts[0].rfind("测点序号 位置(m) 声时(μs) 幅值(dB) 声速(km/s) PSD(us^2/m) 001 ", 0),
        0u)
        << tableTexts[0];
    EXPECT_NE(tableTexts[0].find("003 1.00 0.00 0.00 0.000 0.00"), std::string::npos);
    EXPECT_EQ(tableTexts[1], ""); // the table the report added stays empty
}

// A Word export killed at any moment leaves the report it was to replace as it was, or the
// complete new one; never the blank template it starts from.
TEST_F(ExportCli, AKilledWordExportLeavesTheOldReportOrTheWholeNewOne) {
    SimulationOptions o;
    o.points = 20000;
    const std::string big = dir.file("big.CS");
    ASSERT_TRUE(writeProfile(simulateProfile(o), big).ok());
    const std::string out = dir.file("report.docx");
    const std::string old = "the report of last week";
    std::vector<std::string> args = {VARDEX_CLI, "export", "docx", big, "-o", out};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    auto start = [&] {
        pid_t pid = -1;
        EXPECT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
        return pid;
    };

    // How long a whole export takes here, to spread the kills over it.
    std::ofstream(out) << old;
    const auto begun = std::chrono::steady_clock::now();
    int status = 0;
    ::waitpid(start(), &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const auto whole = std::chrono::steady_clock::now() - begun;

    auto complete = [&] {
        const std::string body = part(out, "word/document.xml");
        return body.find(">20000<") != std::string::npos &&
               body.find("</w:document>") != std::string::npos;
    };
    // Kills spread over the export and past its end (a busy machine runs it slower).
    for (int k = 0; k <= 30; ++k) {
        std::ofstream(out, std::ios::trunc) << old;
        const pid_t pid = start();
        std::this_thread::sleep_for(whole * k / 20);
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        SCOPED_TRACE(k);
        if (slurp(out) != old) {
            ASSERT_TRUE(complete()) << "a part-written or blank report was left";
        }
    }
    // Left alone, it replaces the old report with the whole new one.
    std::ofstream(out, std::ios::trunc) << old;
    ::waitpid(start(), &status, 0);
    EXPECT_TRUE(complete());
}

TEST_F(ExportCli, ExitCodesForBadInputAndOutput) {
    struct Case {
        std::vector<std::string> args;
        int code;
    };
    const std::string out = dir.file("o.docx");
    for (const Case& c : std::vector<Case>{
             {{"export"}, 2},
             {{"export", "pdf", input, "-o", out}, 2},
             {{"export", "docx", input}, 2},
             {{"export", "xlsx", input, "-o", out, "--template", out}, 2},
             {{"export", "docx", input, "-o", out, "--no-bom"}, 2},
             {{"export", "csv", input, input, "-o", dir.file("p.csv")}, 2}, // a CSV is of one file
             {{"export", "docx", input, input, input, input, input, input, input, "-o", out}, 2},
             {{"export", "docx", dir.file("missing.CS"), "-o", out}, 1},
             {{"export", "docx", input, "-o", out, "--template", dir.file("missing.docx")}, 1},
             {{"export", "xlsx", input, "-o", dir.file("no/folder/s.xlsx")}, 1},
             {{"export", "csv", input, "-o", dir.file("no/folder/p.csv")}, 1},
         }) {
        CliResult r = runCli(c.args);
        std::string line;
        for (const std::string& a : c.args)
            line += a + " ";
        EXPECT_EQ(r.code, c.code) << line << r.err;
        EXPECT_NE(r.err.find("vardex-cli export: "), std::string::npos) << line;
    }
    EXPECT_NE(runCli({"export", "docx", input, "-o", out, "--template", dir.file("missing.docx")})
                  .err.find("找不到文件"),
              std::string::npos);
}
