// The print settings file: lookups by substring, the value and integer rules, the file's
// bytes, its case-insensitive name and where the program keeps it.

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "CIniFile.h"
#include "GbkText.h"
#include "PrintSettings.h"
#include "ReportSettings.h"
#include "SettingsFile.h"
#include "TempDir.h"

using namespace vardex;

namespace {

using fixtures::writeSettings;

std::string fileText(const std::string& path) {
    auto bytes = TempDir::read(path);
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

TEST(IniFile, KeysAreFoundBySubstringInWrittenOrder) {
    TempDir dir;
    writeSettings(dir.path(), {{"检测单位", "A"}, {"检测单位地址", "B"}, {"电话传真", "0571-1"}});
    PrintSettings s = PrintSettings::inFolder(dir.path());
    EXPECT_EQ(s.readSettingText("检测单位"), "A");
    EXPECT_EQ(s.readSettingText("地址"), "B");
    EXPECT_EQ(s.readSettingText("电话"), "0571-1");
    EXPECT_EQ(s.readSettingText("检测内容"), "");
}

TEST(IniFile, ValuesLoseOuterBlanksAndKeepLaterEquals) {
    TempDir dir;
    writeSettings(dir.path(), {{"页眉内容", "  X Y  "}, {"页脚内容", "a=b"}});
    CIniFile ini;
    ini.setFolder(dir.path());
    ini.setFileName("PrintIni");
    ASSERT_TRUE(ini.openForReading());
    std::string text = "old";
    EXPECT_TRUE(ini.readText("Data", "页眉内容", text));
    EXPECT_EQ(text, "X Y");
    EXPECT_TRUE(ini.readText("Data", "页脚内容", text));
    EXPECT_EQ(text, "a=b");
    // Not found: false, and the caller's value stays.
    text = "kept";
    EXPECT_FALSE(ini.readText("Data", "委托单位", text));
    EXPECT_EQ(text, "kept");
    EXPECT_FALSE(ini.readText("Other", "页眉内容", text));
}

TEST(IniFile, IntegersFollowTheLenientRule) {
    TempDir dir;
    writeSettings(dir.path(), {{"起始页码", "2abc"}, {"页码格式", ""}, {"页码位置", " -3"}});
    CIniFile ini;
    ini.setFolder(dir.path());
    ini.setFileName("printini");
    ASSERT_TRUE(ini.openForReading());
    int v = 99;
    EXPECT_TRUE(ini.readInt("Data", "起始页码", v));
    EXPECT_EQ(v, 2);
    EXPECT_TRUE(ini.readInt("Data", "页码格式", v));
    EXPECT_EQ(v, 0);
    EXPECT_TRUE(ini.readInt("Data", "页码位置", v));
    EXPECT_EQ(v, -3);
    v = 7;
    EXPECT_FALSE(ini.readInt("Data", "总页码数", v));
    EXPECT_EQ(v, 7);
}

TEST(IniFile, FileIsGbkWithCrLfLinesAndSkipsLinesWithBrackets) {
    TempDir dir;
    CIniFile ini;
    ini.setFolder(dir.path());
    ini.setFileName("printini");
    ASSERT_TRUE(ini.openForWriting());
    ini.writeSection("Data");
    ini.writeInt("打印页眉", 1);
    ini.writeText("委托单位", "[甲]");
    ini.writeText("委托单位", "乙");
    // 嘯 is 0x87 0x5B in GBK: its second byte is "[" but the character is not.
    ini.writeText("工程名称", "嘯园");
    ASSERT_TRUE(ini.close());
    EXPECT_EQ(fileText(dir.file("printini.ini")),
              "[Data]\r\n" + utf8ToGbk("打印页眉") + "=1\r\n" + utf8ToGbk("委托单位=[甲]") +
                  "\r\n" + utf8ToGbk("委托单位=乙") + "\r\n" + utf8ToGbk("工程名称=嘯园") + "\r\n");
    PrintSettings s = PrintSettings::inFolder(dir.path());
    EXPECT_EQ(s.readSettingText("委托单位"), "乙"); // the "[" line is never a key
    EXPECT_EQ(s.readSettingText("工程名称"), "嘯园");
    EXPECT_EQ(s.readSettingInt("打印页眉"), 1);
}

TEST(IniFile, Utf8FilesAreReadAsUtf8AndOthersAsGbk) {
    const std::string bom = "\xEF\xBB\xBF";
    const std::string lines = "[Data]\n打印页眉=1\n页眉内容=桩基检测\n委托单位=某建设集团\n"
                              "检测单位地址=文一路1号\n起始页码=3\n";
    auto crlf = [](std::string text) {
        for (std::size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += 2)
            text.replace(at, 1, "\r\n");
        return text;
    };
    struct Case {
        const char* name;
        std::string bytes;
        std::string client, address; // as read
    } cases[] = {
        {"GBK, as the dialog writes it", utf8ToGbk(crlf(lines)), "某建设集团", "文一路1号"},
        {"UTF-8, as a Linux editor saves it", lines, "某建设集团", "文一路1号"},
        {"UTF-8 with a byte-order mark", bom + crlf(lines), "某建设集团", "文一路1号"},
        // One line in GBK makes the file GBK: its UTF-8 lines find nothing.
        {"mixed", lines + utf8ToGbk("委托单位=乙\n"), "乙", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        TempDir::write(dir.file("printini.ini"),
                       std::vector<std::uint8_t>(c.bytes.begin(), c.bytes.end()));
        const PrintSettings file = PrintSettings::inFolder(dir.path());
        EXPECT_EQ(file.readSettingText("委托单位"), c.client);
        const ReportSettings report = ReportSettings::read(file);
        EXPECT_EQ(report.text("委托单位"), c.client);
        EXPECT_EQ(report.text("地址"), c.address);
        if (!c.address.empty()) {
            EXPECT_TRUE(report.printHeader);
            EXPECT_EQ(report.headerText, "桩基检测");
            EXPECT_EQ(report.startPage, 3);
        }
    }
}

TEST(IniFile, NameMatchesWithoutLetterCaseForReadingAndWriting) {
    TempDir dir;
    TempDir::write(dir.file("PRINTINI.INI"),
                   {'[', 'D', 'a', 't', 'a', ']', '\r', '\n', 'k', '=', '1', '\r', '\n'});
    PrintSettings s = PrintSettings::inFolder(dir.path());
    EXPECT_EQ(s.readSettingInt("k"), 1);
    writeSettings(dir.path(), {{"k", "2"}});
    EXPECT_EQ(s.readSettingInt("k"), 2);
    int files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path()))
        ++files;
    EXPECT_EQ(files, 1); // the same file was replaced, no second one made
}

TEST(IniFile, FailedWriteIsReportedAndKeepsTheOldFile) {
    TempDir dir;
    writeSettings(dir.path(), {{"工程名称", "旧"}});
    // A folder in place of the temporary file's folder: make the target a folder's child
    // that cannot exist (a file stands where its folder should be).
    CIniFile ini;
    ini.setPath(dir.file("printini.ini") + "/x.ini");
    ASSERT_TRUE(ini.openForWriting());
    ini.writeSection("Data");
    EXPECT_FALSE(ini.close());
    EXPECT_FALSE(ini.lastError().empty());
    EXPECT_EQ(PrintSettings::inFolder(dir.path()).readSettingText("工程名称"), "旧");
}

TEST(IniFile, MissingFileReadsEmptyAndZero) {
    TempDir dir;
    PrintSettings s = PrintSettings::inFolder(dir.path());
    EXPECT_EQ(s.readSettingText("委托单位"), "");
    EXPECT_EQ(s.readSettingInt("打印页眉"), 0);
}

TEST(IniFile, ProgramFolderHoldsTheFileUnlessItCannotBeWritten) {
    TempDir program, user;
    EXPECT_EQ(chooseSettingsFolder(program.path(), user.file("cfg")), program.path());
    // A program folder that cannot take a file (here a plain file stands in its place):
    // the per-user folder, made when missing.
    TempDir::write(program.file("bin"), {1});
    EXPECT_EQ(chooseSettingsFolder(program.file("bin"), user.file("cfg")), user.file("cfg"));
    EXPECT_TRUE(std::filesystem::is_directory(user.file("cfg")));
}

TEST(IniFile, MarginsInTwips) {
    EXPECT_EQ(marginTwips("1.5"), 840);
    EXPECT_EQ(marginTwips("1.0"), 560);
    EXPECT_EQ(marginTwips(" 0.5cm"), 280);
    EXPECT_EQ(marginTwips("abc"), 0);
    EXPECT_EQ(marginTwips("1e30"), 1000000);
}
