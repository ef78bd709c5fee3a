/*
 * Cleans, checks and measures UTF-8 text for office documents. All three functions walk the text
 * with decode, which validates one sequence at a time, and each decides for itself what an invalid
 * byte means: a replacement character, a refusal, or one column.
 */
#include "OfficeText.h"

#include <cstdint>

namespace vardex::office {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD"; // U+FFFD

// The length of the valid UTF-8 sequence at s[i] and its code point, or 0 when the bytes
// there are not one (overlong forms, surrogates and values above U+10FFFF included).
std::size_t decode(std::string_view s, std::size_t i, char32_t& cp) {
    auto b = [&](std::size_t k) { return static_cast<std::uint8_t>(s[i + k]); };
    std::uint8_t c = b(0);
    std::size_t n;
    // The lead byte gives the length. 0xC0 and 0xC1 could only start overlong forms and bytes
    // above 0xF4 only values beyond U+10FFFF, so they are rejected here.
    if (c < 0x80) {
        cp = c;
        return 1;
    } else if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (i + n > s.size())
        return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((b(k) & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: E4 B8 AD goes 0x4, 0x138, 0x4E2D.
        cp = (cp << 6) | (b(k) & 0x3F);
    }
    // Catches what the lead byte cannot show: E0 80 AF decodes to 0x2F, below 0x800, and is
    // overlong.
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

} // namespace

std::string cleanOfficeText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp;
        std::size_t n = decode(text, i, cp);
        if (n == 0) {
            out += kReplacement;
            // Advancing by one byte lets decoding resume at the next; a text cut off after E4 B8
            // ends in two replacement characters.
            ++i;
        } else if (cp == '\r') {
            out += '\n';
            i += (i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
        } else if ((cp < 0x20 && cp != '\t' && cp != '\n') || cp == 0x7F || cp == 0xFFFE ||
                   cp == 0xFFFF) {
            out += kReplacement;
            i += n;
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
    }
    return out;
}

bool isXmlText(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp;
        const std::size_t n = decode(text, i, cp);
        // U+007F passes here, although cleanOfficeText replaces it.
        if (n == 0 || (cp < 0x20 && cp != '\t' && cp != '\n' && cp != '\r') || cp == 0xFFFE ||
            cp == 0xFFFF)
            return false;
        i += n;
    }
    return true;
}

int displayWidth(std::string_view utf8) {
    int width = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t cp;
        std::size_t n = decode(utf8, i, cp);
        if (n == 0) {
            // An invalid byte takes one column, the same as the U+FFFD that cleanOfficeText puts
            // in its place.
            ++width;
            ++i;
            continue;
        }
        bool wide = (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0xA4CF) ||
                    (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) ||
                    (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF60) ||
                    (cp >= 0xFFE0 && cp <= 0xFFE6) || (cp >= 0x20000 && cp <= 0x3FFFD);
        width += wide ? 2 : 1;
        i += n;
    }
    return width;
}

} // namespace vardex::office
