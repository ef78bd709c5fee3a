#include "DocxWordApplication.h"

#include <ctime>
#include <pugixml.hpp>
#include <random>
#include <string_view>
#include <vector>

#include "AtomicFile.h"
#include "OfficeFileLock.h"
#include "OfficePackage.h"
#include "OfficeProperties.h"
#include "OfficeText.h"
#include "TextFormat.h"

namespace vardex::office {

namespace {

constexpr const char* kWordNamespace =
    "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr const char* kOfficeDocumentRelation =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
constexpr int kMaxTableRows = 65536;
constexpr int kMaxTableColumns = 63;
// Markup nested deeper than this is refused: a document of tables within tables stays far
// below it, and walking or removing a deeper tree would run out of stack.
constexpr int kMaxNesting = 1000;
// The width between the margins of an A4 page with Word's margins, when a document gives
// none: 11906 − 2 × 1800 twips.
constexpr int kDefaultTextWidth = 8306;

// What every object of one application shares: the reason of the last failure and the
// active document.
struct Session {
    std::string lastError;
    WriteFailure lastKind = WriteFailure::CallFailed;
    std::shared_ptr<class DocxDocument> active;
    bool visible = false;

    bool fail(std::string reason, WriteFailure kind = WriteFailure::CallFailed) {
        lastError = std::move(reason);
        lastKind = kind;
        return false;
    }
};

struct StringWriter : pugi::xml_writer {
    std::string out;
    void write(const void* data, size_t size) override {
        out.append(static_cast<const char*>(data), size);
    }
};

// A place in the text: in front of `before` inside `paragraph`, at its end when before is
// null. Inserting there keeps the place behind what was inserted.
struct TextPoint {
    pugi::xml_node paragraph;
    pugi::xml_node before;
};

// Why the tree below root cannot be edited and written as a document, or null: markup
// nested deeper than kMaxNesting, or a name or text that is not XML text (invalid UTF-8, a
// control character), which the word processor refuses to open. Walked without recursion.
const char* treeFault(pugi::xml_node root) {
    auto isClean = [](pugi::xml_node n) {
        if (!isXmlText(n.name()) || !isXmlText(n.value()))
            return false;
        for (pugi::xml_attribute a : n.attributes())
            if (!isXmlText(a.name()) || !isXmlText(a.value()))
                return false;
        return true;
    };
    int depth = 1;
    for (pugi::xml_node n = root.first_child(); n;) {
        if (depth > kMaxNesting)
            return "文档正文的嵌套层次太深。";
        if (!isClean(n))
            return "文档正文含有无效的字符。";
        if (pugi::xml_node child = n.first_child()) {
            n = child;
            ++depth;
            continue;
        }
        while (n != root && !n.next_sibling()) {
            n = n.parent();
            --depth;
        }
        if (n == root)
            break;
        n = n.next_sibling();
    }
    return nullptr;
}

int intAttribute(pugi::xml_node node, const std::string& name, int fallback) {
    pugi::xml_attribute a = node.attribute(name.c_str());
    return a ? a.as_int(fallback) : fallback;
}

// A table made by Tables.Add. Its rows are not markup in the tree: they are written from
// these texts when the document is saved, so that a table of 32 767 rows costs a string per
// cell instead of a tree of a million nodes. In the tree it stands as its properties and its
// grid, with a marker where the rows go.
struct MadeTable {
    pugi::xml_node node;
    int rows = 0;
    int columns = 0;
    std::string cellWidth;          // of every cell, twips
    std::vector<std::string> texts; // row after row; cleaned, as setText was given them
    std::vector<char> heading;      // per row: repeated at the top of every page
};

// One table cell: a cell of the tree, or one of a made table.
struct CellRef {
    pugi::xml_node cell;
    MadeTable* made = nullptr;
    std::size_t index = 0; // in made->texts
};

class DocxDocument : public WordDocument, public std::enable_shared_from_this<DocxDocument> {
public:
    explicit DocxDocument(std::shared_ptr<Session> session) : m_session(std::move(session)) {}

