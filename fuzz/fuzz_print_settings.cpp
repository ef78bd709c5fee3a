// Fuzz target of the print settings file reader: any bytes as a settings file are read
// without a crash; every value found has no outer blanks and no line feed, a number setting
// is the value's leading integer (strtoll's base-10 form held in the int range, 0 for none)
// and a margin stays inside the page's reach; a value written by the dialog's writer reads
// back as written (outer blanks removed).

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "CIniFile.h"
#include "FuzzSupport.h"
#include "GbkText.h"
#include "PrintSettings.h"

using namespace vardex;
using vardex::fuzz::check;

namespace {

// The leading integer of text by strtoll, held in the int range.
int leadingInt(const std::string& text) {
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : int(v);
}

const char* const kKeys[] = {"打印页眉", "页眉边距", "页码格式", "起始页码", "编   号",
                             "检测单位", "地址",     "电话",     "检测内容", "=",
                             "Data",     "a",        ""};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = vardex::fuzz::scratchFile("printini.ini", data, size);
    CIniFile ini;
    ini.setPath(path);
    check(ini.openForReading(), "a regular file cannot be read");
    for (const char* key : kKeys) {
        std::string text;
        const bool found = ini.readText("Data", key, text);
        if (found) {
            check(text.find('\n') == std::string::npos, "a line break in a value");
            if (!text.empty()) {
                check(text.front() != ' ' && text.back() != ' ', "outer blanks kept");
                check(text.front() != '\t' && text.back() != '\t', "outer tabs kept");
                check(text.back() != '\r', "a line end kept");
            }
        }
        int value = -7;
        const bool number = ini.readInt("Data", key, value);
        check(number == found, "a number setting found where its text is not, or not found");
        if (number) {
            // A NUL in a value ends what strtoll reads; the rule stops there as well.
            check(value == leadingInt(text), "a number setting is not the leading integer");
            const int margin = marginTwips(text);
            check(margin >= -1000000 && margin <= 1000000, "a margin out of the page's reach");
        } else {
            check(value == -7, "a missing number setting changed the value");
        }
    }
    ini.close();

    // The writer: the input as one value (its first line, as a single-line field gives).
    std::string value = gbkToUtf8(std::string(reinterpret_cast<const char*>(data), size));
    value = value.substr(0, value.find_first_of("\r\n"));
    check(ini.openForWriting(), "cannot start writing");
    ini.writeSection("Data");
    ini.writeText("工程名称", value);
    check(ini.close(), "the file was not written");
    check(ini.openForReading(), "the written file cannot be read");
    std::string back = "none";
    const bool found = ini.readText("Data", "工程名称", back);
    // A value holding "[" is written but never found again; characters GBK cannot hold
    // come back as "?".
    if (value.find('[') == std::string::npos && utf8ToGbk(value).find('[') == std::string::npos) {
        check(found, "a written value was not found");
        const std::string expected = gbkToUtf8(utf8ToGbk(value));
        const auto first = expected.find_first_not_of(" \t\v\f");
        const auto last = expected.find_last_not_of(" \t\v\f");
        check(back == (first == std::string::npos ? std::string()
                                                  : expected.substr(first, last - first + 1)),
              "a written value read back changed");
    }
    ini.close();
    return 0;
}
