#pragma once
// The word processor's objects as the report export drives them: the application, its
// open documents, the selection (the insertion point), ranges, the document's tables and
// their cells. The members and their arguments are those of Word's automation objects, so
// an export reads as the call sequence it makes; a backend turns the calls into a file
// (DocxWordApplication) and a recorder into a list of calls (the tests').
//
// Objects are reference-counted like automation objects: each getter hands out a shared
// pointer that the caller drops when it is done. A call that fails returns false or a null
// pointer and leaves its reason, in the user's words, in the application's lastError().
// Texts are UTF-8. Rows, columns and indexes count from 1.

#include <memory>
#include <string>

#include "WriteResult.h"

namespace vardex::office {

// The named arguments of Documents.Open after the file name, in Word's order, with the
// values the report uses: not read-only, no passwords. Format, Encoding and Visible are
// passed as the automation boolean true.
struct WordOpenArgs {
    bool confirmConversions = false;
    bool readOnly = false;
    bool addToRecentFiles = false;
    std::string passwordDocument;
    std::string passwordTemplate;
    bool revert = false;
    std::string writePasswordDocument;
    std::string writePasswordTemplate;
    bool format = true;
    bool encoding = true;
    bool visible = true;
};

// The named arguments of Document.SaveAs after the file name, in Word's order, with the
// values the report uses: the document format, added to the recent files, no passwords.
struct WordSaveAsArgs {
    int fileFormat = 0; // 0: the word processor's own document format
    int lockComments = 0;
    std::string password;
    int addToRecentFiles = 1;
    std::string writePassword;
    int readOnlyRecommended = 0;
    int embedTrueTypeFonts = 0;
    int saveNativePictureFormat = 0;
    int saveFormsData = 0;
    int saveAsAOCELetter = 0;
    int encoding = 0;
    int insertLineBreaks = 0;
    int allowSubstitutions = 0;
    int lineEnding = 0;
    int addBiDiMarks = 0;
};

// Tables.Add behaviours: 1 gives a table with borders that fits itself; auto-fit 2 spreads
// it over the width between the margins.
constexpr int kWordTableBehavior = 1;
constexpr int kWordAutoFitWindow = 2;

// A stretch of the document; a collapsed range is an insertion point.
class WordRange {
public:
    virtual ~WordRange() = default;
    // Range.Text = text: the range's contents become text ('\n' starts a new paragraph).
    virtual bool setText(const std::string& text) = 0;
};

class WordCell {
public:
    virtual ~WordCell() = default;
    // Cell.Range: the cell's contents.
    virtual std::shared_ptr<WordRange> range() = 0;
};

class WordTable {
public:
    virtual ~WordTable() = default;
    // Table.Cell(row, column).
    virtual std::shared_ptr<WordCell> cell(int row, int column) = 0;
    // Table.Rows(row).HeadingFormat = heading: the row repeats at the top of every page the
    // table runs onto (heading rows stand at the table's top).
    virtual bool setHeadingFormat(int row, bool heading) = 0;
};

class WordTables {
public:
    virtual ~WordTables() = default;
    // Tables.Add(range, rows, columns, defaultTableBehavior, autoFitBehavior): a new table
    // at the range, empty cells.
    virtual std::shared_ptr<WordTable> add(WordRange& at, int rows, int columns,
                                           int defaultTableBehavior, int autoFitBehavior) = 0;
    // Tables.Item(index): the document's index-th table in reading order.
    virtual std::shared_ptr<WordTable> item(int index) = 0;
};

class WordSelection {
public:
    virtual ~WordSelection() = default;
    // Selection.TypeText: inserts text at the insertion point and moves it behind the text;
    // '\n' ends the paragraph.
    virtual bool typeText(const std::string& text) = 0;
    // Selection.Range: the insertion point.
    virtual std::shared_ptr<WordRange> range() = 0;
};

class WordDocument {
public:
    virtual ~WordDocument() = default;
    // Document.SaveAs: writes the document as it is now to fileName, which it is then saved
    // under.
    virtual bool saveAs(const std::string& fileName, const WordSaveAsArgs& args) = 0;
    // Document.Save: writes the document to the name it was last saved under.
    virtual bool save() = 0;
    virtual std::shared_ptr<WordTables> tables() = 0;
};

class WordDocuments {
public:
    virtual ~WordDocuments() = default;
    // Documents.Open: opens fileName; the document becomes the active one with the
    // insertion point at its start.
    virtual std::shared_ptr<WordDocument> open(const std::string& fileName,
                                               const WordOpenArgs& args) = 0;
};

// "Word.Application".
class WordApplication {
public:
    virtual ~WordApplication() = default;
    virtual bool setVisible(bool visible) = 0;
    virtual std::shared_ptr<WordDocuments> documents() = 0;
    // Null (with lastError) when no document is open.
    virtual std::shared_ptr<WordDocument> activeDocument() = 0;
    virtual std::shared_ptr<WordSelection> selection() = 0;
    // Why the last failed call failed.
    virtual std::string lastError() const = 0;
    // What kind of failure it was: a save names why the file could not be written (locked by
    // another program, a full disk, ...); any other call gives CallFailed.
    virtual WriteFailure lastErrorKind() const = 0;
};

} // namespace vardex::office