    bool load(const std::string& path, bool readOnly);

    bool saveAs(const std::string& fileName, const WordSaveAsArgs& args) override;
    bool save() override;
    std::shared_ptr<WordTables> tables() override;

    Session& session() { return *m_session; }
    TextPoint& selection() { return m_selection; }

    void insertText(TextPoint& at, std::string_view text);
    pugi::xml_node addTable(TextPoint& at, int rows, int columns, int autoFitBehavior);
    // The tables of the body in reading order, tables inside tables not counted.
    std::vector<pugi::xml_node> topLevelTables() const;
    // The made table that node stands for, or null for a table of the tree.
    MadeTable* madeTable(pugi::xml_node node) const;
    void setCellText(const CellRef& cell, std::string_view text);
    // Row (from 1) of a table repeated at the top of every page.
    bool setHeadingRow(pugi::xml_node table, int row, bool heading);

    const std::string& tr() const { return m_tr; }
    const std::string& tc() const { return m_tc; }

private:
    std::string w(const char* local) const { return m_prefix + local; }
    pugi::xml_node insertAt(TextPoint& at, const std::string& name);
    void insertRun(TextPoint& at, std::string_view text);
    // Ends the paragraph at `at`: what stands before it becomes a paragraph of its own.
    void splitParagraph(TextPoint& at);
    bool hasContentBefore(const TextPoint& at) const;
    void collectTables(pugi::xml_node node, std::vector<pugi::xml_node>& out) const;
    // The main part's XML: the tree with the made tables' rows in their places.
    std::string mainPartXml();
    void appendMadeRows(std::string& out, const MadeTable& table) const;
    void appendCellParagraphs(std::string& out, std::string_view text) const;
    bool write(const std::string& path);

    std::shared_ptr<Session> m_session;
    OfficePackage m_package;
    std::string m_mainPart = "word/document.xml";
    pugi::xml_document m_xml;
    pugi::xml_node m_body;
    std::string m_prefix; // of the WordprocessingML namespace, "w:" in every Word file
    std::string m_savedPath;
    bool m_readOnly = false;
    TextPoint m_selection;
    int m_textWidth = kDefaultTextWidth;
    std::vector<std::unique_ptr<MadeTable>> m_made;
    // Marks a made table's rows in the written tree: a processing instruction, which a
    // template cannot hold (they are dropped when it is read), with a name of this document.
    std::string m_rowsMarker;
    // Element names with the document's prefix.
    std::string m_p, m_pPr, m_rPr, m_r, m_t, m_tab, m_tbl, m_tr, m_tc, m_sectPr;
};

// A range: an insertion point, or the contents of one table cell.
class DocxRange : public WordRange {
public:
    DocxRange(std::shared_ptr<DocxDocument> doc, TextPoint point)
        : m_doc(std::move(doc)), m_point(point) {}
    DocxRange(std::shared_ptr<DocxDocument> doc, CellRef cell)
        : m_doc(std::move(doc)), m_cell(cell), m_isCell(true) {}

    bool setText(const std::string& text) override {
        if (m_isCell)
            m_doc->setCellText(m_cell, text);
        else
            m_doc->insertText(m_point, text);
        return true;
    }

    DocxDocument& document() const { return *m_doc; }
    bool isCell() const { return m_isCell; }
    TextPoint& point() { return m_point; }

private:
    std::shared_ptr<DocxDocument> m_doc;
    TextPoint m_point;
    CellRef m_cell;
    bool m_isCell = false;
};

class DocxCell : public WordCell {
public:
    DocxCell(std::shared_ptr<DocxDocument> doc, CellRef cell)
        : m_doc(std::move(doc)), m_cell(cell) {}
    std::shared_ptr<WordRange> range() override {
        return std::make_shared<DocxRange>(m_doc, m_cell);
    }

private:
    std::shared_ptr<DocxDocument> m_doc;
    CellRef m_cell;
};

class DocxTable : public WordTable {
public:
    DocxTable(std::shared_ptr<DocxDocument> doc, pugi::xml_node table)
        : m_doc(std::move(doc)), m_table(table), m_made(m_doc->madeTable(table)) {}

