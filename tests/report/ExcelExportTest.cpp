// The Excel sheet as a call sequence: the calls, their order and arguments, the sheet
// names, every cell's text or number and the columns' number formats, the merged parameter
// lines, and the user's input blocked exactly while the cells are filled, also when a call
// fails.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ExcelSheetExport.h"
#include "InputBlocker.h"
#include "OfficeRecorder.h"
#include "OfficeSample.h"

using namespace vardex;
using namespace vardex::fixtures;
using ::testing::ElementsAreArray;

namespace {

const std::string kTarget = "/tmp/非金属超声波探伤仪数据分析结果.xlsx";

// The eight calls before the first cell is written. Their number also serves as the index at which
// the input block must begin.
std::vector<std::string> opening() {
    return {
        "Workbooks",
        "Workbooks.Add(true)",
        "Visible = true",
        "Worksheets",
        "Worksheets.Item(\"sheet1\")",
        "Worksheet.Name = \"非金属超声波探伤仪数据分析结果\"",
        "Worksheets.Item(\"非金属超声波探伤仪数据分析结果\")",
        "Worksheet.Cells",
    };
}

// Each line gives two calls, first the text in column 1, then the merge of columns 1 to 4 of that
// row. Eight lines make 16 calls; rows count from 1, the array from 0.
std::vector<std::string> parameterRows() {
    const char* lines[] = {"工程名称:桥梁桩基", "试块名称:1号桩",   "检测日期:2024年03月05日",
                           "声时修正(us):2.50", "起始位置(m):0.50", "测点间距(m):0.25",
                           "发射电压(V):500",   "采样周期(us):0.40"};
    std::vector<std::string> out;
    for (int row = 1; row <= 8; ++row) {
        std::string r = std::to_string(row);
        out.push_back("Cells.Item(" + r + ", 1) = \"" + lines[row - 1] + "\"");
        out.push_back("Cells.Item(" + r + ", 1).Resize(1, 4).Merge(0)");
    }
    return out;
}

// A row of cells: texts are written quoted, numbers (given as "=0.5") as they are.
std::vector<std::string> row(int r, const std::vector<std::string>& values) {
    std::vector<std::string> out;
    for (std::size_t k = 0; k < values.size(); ++k) {
        const std::string& v = values[k];
        // rfind(..., 0) == 0 asks whether the value starts with "=". In row 10 the first value
        // "001" gives Cells.Item(10, 1) = "001" in quotes, and the second, "=0.5", gives
        // Cells.Item(10, 2) = 0.5.
        out.push_back("Cells.Item(" + std::to_string(r) + ", " + std::to_string(k + 1) +
                      ") = " + (v.rfind("=", 0) == 0 ? v.substr(1) : "\"" + v + "\""));
    }
    return out;
}

// The number formats of the point columns over rows 10 .. 9 + n.
std::vector<std::string> columnFormats(int n) {
    std::vector<std::string> out;
    // For columns 2 to 7; column 1 holds the label, a text, and gets no number format. With n = 3,
    // k = 2 gives Cells.Item(10, 4).Resize(3, 1).NumberFormat = "0.00".
    const char* formats[] = {"0.00", "0", "0.00", "0.00", "0.000", "0.00"};
    for (int k = 0; k < 6; ++k)
        out.push_back("Cells.Item(10, " + std::to_string(k + 2) + ").Resize(" + std::to_string(n) +
                      ", 1).NumberFormat = \"" + formats[k] + "\"");
    return out;
}

void append(std::vector<std::string>& to, const std::vector<std::string>& more) {
    to.insert(to.end(), more.begin(), more.end());
}

const std::vector<std::string> kTitles = {"测点序号", "位置(m)",    "测距(mm)", "声时(us)",
                                          "幅度(dB)", "声速(km/s)", "频率(kHz)"};

} // namespace

