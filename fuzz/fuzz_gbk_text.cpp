// Fuzz target of the GBK text of the instrument's files. For any bytes:
// - gbkToUtf8 gives valid UTF-8, and encoding that back to GBK and decoding again gives the
//   same text, each replacement character (a byte GBK could not decode) now a "?";
// - where the bytes are valid GBK (the system's converter takes them whole), that text is
//   the converter's own;
// - utf8ToGbk of the bytes as UTF-8 gives GBK that decodes to valid UTF-8, and of a valid
//   UTF-8 text, to the same characters, each one GBK cannot hold a "?"; utf8ToGbkExact gives
//   the same bytes when there is no such character and nothing otherwise;
// - gbkCutLength and storeFieldText (field size from the first byte) never split a
//   character, never go past the field, take the longest prefix that fits and leave the
//   bytes behind the NUL as they were.

#include <cstdint>
#include <cstring>
#include <iconv.h>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "GbkText.h"

using namespace vardex;
using vardex::fuzz::check;

namespace {

// The whole of gbk through the system's converter, or nothing when it refuses any byte.
std::optional<std::string> systemGbkToUtf8(std::string_view gbk) {
    iconv_t cd = iconv_open("UTF-8", "GBK");
    check(cd != reinterpret_cast<iconv_t>(-1), "no GBK converter");
    std::string in(gbk);
    std::string out(in.size() * 4 + 16, '\0');
    char* src = in.data();
    char* dst = out.data();
    std::size_t srcLeft = in.size(), dstLeft = out.size();
    const std::size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    if (r == static_cast<std::size_t>(-1) || srcLeft != 0)
        return std::nullopt;
    out.resize(out.size() - dstLeft);
    return out;
}

std::string replacementsAsQuestionMarks(std::string text) {
    const std::string replacement = "\xEF\xBF\xBD";
    for (std::size_t at = text.find(replacement); at != std::string::npos;
         at = text.find(replacement, at + 1))
        text.replace(at, replacement.size(), "?");
    return text;
}

void checkDecoding(std::string_view bytes) {
    const std::string text = gbkToUtf8(bytes);
    check(vardex::fuzz::decodeUtf8(text).has_value(), "gbkToUtf8 gave invalid UTF-8");
    check(gbkToUtf8(utf8ToGbk(text)) == replacementsAsQuestionMarks(text),
          "GBK text does not survive encoding back and decoding");
    if (std::optional<std::string> expected = systemGbkToUtf8(bytes))
        check(text == *expected, "valid GBK decoded differently from the system's converter");
}

void checkEncoding(std::string_view bytes) {
    const std::string back = gbkToUtf8(utf8ToGbk(bytes));
    const std::optional<std::vector<char32_t>> after = vardex::fuzz::decodeUtf8(back);
    check(after.has_value(), "utf8ToGbk gave GBK that decodes to invalid UTF-8");
    const std::optional<std::vector<char32_t>> before = vardex::fuzz::decodeUtf8(bytes);
    const std::optional<std::string> exact = utf8ToGbkExact(bytes);
    if (!before) {
        check(!exact, "utf8ToGbkExact took invalid UTF-8");
        return;
    }
    check(before->size() == after->size(), "utf8ToGbk lost or added characters");
    bool replaced = false;
    for (std::size_t i = 0; i < before->size(); ++i) {
        check((*after)[i] == (*before)[i] || (*after)[i] == U'?',
              "utf8ToGbk changed a character into another");
        replaced = replaced || (*after)[i] != (*before)[i];
    }
    // The exact conversion refuses just the texts with a character GBK cannot hold, and
    // otherwise gives the same bytes.
    check(exact.has_value() == !replaced, "utf8ToGbkExact refused a text GBK holds, or took one "
                                          "it cannot");
    if (exact)
        check(*exact == utf8ToGbk(bytes), "utf8ToGbkExact and utf8ToGbk disagree");
}

void checkCutting(std::size_t fieldSize, std::string_view gbk) {
    const std::size_t n = gbkCutLength(gbk, fieldSize);
    check(n <= fieldSize && n <= gbk.size(), "gbkCutLength went past its limit");
    // Characters are one or two bytes: the longest prefix that fits is at most one short.
    check(n == std::min(fieldSize, gbk.size()) || n + 1 == fieldSize,
          "gbkCutLength cut more than a character short");
    // Not splitting a character: the prefix decodes to the start of the whole text.
    if (systemGbkToUtf8(gbk)) {
        const std::string whole = gbkToUtf8(gbk);
        const std::string head = gbkToUtf8(gbk.substr(0, n));
        check(whole.compare(0, head.size(), head) == 0, "gbkCutLength split a character");
    }

    // The field exactly as large as its size, so that a write past it is caught.
    const std::size_t size = fieldSize;
    std::vector<char> field(size);
    for (std::size_t i = 0; i < size; ++i)
        field[i] = char(0xA0 + i % 7);
    const std::vector<char> before = field;
    storeFieldText(field.data(), size, gbk);
    if (size == 0)
        return;
    const std::size_t stored = gbkCutLength(gbk, size - 1);
    check(field[stored] == '\0', "storeFieldText did not end the text with a NUL");
    check(std::memcmp(field.data(), gbk.data(), stored) == 0, "storeFieldText stored other bytes");
    check(std::equal(field.begin() + long(stored) + 1, field.end(),
                     before.begin() + long(stored) + 1),
          "storeFieldText changed bytes behind the NUL");
    const std::string kept = fieldBytes(field.data(), size);
    check(kept == std::string(gbk.substr(0, stored)).c_str(),
          "fieldBytes does not give back the stored text");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    checkDecoding(bytes);
    checkEncoding(bytes);
    if (size > 0)
        checkCutting(data[0], bytes.substr(1));
    return 0;
}
