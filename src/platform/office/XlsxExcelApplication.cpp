/*
 * Hands out application, workbook, sheet and range objects that are thin handles over one shared
 * Session and over sheet data held in memory. A workbook must be added first: that makes it the
 * active one, which worksheets() then looks into. Range calls turn positions relative to the range
 * into sheet positions and store cells, merges and number formats; no file is touched until
 * saveAs. Saving passes the data through writeWorkbook into a temporary file, patches its
 * properties and copies it to the target. Failures return false or null and leave their reason in
 * the Session.
 */
#include "XlsxExcelApplication.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <unistd.h>
#include <vector>
#include <xlsxwriter.h>

#include "AtomicFile.h"
#include "OfficeFileLock.h"
#include "OfficePackage.h"
#include "OfficeProperties.h"
#include "OfficeText.h"
#include "TextFormat.h"

namespace vardex::office {

namespace {

// The size limits of an .xlsx sheet, whose last cell is XFD1048576. locate and resize enforce
// them, which is what keeps the int coordinates of an Area in range.
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;
constexpr int kMaxSheetNameLength = 31;

// A rectangle of cells, rows and columns from 1, bounds included.
struct Area {
    int top, left, bottom, right;
    // Bounds are inclusive, so sharing a single cell is enough: A1:B2 and B2:C3 overlap in B2,
    // while A1:B2 and C1:D2 merely touch and do not.
    bool overlaps(const Area& o) const {
        return top <= o.bottom && o.top <= bottom && left <= o.right && o.left <= right;
    }
    bool contains(int row, int column) const {
        return row >= top && row <= bottom && column >= left && column <= right;
    }
};

// One cell: empty, a text or a number, with the number format it shows its number in.
struct Cell {
    enum class Kind : std::uint8_t { Empty, Text, Number };
    Kind kind = Kind::Empty;
    std::uint16_t format = 0; // in SheetData::formats; 0 is the general format
    // Meaningful only while kind is Number; set() and merge() leave an old value here, so check
    // kind before reading it.
    double number = 0;
    std::string text;
};

// Cells that one NumberFormat may reach: a range of whole columns is refused.
constexpr long long kMaxFormattedCells = 1 << 22;

struct SheetData {
    std::string name;
    // Rows are jagged and grow on demand: storing D3 in an empty sheet gives three rows, the first
    // two without cells and the third with four.
    std::vector<std::vector<Cell>> rows; // rows[r - 1][c - 1]
    // No two of these areas overlap, because merge() absorbs whatever a new one touches before
    // adding it. Append through merge() only.
    std::vector<Area> merges;
    // Starts with the empty string so that index 0, the default of a new cell, means the general
    // format. Entries are never removed or reordered, as cells refer to them by index.
    std::vector<std::string> formats{std::string()};

    // Creates the row and the cell if they don't exist yet. Both positions count from 1 and must
    // already be checked against the sheet limits. Growing a row can move its cells, so don't keep
    // the reference across another call.
    Cell& at(int row, int column) {
        if (int(rows.size()) < row)
            rows.resize(std::size_t(row));
        std::vector<Cell>& cells = rows[std::size_t(row - 1)];
        if (int(cells.size()) < column)
            cells.resize(std::size_t(column));
        return cells[std::size_t(column - 1)];
    }

    // Changes the content only; a number format given to the cell earlier stays, so formats and
    // values may be set in either order.
    void set(int row, int column, std::string text) {
        Cell& c = at(row, column);
        c.kind = Cell::Kind::Text;
        c.text = std::move(text);
    }

    void setNumber(int row, int column, double value) {
        Cell& c = at(row, column);
        c.kind = Cell::Kind::Number;
        c.number = value;
        c.text.clear();
    }

