// The Excel sheet read by a real spreadsheet: LibreOffice opens the .xlsx the export wrote
// and its CSV holds the parameter lines and the title row as texts and one row per point, the
// label a text and every value a number shown with the table's decimals, which a formula
// added to the sheet sums.

#include <gtest/gtest.h>

#include "ExcelSheetExport.h"
#include "LibreOfficeConvert.h"
#include "OfficePackage.h"
#include "OfficeSample.h"
#include "XlsxExcelApplication.h"

using namespace vardex;
using namespace vardex::fixtures;

TEST(ExcelExportLibreOffice, TheSheetReadsBackRowByRow) {
    if (libreOfficeProgram().isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    DocWithProfile sample(sampleProfile());
    TempDir dir;
    const std::string target = dir.file("sheet.xlsx");
    auto excel = office::createXlsxExcelApplication();
    WriteResult result = exportExcelSheet(sample.doc, excel.get(), target);
    ASSERT_TRUE(result.ok()) << result.message;

    // A total under the 声时 column (D), as a user would add it.
    office::OfficePackage package;
    std::string error;
    ASSERT_TRUE(package.readFile(target, &error)) << error;
    std::string sheet = *package.find("xl/worksheets/sheet1.xml");
    sheet.insert(sheet.find("</sheetData>"),
                 "<row r=\"13\"><c r=\"D13\"><f>SUM(D10:D12)</f></c></row>");
    package.set("xl/worksheets/sheet1.xml", sheet);
    std::string bytes;
    ASSERT_TRUE(package.write(bytes, &error)) << error;
    const std::string summed = dir.file("summed.xlsx");
    TempDir::write(summed, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));

    // Comma-separated, texts in double quotes, UTF-8 (76).
    std::string why;
    std::optional<std::string> csv =
        convertWithLibreOffice(summed, QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1"),
                               "summed.csv", dir, why);
    ASSERT_TRUE(csv) << why;
    std::vector<std::string> rows;
    for (std::size_t at = 0; at < csv->size();) {
        std::size_t end = csv->find('\n', at);
        std::string line = csv->substr(at, end == std::string::npos ? end : end - at);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        rows.push_back(line);
        at = end == std::string::npos ? csv->size() : end + 1;
    }
    // LibreOffice quotes the cells it holds as texts and writes numbers in their format.
    std::vector<std::string> expected;
    for (const char* line :
         {"工程名称:桥梁桩基", "试块名称:1号桩", "检测日期:2024年03月05日", "声时修正(us):2.50",
          "起始位置(m):0.50", "测点间距(m):0.25", "发射电压(V):500", "采样周期(us):0.40"})
        expected.push_back(std::string(1, '"').append(line).append("\",,,,,,"));
    auto quotedRow = [](std::initializer_list<const char*> cells) {
        std::string row;
        for (const char* c : cells)
            row += (row.empty() ? "\"" : ",\"") + std::string(c) + "\"";
        return row;
    };
    expected.push_back(quotedRow(
        {"测点序号", "位置(m)", "测距(mm)", "声时(us)", "幅度(dB)", "声速(km/s)", "频率(kHz)"}));
    expected.push_back("\"001\",0.50,400,100.00,95.50,4.000,40.50");
    expected.push_back("\"002\",0.75,400,102.50,90.25,3.902,38.25");
    expected.push_back("\"003\",1.00,400,0.00,0.00,0.000,0.00");
    // The total of the points' sound times: 100 + 102.5 + 0.
    expected.push_back(",,,202.5,,,");
    EXPECT_EQ(rows, expected) << *csv;
}