TEST(ExcelExport, ThreePointsFillRowsOneToTwelve) {
    DocWithProfile sample(sampleProfile());
    OfficeRecorder rec;
    RecordedExcelApplication excel(rec);

    WriteResult result = exportExcelSheet(sample.doc, &excel, kTarget);

    ASSERT_TRUE(result.ok()) << result.message;
    EXPECT_EQ(result.path, kTarget);
    std::vector<std::string> expected = opening();
    append(expected, parameterRows()); // 起始位置 0.5 m and 测点间距 0.25 m with two decimals
    append(expected, row(9, kTitles));
    // The stored floats as their shortest decimals: 声速 400 / 102.5 is 3.902439.
    append(expected, row(10, {"001", "=0.5", "=400", "=100", "=95.5", "=4", "=40.5"}));
    append(expected, row(11, {"002", "=0.75", "=400", "=102.5", "=90.25", "=3.902439", "=38.25"}));
    // A point whose 声时 is 0 has the 声速 0, not the result of a division by zero.
    append(expected, row(12, {"003", "=1", "=400", "=0", "=0", "=0", "=0"}));
    // The formats come after all the points' cells, one call for a whole column.
    append(expected, columnFormats(3));
    expected.push_back("Workbook.SaveAs(\"" + kTarget + "\")");
    EXPECT_THAT(rec.calls, ElementsAreArray(expected));

    // Blocked from the first cell to the last one, not before and not while saving.
    const std::size_t fill = opening().size();
    // The recorder notes the block's state beside each call. Here that makes 8 opening calls, 16
    // for the parameters, 7 titles, 21 point cells, 6 formats and the save, 59 in all: indices 8
    // to 57 must be blocked, 0 to 7 and 58 not.
    for (std::size_t i = 0; i < rec.calls.size(); ++i)
        EXPECT_EQ(rec.blocked[i], i >= fill && i + 1 < rec.calls.size()) << rec.calls[i];
    EXPECT_FALSE(InputBlocker::isBlocking());
}

TEST(ExcelExport, NoPointsFillRowsOneToNine) {
    DocWithProfile sample(sampleProfile({}));
    OfficeRecorder rec;
    RecordedExcelApplication excel(rec);

    ASSERT_TRUE(exportExcelSheet(sample.doc, &excel, kTarget).ok());

    // No number formats are expected: with no points their range would have no rows.
    std::vector<std::string> expected = opening();
    append(expected, parameterRows());
    append(expected, row(9, kTitles));
    expected.push_back("Workbook.SaveAs(\"" + kTarget + "\")");
    EXPECT_THAT(rec.calls, ElementsAreArray(expected));
}

// Without a profile there are no cells to fill, so the input must not be blocked at any call, and
// the workbook is still saved.
TEST(ExcelExport, WithoutAProfileOnlyTheSheetIsRenamed) {
    CVardexDoc empty;
    OfficeRecorder rec;
    RecordedExcelApplication excel(rec);

    ASSERT_TRUE(exportExcelSheet(empty, &excel, kTarget).ok());

    std::vector<std::string> expected = opening();
    expected.push_back("Workbook.SaveAs(\"" + kTarget + "\")");
    EXPECT_THAT(rec.calls, ElementsAreArray(expected));
    for (bool b : rec.blocked)
        EXPECT_FALSE(b);
}

