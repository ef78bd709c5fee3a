// 数据导入WORD from the window: the report lands in the temporary folder under its fixed
// name, fresh on every run, and is handed to the desktop's program; when there is none,
// or the file cannot be written, the user is told why and where.

#include <QDir>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "OfficeCommandFixture.h"
#include "OfficeCommands.h"
#include "OfficePackage.h"
#include "OfficeSample.h"
#include "WordReportExport.h"

using namespace vardex;
using namespace vardex::fixtures;

namespace {

std::string reportPath(const TempDir& tmp) {
    return tmp.file(kWordReportName);
}

std::string documentXml(const std::string& path) {
    office::OfficePackage package;
    std::string error;
    EXPECT_TRUE(package.readFile(path, &error)) << error;
    const std::string* xml = package.find("word/document.xml");
    return xml ? *xml : std::string();
}

} // namespace

using WordExportCommand = OfficeCommandTest;

TEST_F(WordExportCommand, WritesTheReportAndOpensItAFreshCopyEachRun) {
    DocWithProfile sample(sampleProfile());
    exportWordCommand(nullptr, sample.doc);

    EXPECT_TRUE(messages.shown.empty());
    ASSERT_EQ(shell.opened.size(), 1u);
    EXPECT_EQ(shell.opened[0].toLocalFile().toStdString(), reportPath(tmp));
    std::string xml = documentXml(reportPath(tmp));
    EXPECT_NE(xml.find("工程名称:桥梁桩基"), std::string::npos);
    EXPECT_NE(xml.find("3.902"), std::string::npos);

    // Again with nothing loaded: the same file, now a plain copy of the template.
    CVardexDoc empty;
    exportWordCommand(nullptr, empty);
    EXPECT_EQ(shell.opened.size(), 2u);
    xml = documentXml(reportPath(tmp));
    EXPECT_EQ(xml.find("工程名称"), std::string::npos);
    EXPECT_EQ(xml.find("w:tbl"), std::string::npos);
}

TEST_F(WordExportCommand, WithoutAProgramForDocxSaysWhereTheReportIs) {
    hasHandler = false;
    DocWithProfile sample(sampleProfile());
    exportWordCommand(nullptr, sample.doc);

    EXPECT_TRUE(shell.opened.empty());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].first, MessageKind::Information);
    EXPECT_TRUE(messages.shown[0].second.contains(QString::fromStdString(reportPath(tmp))))
        << messages.shown[0].second.toStdString();
    EXPECT_TRUE(std::filesystem::exists(reportPath(tmp)));
}

TEST_F(WordExportCommand, AReportStillOpenOrALinkInItsPlaceIsNotOverwritten) {
    DocWithProfile sample(sampleProfile());
    const std::string report = reportPath(tmp);

    // Open in LibreOffice: the lock file beside it.
    std::ofstream(report) << "edited";
    std::ofstream(tmp.file(std::string(".~lock.") + kWordReportName + "#")) << "王工,pc,,,;";
    exportWordCommand(nullptr, sample.doc);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].first, MessageKind::Error);
    EXPECT_TRUE(messages.shown[0].second.contains(QStringLiteral("无法写入报告")));
    EXPECT_TRUE(messages.shown[0].second.contains(QStringLiteral("王工")));
    EXPECT_EQ(TempDir::read(report).size(), 6u);

    // A symbolic link planted under the report's name.
    std::filesystem::remove(report);
    std::filesystem::remove(tmp.file(std::string(".~lock.") + kWordReportName + "#"));
    const std::string victim = tmp.file("victim.txt");
    std::ofstream(victim) << "precious";
    std::filesystem::create_symlink(victim, report);
    exportWordCommand(nullptr, sample.doc);
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_TRUE(messages.shown[1].second.contains(QStringLiteral("符号链接")));
    EXPECT_EQ(TempDir::read(victim).size(), 8u);
    EXPECT_TRUE(shell.opened.empty());
}
