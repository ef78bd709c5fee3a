#include "GbkText.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace vardex {

namespace {

bool isAscii(std::string_view s) {
    for (unsigned char c : s)
        if (c >= 0x80)
            return false;
    return true;
}

// Length of the well-formed UTF-8 sequence at s, or 1 for a broken one, so that a broken
// byte alone is replaced and the text after it survives.
std::size_t utf8SequenceLength(const char* s, std::size_t left) {
    unsigned char lead = static_cast<unsigned char>(*s);
    std::size_t len = 1;
    if (lead >= 0xF0 && lead <= 0xF4)
        len = 4;
    else if (lead >= 0xE0 && lead <= 0xEF)
        len = 3;
    else if (lead >= 0xC2 && lead <= 0xDF)
        len = 2;
    if (len > left)
        return 1;
    for (std::size_t i = 1; i < len; ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80)
            return 1;
    return len;
}

class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter() {
        if (ok())
            iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Converts as much as it can; returns false at a byte sequence it cannot take,
    // leaving in/inLeft on it.
    bool run(char*& in, std::size_t& inLeft, std::string& out) {
        char buffer[1024];
        while (inLeft > 0) {
            char* dst = buffer;
            std::size_t dstLeft = sizeof buffer;
            std::size_t r = iconv(m_cd, &in, &inLeft, &dst, &dstLeft);
            out.append(buffer, dst - buffer);
            if (r == static_cast<std::size_t>(-1)) {
                if (errno == E2BIG)
                    continue;
                iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
                return false;
            }
        }
        return true;
    }

private:
    iconv_t m_cd;
};

} // namespace

std::string gbkToUtf8(std::string_view gbk) {
    if (isAscii(gbk))
        return std::string(gbk);
    std::string out;
    out.reserve(gbk.size() * 3 / 2);
    Converter conv("UTF-8", "GBK");
    std::string copy(gbk);
    char* in = copy.data();
    std::size_t left = copy.size();
    while (left > 0) {
        if (conv.ok() && conv.run(in, left, out))
            break;
        // An undecodable byte: one replacement character, then go on after it. A lead
        // byte followed by a byte that cannot trail it is dropped alone, so the next
        // character is not lost.
        unsigned char c = static_cast<unsigned char>(*in);
        if (c < 0x80)
            out.push_back(static_cast<char>(c));
        else
            out += "\xEF\xBF\xBD";
        ++in;
        --left;
    }
    return out;
}

std::string utf8ToGbk(std::string_view utf8) {
    if (isAscii(utf8))
        return std::string(utf8);
    std::string out;
    out.reserve(utf8.size());
    Converter conv("GBK", "UTF-8");
    std::string copy(utf8);
    char* in = copy.data();
    std::size_t left = copy.size();
    while (left > 0) {
        if (conv.ok() && conv.run(in, left, out))
            break;
        // A character GBK has no code for, or a broken UTF-8 sequence: one "?".
        std::size_t skip = utf8SequenceLength(in, left);
        out.push_back('?');
        in += skip;
        left -= skip;
    }
    return out;
}

std::optional<std::string> utf8ToGbkExact(std::string_view utf8) {
    if (isAscii(utf8))
        return std::string(utf8);
    Converter conv("GBK", "UTF-8");
    if (!conv.ok())
        return std::nullopt;
    std::string out;
    std::string copy(utf8);
    char* in = copy.data();
    std::size_t left = copy.size();
    if (!conv.run(in, left, out))
        return std::nullopt;
    return out;
}

std::string fieldBytes(const char* field, std::size_t size) {
    const void* nul = std::memchr(field, 0, size);
    std::size_t n = nul ? static_cast<const char*>(nul) - field : size;
    return std::string(field, n);
}

std::size_t gbkCutLength(std::string_view gbk, std::size_t maxBytes) {
    std::size_t i = 0;
    while (i < gbk.size()) {
        unsigned char c = static_cast<unsigned char>(gbk[i]);
        std::size_t len = (c >= 0x81 && c <= 0xFE && i + 1 < gbk.size()) ? 2 : 1;
        if (i + len > maxBytes)
            break;
        i += len;
    }
    return i;
}

void storeFieldText(char* field, std::size_t size, std::string_view gbk) {
    if (size == 0)
        return;
    std::size_t n = gbkCutLength(gbk, size - 1);
    std::memcpy(field, gbk.data(), n);
    field[n] = '\0';
}

} // namespace vardex