    // Looks the format up first and adds it only if it is new, so a second "0.00" reuses the index
    // of the first, even when the list is full. The limit is tested before any cell changes, and
    // it also keeps the index well within 16 bits. Each cell of the area is created, empty or not,
    // so the caller must bound the area's size.
    bool setFormat(const Area& area, const std::string& format) {
        std::uint16_t index = 0;
        while (index < formats.size() && formats[index] != format)
            ++index;
        if (index == formats.size()) {
            if (formats.size() >= 4000) // Excel's own limit is about 4 000 formats
                return false;
            formats.push_back(format);
        }
        for (int r = area.top; r <= area.bottom; ++r)
            for (int c = area.left; c <= area.right; ++c)
                at(r, c).format = index;
        return true;
    }

    // Merges area with every merged area it touches, and drops the values the merged cell
    // hides.
    void merge(Area area) {
        // The search starts over after each absorbed area, since the erase invalidates the
        // iterator and the larger area may now reach one already passed. With A1:A2 and C2:D2
        // merged, merging A2:C2 first grows to A1:C2, then to A1:D2. Each pass removes an area, so
        // the loop ends.
        for (bool grown = true; grown;) {
            grown = false;
            for (auto it = merges.begin(); it != merges.end(); ++it) {
                if (it->overlaps(area)) {
                    area = {std::min(area.top, it->top), std::min(area.left, it->left),
                            std::max(area.bottom, it->bottom), std::max(area.right, it->right)};
                    merges.erase(it);
                    grown = true;
                    break;
                }
            }
        }
        // Clipped to the cells that exist, so merging a huge area allocates nothing. The value
        // kept is that of the grown area's corner, which may lie outside the area asked for: A1 in
        // the case of A2:C2 growing to A1:D2.
        for (int r = area.top; r <= std::min(area.bottom, int(rows.size())); ++r) {
            std::vector<Cell>& cells = rows[std::size_t(r - 1)];
            for (int c = area.left; c <= std::min(area.right, int(cells.size())); ++c)
                if (r != area.top || c != area.left) {
                    cells[std::size_t(c - 1)].kind = Cell::Kind::Empty;
                    cells[std::size_t(c - 1)].text.clear();
                }
        }
        merges.push_back(area);
    }
};

// Sheets are in the order they are written to the file. They are held by shared pointer so that
// worksheet and range objects stay valid while the list grows, and so that a sheet can be
// recognised by its address.
struct WorkbookData {
    std::vector<std::shared_ptr<SheetData>> sheets;
};

// Shared by every object made from one application, so an error raised in a range can be read from
// the application. Success doesn't clear lastError or lastKind; they describe the latest failure,
// not the latest call.
struct Session {
    std::string lastError;
    WriteFailure lastKind = WriteFailure::CallFailed;
    std::shared_ptr<WorkbookData> active;
    bool visible = false;

