/*
 * Lays out text in columns by terminal width, not by byte count. TextTable keeps the heads as its
 * first row, and render goes over the rows twice: first to find the widest cell of each column,
 * then to pad and join the cells. Rows may differ in length; a short one simply ends early.
 */
#include "TextTable.h"

#include <algorithm>

namespace vardex::cli {

namespace {

// Code points the terminal draws two columns wide: CJK, Hangul, full-width forms.
bool isWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

} // namespace

int displayWidth(std::string_view utf8) {
    int width = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        auto c = static_cast<unsigned char>(utf8[i]);
        // The lead byte gives the length and the first bits. For 声, bytes E5 A3 B0, len is 3 and
        // cp goes from 5 through 0x163 to 0x58F0, which is wide. The text is not validated; the
        // bound on k keeps a cut-off last character inside the view.
        std::size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        char32_t cp = c < 0x80 ? c : c < 0xE0 ? (c & 0x1F) : c < 0xF0 ? (c & 0x0F) : (c & 0x07);
        for (std::size_t k = 1; k < len && i + k < utf8.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        width += isWide(cp) ? 2 : 1;
        i += len;
    }
    return width;
}

std::string padRight(std::string_view text, int width) {
    std::string out(text);
    out.append(std::size_t(std::max(1, width - displayWidth(text))), ' ');
    return out;
}

std::string padLeft(std::string_view text, int width) {
    std::string out(std::size_t(std::max(0, width - displayWidth(text))), ' ');
    out += text;
    return out;
}

TextTable::TextTable(std::vector<std::string> heads, std::size_t leftColumns)
    : m_leftColumns(leftColumns) {
    m_rows.push_back(std::move(heads));
}

void TextTable::addRow(std::vector<std::string> cells) {
    m_rows.push_back(std::move(cells));
}

std::string TextTable::render() const {
    std::vector<int> widths;
    for (const auto& row : m_rows)
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (widths.size() <= c)
                widths.push_back(0);
            widths[c] = std::max(widths[c], displayWidth(row[c]));
        }
    std::string out;
    for (const auto& row : m_rows) {
        std::string line;
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (c > 0)
                line += "  ";
            // padRight does not fit here: its minimum of one blank would push the widest cell of
            // the column one place too far.
            if (c < m_leftColumns)
                line += row[c] + std::string(std::size_t(widths[c] - displayWidth(row[c])), ' ');
            else
                line += padLeft(row[c], widths[c]);
        }
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        out += line + "\n";
    }
    return out;
}

} // namespace vardex::cli
