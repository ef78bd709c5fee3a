/*
 * The fakes form a tree over one shared OfficeRecorder: the code under test starts at an
 * application object and walks down to documents, sheets, ranges and cells, and each object hands
 * the same recorder on by reference. Recorded calls go through record(), whose false turns into a
 * false or null result, and the application object reports the reason from the recorder. The
 * recorder must therefore outlive all the fakes. Steps that only narrow a range or pick a cell
 * write no line themselves; they lengthen the name that the next recorded line begins with.
 */
#pragma once
// A recording fake of the Word- and Excel-shaped objects: every call becomes one line of
// text in calls, in order, with its arguments ("Documents.Open(\"t.docx\", false, ...)",
// "Cells.Item(1, 1) = \"工程名称:x\""), and blocked says for each line whether the user's
// input was blocked while it was made. failWhen makes the first call whose line begins
// with a given text fail with a given reason, as the office program would report it.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ExcelAutomation.h"
#include "InputBlocker.h"
#include "WordAutomation.h"

namespace vardex::fixtures {

// Plain shared state behind the fakes. Entry i of blocked belongs to entry i of calls, as record()
// is where both grow.
class OfficeRecorder {
public:
    std::vector<std::string> calls;
    std::vector<bool> blocked;

    // Arms a single failure; arming again replaces the one before, and an empty prefix disarms it.
    // The match is on the start of the line, so "Cells.Item(1, 1" also hits "Cells.Item(1, 10)",
    // and "Documents" hits the plain Documents line before any Documents.Open.
    void failWhen(std::string callPrefix, std::string reason = "调用失败",
                  WriteFailure kind = WriteFailure::CallFailed) {
        m_failPrefix = std::move(callPrefix);
        m_failReason = std::move(reason);
        m_failKind = kind;
    }

    // Records call; false when it is the one to fail.
    bool record(std::string call) {
        // Decided before call is moved away below. A line shorter than the prefix compares
        // unequal, so it does not match.
        bool fail =
            !m_failPrefix.empty() && call.compare(0, m_failPrefix.size(), m_failPrefix) == 0;
        // The failing call is recorded as well, so a test can see what was tried last.
        calls.push_back(std::move(call));
        blocked.push_back(InputBlocker::isBlocking());
        if (fail) {
            // Disarmed after one hit: a retry of the same call succeeds.
            m_failPrefix.clear();
            // A later success does not clear this, so the last failure stays readable.
            lastError = m_failReason;
            lastKind = m_failKind;
        }
        return !fail;
    }

    // Puts text in quotes and writes a newline as a backslash and n, so one call stays one line.
    // Other bytes, quotes and UTF-8 included, go through unchanged.
    static std::string quoted(const std::string& text) {
        std::string out = "\"";
        for (char c : text)
            out += c == '\n' ? std::string("\\n") : std::string(1, c);
        return out + "\"";
    }
    static const char* flag(bool b) { return b ? "true" : "false"; }

    // Nine significant digits tell any two floats apart, and %g drops trailing zeros: 120.5 gives
    // 120.5, 400 gives 400, but 0.1f widened to double gives 0.100000001.
    static std::string number(double v) {
        char text[32];
        std::snprintf(text, sizeof text, "%.9g", v);
        return text;
    }