    std::shared_ptr<WordCell> cell(int row, int column) override {
        if (m_made) {
            if (row < 1 || row > m_made->rows || column < 1 || column > m_made->columns)
                return noCell(row, column);
            return std::make_shared<DocxCell>(
                m_doc, CellRef{{},
                               m_made,
                               std::size_t(row - 1) * std::size_t(m_made->columns) +
                                   std::size_t(column - 1)});
        }
        if (!m_indexed) {
            // Rows and their cells once, so that filling a table of thousands of rows
            // finds each cell at once.
            for (pugi::xml_node r = m_table.child(m_doc->tr().c_str()); r;
                 r = r.next_sibling(m_doc->tr().c_str())) {
                std::vector<pugi::xml_node>& cells = m_rows.emplace_back();
                for (pugi::xml_node c = r.child(m_doc->tc().c_str()); c;
                     c = c.next_sibling(m_doc->tc().c_str()))
                    cells.push_back(c);
            }
            m_indexed = true;
        }
        if (row < 1 || row > int(m_rows.size()) || column < 1 ||
            column > int(m_rows[row - 1].size()))
            return noCell(row, column);
        return std::make_shared<DocxCell>(m_doc, CellRef{m_rows[row - 1][column - 1]});
    }

    bool setHeadingFormat(int row, bool heading) override {
        return m_doc->setHeadingRow(m_table, row, heading);
    }

private:
    std::shared_ptr<WordCell> noCell(int row, int column) {
        m_doc->session().fail(strprintf("表格中没有第%d行第%d列的单元格。", row, column));
        return nullptr;
    }

    std::shared_ptr<DocxDocument> m_doc;
    pugi::xml_node m_table;
    MadeTable* m_made; // owned by the document, which this table keeps alive
    bool m_indexed = false;
    std::vector<std::vector<pugi::xml_node>> m_rows;
};

class DocxTables : public WordTables {
public:
    explicit DocxTables(std::shared_ptr<DocxDocument> doc) : m_doc(std::move(doc)) {}

    std::shared_ptr<WordTable> add(WordRange& at, int rows, int columns, int defaultTableBehavior,
                                   int autoFitBehavior) override {
        (void)defaultTableBehavior; // every table gets borders
        auto* range = dynamic_cast<DocxRange*>(&at);
        if (!range || &range->document() != m_doc.get()) {
            m_doc->session().fail("插入表格的位置不在这个文档中。");
            return nullptr;
        }
        if (range->isCell()) {
            m_doc->session().fail("只能在插入点添加表格。");
            return nullptr;
        }
        if (rows < 1 || rows > kMaxTableRows || columns < 1 || columns > kMaxTableColumns) {
            m_doc->session().fail(strprintf("无法添加%d行%d列的表格。", rows, columns));
            return nullptr;
        }
        pugi::xml_node table = m_doc->addTable(range->point(), rows, columns, autoFitBehavior);
        return std::make_shared<DocxTable>(m_doc, table);
    }

