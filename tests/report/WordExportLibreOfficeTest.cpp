// The Word report read by a real word processor: LibreOffice opens the .docx the export
// wrote and its text holds the eight lines and every cell of the point table.

#include <gtest/gtest.h>

#include "DocxWordApplication.h"
#include "LibreOfficeConvert.h"
#include "OfficeSample.h"
#include "WordReportExport.h"

using namespace vardex;
using namespace vardex::fixtures;

TEST(WordExportLibreOffice, TheReportReadsBackWithItsLinesAndTable) {
    // A machine without LibreOffice gives a skipped test, not a failed one.
    if (libreOfficeProgram().isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    DocWithProfile sample(sampleProfile());
    TempDir dir;
    WordReportFiles files = defaultWordReportFiles();
    // Only the target is moved into the temporary folder; the other default files stay as they
    // are, so the export works from the default template.
    files.targetPath = dir.file("report.docx");
    auto word = office::createDocxWordApplication();
    WriteResult result = exportWordReport(sample.doc, word.get(), files);
    ASSERT_TRUE(result.ok()) << result.message;

    std::string why;
    // The filter asks for UTF-8 explicitly, so the Chinese texts can be compared with the literals
    // below byte for byte.
    std::optional<std::string> text = convertWithLibreOffice(
        files.targetPath, QStringLiteral("txt:Text (encoded):UTF8"), "report.txt", dir, why);
    ASSERT_TRUE(text) << why;
    // Each text is searched in the whole output, which proves that it is present but not in which
    // cell. "1.00" is the third point's position: 0.50 + 2 × 0.25.
    for (const char* expected : {"工程名称:桥梁桩基",
                                 "检测日期:2024年03月05日",
                                 "采样长度:512",
                                 "发射电压:500V",
                                 "采样周期:0.40us",
                                 "声时修正:2.50us",
                                 "起始位置:0.50(m)",
                                 "测点间距:0.25(m)",
                                 "测点序号",
                                 "声时(μs)",
                                 "PSD(us^2/m)",
                                 "001",
                                 "100.00",
                                 "95.50",
                                 "4.000",
                                 "002",
                                 "102.50",
                                 "3.902",
                                 "25.00",
                                 "003",
                                 "1.00"})
        EXPECT_NE(text->find(expected), std::string::npos) << expected << "\n" << *text;
    // The lines come before the table, in order.
    EXPECT_LT(text->find("测点间距"), text->find("测点序号"));
    // find gives the first occurrence. A missing "002" would give npos, the largest value, and
    // pass here, but the loop above has already reported it.
    EXPECT_LT(text->find("001"), text->find("002"));
}
