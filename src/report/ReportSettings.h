#pragma once
// What the report takes from the print settings file, read once at the start of a print
// job: the switches, texts and margins of the page decorations, the page-number options and
// the texts of the cover and the report page. A job draws every page from this value, so
// the file is opened once per job however many pages it prints; a change saved in the
// dialog shows at the next job.

#include <string>
#include <utility>
#include <vector>

namespace vardex {

class PrintSettings;

struct ReportSettings {
    bool printHeader = false;
    bool printFooter = false;
    bool printPageNumber = false;
    // Alignment in the band: 0 centred, 1 right, 2 left.
    int headerPosition = 0;
    int footerPosition = 0;
    // Twips: the centimetres of "页眉边距" / "页脚边距" by marginTwips.
    int headerMargin = 0;
    int footerMargin = 0;
    std::string headerText;
    std::string footerText;
    // Index into the formats ".1.", "1", "--1--", "第1页", "共1页 第1页".
    int pageNumberFormat = 0;
    // 0 底部居右, 1 底部居中, 2 底部居左, 3 顶部居右, 4 顶部居左.
    int pageNumberPosition = 0;
    // The number printed on page 1: "起始页码" when it names a page (1 or more), else 1.
    int startPage = 1;
    // The 桩身完整性分析 pages of a pile of several profiles: "打印桩身完整性分析", on
    // unless the file says 0 (a file written before the switch existed prints them).
    bool printPileAnalysis = true;

    // The value a text key of the report finds in the file (settingkeys; "地址" and "电话"
    // find the dialog's longer keys); empty when the file has none.
    const std::string& text(const char* key) const;
    void setText(const char* key, std::string value);

    // Reads the file once; a missing or unreadable file gives the defaults above.
    static ReportSettings read(const PrintSettings& file);

private:
    std::vector<std::pair<std::string, std::string>> m_texts;
};

} // namespace vardex