    std::shared_ptr<WordTable> item(int index) override {
        std::vector<pugi::xml_node> tables = m_doc->topLevelTables();
        if (index < 1 || index > int(tables.size())) {
            m_doc->session().fail(strprintf("文档中没有第%d个表格。", index));
            return nullptr;
        }
        return std::make_shared<DocxTable>(m_doc, tables[index - 1]);
    }

private:
    std::shared_ptr<DocxDocument> m_doc;
};

class DocxSelection : public WordSelection {
public:
    explicit DocxSelection(std::shared_ptr<DocxDocument> doc) : m_doc(std::move(doc)) {}
    bool typeText(const std::string& text) override {
        m_doc->insertText(m_doc->selection(), text);
        return true;
    }
    std::shared_ptr<WordRange> range() override {
        return std::make_shared<DocxRange>(m_doc, m_doc->selection());
    }

private:
    std::shared_ptr<DocxDocument> m_doc;
};

class DocxDocuments : public WordDocuments {
public:
    explicit DocxDocuments(std::shared_ptr<Session> session) : m_session(std::move(session)) {}
    std::shared_ptr<WordDocument> open(const std::string& fileName,
                                       const WordOpenArgs& args) override {
        if (!args.passwordDocument.empty() || !args.writePasswordDocument.empty()) {
            m_session->fail("不支持带密码的文档。");
            return nullptr;
        }
        auto doc = std::make_shared<DocxDocument>(m_session);
        if (!doc->load(fileName, args.readOnly))
            return nullptr;
        m_session->active = doc;
        return doc;
    }

private:
    std::shared_ptr<Session> m_session;
};

class DocxApplication : public WordApplication {
public:
    DocxApplication() : m_session(std::make_shared<Session>()) {}
    ~DocxApplication() override { m_session->active.reset(); }

