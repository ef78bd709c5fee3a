// The Word report as a call sequence: the calls, their order and arguments, every typed
// line and every cell text, recorded by the fake; the document saved under the report's name
// only once it is complete; and how a failed call ends the export, with the kind of failure.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CVardexDoc.h"
#include "OfficeRecorder.h"
#include "OfficeSample.h"
#include "PileFolder.h"
#include "PileTexts.h"
#include "TempDir.h"
#include "WordReportExport.h"

using namespace vardex;
using namespace vardex::fixtures;
using ::testing::ElementsAreArray;

namespace {

// The first path is the template expected in Documents.Open, the second the target expected in
// SaveAs. Both are spelled out again in opening() and kSaveAs, so a change here must be made there
// too.
const WordReportFiles kFiles{"/opt/vardex/检测报告.docx",
                             "/tmp/Corvane非金属超声波探伤仪检测报告.docx"};

// These calls are expected at the start of every successful export whose full sequence is
// compared, even without a profile. Each call returns a new vector, which the test then extends.
std::vector<std::string> opening() {
    return {
        "Visible = true",
        "Documents",
        "Documents.Open(\"/opt/vardex/检测报告.docx\", false, false, false, \"\", \"\", false, "
        "\"\", \"\", true, true, true)",
        "ActiveDocument",
        "Selection",
        "ActiveDocument.Tables",
    };
}

const std::string kSaveAs =
    "ActiveDocument.SaveAs(\"/tmp/Corvane非金属超声波探伤仪检测报告.docx\", 0, 0, \"\", 1, "
    "\"\", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)";

std::vector<std::string> typedLines() {
    return {
        "Selection.TypeText(\"工程名称:桥梁桩基\\n\")",
        "Selection.TypeText(\"检测日期:2024年03月05日\\n\")",
        "Selection.TypeText(\"采样长度:512\\n\")",
        "Selection.TypeText(\"发射电压:500V\\n\")",
        "Selection.TypeText(\"采样周期:0.40us\\n\")",
        "Selection.TypeText(\"声时修正:2.50us\\n\")",
        "Selection.TypeText(\"起始位置:0.50(m)\\n\")",
        "Selection.TypeText(\"测点间距:0.25(m)\\n\")",
    };
}

// Rows and columns are numbered from 1, as Word does, hence k + 1: cellLines(1, kHeader) begins
// with Cell(1, 1) and ends with Cell(1, 6).
std::vector<std::string> cellLines(int row, const std::vector<std::string>& texts) {
    std::vector<std::string> out;
    for (std::size_t k = 0; k < texts.size(); ++k)
        out.push_back("Cell(" + std::to_string(row) + ", " + std::to_string(k + 1) +
                      ").Range.Text = \"" + texts[k] + "\"");
    return out;
}

void append(std::vector<std::string>& to, const std::vector<std::string>& more) {
    to.insert(to.end(), more.begin(), more.end());
}

const std::vector<std::string> kHeader = {"测点序号", "位置(m)",    "声时(μs)",
                                          "幅值(dB)", "声速(km/s)", "PSD(us^2/m)"};

} // namespace

TEST(WordExport, ThreePointsGiveEightLinesAndATableOfFourRows) {
    DocWithProfile sample(sampleProfile());
    OfficeRecorder rec;
    RecordedWordApplication word(rec);

    WriteResult result = exportWordReport(sample.doc, &word, kFiles);

    ASSERT_TRUE(result.ok()) << result.message;
    EXPECT_EQ(result.path, kFiles.targetPath);
    std::vector<std::string> expected = opening();
    append(expected, typedLines());
    // Four rows are the header and three points; six columns match the texts in kHeader.
    append(expected, {"Selection.Range", "Tables.Add(Selection.Range, 4, 6, 1, 2)",
                      "Tables.Item(1)", "Rows(1).HeadingFormat = true"});
    append(expected, cellLines(1, kHeader));
    // The speed is 400 / 100 = 4.000. The first point has no point before it to compare with, so
    // its PSD is 0.00.
    append(expected, cellLines(2, {"001", "0.50", "100.00", "95.50", "4.000", "0.00"}));
    // 声速 400 / 102.5; PSD (102.5 − 100)² / 0.25.
    append(expected, cellLines(3, {"002", "0.75", "102.50", "90.25", "3.902", "25.00"}));
    // A sound time of zero gives a speed of 0.000 instead of a division by zero, and a PSD of 0.00
    // even though the time differs from the previous point's. The position is 0.50 + 2 × 0.25 =
    // 1.00.
    append(expected, cellLines(4, {"003", "1.00", "0.00", "0.00", "0.000", "0.00"}));
    expected.push_back(kSaveAs);
    // The whole list is compared in order, so an extra, missing or moved call fails the test.
    EXPECT_THAT(rec.calls, ElementsAreArray(expected));
}