// A value too long for its column keeps being a number, shown in the exponent form; one that
// is not a finite number is the text "--".
TEST(ExcelExport, HugeValuesTakeTheExponentFormAndDamagedOnesADash) {
    // The second point lands in row 11, with its 声时 in column 4, 幅度 in column 5 and 频率 in column
    // 7.
    CProfile p = sampleProfile({{100.0f, 95.5f, 40.5f}, {FLT_MAX, std::nanf(""), 1e38f}});
    DocWithProfile sample(p);
    OfficeRecorder rec;
    RecordedExcelApplication excel(rec);

    ASSERT_TRUE(exportExcelSheet(sample.doc, &excel, kTarget).ok());

    auto has = [&](const std::string& call) {
        return std::find(rec.calls.begin(), rec.calls.end(), call) != rec.calls.end();
    };
    // 3.4028235e+38 is the shortest decimal that reads back as FLT_MAX.
    EXPECT_TRUE(has("Cells.Item(11, 4) = 3.4028235e+38"));
    EXPECT_TRUE(has("Cells.Item(11, 5) = \"--\""));
    EXPECT_TRUE(has("Cells.Item(11, 7) = 1e+38"));
    // The exponent form is set on the single cell, without a Resize, so the other points of the
    // column keep the column's format.
    EXPECT_TRUE(has("Cells.Item(11, 4).NumberFormat = \"0.00E+00\""));
    EXPECT_TRUE(has("Cells.Item(11, 7).NumberFormat = \"0.00E+00\""));
    int exponentCells = 0;
    // Each comparison adds 0 or 1. A total of 2 shows that no other cell, such as the tiny 声速 of
    // the same point, was given the exponent form.
    for (const std::string& call : rec.calls)
        exponentCells += call.find("E+00") != std::string::npos;
    EXPECT_EQ(exponentCells, 2) << "only the values too long for their column";
}

// A null application stands for an Excel service that could not be created; the export must report
// it by kind and text.
TEST(ExcelExport, NoExcelApplicationIsReportedWithItsMessage) {
    DocWithProfile sample(sampleProfile());
    WriteResult r = exportExcelSheet(sample.doc, nullptr, kTarget);
    EXPECT_EQ(r.kind, WriteFailure::NoService);
    EXPECT_EQ(r.message, "创建Excel服务失败!");
}

TEST(ExcelExport, AFailedCallEndsTheExportAndLiftsTheInputBlock) {
    // failing is the beginning of the call that is to fail, told the kind of failure that call
    // reports, and kind the one the export must return.
    struct Case {
        const char* failing;
        WriteFailure told;
        WriteFailure kind;
    };
    constexpr WriteFailure kCall = WriteFailure::CallFailed;
    // One failure for each stage: finding and naming the sheet, a parameter text, a merge, a
    // point's value, a column format and the save. The " =" in "Cells.Item(3, 1) =" keeps it from
    // matching the merge call of the same cell. A plain call failure while saving comes back as
    // WriteFailed, whereas Locked is passed on as it is.
    for (Case c : {Case{"Worksheets.Item(\"sheet1\")", kCall, kCall},
                   Case{"Worksheet.Name", kCall, kCall}, Case{"Cells.Item(3, 1) =", kCall, kCall},
                   Case{"Cells.Item(5, 1).Resize(1, 4).Merge", kCall, kCall},
                   Case{"Cells.Item(11, 4) =", kCall, kCall},
                   Case{"Cells.Item(10, 6).Resize(3, 1).NumberFormat", kCall, kCall},
                   Case{"Workbook.SaveAs", kCall, WriteFailure::WriteFailed},
                   Case{"Workbook.SaveAs", WriteFailure::Locked, WriteFailure::Locked}}) {
        SCOPED_TRACE(c.failing);
        DocWithProfile sample(sampleProfile());
        OfficeRecorder rec;
        rec.failWhen(c.failing, "磁盘已满", c.told);
        RecordedExcelApplication excel(rec);

        WriteResult r = exportExcelSheet(sample.doc, &excel, kTarget);

        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.message, "磁盘已满");
        // The failing call is itself recorded, so it must be the last one. After a failed cell,
        // for example, no SaveAs may follow.
        EXPECT_EQ(rec.calls.back().rfind(c.failing, 0), 0u) << "a call was made after the failure";
        // The first two cases fail before the block is set, the two for saving after it was
        // lifted, and the others while it is on. In all of them the input must be free at the end.
        EXPECT_FALSE(InputBlocker::isBlocking());
    }
}