    bool setVisible(bool visible) override {
        m_session->visible = visible;
        return true;
    }
    std::shared_ptr<WordDocuments> documents() override {
        return std::make_shared<DocxDocuments>(m_session);
    }
    std::shared_ptr<WordDocument> activeDocument() override {
        if (!m_session->active)
            m_session->fail("没有打开的文档。");
        return m_session->active;
    }
    std::shared_ptr<WordSelection> selection() override {
        if (!m_session->active) {
            m_session->fail("没有打开的文档。");
            return nullptr;
        }
        return std::make_shared<DocxSelection>(m_session->active);
    }
    std::string lastError() const override { return m_session->lastError; }
    WriteFailure lastErrorKind() const override { return m_session->lastKind; }

private:
    std::shared_ptr<Session> m_session;
};

// --- the document -----------------------------------------------------------------------

bool DocxDocument::load(const std::string& path, bool readOnly) {
    std::string error;
    if (!m_package.readFile(path, &error))
        return m_session->fail(error);
    auto damaged = [&](const std::string& why) {
        return m_session->fail(
            strprintf("“%s”不是有效的Word文档(.docx):%s", path.c_str(), why.c_str()));
    };

    // The main part is the one the package's relationships name.
    if (const std::string* rels = m_package.find("_rels/.rels")) {
        pugi::xml_document r;
        if (r.load_buffer(rels->data(), rels->size())) {
            for (pugi::xml_node rel : r.document_element().children()) {
                if (std::string_view(rel.attribute("Type").value()) == kOfficeDocumentRelation) {
                    std::string target = rel.attribute("Target").value();
                    if (!target.empty() && target[0] == '/')
                        target.erase(0, 1);
                    if (!target.empty())
                        m_mainPart = target;
                    break;
                }
            }
        }
    }
    const std::string* main = m_package.find(m_mainPart);
    if (!main)
        return damaged("缺少文档正文。");
    pugi::xml_parse_result parsed = m_xml.load_buffer(
        main->data(), main->size(),
        pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata, pugi::encoding_utf8);
    if (!parsed)
        return damaged(strprintf("文档正文已损坏(%s)。", parsed.description()));
    if (const char* fault = treeFault(m_xml))
        return damaged(fault);

    pugi::xml_node root = m_xml.document_element();
    std::string rootName = root.name();
    m_prefix.clear();
    bool found = false;
    for (pugi::xml_attribute a : root.attributes()) {
        std::string_view name = a.name();
        if (std::string_view(a.value()) != kWordNamespace)
            continue;
        if (name == "xmlns") {
            found = true;
            break;
        }
        if (name.substr(0, 6) == "xmlns:") {
            m_prefix = std::string(name.substr(6)) + ":";
            found = true;
            break;
        }
    }
    if (!found || rootName != w("document"))
        return damaged("文档正文不是Word的格式。");
    m_p = w("p");
    m_pPr = w("pPr");
    m_rPr = w("rPr");
    m_r = w("r");
    m_t = w("t");
    m_tab = w("tab");
    m_tbl = w("tbl");
    m_tr = w("tr");
    m_tc = w("tc");
    m_sectPr = w("sectPr");
    m_body = root.child(w("body").c_str());
    if (!m_body)
        return damaged("缺少文档正文。");

    if (pugi::xml_node sect = m_body.child(m_sectPr.c_str())) {
        // In a wider type: a damaged file's sizes may be anything an int holds.
        long long width = intAttribute(sect.child(w("pgSz").c_str()), w("w"), 11906);
        pugi::xml_node margins = sect.child(w("pgMar").c_str());
        width -= static_cast<long long>(intAttribute(margins, w("left"), 1800)) +
                 intAttribute(margins, w("right"), 1800);
        if (width > 1000 && width < 100000)
            m_textWidth = int(width);
    }

    // The insertion point: the start of the first paragraph (made when there is none).
    pugi::xml_node first = m_body.child(m_p.c_str());
    if (!first) {
        pugi::xml_node sect = m_body.child(m_sectPr.c_str());
        first =
            sect ? m_body.insert_child_before(m_p.c_str(), sect) : m_body.append_child(m_p.c_str());
    }
    pugi::xml_node start = first.first_child();
    while (start && m_pPr == start.name())
        start = start.next_sibling();
    m_selection = {first, start};
    m_readOnly = readOnly;
    m_savedPath = path; // Save writes back to the opened file, SaveAs to another

    return true;
}

pugi::xml_node DocxDocument::insertAt(TextPoint& at, const std::string& name) {
    return at.before ? at.paragraph.insert_child_before(name.c_str(), at.before)
                     : at.paragraph.append_child(name.c_str());
}

void DocxDocument::insertRun(TextPoint& at, std::string_view text) {
    pugi::xml_node run = insertAt(at, m_r);
    // Typed text takes the character formatting of the paragraph's mark.
    if (pugi::xml_node mark = at.paragraph.child(m_pPr.c_str()).child(m_rPr.c_str())) {
        pugi::xml_node props = run.append_copy(mark);
        for (const char* local : {"ins", "del", "moveFrom", "moveTo", "rPrChange"})
            props.remove_child(w(local).c_str());
    }
    std::size_t from = 0;
    while (from <= text.size()) {
        std::size_t tab = text.find('\t', from);
        std::string_view piece =
            text.substr(from, tab == std::string_view::npos ? std::string_view::npos : tab - from);
        if (!piece.empty()) {
            pugi::xml_node t = run.append_child(m_t.c_str());
            t.append_attribute("xml:space") = "preserve";
            t.append_child(pugi::node_pcdata).set_value(std::string(piece).c_str());
        }
        if (tab == std::string_view::npos)
            break;
        run.append_child(m_tab.c_str());
        from = tab + 1;
    }
}

void DocxDocument::splitParagraph(TextPoint& at) {
    pugi::xml_node p = at.paragraph;
    pugi::xml_node head = p.parent().insert_child_before(m_p.c_str(), p);
    if (pugi::xml_node props = p.child(m_pPr.c_str())) {
        // The section break, if any, stays with the paragraph that ends the section.
        head.append_copy(props).remove_child(m_sectPr.c_str());
    }
    for (pugi::xml_node c = p.first_child(); c && c != at.before;) {
        pugi::xml_node next = c.next_sibling();
        if (m_pPr != c.name())
            head.append_move(c);
        c = next;
    }
}

bool DocxDocument::hasContentBefore(const TextPoint& at) const {
    for (pugi::xml_node c = at.paragraph.first_child(); c && c != at.before; c = c.next_sibling())
        if (m_pPr != c.name())
            return true;
    return false;
}

void DocxDocument::insertText(TextPoint& at, std::string_view text) {
    const std::string clean = cleanOfficeText(text);
    std::string_view rest = clean;
    while (true) {
        std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        if (!line.empty())
            insertRun(at, line);
        if (end == std::string_view::npos)
            break;
        splitParagraph(at);
        rest.remove_prefix(end + 1);
    }
}

pugi::xml_node DocxDocument::addTable(TextPoint& at, int rows, int columns, int autoFitBehavior) {
    if (hasContentBefore(at))
        splitParagraph(at);
    pugi::xml_node table = at.paragraph.parent().insert_child_before(m_tbl.c_str(), at.paragraph);
    const int columnWidth = m_textWidth / columns;
    auto attr = [&](pugi::xml_node n, const char* local, const char* value) {
        n.append_attribute(w(local).c_str()) = value;
    };

    pugi::xml_node props = table.append_child(w("tblPr").c_str());
    pugi::xml_node width = props.append_child(w("tblW").c_str());
    if (autoFitBehavior == kWordAutoFitWindow) {
        attr(width, "w", "5000");
        attr(width, "type", "pct");
    } else if (autoFitBehavior == 1) { // fit the contents
        attr(width, "w", "0");
        attr(width, "type", "auto");
    } else {
        attr(width, "w", std::to_string(columnWidth * columns).c_str());
        attr(width, "type", "dxa");
    }
    pugi::xml_node borders = props.append_child(w("tblBorders").c_str());
    for (const char* side : {"top", "left", "bottom", "right", "insideH", "insideV"}) {
        pugi::xml_node b = borders.append_child(w(side).c_str());
        attr(b, "val", "single");
        attr(b, "sz", "4");
        attr(b, "space", "0");
        attr(b, "color", "auto");
    }
    pugi::xml_node layout = props.append_child(w("tblLayout").c_str());
    attr(layout, "type", autoFitBehavior == 0 ? "fixed" : "autofit");
    pugi::xml_node look = props.append_child(w("tblLook").c_str());
    attr(look, "val", "04A0");

    pugi::xml_node grid = table.append_child(w("tblGrid").c_str());
    const std::string widthText = std::to_string(columnWidth);
    for (int c = 0; c < columns; ++c)
        attr(grid.append_child(w("gridCol").c_str()), "w", widthText.c_str());

    // The rows: written from the made table at the save.
    if (m_rowsMarker.empty()) {
        std::random_device random;
        m_rowsMarker = strprintf("vardex-rows-%08x%08x", random(), random());
    }
    pugi::xml_node marker = table.append_child(pugi::node_pi);
    marker.set_name(m_rowsMarker.c_str());
    marker.set_value(std::to_string(m_made.size()).c_str());
    auto made = std::make_unique<MadeTable>();
    made->node = table;
    made->rows = rows;
    made->columns = columns;
    made->cellWidth = widthText;
    made->texts.resize(std::size_t(rows) * std::size_t(columns));
    made->heading.assign(std::size_t(rows), 0);
    m_made.push_back(std::move(made));
    return table;
}

MadeTable* DocxDocument::madeTable(pugi::xml_node node) const {
    for (const auto& made : m_made)
        if (made->node == node)
            return made.get();
    return nullptr;
}

bool DocxDocument::setHeadingRow(pugi::xml_node table, int row, bool heading) {
    if (MadeTable* made = madeTable(table)) {
        if (row < 1 || row > made->rows)
            return m_session->fail(strprintf("表格中没有第%d行。", row));
        made->heading[std::size_t(row - 1)] = heading;
        return true;
    }
    pugi::xml_node tr = table.child(m_tr.c_str());
    for (int r = 1; tr && r < row; ++r)
        tr = tr.next_sibling(m_tr.c_str());
    if (row < 1 || !tr)
        return m_session->fail(strprintf("表格中没有第%d行。", row));
    const std::string trPr = w("trPr"), tblHeader = w("tblHeader");
    pugi::xml_node props = tr.child(trPr.c_str());
    if (heading) {
        if (!props)
            props = tr.prepend_child(trPr.c_str());
        if (!props.child(tblHeader.c_str()))
            props.append_child(tblHeader.c_str());
    } else if (props) {
        props.remove_child(tblHeader.c_str());
    }
    return true;
}

void DocxDocument::collectTables(pugi::xml_node node, std::vector<pugi::xml_node>& out) const {
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element || m_p == c.name())
            continue;
        if (m_tbl == c.name())
            out.push_back(c);
        else
            collectTables(c, out); // content controls and custom markup around tables
    }
}

