// The .xlsx spreadsheet: what the calls leave in the written workbook, read back with
// libzip and pugixml: the sheet's name, the cells as texts, the merged ranges.

#include <cmath>
#include <ctime>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <pugixml.hpp>

#include "OfficePackage.h"
#include "OfficeProperties.h"
#include "TempDir.h"
#include "XlsxExcelApplication.h"

using namespace vardex::office;

namespace {

// The first sheet of a written workbook: its name, its cells ("A1" → text, with whether
// the cell is a text cell and the number format it shows in) and its merged ranges; the
// sheet's markup and the workbook's properties as they stand.
struct WrittenSheet {
    // The three maps below share their keys: a cell has an entry in each of them or in none, so a
    // blank cell is absent from all.
    std::string name;
    std::map<std::string, std::string> cells;
    std::map<std::string, bool> isText;
    std::map<std::string, std::string> formats; // "" for the general format
    std::vector<std::string> merges;
    // Kept as raw text so that a test can also search for markup that the parsed fields above
    // leave out.
    std::string sheetXml, appXml, coreXml;

    // Opens the workbook as a package of named parts and follows the references between them: a
    // cell points into the shared strings for its text and into the style list for its format. The
    // checks are EXPECT because a gtest ASSERT returns from its function and can't be used in a
    // constructor.
    explicit WrittenSheet(const std::string& path) {
        OfficePackage package;
        std::string error;
        EXPECT_TRUE(package.readFile(path, &error)) << error;
        // Whitespace-only text is dropped by pugixml's default parsing; parse_ws_pcdata keeps it,
        // so a cell holding just spaces would still read back as written.
        auto parse = [&](const char* part, pugi::xml_document& doc) {
            const std::string* bytes = package.find(part);
            EXPECT_NE(bytes, nullptr) << part;
            if (bytes) {
                EXPECT_TRUE(doc.load_buffer(bytes->data(), bytes->size(),
                                            pugi::parse_default | pugi::parse_ws_pcdata));
            }
        };
        pugi::xml_document workbook, sheet, strings, styles;
        parse("xl/workbook.xml", workbook);
        parse("xl/worksheets/sheet1.xml", sheet);
        parse("xl/styles.xml", styles);
        sheetXml = *package.find("xl/worksheets/sheet1.xml");
        appXml = *package.find("docProps/app.xml");
        coreXml = *package.find("docProps/core.xml");
        // Style index → number format: the workbook's own formats by id, 0 the general one.
        std::map<int, std::string> codes{{0, ""}, {1, "0"}, {2, "0.00"}};
        // A format the workbook declares is added to the three built-in ones under its own id, or
        // replaces one with the same id. Without a numFmts element the loop simply has no turns.
        for (pugi::xml_node f : styles.child("styleSheet").child("numFmts").children("numFmt"))
            codes[f.attribute("numFmtId").as_int()] = f.attribute("formatCode").value();
        // A cell's style number is a position in cellXfs, not a format id, so the xf entries are
        // collected in document order. An id that is missing from codes reads as "", the same as
        // the general format; a test using another built-in id needs it added to that table.
        std::vector<std::string> styleFormats;
        for (pugi::xml_node xf : styles.child("styleSheet").child("cellXfs").children("xf"))
            styleFormats.push_back(codes[xf.attribute("numFmtId").as_int()]);
        name = workbook.child("workbook").child("sheets").child("sheet").attribute("name").value();
        std::vector<std::string> shared;
        // The part is looked up first because parse reports a missing part as a failure, while a
        // workbook may hold its texts inline and have no shared strings.
        if (package.find("xl/sharedStrings.xml")) {
            parse("xl/sharedStrings.xml", strings);
            for (pugi::xml_node si : strings.child("sst").children("si"))
                shared.push_back(si.child("t").text().get());
        }
        for (pugi::xml_node row : sheet.child("worksheet").child("sheetData").children("row"))
            for (pugi::xml_node c : row.children("c")) {
                // An absent attribute gives "", so a cell without a type falls through to the
                // number case below.
                std::string ref = c.attribute("r").value(), type = c.attribute("t").value();
                if (!c.child("v") && !c.child("is"))
                    continue; // a blank cell of a merged range
                isText[ref] = type == "s" || type == "inlineStr" || type == "str";
                // A cell without a style attribute gets index 0, the first xf. An index past the
                // list makes at() throw instead of reading a wrong format.
                formats[ref] = styleFormats.at(std::size_t(c.attribute("s").as_int()));
                // For a shared string the value is an index: with t="s", a v of 3 means the fourth
                // si. An inline string carries its text in is/t, and for other types v is the
                // content itself, such as "0.25".
                if (type == "s")
                    cells[ref] = shared.at(std::size_t(c.child("v").text().as_int()));
                else if (type == "inlineStr")
                    cells[ref] = c.child("is").child("t").text().get();
                else
                    cells[ref] = c.child("v").text().get();
            }
        // Ranges stay in document order, and the tests compare them as a vector, so a change in
        // the order of writing shows up too.
        for (pugi::xml_node m : sheet.child("worksheet").child("mergeCells").children("mergeCell"))
            merges.push_back(m.attribute("ref").value());
    }
};

// A fresh workbook for one test. Each initializer uses a member declared above it, so the order of
// declaration must stay as it is.
struct Workbook {
    std::unique_ptr<ExcelApplication> excel = createXlsxExcelApplication();
    std::shared_ptr<ExcelWorkbook> book = excel->workbooks()->add(true);
    // The new workbook's sheet is found whatever the case of the name asked for.
    std::shared_ptr<ExcelWorksheet> sheet = excel->worksheets()->item("sheet1");
    std::shared_ptr<ExcelRange> cells = sheet->cells();
};

} // namespace

