// 数据导入Excel from the window: the workbook lands in the temporary folder under the
// sheet's name and is handed to the desktop's program; a failure names the file.

#include <filesystem>
#include <gtest/gtest.h>

#include "ExcelSheetExport.h"
#include "InputBlocker.h"
#include "OfficeCommandFixture.h"
#include "OfficeCommands.h"
#include "OfficePackage.h"
#include "OfficeSample.h"

using namespace vardex;
using namespace vardex::fixtures;

using ExcelExportCommand = OfficeCommandTest;

TEST_F(ExcelExportCommand, WritesTheWorkbookAndOpensIt) {
    DocWithProfile sample(sampleProfile());
    exportExcelCommand(nullptr, sample.doc);

    const std::string path = tmp.file(std::string(kExcelSheetName) + ".xlsx");
    EXPECT_TRUE(messages.shown.empty());
    ASSERT_EQ(shell.opened.size(), 1u);
    EXPECT_EQ(shell.opened[0].toLocalFile().toStdString(), path);
    office::OfficePackage package;
    std::string error;
    ASSERT_TRUE(package.readFile(path, &error)) << error;
    EXPECT_NE(package.find("xl/workbook.xml")->find(kExcelSheetName), std::string::npos);
    EXPECT_FALSE(InputBlocker::isBlocking());
}

TEST_F(ExcelExportCommand, AnUnwritableTargetIsReportedWithItsPath) {
    DocWithProfile sample(sampleProfile());
    const std::string path = tmp.file(std::string(kExcelSheetName) + ".xlsx");
    std::filesystem::create_directory(path); // a folder in the workbook's place
    exportExcelCommand(nullptr, sample.doc);

    EXPECT_TRUE(shell.opened.empty());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].first, MessageKind::Error);
    EXPECT_TRUE(messages.shown[0].second.contains(QString::fromStdString(path)));
    EXPECT_FALSE(InputBlocker::isBlocking());
}