    // Returns false so that a bool method can record the reason and leave in one statement.
    // Methods returning a pointer call it and then return nullptr themselves.
    bool fail(std::string reason, WriteFailure kind = WriteFailure::CallFailed) {
        lastError = std::move(reason);
        lastKind = kind;
        return false;
    }
};

// Ignores case for ASCII letters only, whatever the locale: "Sheet1" equals "SHEET1", but other
// characters must match byte for byte.
bool sameSheetName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = char(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// Counts the bytes that are not UTF-8 continuation bytes (binary 10xxxxxx), so "表1", four bytes
// long, counts as 2.
int codePoints(std::string_view utf8) {
    int n = 0;
    for (char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++n;
    return n;
}

// Column letters have no zero digit, hence the c - 1 in both steps. Column 28 gives 'B' from 27 %
// 26 = 1, then c = 27 / 26 = 1 gives 'A', so the name is "AB"; column 26 ends after a single 'Z'.
std::string cellName(int row, int column) {
    std::string letters;
    for (int c = column; c > 0; c = (c - 1) / 26)
        letters.insert(letters.begin(), char('A' + (c - 1) % 26));
    return letters + std::to_string(row);
}

class XlsxRange : public ExcelRange {
public:
    XlsxRange(std::shared_ptr<Session> session, std::shared_ptr<SheetData> sheet, Area area)
        : m_session(std::move(session)), m_sheet(std::move(sheet)), m_area(area) {}

    bool setItem(int row, int column, const std::string& text) override {
        int r, c;
        if (!locate(row, column, r, c))
            return false;
        // Cell text is stored as cleanOfficeText returns it, whereas sheet names and number
        // formats that it would alter are refused.
        m_sheet->set(r, c, cleanOfficeText(text));
        return true;
    }

    bool setItem(int row, int column, double value) override {
        int r, c;
        if (!locate(row, column, r, c))
            return false;
        // A spreadsheet cell has no number form for NaN or infinity, so they are stopped here,
        // where the message can still name the cell.
        if (!std::isfinite(value))
            return m_session->fail(
                strprintf("单元格%s的数值不是有限的数。", cellName(r, c).c_str()));
        m_sheet->setNumber(r, c, value);
        return true;
    }

    bool setNumberFormat(const std::string& format) override {
        // Multiplied as long long because the whole sheet, 1048576 by 16384, has 17179869184
        // cells, too many for an int. The check must precede setFormat, which creates every cell
        // of the area.
        const long long cells = (long long)(m_area.bottom - m_area.top + 1) *
                                (long long)(m_area.right - m_area.left + 1);
        if (cells > kMaxFormattedCells)
            return m_session->fail(strprintf("从%s开始的区域太大,无法设置数字格式。",
                                             cellName(m_area.top, m_area.left).c_str()));
        // An empty format is refused rather than taken as general, so a range can't be returned to
        // the general format this way.
        if (format.empty() || cleanOfficeText(format) != format)
            return m_session->fail(strprintf("数字格式“%s”无效。", format.c_str()));
        if (!m_sheet->setFormat(m_area, format))
            return m_session->fail("工作簿中的数字格式太多。");
        return true;
    }

    // The result is a one-cell range on the same sheet data, so writing through it changes the
    // sheet directly. Later positions count from that cell.
    std::shared_ptr<ExcelRange> item(int row, int column) override {
        int r, c;
        if (!locate(row, column, r, c))
            return nullptr;
        return std::make_shared<XlsxRange>(m_session, m_sheet, Area{r, c, r, c});
    }

    std::shared_ptr<ExcelRange> resize(int rows, int columns) override {
        // The limits are written as the room left below and to the right, so huge counts can't
        // overflow an addition. A range starting in row 3 can have at most 1048574 rows. The
        // top-left corner stays put, and the new range may be larger than the old.
        if (rows < 1 || columns < 1 || rows > kMaxRows - m_area.top + 1 ||
            columns > kMaxColumns - m_area.left + 1) {
            m_session->fail(strprintf("无法把从%s开始的区域改为%d行%d列。",
                                      cellName(m_area.top, m_area.left).c_str(), rows, columns));
            return nullptr;
        }
        return std::make_shared<XlsxRange>(
            m_session, m_sheet,
            Area{m_area.top, m_area.left, m_area.top + rows - 1, m_area.left + columns - 1});
    }

    bool merge(bool across) override {
        // Merging across makes one area per row, each lying in a single row. Single cells are
        // skipped in both branches, because libxlsxwriter rejects a merge of one cell; the call
        // still succeeds.
        if (across) {
            for (int r = m_area.top; r <= m_area.bottom; ++r)
                if (m_area.right > m_area.left)
                    m_sheet->merge({r, m_area.left, r, m_area.right});
        } else if (m_area.bottom > m_area.top || m_area.right > m_area.left) {
            m_sheet->merge(m_area);
        }
        return true;
    }

private:
    bool locate(int row, int column, int& r, int& c) {
        // Item counts from the range's top-left cell and may reach beyond the range.
        long long rr = (long long)m_area.top + row - 1, cc = (long long)m_area.left + column - 1;
        if (row < 1 || column < 1 || rr > kMaxRows || cc > kMaxColumns)
            return m_session->fail(strprintf("单元格(%d, %d)超出了工作表的范围。", row, column));
        r = int(rr);
        c = int(cc);
        return true;
    }

    std::shared_ptr<Session> m_session;
    std::shared_ptr<SheetData> m_sheet;
    Area m_area;
};

class XlsxWorksheet : public ExcelWorksheet {
public:
    XlsxWorksheet(std::shared_ptr<Session> session, std::shared_ptr<WorkbookData> book,
                  std::shared_ptr<SheetData> sheet)
        : m_session(std::move(session)), m_book(std::move(book)), m_sheet(std::move(sheet)) {}

    bool setName(const std::string& name) override {
        // This test comes first because front() and back() further down need a non-empty name. The
        // name is assigned after all checks, so a refused one leaves the sheet as it was.
        if (name.empty())
            return m_session->fail("工作表名称不能为空。");
        if (codePoints(name) > kMaxSheetNameLength)
            return m_session->fail(
                strprintf("工作表名称“%s”超过了%d个字符。", name.c_str(), kMaxSheetNameLength));
        if (name.find_first_of(":\\/?*[]") != std::string::npos || name.front() == '\'' ||
            name.back() == '\'' || cleanOfficeText(name) != name)
            return m_session->fail(strprintf(
                "工作表名称“%s”中有不能使用的字符(: \\ / ? * [ ] 或首尾的单引号)。", name.c_str()));
        // The sheet itself is left out of the comparison, so it can be renamed to its own name in
        // other case, such as "sheet1" to "Sheet1".
        for (const auto& other : m_book->sheets)
            if (other != m_sheet && sameSheetName(other->name, name))
                return m_session->fail(strprintf("已有名为“%s”的工作表。", name.c_str()));
        m_sheet->name = name;
        return true;
    }

    std::shared_ptr<ExcelRange> cells() override {
        // Starts at row 1, column 1, so positions passed to this range are sheet positions. No
        // cells are created for it.
        return std::make_shared<XlsxRange>(m_session, m_sheet, Area{1, 1, kMaxRows, kMaxColumns});
    }

private:
    std::shared_ptr<Session> m_session;
    std::shared_ptr<WorkbookData> m_book;
    std::shared_ptr<SheetData> m_sheet;
};

class XlsxWorksheets : public ExcelWorksheets {
public:
    XlsxWorksheets(std::shared_ptr<Session> session, std::shared_ptr<WorkbookData> book)
        : m_session(std::move(session)), m_book(std::move(book)) {}

    std::shared_ptr<ExcelWorksheet> item(const std::string& name) override {
        for (const auto& sheet : m_book->sheets)
            if (sameSheetName(sheet->name, name))
                return std::make_shared<XlsxWorksheet>(m_session, m_book, sheet);
        m_session->fail(strprintf("工作簿中没有名为“%s”的工作表。", name.c_str()));
        return nullptr;
    }

    std::shared_ptr<ExcelWorksheet> addLast() override {
        auto sheet = std::make_shared<SheetData>();
        // Takes the lowest free number, not the count of sheets: beside "Sheet1" and "Sheet3" the
        // new sheet is "Sheet2", still placed last. It joins the list only once named, so it never
        // clashes with itself.
        for (int n = 1;; ++n) {
            sheet->name = "Sheet" + std::to_string(n);
            bool taken = false;
            for (const auto& other : m_book->sheets)
                taken = taken || sameSheetName(other->name, sheet->name);
            if (!taken)
                break;
        }
        m_book->sheets.push_back(sheet);
        return std::make_shared<XlsxWorksheet>(m_session, m_book, sheet);
    }

private:
    std::shared_ptr<Session> m_session;
    std::shared_ptr<WorkbookData> m_book;
};

// The characters a number takes in a cell with format: the decimals of "0.00" or
// "0.00E+00", the general format's up to eleven characters.
int shownNumberWidth(double value, const std::string& format) {
    char text[400];
    const std::size_t point = format.find('.');
    int decimals = 0;
    // Counts the zeros directly after the first point: two for "0.00", none without a point. With
    // "0.00", 1234.5 becomes "1234.50", 7 wide; with "0.00E+00" it becomes "1.23e+03", 8 wide.
    if (point != std::string::npos)
        while (point + 1 + std::size_t(decimals) < format.size() &&
               format[point + 1 + std::size_t(decimals)] == '0')
            ++decimals;
    std::to_chars_result r;
    if (format.empty())
        r = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 10);
    else if (format.find_first_of("Ee") != std::string::npos)
        r = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, decimals);
    else
        r = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    // The buffer holds the longest double in fixed form, over 300 digits, but a format with very
    // many decimals can still exceed it; a fixed width is then used.
    if (r.ec != std::errc())
        return 11;
    return int(r.ptr - text);
}

// Writes book to path with libxlsxwriter; false with the reason in error.
bool writeWorkbook(const WorkbookData& book, const std::string& path, std::string& error) {
    // Rows go to the file as they are written, which keeps a sheet of 32 767 rows small in
    // memory and fast; that needs every merged area to lie in one row.
    bool oneRowMerges = true;
    for (const auto& sheet : book.sheets)
        for (const Area& m : sheet->merges)
            oneRowMerges = oneRowMerges && m.top == m.bottom;
    lxw_workbook_options options{};
    // In this mode the library flushes a row once a later one is begun and can't go back to it. A
    // merge of A1:A3 would touch row 3 before the rest of row 1 was written, so such a workbook is
    // built in memory instead.
    options.constant_memory = oneRowMerges ? LXW_TRUE : LXW_FALSE;
    lxw_workbook* wb = workbook_new_opt(path.c_str(), &options);
    if (!wb) {
        error = "无法创建工作簿。";
        return false;
    }
    // The creator is the user.
    std::string user = officeUserName();
    lxw_doc_properties properties{};
    if (!user.empty())
        properties.author = user.data();
    workbook_set_properties(wb, &properties);

    lxw_error failure = LXW_NO_ERROR;
    // Remembers the first error and lets the writing go on, so that every path still reaches
    // workbook_close, which also frees wb and all it owns.
    auto keep = [&](lxw_error e) {
        if (e != LXW_NO_ERROR && failure == LXW_NO_ERROR)
            failure = e;
    };
    for (const auto& sheet : book.sheets) {
        lxw_worksheet* ws = workbook_add_worksheet(wb, sheet->name.c_str());
        if (!ws) {
            error = strprintf("无法创建工作表“%s”。", sheet->name.c_str());
            workbook_close(wb);
            return false;
        }
        // Turns a cell's format index into a library format. Entry 0 stays null, which the library
        // takes as its default format. The indexes belong to one sheet, so the table is rebuilt
        // for each.
        std::vector<lxw_format*> formats(sheet->formats.size(), nullptr);
        for (std::size_t i = 1; i < formats.size(); ++i) {
            formats[i] = workbook_add_format(wb);
            format_set_num_format(formats[i], sheet->formats[i].c_str());
        }
        auto formatOf = [&](const Cell& c) { return formats[c.format]; };

        // The merged areas by their first row, each written when the rows reach it.
        std::vector<Area> merges = sheet->merges;
        std::sort(merges.begin(), merges.end(),
                  [](const Area& a, const Area& b) { return a.top < b.top; });
        std::size_t nextMerge = 0;
        // True for the top-left cell too, since writeMerge writes that one. It also keeps out
        // values stored in a covered cell after the merge was made.
        auto hiddenByMerge = [&](int r, int c) {
            for (const Area& m : merges)
                if (m.contains(r, c))
                    return true;
            return false;
        };
        auto writeMerge = [&](const Area& m) {
            // Stays null if the corner cell was never created, as merging doesn't create cells.
            // Areas count from 1 and the library from 0, hence the - 1 on each bound.
            const Cell* first = nullptr;
            if (m.top <= int(sheet->rows.size()) &&
                m.left <= int(sheet->rows[std::size_t(m.top - 1)].size()))
                first = &sheet->rows[std::size_t(m.top - 1)][std::size_t(m.left - 1)];
            const bool text = first && first->kind == Cell::Kind::Text;
            keep(worksheet_merge_range(ws, lxw_row_t(m.top - 1), lxw_col_t(m.left - 1),
                                       lxw_row_t(m.bottom - 1), lxw_col_t(m.right - 1),
                                       text ? first->text.c_str() : "",
                                       first ? formatOf(*first) : nullptr));
            // The library's merge call accepts only a string, so a number is written over the
            // corner afterwards, in the same format. The merge must come first, or its empty text
            // would replace the number.
            if (first && first->kind == Cell::Kind::Number)
                keep(worksheet_write_number(ws, lxw_row_t(m.top - 1), lxw_col_t(m.left - 1),
                                            first->number, formatOf(*first)));
        };

        // The widest value of each column so far, in characters. Columns up to 8 keep the default
        // width; beyond that 1.5 is added, up to 80 at most: 12 gives 13.5, and 100 gives 80.
        std::vector<int> widths;
        for (std::size_t r = 0; r < sheet->rows.size(); ++r) {
            // Merges starting in this row go out before its plain cells, keeping the rows in
            // ascending order as constant memory demands.
            while (nextMerge < merges.size() && merges[nextMerge].top <= int(r) + 1)
                writeMerge(merges[nextMerge++]);
            const std::vector<Cell>& cells = sheet->rows[r];
            for (std::size_t c = 0; c < cells.size(); ++c) {
                const Cell& cell = cells[c];
                if (cell.kind == Cell::Kind::Empty)
                    continue;
                if (!merges.empty() && hiddenByMerge(int(r) + 1, int(c) + 1))
                    continue; // written with its merged area
                int width;
                if (cell.kind == Cell::Kind::Text) {
                    keep(worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), cell.text.c_str(),
                                                formatOf(cell)));
                    width = displayWidth(cell.text);
                } else {
                    keep(worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), cell.number,
                                                formatOf(cell)));
                    width = shownNumberWidth(cell.number, sheet->formats[cell.format]);
                }
                if (widths.size() <= c)
                    widths.resize(c + 1, 0);
                widths[c] = std::max(widths[c], width);
            }
        }
        // Merges below the last stored row: with two rows of cells, a merged A5:C5 is written
        // here.
        while (nextMerge < merges.size())
            writeMerge(merges[nextMerge++]);
        // Columns wide enough for their values (a wide character counts twice).
        for (std::size_t c = 0; c < widths.size(); ++c)
            if (widths[c] > 8)
                worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c),
                                     std::min(widths[c] + 1.5, 80.0), nullptr);
    }
    // The file is assembled in this call, so its result counts as much as those of the single
    // writes, and failure may be tested only afterwards.
    keep(workbook_close(wb));
    if (failure != LXW_NO_ERROR) {
        error = strprintf("无法生成工作簿:%s", lxw_strerror(failure));
        return false;
    }
    return true;
}