std::vector<pugi::xml_node> DocxDocument::topLevelTables() const {
    std::vector<pugi::xml_node> tables;
    collectTables(m_body, tables);
    return tables;
}

void DocxDocument::setCellText(const CellRef& ref, std::string_view text) {
    if (ref.made) {
        ref.made->texts[ref.index] = cleanOfficeText(text);
        return;
    }
    pugi::xml_node cell = ref.cell;
    // The cell's first paragraph lends its formatting to the new contents.
    pugi::xml_node fresh = cell.append_child(m_p.c_str());
    if (pugi::xml_node props = cell.child(m_p.c_str()).child(m_pPr.c_str()))
        fresh.append_copy(props);
    const std::string tcPr = w("tcPr");
    for (pugi::xml_node c = cell.first_child(); c != fresh;) {
        pugi::xml_node next = c.next_sibling();
        if (tcPr != c.name())
            cell.remove_child(c);
        c = next;
    }
    TextPoint end{fresh, pugi::xml_node()};
    insertText(end, text);
}

namespace {

void appendEscaped(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out += c;
        }
    }
}

} // namespace

// The paragraphs a cell gets from setText, as insertText makes them in a cell of the tree: a
// paragraph per line, a run per non-empty line, its tabs as tab elements.
void DocxDocument::appendCellParagraphs(std::string& out, std::string_view text) const {
    while (true) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        if (line.empty()) {
            out += '<' + m_p + "/>";
        } else {
            out += '<' + m_p + "><" + m_r + '>';
            std::size_t from = 0;
            while (true) {
                const std::size_t tab = line.find('\t', from);
                const std::string_view piece = line.substr(
                    from, tab == std::string_view::npos ? std::string_view::npos : tab - from);
                if (!piece.empty()) {
                    out += '<' + m_t + " xml:space=\"preserve\">";
                    appendEscaped(out, piece);
                    out += "</" + m_t + '>';
                }
                if (tab == std::string_view::npos)
                    break;
                out += '<' + m_tab + "/>";
                from = tab + 1;
            }
            out += "</" + m_r + "></" + m_p + '>';
        }
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
}

