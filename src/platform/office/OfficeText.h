#pragma once
// Texts bound for an office document: XML holds no control characters and only valid
// UTF-8, but a test's texts come from a raw file and may carry either.

#include <string>
#include <string_view>

namespace vardex::office {

// text as valid UTF-8 that XML 1.0 can hold: "\r\n" and a lone '\r' become '\n', tab and
// '\n' stay, every other control character and every byte that is not part of valid UTF-8
// becomes U+FFFD, so nothing disappears without a trace.
std::string cleanOfficeText(std::string_view text);

// Whether text is valid UTF-8 holding only characters XML 1.0 allows: tab, line feed,
// carriage return and U+0020 on, bar U+FFFE and U+FFFF.
bool isXmlText(std::string_view text);

// The width of text in a monospaced grid: 2 for East Asian wide characters, 1 for others.
int displayWidth(std::string_view utf8);

} // namespace vardex::office