class XlsxWorkbook : public ExcelWorkbook {
public:
    XlsxWorkbook(std::shared_ptr<Session> session, std::shared_ptr<WorkbookData> book)
        : m_session(std::move(session)), m_book(std::move(book)) {}

    bool saveAs(const std::string& fileName) override {
        if (fileName.empty())
            return m_session->fail("没有给出文件名。");
        // Tested before anything is generated, so a locked target costs no work, and reported with
        // its own kind so the caller can tell it from a failed write.
        if (std::optional<std::string> holder = officeLockHolder(fileName))
            return m_session->fail(
                strprintf("文件“%s”正被%s打开,无法覆盖。请先关闭它(锁定文件:%s)。",
                          fileName.c_str(), holder->c_str(), officeLockFile(fileName).c_str()),
                WriteFailure::Locked);

        // libxlsxwriter writes a file of its own making; it goes to a private temporary
        // file first, is told what program wrote it and when, and reaches the target as a
        // whole.
        std::error_code ec;
        std::string temp =
            (std::filesystem::temp_directory_path(ec) / "vardex-xlsx-XXXXXX").string();
        // Replaces the X's in temp with the name it picked and creates the file. The descriptor is
        // closed at once because the library opens the file by its path.
        int fd = ::mkstemp(temp.data());
        if (fd < 0)
            return m_session->fail("无法创建临时文件。", WriteFailure::CannotCreate);
        ::close(fd);
        // Deletes the temporary file on every return below, whether saving succeeded or not.
        struct Remove {
            std::string path;
            ~Remove() { ::unlink(path.c_str()); }
        } removeTemp{temp};

        std::string error;
        // The patch works on the finished package, so it must follow writeWorkbook and is skipped
        // if that fails. Either one leaves its reason in error.
        if (!writeWorkbook(*m_book, temp, error) ||
            !OfficePackage::patchFile(temp, {{"docProps/app.xml", updatedAppProperties}},
                                      std::time(nullptr), &error))
            return m_session->fail(error, WriteFailure::WriteFailed);

        std::ifstream in(temp, std::ios::binary);
        OutputFile out(fileName);
        std::vector<char> chunk(1 << 20);
        while (out.isOpen() && in) {
            in.read(chunk.data(), std::streamsize(chunk.size()));
            // The last read usually comes up short and sets the stream's fail state, yet its bytes
            // still count: 2.5 MiB arrives as two full chunks and a half one. Reaching the end
            // this way is not an error, so bad() is tested afterwards rather than fail().
            if (in.gcount() > 0)
                out.write(chunk.data(), std::size_t(in.gcount()));
        }
        if (in.bad())
            return m_session->fail("无法读取生成的工作簿。", WriteFailure::WriteFailed);
        const WriteResult saved = out.commit();
        return saved.ok() || m_session->fail(saved.message, saved.kind);
    }

private:
    std::shared_ptr<Session> m_session;
    std::shared_ptr<WorkbookData> m_book;
};

