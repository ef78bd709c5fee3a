// Fuzz target of the print settings file reader: any bytes as a settings file are read
// without a crash; every value found has no outer blanks and no line feed, and a value
// written by the dialog's writer reads back as written (outer blanks removed).

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "CIniFile.h"
#include "GbkText.h"

using namespace vardex;

namespace {

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "fuzz_print_settings: %s\n", what);
        std::abort();
    }
}

const char* const kKeys[] = {"打印页眉", "页眉边距", "页码格式", "起始页码", "编   号",
                             "检测单位", "地址",     "电话",     "检测内容", "=",
                             "Data",     "a",        ""};

std::string tempFile(const std::uint8_t* data, std::size_t size) {
    char path[] = "/tmp/fuzz-printini-XXXXXX";
    const int fd = ::mkstemp(path);
    check(fd >= 0, "no temporary file");
    if (size)
        check(::write(fd, data, size) == ssize_t(size), "temporary file not written");
    ::close(fd);
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = tempFile(data, size);
    CIniFile ini;
    ini.setPath(path);
    check(ini.openForReading(), "a regular file cannot be read");
    for (const char* key : kKeys) {
        std::string text;
        if (ini.readText("Data", key, text)) {
            check(text.find('\n') == std::string::npos, "a line break in a value");
            if (!text.empty()) {
                check(text.front() != ' ' && text.back() != ' ', "outer blanks kept");
                check(text.front() != '\t' && text.back() != '\t', "outer tabs kept");
                check(text.back() != '\r', "a line end kept");
            }
        }
        int value = 0;
        ini.readInt("Data", key, value);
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
    ::unlink(path.c_str());
    return 0;
}