TEST(WordExport, NoPointsGiveTheLinesAndAHeaderRowOnly) {
    // A profile with no points still has its header data, so the eight lines are typed and the
    // table keeps its heading row. With no profile at all, as in the next test, neither appears.
    DocWithProfile sample(sampleProfile({}));
    OfficeRecorder rec;
    RecordedWordApplication word(rec);

    ASSERT_TRUE(exportWordReport(sample.doc, &word, kFiles).ok());

    std::vector<std::string> expected = opening();
    append(expected, typedLines());
    append(expected, {"Selection.Range", "Tables.Add(Selection.Range, 1, 6, 1, 2)",
                      "Tables.Item(1)", "Rows(1).HeadingFormat = true"});
    append(expected, cellLines(1, kHeader));
    expected.push_back(kSaveAs);
    EXPECT_THAT(rec.calls, ElementsAreArray(expected));
}

TEST(WordExport, WithoutAProfileTheTemplateIsOnlySavedUnderTheReportName) {
    CVardexDoc empty;
    OfficeRecorder rec;
    RecordedWordApplication word(rec);

    ASSERT_TRUE(exportWordReport(empty, &word, kFiles).ok());

    std::vector<std::string> expected = opening();
    expected.push_back(kSaveAs);
    EXPECT_THAT(rec.calls, ElementsAreArray(expected));
}

// Values too long for the table's cells take the short exponent form (the PSD beside a huge
// sound time too); a value that is not a finite number shows as "--".
TEST(WordExport, HugeAndDamagedValuesStayInTheirCells) {
    DocWithProfile sample(sampleProfile({{100.0f, 95.5f, 40.5f}, {FLT_MAX, std::nanf(""), 1.0f}}));
    OfficeRecorder rec;
    RecordedWordApplication word(rec);

    ASSERT_TRUE(exportWordReport(sample.doc, &word, kFiles).ok());

    // Row 3 is the second point. Its speed, 400 divided by about 3.4e38, rounds to 0.000. The
    // squared time difference is far beyond a float's range, and the PSD is expected to show as
    // the largest float, not as infinity.
    const std::vector<std::string> row =
        cellLines(3, {"002", "0.75", "3.40e+38", "--", "0.000", "3.40e+38"});
    for (const std::string& call : row)
        EXPECT_NE(std::find(rec.calls.begin(), rec.calls.end(), call), rec.calls.end()) << call;
}

TEST(WordExport, NoWordApplicationIsReportedWithItsMessage) {
    DocWithProfile sample(sampleProfile());
    WriteResult r = exportWordReport(sample.doc, nullptr, kFiles);
    EXPECT_EQ(r.kind, WriteFailure::NoService);
    EXPECT_EQ(r.message, "创建Word2000服务失败!");
}