TEST(OfficeXlsx, RenamedSheetWithTextCellsAndMergedLines) {
    TempDir dir;
    Workbook w;
    ASSERT_TRUE(w.sheet);
    // The name has 15 characters but 45 bytes in UTF-8, so it passes only if the limit of 31
    // counts characters.
    ASSERT_TRUE(w.sheet->setName("非金属超声波探伤仪数据分析结果")) << w.excel->lastError();
    // Looking the sheet up again by its new name checks that the collection follows the rename.
    auto cells = w.excel->worksheets()->item("非金属超声波探伤仪数据分析结果")->cells();
    for (int row = 1; row <= 2; ++row) {
        ASSERT_TRUE(cells->setItem(row, 1, "起始位置(m):" + std::to_string(row)));
        // One row by four columns from column A: A1:D1, then A2:D2.
        ASSERT_TRUE(cells->item(row, 1)->resize(1, 4)->merge(false));
    }
    ASSERT_TRUE(cells->setItem(9, 1, "001"));
    ASSERT_TRUE(cells->setItem(9, 2, "0.50"));
    ASSERT_TRUE(cells->setItem(9, 7, "40.50"));
    ASSERT_TRUE(w.book->saveAs(dir.file("sheet.xlsx"))) << w.excel->lastError();

    WrittenSheet s(dir.file("sheet.xlsx"));
    EXPECT_EQ(s.name, "非金属超声波探伤仪数据分析结果");
    EXPECT_EQ(s.merges, (std::vector<std::string>{"A1:D1", "A2:D2"}));
    EXPECT_EQ(s.cells, (std::map<std::string, std::string>{{"A1", "起始位置(m):1"},
                                                           {"A2", "起始位置(m):2"},
                                                           {"A9", "001"},
                                                           {"B9", "0.50"},
                                                           {"G9", "40.50"}}));
    // Numbers stay the texts they were written as: "001" keeps its zeros, "0.50" its
    // decimals.
    for (const auto& [ref, text] : s.isText)
        EXPECT_TRUE(text) << ref;
}