    std::string lastError;
    // Holds CallFailed even before anything failed, so it has meaning only after a recorded
    // failure.
    WriteFailure lastKind = WriteFailure::CallFailed;

private:
    std::string m_failPrefix, m_failReason;
    WriteFailure m_failKind = WriteFailure::CallFailed;
};

// --- Word ---------------------------------------------------------------------------------

class RecordedWordRange : public office::WordRange {
public:
    RecordedWordRange(OfficeRecorder& r, std::string name) : m_r(r), name(std::move(name)) {}
    bool setText(const std::string& text) override {
        return m_r.record(name + ".Text = " + OfficeRecorder::quoted(text));
    }

private:
    OfficeRecorder& m_r;

public:
    // Public because RecordedWordTables::add writes it into its own line.
    std::string name;
};

class RecordedWordCell : public office::WordCell {
public:
    RecordedWordCell(OfficeRecorder& r, std::string name) : m_r(r), m_name(std::move(name)) {}
    // Writes no line and cannot be made to fail. The call shows up later through the name, as in
    // Cell(1, 2).Range.Text = "x".
    std::shared_ptr<office::WordRange> range() override {
        return std::make_shared<RecordedWordRange>(m_r, m_name + ".Range");
    }

private:
    OfficeRecorder& m_r;
    std::string m_name;
};

class RecordedWordTable : public office::WordTable {
public:
    explicit RecordedWordTable(OfficeRecorder& r) : m_r(r) {}
    // Any row and column yields a cell; there are no bounds here. The line does not name the table
    // either, so with several tables the Tables.Add or Tables.Item line before it tells which one
    // is meant.
    std::shared_ptr<office::WordCell> cell(int row, int column) override {
        return std::make_shared<RecordedWordCell>(m_r, "Cell(" + std::to_string(row) + ", " +
                                                           std::to_string(column) + ")");
    }
    bool setHeadingFormat(int row, bool heading) override {
        return m_r.record("Rows(" + std::to_string(row) +
                          ").HeadingFormat = " + OfficeRecorder::flag(heading));
    }

private:
    OfficeRecorder& m_r;
};

class RecordedWordTables : public office::WordTables {
public:
    explicit RecordedWordTables(OfficeRecorder& r) : m_r(r) {}
    std::shared_ptr<office::WordTable> add(office::WordRange& at, int rows, int columns,
                                           int behavior, int autoFit) override {
        // The interface has no name to ask for, so the range is cast back to the fake; a range of
        // another class is written as "?". A range taken from the selection gives
        // Tables.Add(Selection.Range, 3, 4, 1, 0) for three rows, four columns, behavior 1 and
        // autoFit 0.
        auto* range = dynamic_cast<RecordedWordRange*>(&at);
        std::string call = "Tables.Add(" + (range ? range->name : std::string("?")) + ", " +
                           std::to_string(rows) + ", " + std::to_string(columns) + ", " +
                           std::to_string(behavior) + ", " + std::to_string(autoFit) + ")";
        if (!m_r.record(call))
            return nullptr;
        return std::make_shared<RecordedWordTable>(m_r);
    }
    // The index is only written down, not checked against the tables added so far.
    std::shared_ptr<office::WordTable> item(int index) override {
        if (!m_r.record("Tables.Item(" + std::to_string(index) + ")"))
            return nullptr;
        return std::make_shared<RecordedWordTable>(m_r);
    }

private:
    OfficeRecorder& m_r;
};

class RecordedWordSelection : public office::WordSelection {
public:
    explicit RecordedWordSelection(OfficeRecorder& r) : m_r(r) {}
    bool typeText(const std::string& text) override {
        return m_r.record("Selection.TypeText(" + OfficeRecorder::quoted(text) + ")");
    }
    std::shared_ptr<office::WordRange> range() override {
        if (!m_r.record("Selection.Range"))
            return nullptr;
        // The name carries the origin on, so setting its text reads Selection.Range.Text = "x".
        return std::make_shared<RecordedWordRange>(m_r, "Selection.Range");
    }

private:
    OfficeRecorder& m_r;
};

class RecordedWordDocument : public office::WordDocument {
public:
    explicit RecordedWordDocument(OfficeRecorder& r) : m_r(r) {}
    bool saveAs(const std::string& fileName, const office::WordSaveAsArgs& a) override {
        auto q = OfficeRecorder::quoted;
        std::string call = "ActiveDocument.SaveAs(" + q(fileName);
        // The order of this list is the order in the recorded line, which tests compare as text.
        // Arguments through to_string appear as digits, whereas Documents.Open writes true and
        // false.
        for (const std::string& v :
             {std::to_string(a.fileFormat), std::to_string(a.lockComments), q(a.password),
              std::to_string(a.addToRecentFiles), q(a.writePassword),
              std::to_string(a.readOnlyRecommended), std::to_string(a.embedTrueTypeFonts),
              std::to_string(a.saveNativePictureFormat), std::to_string(a.saveFormsData),
              std::to_string(a.saveAsAOCELetter), std::to_string(a.encoding),
              std::to_string(a.insertLineBreaks), std::to_string(a.allowSubstitutions),
              std::to_string(a.lineEnding), std::to_string(a.addBiDiMarks)})
            call += ", " + v;
        return m_r.record(call + ")");
    }
    bool save() override { return m_r.record("ActiveDocument.Save()"); }
    // Asking for the collection is a line of its own, ahead of the Tables.Add or Tables.Item line
    // that follows it.
    std::shared_ptr<office::WordTables> tables() override {
        if (!m_r.record("ActiveDocument.Tables"))
            return nullptr;
        return std::make_shared<RecordedWordTables>(m_r);
    }

private:
    OfficeRecorder& m_r;
};

class RecordedWordDocuments : public office::WordDocuments {
public:
    explicit RecordedWordDocuments(OfficeRecorder& r) : m_r(r) {}
    // A failure returns null, and no document object exists then.
    std::shared_ptr<office::WordDocument> open(const std::string& fileName,
                                               const office::WordOpenArgs& a) override {
        auto q = OfficeRecorder::quoted;
        auto f = OfficeRecorder::flag;
        // flag takes a bool, so whatever goes through it shows only as true or false. Passwords
        // are written out in quotes, which makes an empty one visible as "".
        std::string call = "Documents.Open(" + q(fileName) + ", " + f(a.confirmConversions) + ", " +
                           f(a.readOnly) + ", " + f(a.addToRecentFiles) + ", " +
                           q(a.passwordDocument) + ", " + q(a.passwordTemplate) + ", " +
                           f(a.revert) + ", " + q(a.writePasswordDocument) + ", " +
                           q(a.writePasswordTemplate) + ", " + f(a.format) + ", " + f(a.encoding) +
                           ", " + f(a.visible) + ")";
        if (!m_r.record(call))
            return nullptr;
        return std::make_shared<RecordedWordDocument>(m_r);
    }

private:
    OfficeRecorder& m_r;
};

// The root of the Word side. Each getter makes a new object and writes its line again, so the
// lines show whether the caller kept an object or asked for it twice.
class RecordedWordApplication : public office::WordApplication {
public:
    explicit RecordedWordApplication(OfficeRecorder& r) : m_r(r) {}
    bool setVisible(bool v) override {
        return m_r.record(std::string("Visible = ") + OfficeRecorder::flag(v));
    }
    std::shared_ptr<office::WordDocuments> documents() override {
        if (!m_r.record("Documents"))
            return nullptr;
        return std::make_shared<RecordedWordDocuments>(m_r);
    }
    // Gives the same kind of object as Documents.Open does; later lines read ActiveDocument either
    // way.
    std::shared_ptr<office::WordDocument> activeDocument() override {
        if (!m_r.record("ActiveDocument"))
            return nullptr;
        return std::make_shared<RecordedWordDocument>(m_r);
    }
    std::shared_ptr<office::WordSelection> selection() override {
        if (!m_r.record("Selection"))
            return nullptr;
        return std::make_shared<RecordedWordSelection>(m_r);
    }
    // Read from the recorder, so a failure in a range or table far below is reported here too.
    std::string lastError() const override { return m_r.lastError; }
    WriteFailure lastErrorKind() const override { return m_r.lastKind; }

private:
    OfficeRecorder& m_r;
};

// --- Excel --------------------------------------------------------------------------------

class RecordedExcelRange : public office::ExcelRange {
public:
    // The name grows with every step down: starting from Cells, item(2, 1), then resize(1, 4),
    // then merge(false) records the one line Cells.Item(2, 1).Resize(1, 4).Merge(0).
    RecordedExcelRange(OfficeRecorder& r, std::string name) : m_r(r), m_name(std::move(name)) {}
    // Text is quoted and the number of the overload below is not, so = "5" and = 5 tell a test
    // which of the two was called.
    bool setItem(int row, int column, const std::string& text) override {
        return m_r.record(m_name + ".Item(" + std::to_string(row) + ", " + std::to_string(column) +
                          ") = " + OfficeRecorder::quoted(text));
    }
    bool setItem(int row, int column, double value) override {
        return m_r.record(m_name + ".Item(" + std::to_string(row) + ", " + std::to_string(column) +
                          ") = " + OfficeRecorder::number(value));
    }
    bool setNumberFormat(const std::string& format) override {
        return m_r.record(m_name + ".NumberFormat = " + OfficeRecorder::quoted(format));
    }
    // Like resize below, this writes no line and always succeeds; to fail such a path, arm the
    // call made on the resulting range.
    std::shared_ptr<office::ExcelRange> item(int row, int column) override {
        return std::make_shared<RecordedExcelRange>(m_r, m_name + ".Item(" + std::to_string(row) +
                                                             ", " + std::to_string(column) + ")");
    }
    std::shared_ptr<office::ExcelRange> resize(int rows, int columns) override {
        return std::make_shared<RecordedExcelRange>(
            m_r, m_name + ".Resize(" + std::to_string(rows) + ", " + std::to_string(columns) + ")");
    }
    // Written as 1 or 0, unlike the true and false of the other flags.
    bool merge(bool across) override {
        return m_r.record(m_name + ".Merge(" + (across ? "1" : "0") + ")");
    }

private:
    OfficeRecorder& m_r;
    std::string m_name;
};

class RecordedExcelWorksheet : public office::ExcelWorksheet {
public:
    explicit RecordedExcelWorksheet(OfficeRecorder& r) : m_r(r) {}
    bool setName(const std::string& name) override {
        return m_r.record("Worksheet.Name = " + OfficeRecorder::quoted(name));
    }
    // The range always starts out as Cells, without the sheet's name, so cell lines of two sheets
    // look alike and only their place in calls separates them.
    std::shared_ptr<office::ExcelRange> cells() override {
        if (!m_r.record("Worksheet.Cells"))
            return nullptr;
        return std::make_shared<RecordedExcelRange>(m_r, "Cells");
    }

private:
    OfficeRecorder& m_r;
};

class RecordedExcelWorksheets : public office::ExcelWorksheets {
public:
    explicit RecordedExcelWorksheets(OfficeRecorder& r) : m_r(r) {}
    // Any name finds a sheet unless this line was armed to fail, so a test of a missing sheet arms
    // Worksheets.Item.
    std::shared_ptr<office::ExcelWorksheet> item(const std::string& name) override {
        if (!m_r.record("Worksheets.Item(" + OfficeRecorder::quoted(name) + ")"))
            return nullptr;
        return std::make_shared<RecordedExcelWorksheet>(m_r);
    }
    std::shared_ptr<office::ExcelWorksheet> addLast() override {
        if (!m_r.record("Worksheets.Add(After:=Worksheets(Worksheets.Count))"))
            return nullptr;
        return std::make_shared<RecordedExcelWorksheet>(m_r);
    }

private:
    OfficeRecorder& m_r;
};

// Arm its failure with "Workbook.SaveAs": a bare "Workbook" would already match the Workbooks
// line.
class RecordedExcelWorkbook : public office::ExcelWorkbook {
public:
    explicit RecordedExcelWorkbook(OfficeRecorder& r) : m_r(r) {}
    bool saveAs(const std::string& fileName) override {
        return m_r.record("Workbook.SaveAs(" + OfficeRecorder::quoted(fileName) + ")");
    }

private:
    OfficeRecorder& m_r;
};

class RecordedExcelWorkbooks : public office::ExcelWorkbooks {
public:
    explicit RecordedExcelWorkbooks(OfficeRecorder& r) : m_r(r) {}
    std::shared_ptr<office::ExcelWorkbook> add(bool t) override {
        if (!m_r.record(std::string("Workbooks.Add(") + OfficeRecorder::flag(t) + ")"))
            return nullptr;
        return std::make_shared<RecordedExcelWorkbook>(m_r);
    }

private:
    OfficeRecorder& m_r;
};

// The root of the Excel side, with the same rules as the Word one: null or false on failure, and
// the reason taken from the recorder.
class RecordedExcelApplication : public office::ExcelApplication {
public:
    explicit RecordedExcelApplication(OfficeRecorder& r) : m_r(r) {}
    std::shared_ptr<office::ExcelWorkbooks> workbooks() override {
        if (!m_r.record("Workbooks"))
            return nullptr;
        return std::make_shared<RecordedExcelWorkbooks>(m_r);
    }
    bool setVisible(bool v) override {
        return m_r.record(std::string("Visible = ") + OfficeRecorder::flag(v));
    }
    // Reached from the application and not from a workbook, so the line carries no workbook name.
    std::shared_ptr<office::ExcelWorksheets> worksheets() override {
        if (!m_r.record("Worksheets"))
            return nullptr;
        return std::make_shared<RecordedExcelWorksheets>(m_r);
    }
    std::string lastError() const override { return m_r.lastError; }
    WriteFailure lastErrorKind() const override { return m_r.lastKind; }

private:
    OfficeRecorder& m_r;
};

} // namespace vardex::fixtures