void DocxDocument::appendMadeRows(std::string& out, const MadeTable& table) const {
    const std::string cellStart = '<' + m_tc + "><" + w("tcPr") + "><" + w("tcW") + ' ' + w("w") +
                                  "=\"" + table.cellWidth + "\" " + w("type") + "=\"dxa\"/></" +
                                  w("tcPr") + '>';
    const std::string cellEnd = "</" + m_tc + '>';
    const std::string headingRow =
        '<' + m_tr + "><" + w("trPr") + "><" + w("tblHeader") + "/></" + w("trPr") + '>';
    for (int r = 0; r < table.rows; ++r) {
        out += table.heading[std::size_t(r)] ? headingRow : '<' + m_tr + '>';
        for (int c = 0; c < table.columns; ++c) {
            out += cellStart;
            appendCellParagraphs(
                out, table.texts[std::size_t(r) * std::size_t(table.columns) + std::size_t(c)]);
            out += cellEnd;
        }
        out += "</" + m_tr + '>';
    }
}

std::string DocxDocument::mainPartXml() {
    StringWriter tree;
    m_xml.save(tree, "", pugi::format_raw, pugi::encoding_utf8);
    if (m_made.empty())
        return std::move(tree.out);
    std::size_t cells = 0;
    for (const auto& made : m_made)
        cells += made->texts.size();
    std::string out;
    // About 150 bytes of markup a cell.
    out.reserve(tree.out.size() + cells * 160);
    const std::string marker = "<?" + m_rowsMarker + ' ';
    std::size_t from = 0;
    for (std::size_t at = tree.out.find(marker); at != std::string::npos;
         at = tree.out.find(marker, from)) {
        out.append(tree.out, from, at - from);
        const std::size_t end = tree.out.find("?>", at);
        const std::size_t index = std::stoul(tree.out.substr(at + marker.size(), end));
        if (index < m_made.size())
            appendMadeRows(out, *m_made[index]);
        from = end + 2;
    }
    out.append(tree.out, from, std::string::npos);
    return out;
}