// Numbers are number cells in the format their range was given, before or after the value
// was set; a cell's own format wins over its column's; texts stay texts.
TEST(OfficeXlsx, NumbersAreNumberCellsInTheirFormats) {
    TempDir dir;
    Workbook w;
    // Three rows from B2 give B2:B4, formatted while still empty. B1 stays outside and keeps the
    // general format although it gets a number too.
    ASSERT_TRUE(w.cells->item(2, 2)->resize(3, 1)->setNumberFormat("0.00"));
    for (int r = 1; r <= 4; ++r)
        ASSERT_TRUE(w.cells->setItem(r, 2, 0.25 * r));
    // Here the value comes first and the format second. The format affects only the display, so
    // the file must keep 4.0133781 in full, not 4.013.
    ASSERT_TRUE(w.cells->setItem(1, 3, 4.0133781));
    ASSERT_TRUE(w.cells->item(1, 3)->setNumberFormat("0.000"));
    // Replaces the 1.0 the loop put in B4; the next line then replaces the column's "0.00" for
    // this cell alone.
    ASSERT_TRUE(w.cells->setItem(4, 2, 3.4028235e38));
    ASSERT_TRUE(w.cells->item(4, 2)->setNumberFormat("0.00E+00"));
    ASSERT_TRUE(w.cells->setItem(1, 1, "001"));
    ASSERT_TRUE(w.cells->setItem(2, 1, "--"));
    ASSERT_TRUE(w.book->saveAs(dir.file("n.xlsx"))) << w.excel->lastError();

    WrittenSheet s(dir.file("n.xlsx"));
    // These are the stored values, not what a spreadsheet displays: B2 is "0.5" in the file and
    // would show as 0.50.
    EXPECT_EQ(s.cells, (std::map<std::string, std::string>{{"A1", "001"},
                                                           {"A2", "--"},
                                                           {"B1", "0.25"},
                                                           {"B2", "0.5"},
                                                           {"B3", "0.75"},
                                                           {"B4", "3.4028235E+38"},
                                                           {"C1", "4.0133781"}}));
    EXPECT_EQ(s.isText, (std::map<std::string, bool>{{"A1", true},
                                                     {"A2", true},
                                                     {"B1", false},
                                                     {"B2", false},
                                                     {"B3", false},
                                                     {"B4", false},
                                                     {"C1", false}}));
    EXPECT_EQ(s.formats, (std::map<std::string, std::string>{{"A1", ""},
                                                             {"A2", ""},
                                                             {"B1", ""},
                                                             {"B2", "0.00"},
                                                             {"B3", "0.00"},
                                                             {"B4", "0.00E+00"},
                                                             {"C1", "0.000"}}));
    // Nothing hides the spreadsheet's own checks of the cells.
    EXPECT_EQ(s.sheetXml.find("ignoredError"), std::string::npos);
}

// The workbook names this program and its version as the application, the user as its
// creator, and the time it was written.
TEST(OfficeXlsx, TheWorkbookSaysWhoWroteItAndWhen) {
    TempDir dir;
    Workbook w;
    ASSERT_TRUE(w.cells->setItem(1, 1, "x"));
    // The clock is read on both sides of the save because the second may change during it; the
    // stamp may match either reading.
    const std::time_t before = std::time(nullptr);
    ASSERT_TRUE(w.book->saveAs(dir.file("p.xlsx"))) << w.excel->lastError();
    const std::time_t after = std::time(nullptr);

    WrittenSheet s(dir.file("p.xlsx"));
    EXPECT_NE(s.appXml.find("<Application>Vardex</Application>"), std::string::npos) << s.appXml;
    EXPECT_NE(s.appXml.find("<AppVersion>" + officeAppVersion() + "</AppVersion>"),
              std::string::npos)
        << s.appXml;
    const std::string user = officeUserName();
    // With no user name known there is nothing to compare, so the creator is left unchecked.
    if (!user.empty()) {
        EXPECT_NE(s.coreXml.find("<dc:creator>" + user + "</dc:creator>"), std::string::npos)
            << s.coreXml;
    }
    // Searched without the closing bracket, since the tag may carry attributes; the text starts
    // after the next '>'. The 20 characters taken are the length of YYYY-MM-DDThh:mm:ssZ.
    const std::size_t at = s.coreXml.find("<dcterms:modified");
    ASSERT_NE(at, std::string::npos);
    const std::string stamp = s.coreXml.substr(s.coreXml.find('>', at) + 1, 20);
    EXPECT_TRUE(stamp == w3cdtfTime(before) || stamp == w3cdtfTime(after)) << stamp;
}

TEST(OfficeXlsx, MergingKeepsTheTopLeftTextAndJoinsOverlappingRanges) {
    TempDir dir;
    Workbook w;
    // Each text spells its own row and column, "23" being row 2, column 3, so the result shows
    // which cell's text survived.
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c)
            w.cells->setItem(r, c, std::to_string(r) + std::to_string(c));
    ASSERT_TRUE(w.cells->item(1, 1)->resize(1, 2)->merge(false)); // A1:B1
    // The ranges share B1, so they become the one rectangle around both, A1:C2, and only "11"
    // remains of its six texts.
    ASSERT_TRUE(w.cells->item(1, 2)->resize(2, 2)->merge(false)); // B1:C2 touches A1:B1
    ASSERT_TRUE(w.cells->item(3, 1)->resize(1, 3)->merge(true));  // one row: A3:C3
    // C3 already belongs to A3:C3; the call succeeds and leaves that range alone.
    ASSERT_TRUE(w.cells->item(3, 3)->merge(false));               // a single cell: nothing
    ASSERT_TRUE(w.book->saveAs(dir.file("m.xlsx")));

    WrittenSheet s(dir.file("m.xlsx"));
    EXPECT_EQ(s.merges, (std::vector<std::string>{"A1:C2", "A3:C3"}));
    EXPECT_EQ(s.cells, (std::map<std::string, std::string>{{"A1", "11"}, {"A3", "31"}}));
}

