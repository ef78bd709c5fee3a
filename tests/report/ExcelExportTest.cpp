// The Excel sheet as a call sequence: the calls, their order and arguments, the sheet
// names, every cell text, the merged parameter lines, and the user's input blocked exactly
// while the cells are filled, also when a call fails.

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

std::vector<std::string> parameterRows() {
    const char* lines[] = {"工程名称:桥梁桩基", "试块名称:1号桩",   "检测日期:2024年03月05日",
                           "声时修正(us):2.50", "起始位置(m):0",    "测点间距(m):0",
                           "发射电压(V):500",   "采样周期(us):0.40"};
    std::vector<std::string> out;
    for (int row = 1; row <= 8; ++row) {
        std::string r = std::to_string(row);
        out.push_back("Cells.Item(" + r + ", 1) = \"" + lines[row - 1] + "\"");
        out.push_back("Cells.Item(" + r + ", 1).Resize(1, 4).Merge(0)");
    }
    return out;
}

std::vector<std::string> row(int r, const std::vector<std::string>& texts) {
    std::vector<std::string> out;
    for (std::size_t k = 0; k < texts.size(); ++k)
        out.push_back("Cells.Item(" + std::to_string(r) + ", " + std::to_string(k + 1) + ") = \"" +
                      texts[k] + "\"");
    return out;
}

void append(std::vector<std::string>& to, const std::vector<std::string>& more) {
    to.insert(to.end(), more.begin(), more.end());
}

const std::vector<std::string> kTitles = {"测点序号", "位置(m)",  "测距(mm)", "声时(us)",
                                          "幅度(us)", "声速(us)", "频率(us)"};

} // namespace

TEST(ExcelExport, ThreePointsFillRowsOneToTwelve) {
    DocWithProfile sample(sampleProfile());
    OfficeRecorder rec;
    RecordedExcelApplication excel(rec);

    OfficeExportResult result = exportExcelSheet(sample.doc, &excel, kTarget);

    ASSERT_TRUE(result.ok()) << result.message;
    EXPECT_EQ(result.path, kTarget);
    std::vector<std::string> expected = opening();
    append(expected, parameterRows()); // 起始位置 0.5 m and 测点间距 0.25 m with no decimals
    append(expected, row(9, kTitles));
    append(expected, row(10, {"001", "0.50", "400", "100.00", "95.50", "4.000", "40.50"}));
    append(expected, row(11, {"002", "0.75", "400", "102.50", "90.25", "3.902", "38.25"}));
    append(expected, row(12, {"003", "1.00", "400", "0.00", "0.00", "0.000", "0.00"}));
    expected.push_back("Workbook.SaveAs(\"" + kTarget + "\")");
    EXPECT_THAT(rec.calls, ElementsAreArray(expected));

    // Blocked from the first cell to the last one, not before and not while saving.
    const std::size_t fill = opening().size();
    for (std::size_t i = 0; i < rec.calls.size(); ++i)
        EXPECT_EQ(rec.blocked[i], i >= fill && i + 1 < rec.calls.size()) << rec.calls[i];
    EXPECT_FALSE(InputBlocker::isBlocking());
}

TEST(ExcelExport, NoPointsFillRowsOneToNine) {
    DocWithProfile sample(sampleProfile({}));
    OfficeRecorder rec;
    RecordedExcelApplication excel(rec);

    ASSERT_TRUE(exportExcelSheet(sample.doc, &excel, kTarget).ok());

    std::vector<std::string> expected = opening();
    append(expected, parameterRows());
    append(expected, row(9, kTitles));
    expected.push_back("Workbook.SaveAs(\"" + kTarget + "\")");
    EXPECT_THAT(rec.calls, ElementsAreArray(expected));
}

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

TEST(ExcelExport, NoExcelApplicationIsReportedWithItsMessage) {
    DocWithProfile sample(sampleProfile());
    OfficeExportResult r = exportExcelSheet(sample.doc, nullptr, kTarget);
    EXPECT_EQ(r.status, OfficeExportResult::Status::NoService);
    EXPECT_EQ(r.message, "创建Excel服务失败!");
}

TEST(ExcelExport, AFailedCallEndsTheExportAndLiftsTheInputBlock) {
    for (const char* failing : {"Worksheets.Item(\"sheet1\")", "Worksheet.Name",
                                "Cells.Item(3, 1) =", "Cells.Item(5, 1).Resize(1, 4).Merge",
                                "Cells.Item(11, 4) =", "Workbook.SaveAs"}) {
        SCOPED_TRACE(failing);
        DocWithProfile sample(sampleProfile());
        OfficeRecorder rec;
        rec.failWhen(failing, "磁盘已满");
        RecordedExcelApplication excel(rec);

        OfficeExportResult r = exportExcelSheet(sample.doc, &excel, kTarget);

        EXPECT_EQ(r.status, OfficeExportResult::Status::CallFailed);
        EXPECT_EQ(r.message, "磁盘已满");
        EXPECT_EQ(rec.calls.back().rfind(failing, 0), 0u) << "a call was made after the failure";
        EXPECT_FALSE(InputBlocker::isBlocking());
    }
}