bool DocxDocument::write(const std::string& path) {
    if (std::optional<std::string> holder = officeLockHolder(path))
        return m_session->fail(strprintf("文件“%s”正被%s打开,无法覆盖。请先关闭它(锁定文件:%s)。",
                                         path.c_str(), holder->c_str(),
                                         officeLockFile(path).c_str()),
                               WriteFailure::Locked);
    // The part is written in UTF-8 and starts with the standard declaration saying so,
    // whatever the template's declaration held.
    for (pugi::xml_node n = m_xml.first_child(); n;) {
        const pugi::xml_node next = n.next_sibling();
        if (n.type() == pugi::node_declaration)
            m_xml.remove_child(n);
        n = next;
    }
    pugi::xml_node declaration = m_xml.prepend_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    declaration.append_attribute("standalone") = "yes";
    m_package.set(m_mainPart, mainPartXml());
    // A document made from a template (.dotx) is saved as a document.
    if (const std::string* types = m_package.find("[Content_Types].xml")) {
        std::string t = *types;
        const std::string from = "wordprocessingml.template.main+xml";
        if (std::string::size_type at = t.find(from); at != std::string::npos) {
            t.replace(at, from.size(), "wordprocessingml.document.main+xml");
            m_package.set("[Content_Types].xml", std::move(t));
        }
    }
    // The document says when it was written and by whom, and so do the archive's entries.
    const std::time_t now = std::time(nullptr);
    if (const std::string* core = m_package.find("docProps/core.xml"))
        m_package.set("docProps/core.xml", updatedCoreProperties(*core, now));
    if (const std::string* app = m_package.find("docProps/app.xml"))
        m_package.set("docProps/app.xml", updatedAppProperties(*app));
    m_package.setTimeStamp(now);
    std::string bytes, error;
    const bool packed = m_package.write(bytes, &error);
    m_package.set(m_mainPart, {}); // made again at the next save; the rows take megabytes
    if (!packed)
        return m_session->fail(error, WriteFailure::WriteFailed);
    // The document replaces the file only once it is complete.
    if (WriteResult saved = writeFileAtomically(path, bytes.data(), bytes.size()); !saved.ok())
        return m_session->fail(saved.message, saved.kind);
    return true;
}

bool DocxDocument::saveAs(const std::string& fileName, const WordSaveAsArgs& args) {
    if (!args.password.empty() || !args.writePassword.empty())
        return m_session->fail("不支持为文档设置密码。");
    if (args.fileFormat != 0 && args.fileFormat != 12 && args.fileFormat != 16)
        return m_session->fail(
            strprintf("不支持的文件格式(%d),只能保存为.docx文档。", args.fileFormat));
    if (fileName.empty())
        return m_session->fail("没有给出文件名。");
    if (!write(fileName))
        return false;
    m_savedPath = fileName;
    m_readOnly = false;
    return true;
}

bool DocxDocument::save() {
    if (m_readOnly)
        return m_session->fail("文档以只读方式打开,请另存为。");
    return write(m_savedPath);
}

std::shared_ptr<WordTables> DocxDocument::tables() {
    return std::make_shared<DocxTables>(shared_from_this());
}

} // namespace

std::unique_ptr<WordApplication> createDocxWordApplication() {
    return std::make_unique<DocxApplication>();
}

} // namespace vardex::office