TEST(OfficeXlsx, FailuresSayWhy) {
    TempDir dir;
    auto excel = createXlsxExcelApplication();
    // The failed call returns a null pointer and leaves its reason in lastError, the pattern the
    // rest of this test relies on.
    EXPECT_FALSE(excel->worksheets()); // no workbook yet
    EXPECT_EQ(excel->lastError(), "没有打开的工作簿。");

    Workbook w;
    EXPECT_TRUE(w.excel->worksheets()->item("SHEET1")); // names compare without case
    EXPECT_FALSE(w.excel->worksheets()->item("Sheet2"));
    std::string tooLong;
    for (int k = 0; k < 16; ++k)
        tooLong += "工作"; // 32 characters, one more than a sheet name holds
    // Refused in turn: an empty name, brackets, a slash, apostrophes at the ends, and a name that
    // is too long.
    for (const std::string& bad :
         {std::string(), std::string("a[1]"), std::string("a/b"), std::string("'quoted'"), tooLong})
        EXPECT_FALSE(w.sheet->setName(bad)) << bad;
    // Each of these characters takes 3 bytes in UTF-8, so 93 bytes are exactly 31 characters, the
    // longest name accepted.
    EXPECT_TRUE(w.sheet->setName(tooLong.substr(0, 31 * 3)));

    // Rows and columns count from 1. The next lines try one past the last row and one past the
    // last column, then the last cell itself, which must work.
    EXPECT_FALSE(w.cells->setItem(0, 1, "x"));
    EXPECT_FALSE(w.cells->setItem(1048577, 1, "x"));
    EXPECT_FALSE(w.cells->setItem(1, 16385, "x"));
    EXPECT_TRUE(w.cells->setItem(1048576, 16384, "XFD1048576"));
    // A range that would leave the sheet, or has no rows, comes back as null instead of being cut
    // to fit.
    EXPECT_FALSE(w.cells->item(1048576, 1)->resize(2, 1));
    EXPECT_FALSE(w.cells->item(1, 1)->resize(0, 4));

    // A number cell has no way to hold NaN or infinity, so both are refused when set.
    EXPECT_FALSE(w.cells->setItem(1, 1, std::nan("")));
    EXPECT_FALSE(w.cells->setItem(1, 1, HUGE_VAL));
    EXPECT_FALSE(w.cells->item(1, 1)->setNumberFormat(""));
    EXPECT_FALSE(w.cells->setNumberFormat("0.00")) << "every cell of the sheet";
    // A large block is still fine: 32767 rows by 7 columns, 229369 cells. Only the whole sheet is
    // refused above.
    EXPECT_TRUE(w.cells->item(1, 1)->resize(32767, 7)->setNumberFormat("0.00"));

    EXPECT_FALSE(w.book->saveAs(dir.file("no/such/folder/x.xlsx")));
    EXPECT_FALSE(w.excel->lastError().empty());
    EXPECT_EQ(w.excel->lastErrorKind(), vardex::WriteFailure::CannotCreate);

    const std::string target = dir.file("open.xlsx");
    std::ofstream(target) << "kept";
    // The lock file LibreOffice keeps beside an open document, its fields separated by commas. The
    // error message must name the holder from the first two. Both temporary streams close at the
    // end of their statements, so the files are complete before saveAs looks.
    std::ofstream(dir.file(".~lock.open.xlsx#")) << "李工,lab,李工,18.12.2024 10:00,file:///x;";
    EXPECT_FALSE(w.book->saveAs(target));
    EXPECT_EQ(w.excel->lastErrorKind(), vardex::WriteFailure::Locked);
    EXPECT_NE(w.excel->lastError().find("李工 (lab)"), std::string::npos) << w.excel->lastError();
    // The four bytes of "kept" are still there: a refused save must leave the existing file
    // untouched.
    EXPECT_EQ(TempDir::read(target).size(), 4u);
}