TEST(WordExport, AFailedCallEndsTheExportThereWithWordsReasonAndItsKind) {
    struct Case {
        const char* failing;  // the recorded call that fails
        WriteFailure told;    // what the office program says it was
        const char* reported; // the call the result names
        WriteFailure kind;    // and the kind of the result
    };
    // Most steps pass the told kind on unchanged. A plain CallFailed becomes BadTemplate when
    // opening and WriteFailed when saving, while a more precise reason from SaveAs, Locked or
    // DiskFull, must survive.
    constexpr WriteFailure kCall = WriteFailure::CallFailed;
    for (Case c : {
             Case{"Documents.Open", kCall, "Documents.Open", WriteFailure::BadTemplate},
             Case{"Selection.TypeText(\"采样长度", kCall, "Selection.TypeText", kCall},
             Case{"Tables.Add", kCall, "Tables.Add", kCall},
             Case{"Tables.Item", kCall, "Tables.Item", kCall},
             Case{"Rows(1).HeadingFormat", kCall, "Rows.HeadingFormat", kCall},
             Case{"Cell(3, 2)", kCall, "Table.Cell", kCall},
             Case{"ActiveDocument.SaveAs", kCall, "ActiveDocument.SaveAs",
                  WriteFailure::WriteFailed},
             Case{"ActiveDocument.SaveAs", WriteFailure::Locked, "ActiveDocument.SaveAs",
                  WriteFailure::Locked},
             Case{"ActiveDocument.SaveAs", WriteFailure::DiskFull, "ActiveDocument.SaveAs",
                  WriteFailure::DiskFull},
         }) {
        SCOPED_TRACE(c.failing);
        DocWithProfile sample(sampleProfile());
        OfficeRecorder rec;
        // The failing text is the beginning of a recorded call and may include arguments, which is
        // how one typed line or one cell is picked out. The result names the call without them:
        // "Cell(3, 2)" is reported as "Table.Cell".
        rec.failWhen(c.failing, "找不到文件", c.told);
        RecordedWordApplication word(rec);

        WriteResult r = exportWordReport(sample.doc, &word, kFiles);

        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.failedCall, c.reported);
        EXPECT_EQ(r.message, "找不到文件");
        EXPECT_EQ(r.path, kFiles.targetPath);
        ASSERT_FALSE(rec.calls.empty());
        // rfind with position 0 tests whether the last call starts with the failing text. The loop
        // below leaves that last call out, since it may be the SaveAs itself.
        EXPECT_EQ(rec.calls.back().rfind(c.failing, 0), 0u) << "a call was made after the failure";
        // Nothing is saved before the document is complete.
        for (std::size_t i = 0; i + 1 < rec.calls.size(); ++i)
            EXPECT_EQ(rec.calls[i].find("Save"), std::string::npos) << rec.calls[i];
    }
}

// A pile of several profiles: after the current profile's point table, the pile's verdict
// lines and a table of every profile's statistics, as the analysis gives them.
TEST(WordExport, APileAddsItsVerdictAndATableOfItsProfiles) {
    TempDir dir;
    PileSimulationOptions options;
    options.points = 60;
    const PileFolder folder = writeSimulatedPile(dir, 3, options);
    ASSERT_EQ(folder.paths.size(), 3u);
    CVardexDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(folder.paths[0]).loaded);
    for (std::size_t k = 1; k < folder.paths.size(); ++k)
        ASSERT_TRUE(doc.addProfile(folder.paths[k]).loaded);
    // The expected texts are built from this result, so the test checks that the report carries
    // the analysis over, not that its figures are right.
    const PileResult pile = doc.analysePile();

    OfficeRecorder rec;
    RecordedWordApplication word(rec);
    ASSERT_TRUE(exportWordReport(doc, &word, kFiles).ok());

    // Gives the index of the first call equal to the text, or the number of calls when there is
    // none. A result below n therefore means found. That is asserted before the order is compared,
    // because a missing call would otherwise count as coming last.
    auto at = [&](const std::string& call) {
        return std::find(rec.calls.begin(), rec.calls.end(), call) - rec.calls.begin();
    };
    // 61 rows are the header and 60 points; the 4 rows of the later table are its header and three
    // profiles.
    const auto firstTable = at("Tables.Add(Selection.Range, 61, 6, 1, 2)");
    const auto heading =
        at("Selection.TypeText(\"\\n桩身完整性分析 (" + pile.pile + ", 3 个剖面)\\n\")");
    const auto suggested = at(std::string("Selection.TypeText(\"建议类别: ") +
                              classLabel(pile.suggestedClass) + "\\n\")");
    const auto pileTable = at("Tables.Add(Selection.Range, 4, 11, 1, 2)");
    const auto n = std::ptrdiff_t(rec.calls.size());
    ASSERT_LT(firstTable, n);
    ASSERT_LT(heading, n);
    ASSERT_LT(suggested, n);
    ASSERT_LT(pileTable, n);
    EXPECT_LT(firstTable, heading);
    EXPECT_LT(heading, suggested);
    EXPECT_LT(suggested, pileTable);
    // The statistics table: its header, then one row per profile by name.
    EXPECT_LT(at("Cell(1, 1).Range.Text = \"剖面\""), n);
    for (std::size_t j = 0; j < pile.profiles.size(); ++j) {
        // Row 1 is the header and j starts at 0, so the first profile stands in row 2.
        const std::string row = std::to_string(j + 2);
        EXPECT_LT(at("Cell(" + row + ", 1).Range.Text = \"" + pile.profiles[j].name + "\""), n);
        EXPECT_LT(at("Cell(" + row + ", 3).Range.Text = \"" +
                     pileValueText(pile.profiles[j].velocityMean, 3) + "\""),
                  n);
    }
    // The save must follow the second table as well, or the file would lack the pile's part.
    EXPECT_EQ(rec.calls.back(), kSaveAs);
}