class XlsxWorkbooks : public ExcelWorkbooks {
public:
    explicit XlsxWorkbooks(std::shared_ptr<Session> session) : m_session(std::move(session)) {}
    // The argument is ignored. The new workbook replaces the active one, so worksheets() refers to
    // it from now on; earlier workbook objects keep their own data and can still be saved.
    std::shared_ptr<ExcelWorkbook> add(bool) override {
        auto book = std::make_shared<WorkbookData>();
        auto sheet = std::make_shared<SheetData>();
        sheet->name = "Sheet1";
        book->sheets.push_back(sheet);
        m_session->active = book;
        return std::make_shared<XlsxWorkbook>(m_session, book);
    }

private:
    std::shared_ptr<Session> m_session;
};

class XlsxApplication : public ExcelApplication {
public:
    // The objects handed out share ownership of the session, so they remain usable after the
    // application object is gone.
    XlsxApplication() : m_session(std::make_shared<Session>()) {}

    std::shared_ptr<ExcelWorkbooks> workbooks() override {
        return std::make_shared<XlsxWorkbooks>(m_session);
    }
    bool setVisible(bool visible) override {
        // Only recorded, as there is no window to show.
        m_session->visible = visible;
        return true;
    }
    std::shared_ptr<ExcelWorksheets> worksheets() override {
        if (!m_session->active) {
            m_session->fail("没有打开的工作簿。");
            return nullptr;
        }
        return std::make_shared<XlsxWorksheets>(m_session, m_session->active);
    }
    std::string lastError() const override { return m_session->lastError; }
    WriteFailure lastErrorKind() const override { return m_session->lastKind; }

private:
    std::shared_ptr<Session> m_session;
};

} // namespace

// Each call starts a separate session, with its own active workbook and last error.
std::unique_ptr<ExcelApplication> createXlsxExcelApplication() {
    return std::make_unique<XlsxApplication>();
}

} // namespace vardex::office
