#pragma once
// Plain-text tables for the terminal: columns padded by display width, where a Chinese
// character takes two columns and an ASCII character one.

#include <string>
#include <string_view>
#include <vector>

namespace vardex::cli {

// Terminal columns of a UTF-8 text (East Asian wide characters count two).
int displayWidth(std::string_view utf8);
// text followed by blanks up to width columns (at least one blank).
std::string padRight(std::string_view text, int width);
// Blanks then text, up to width columns.
std::string padLeft(std::string_view text, int width);

// The first `leftColumns` columns are left-aligned, the others right-aligned; columns are
// two blanks apart.
class TextTable {
public:
    explicit TextTable(std::vector<std::string> heads, std::size_t leftColumns = 1);
    void addRow(std::vector<std::string> cells);
    std::string render() const;

private:
    std::vector<std::vector<std::string>> m_rows; // the heads first
    std::size_t m_leftColumns;
};

} // namespace vardex::cli
