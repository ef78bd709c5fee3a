// The .docx word processor: what the calls leave in the written file, read back with
// libzip and pugixml, starting from the template the build makes.

#include <QCoreApplication>
#include <ctime>
#include <fstream>
#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <zip.h>

#include "DocxWordApplication.h"
#include "OfficePackage.h"
#include "OfficeProperties.h"
#include "TempDir.h"

using namespace vardex::office;

namespace {

std::string templatePath() {
    return (QCoreApplication::applicationDirPath() + "/检测报告.docx").toStdString();
}

// The body of the written document.
struct WrittenDocument {
    pugi::xml_document xml;
    pugi::xml_node body;
    explicit WrittenDocument(const std::string& path) {
        OfficePackage package;
        std::string error;
        EXPECT_TRUE(package.readFile(path, &error)) << error;
        const std::string* main = package.find("word/document.xml");
        EXPECT_NE(main, nullptr);
        if (main) {
            EXPECT_TRUE(xml.load_buffer(main->data(), main->size(),
                                        pugi::parse_default | pugi::parse_ws_pcdata));
        }
        body = xml.child("w:document").child("w:body");
    }
};

// The text of a paragraph or a cell: its w:t texts, "\t" for a tab, paragraphs joined by "|".
std::string textOf(pugi::xml_node node) {
    if (std::string(node.name()) == "w:p") {
        std::string out;
        for (pugi::xml_node r : node.children("w:r"))
            for (pugi::xml_node piece : r.children())
                out += std::string(piece.name()) == "w:tab" ? "\t" : piece.text().get();
        return out;
    }
    std::string out;
    for (pugi::xml_node p : node.children("w:p")) {
        if (!out.empty())
            out += '|';
        out += textOf(p);
    }
    return out;
}

// The body's children as short names: "p:<text>", "tbl", "sectPr".
std::vector<std::string> outline(pugi::xml_node body) {
    std::vector<std::string> out;
    for (pugi::xml_node c : body.children()) {
        std::string name = c.name();
        if (name == "w:p")
            out.push_back("p:" + textOf(c));
        else if (!name.empty())
            out.push_back(name.substr(2));
    }
    return out;
}

std::vector<std::vector<std::string>> cellsOf(pugi::xml_node table) {
    std::vector<std::vector<std::string>> rows;
    for (pugi::xml_node tr : table.children("w:tr")) {
        rows.emplace_back();
        for (pugi::xml_node tc : tr.children("w:tc"))
            rows.back().push_back(textOf(tc));
    }
    return rows;
}

// A template whose body starts with a 2 × 2 table holding "a", "b", "c", "d".
std::string templateWithTable(const TempDir& dir) {
    OfficePackage package;
    std::string error;
    EXPECT_TRUE(package.readFile(templatePath(), &error)) << error;
    std::string xml = *package.find("word/document.xml");
    const std::string cell = "<w:tc><w:p><w:r><w:t>%</w:t></w:r></w:p></w:tc>";
    auto c = [&](const char* t) {
        std::string s = cell;
        s.replace(s.find('%'), 1, t);
        return s;
    };
    std::string table = "<w:tbl><w:tblPr/><w:tblGrid><w:gridCol/><w:gridCol/></w:tblGrid><w:tr>" +
                        c("a") + c("b") + "</w:tr><w:tr>" + c("c") + c("d") + "</w:tr></w:tbl>";
    xml.insert(xml.find("<w:body>") + 8, table);
    package.set("word/document.xml", xml);
    std::string bytes;
    EXPECT_TRUE(package.write(bytes, &error)) << error;
    std::string path = dir.file("with-table.docx");
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// A template whose body starts with markup; written to dir as name.
std::string templateStartingWith(const TempDir& dir, const std::string& name,
                                 const std::string& markup) {
    OfficePackage package;
    std::string error;
    EXPECT_TRUE(package.readFile(templatePath(), &error)) << error;
    std::string xml = *package.find("word/document.xml");
    xml.insert(xml.find("<w:body>") + 8, markup);
    package.set("word/document.xml", xml);
    std::string bytes;
    EXPECT_TRUE(package.write(bytes, &error)) << error;
    std::string path = dir.file(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

std::string repeated(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

} // namespace

TEST(OfficeDocx, TypedLinesBecomeParagraphsAndTheTableFollowsThem) {
    TempDir dir;
    const std::string target = dir.file("report.docx");
    auto word = createDocxWordApplication();
    ASSERT_TRUE(word->documents()->open(templatePath(), WordOpenArgs{})) << word->lastError();
    auto doc = word->activeDocument();
    ASSERT_TRUE(doc->saveAs(target, WordSaveAsArgs{})) << word->lastError();
    auto selection = word->selection();
    ASSERT_TRUE(selection->typeText("工程名称:桥梁桩基\n"));
    ASSERT_TRUE(selection->typeText("采样长度:512\n"));
    auto tables = doc->tables();
    auto table = tables->add(*selection->range(), 3, 2, kWordTableBehavior, kWordAutoFitWindow);
    ASSERT_TRUE(table) << word->lastError();
    auto first = tables->item(1);
    ASSERT_TRUE(first);
    ASSERT_TRUE(first->cell(1, 1)->range()->setText("测点序号"));
    ASSERT_TRUE(first->cell(3, 2)->range()->setText("4.000"));

    // SaveAs wrote the template as it was: nothing typed yet.
    EXPECT_EQ(outline(WrittenDocument(target).body), (std::vector<std::string>{"p:", "sectPr"}));

    ASSERT_TRUE(doc->save()) << word->lastError();
    WrittenDocument written(target);
    EXPECT_EQ(
        outline(written.body),
        (std::vector<std::string>{"p:工程名称:桥梁桩基", "p:采样长度:512", "tbl", "p:", "sectPr"}));
    pugi::xml_node tbl = written.body.child("w:tbl");
    EXPECT_EQ(cellsOf(tbl),
              (std::vector<std::vector<std::string>>{{"测点序号", ""}, {"", ""}, {"", "4.000"}}));
    EXPECT_EQ(std::distance(tbl.child("w:tblGrid").children("w:gridCol").begin(),
                            tbl.child("w:tblGrid").children("w:gridCol").end()),
              2);
    pugi::xml_node borders = tbl.child("w:tblPr").child("w:tblBorders");
    for (const char* side : {"w:top", "w:left", "w:bottom", "w:right", "w:insideH", "w:insideV"})
        EXPECT_STREQ(borders.child(side).attribute("w:val").value(), "single") << side;
    // Fitted to the width between the margins.
    EXPECT_STREQ(tbl.child("w:tblPr").child("w:tblW").attribute("w:type").value(), "pct");
    // The template itself is untouched.
    EXPECT_EQ(outline(WrittenDocument(templatePath()).body),
              (std::vector<std::string>{"p:", "sectPr"}));
}

TEST(OfficeDocx, ItemOneIsATableTheTemplateAlreadyHolds) {
    TempDir dir;
    const std::string target = dir.file("report.docx");
    auto word = createDocxWordApplication();
    ASSERT_TRUE(word->documents()->open(templateWithTable(dir), WordOpenArgs{}))
        << word->lastError();
    auto doc = word->activeDocument();
    ASSERT_TRUE(doc->saveAs(target, WordSaveAsArgs{}));
    auto selection = word->selection();
    selection->typeText("工程名称:x\n");
    auto tables = doc->tables();
    ASSERT_TRUE(tables->add(*selection->range(), 2, 2, 1, 2));
    auto first = tables->item(1);
    ASSERT_TRUE(first->cell(2, 2)->range()->setText("测点序号"));
    // The template's table has no third column.
    EXPECT_FALSE(first->cell(1, 3));
    EXPECT_EQ(word->lastError(), "表格中没有第1行第3列的单元格。");
    EXPECT_FALSE(tables->item(3));
    ASSERT_TRUE(doc->save());

    WrittenDocument written(target);
    // The insertion point was the start of the first paragraph, after the template's table.
    EXPECT_EQ(outline(written.body),
              (std::vector<std::string>{"tbl", "p:工程名称:x", "tbl", "p:", "sectPr"}));
    std::vector<pugi::xml_node> found;
    for (pugi::xml_node t : written.body.children("w:tbl"))
        found.push_back(t);
    EXPECT_EQ(cellsOf(found[0]),
              (std::vector<std::vector<std::string>>{{"a", "b"}, {"c", "测点序号"}}));
    EXPECT_EQ(cellsOf(found[1]), (std::vector<std::vector<std::string>>{{"", ""}, {"", ""}}));
}

TEST(OfficeDocx, TextIsKeptWhereTheTemplateHasSomeAndControlCharactersStayValidXml) {
    TempDir dir;
    // A template whose first paragraph holds text: typing goes in front of it.
    OfficePackage package;
    std::string error;
    ASSERT_TRUE(package.readFile(templatePath(), &error));
    std::string xml = *package.find("word/document.xml");
    xml.replace(xml.find("<w:p/>"), 6, "<w:p><w:r><w:t>模板文字</w:t></w:r></w:p>");
    package.set("word/document.xml", xml);
    std::string bytes;
    ASSERT_TRUE(package.write(bytes, &error));
    const std::string source = dir.file("t.docx"), target = dir.file("r.docx");
    std::ofstream(source, std::ios::binary) << bytes;

    auto word = createDocxWordApplication();
    ASSERT_TRUE(word->documents()->open(source, WordOpenArgs{}));
    auto doc = word->activeDocument();
    ASSERT_TRUE(doc->saveAs(target, WordSaveAsArgs{}));
    // A raw file's text may hold control bytes and broken UTF-8; a tab stays a tab and
    // "\r\n" ends a paragraph as "\n" does.
    ASSERT_TRUE(word->selection()->typeText(std::string("a\x01z\tb\r\nc\xFF") + "\n"));
    ASSERT_TRUE(word->selection()->typeText("前:"));
    ASSERT_TRUE(doc->save());

    WrittenDocument written(target);
    EXPECT_EQ(outline(written.body),
              (std::vector<std::string>{"p:a\uFFFDz\tb", "p:c\uFFFD", "p:前:模板文字", "sectPr"}));
}

TEST(OfficeDocx, FailuresSayWhy) {
    TempDir dir;
    auto word = createDocxWordApplication();
    auto documents = word->documents();

    EXPECT_FALSE(documents->open(dir.file("missing.docx"), WordOpenArgs{}));
    EXPECT_NE(word->lastError().find("找不到文件"), std::string::npos) << word->lastError();
    EXPECT_FALSE(word->activeDocument());
    EXPECT_FALSE(word->selection());

    std::ofstream(dir.file("plain.docx")) << "not an archive";
    EXPECT_FALSE(documents->open(dir.file("plain.docx"), WordOpenArgs{}));
    EXPECT_NE(word->lastError().find("不是有效的Office文档"), std::string::npos);

    OfficePackage empty;
    empty.set("readme.txt", "x");
    std::string bytes, error;
    ASSERT_TRUE(empty.write(bytes, &error));
    std::ofstream(dir.file("empty.docx"), std::ios::binary) << bytes;
    EXPECT_FALSE(documents->open(dir.file("empty.docx"), WordOpenArgs{}));
    EXPECT_NE(word->lastError().find("缺少文档正文"), std::string::npos) << word->lastError();

    auto doc = documents->open(templatePath(), WordOpenArgs{});
    ASSERT_TRUE(doc);
    EXPECT_FALSE(doc->saveAs(dir.file("no/such/folder/r.docx"), WordSaveAsArgs{}));
    EXPECT_FALSE(word->lastError().empty());
    WordSaveAsArgs withPassword;
    withPassword.password = "1234";
    EXPECT_FALSE(doc->saveAs(dir.file("r.docx"), withPassword));

    // A target that LibreOffice holds open is left alone, and the message names the holder
    // and the lock.
    const std::string target = dir.file("open.docx");
    std::ofstream(target) << "the user's edits";
    std::ofstream(dir.file(".~lock.open.docx#"))
        << "王工,site-pc,王工,18.12.2024 09:30,file:///home/wang;";
    EXPECT_FALSE(doc->saveAs(target, WordSaveAsArgs{}));
    EXPECT_NE(word->lastError().find("王工 (site-pc)"), std::string::npos) << word->lastError();
    EXPECT_NE(word->lastError().find(".~lock.open.docx#"), std::string::npos);
    EXPECT_EQ(TempDir::read(target).size(), std::string("the user's edits").size());

    auto tables = doc->tables();
    EXPECT_FALSE(tables->item(1));
    EXPECT_EQ(word->lastError(), "文档中没有第1个表格。");
    EXPECT_FALSE(tables->add(*word->selection()->range(), 0, 6, 1, 2));
    ASSERT_TRUE(tables->add(*word->selection()->range(), 1, 6, 1, 2));
    EXPECT_FALSE(tables->item(1)->cell(0, 1));
    EXPECT_FALSE(tables->item(1)->cell(2, 1));
}

// A damaged template nested a hundred thousand levels deep is refused with a reason instead
// of running out of stack when its tables are counted or a cell's contents are replaced;
// tables nested as deep as real documents nest them still open and fill.
TEST(OfficeDocx, MarkupNestedTooDeepIsRefused) {
    TempDir dir;
    auto word = createDocxWordApplication();
    auto documents = word->documents();
    const std::string table = "<w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl>";
    const int deep = 100000;
    for (const std::string& markup :
         {repeated("<w:customXml>", deep) + table + repeated("</w:customXml>", deep),
          "<w:tbl><w:tr><w:tc>" + repeated("<w:r>", deep) + repeated("</w:r>", deep) +
              "<w:p/></w:tc></w:tr></w:tbl>"}) {
        EXPECT_FALSE(documents->open(templateStartingWith(dir, "deep.docx", markup), {}));
        EXPECT_NE(word->lastError().find("嵌套层次太深"), std::string::npos) << word->lastError();
    }

    const std::string nested = repeated("<w:tbl><w:tr><w:tc>", 200) + "<w:p/>" +
                               repeated("</w:tc></w:tr></w:tbl><w:p/>", 200);
    auto doc = documents->open(templateStartingWith(dir, "nested.docx", nested), {});
    ASSERT_TRUE(doc) << word->lastError();
    auto cell = doc->tables()->item(1)->cell(1, 1);
    ASSERT_TRUE(cell);
    EXPECT_TRUE(cell->range()->setText("声时"));
    ASSERT_TRUE(doc->saveAs(dir.file("filled.docx"), WordSaveAsArgs{})) << word->lastError();
    WrittenDocument written(dir.file("filled.docx"));
    EXPECT_EQ(cellsOf(written.body.child("w:tbl")),
              (std::vector<std::vector<std::string>>{{"声时"}}));
}

// A template whose text the word processor would refuse (bytes that are not UTF-8, a
// control character written as itself or as a character reference) is refused at open,
// not turned into a report that will not open; a declaration naming another encoding, or
// malformed, gives way to the standard one, since the part is written in UTF-8.
TEST(OfficeDocx, TemplateTextMustBeXmlAndTheDeclarationSaysUtf8) {
    TempDir dir;
    auto word = createDocxWordApplication();
    auto documents = word->documents();
    for (const std::string& bad : {std::string("<w:p><w:r><w:t>\xB2\xE2\xBE\xE0</w:t></w:r></w:p>"),
                                   std::string("<w:p><w:r><w:t>a&#1;b</w:t></w:r></w:p>"),
                                   std::string("<w:p><w:r><w:t>a\x02"
                                               "b</w:t></w:r></w:p>"),
                                   std::string("<w:p w:rsidR=\"&#xFFFF;\"/>")}) {
        EXPECT_FALSE(documents->open(templateStartingWith(dir, "bad.docx", bad), {})) << bad;
        EXPECT_NE(word->lastError().find("无效的字符"), std::string::npos) << word->lastError();
    }

    for (const char* declaration : {"<?xml version=\"1.0\" encoding=\"GBK\"?>",
                                    "<?xml version=\"1.0\" versionencoding=\"UTF-8\"?>"}) {
        OfficePackage package;
        std::string error;
        ASSERT_TRUE(package.readFile(templatePath(), &error)) << error;
        std::string xml = *package.find("word/document.xml");
        xml.replace(0, xml.find("?>") + 2, declaration);
        package.set("word/document.xml", xml);
        std::string bytes;
        ASSERT_TRUE(package.write(bytes, &error)) << error;
        const std::string path = dir.file("declared.docx");
        std::ofstream(path, std::ios::binary) << bytes;

        auto doc = documents->open(path, {});
        ASSERT_TRUE(doc) << word->lastError();
        ASSERT_TRUE(word->selection()->typeText("桩基"));
        ASSERT_TRUE(doc->saveAs(dir.file("out.docx"), WordSaveAsArgs{})) << word->lastError();
        OfficePackage written;
        ASSERT_TRUE(written.readFile(dir.file("out.docx"), &error)) << error;
        const std::string* main = written.find("word/document.xml");
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(main->substr(0, main->find("?>") + 2),
                  "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>");
        EXPECT_NE(main->find("桩基"), std::string::npos);
    }
}

// Page margins as large as an int holds (a damaged template) leave the text width at its
// default instead of overflowing into a wrong one.
TEST(OfficeDocx, HugeMarginsKeepTheDefaultTextWidth) {
    TempDir dir;
    OfficePackage package;
    std::string error;
    ASSERT_TRUE(package.readFile(templatePath(), &error)) << error;
    std::string xml = *package.find("word/document.xml");
    const std::string margins = "w:right=\"1800\"";
    ASSERT_NE(xml.find(margins), std::string::npos);
    xml.replace(xml.find(margins), margins.size(), "w:right=\"2147483647\"");
    xml.replace(xml.find("w:left=\"1800\""), 13, "w:left=\"2147483647\"");
    package.set("word/document.xml", xml);
    std::string bytes;
    ASSERT_TRUE(package.write(bytes, &error)) << error;
    std::ofstream(dir.file("margins.docx"), std::ios::binary) << bytes;

    auto word = createDocxWordApplication();
    auto doc = word->documents()->open(dir.file("margins.docx"), {});
    ASSERT_TRUE(doc) << word->lastError();
    ASSERT_TRUE(doc->tables()->add(*word->selection()->range(), 1, 2, kWordTableBehavior, 0));
    ASSERT_TRUE(doc->saveAs(dir.file("out.docx"), WordSaveAsArgs{})) << word->lastError();
    WrittenDocument written(dir.file("out.docx"));
    // The default: an A4 page less Word's margins, 8306 twips, in two columns.
    EXPECT_STREQ(
        written.body.child("w:tbl").child("w:tblGrid").child("w:gridCol").attribute("w:w").value(),
        "4153");
}

// The rows of a table that Tables.Add made are written when the document is saved: the same
// paragraphs, runs and tabs a cell of the template gets, the texts escaped, the heading rows
// marked to repeat on every page; on a table of the template the heading mark goes into its
// row's markup.
TEST(OfficeDocx, MadeTablesWriteTheirCellsAndHeadingRows) {
    TempDir dir;
    auto word = createDocxWordApplication();
    auto doc = word->documents()->open(templateWithTable(dir), {});
    ASSERT_TRUE(doc) << word->lastError();
    auto tables = doc->tables();
    auto made =
        tables->add(*word->selection()->range(), 3, 2, kWordTableBehavior, kWordAutoFitWindow);
    ASSERT_TRUE(made) << word->lastError();
    ASSERT_TRUE(made->cell(1, 1)->range()->setText("测点序号"));
    ASSERT_TRUE(made->cell(1, 2)->range()->setText("a<b>&c"));
    ASSERT_TRUE(made->cell(2, 1)->range()->setText("x\ty"));
    ASSERT_TRUE(made->cell(2, 2)->range()->setText("first\n\nthird"));
    ASSERT_TRUE(made->cell(3, 2)->range()->setText("old"));
    ASSERT_TRUE(made->cell(3, 2)->range()->setText("4.000"));
    EXPECT_FALSE(made->cell(4, 1));
    EXPECT_FALSE(made->cell(1, 3));
    ASSERT_TRUE(made->setHeadingFormat(1, true));
    EXPECT_FALSE(made->setHeadingFormat(4, true));
    auto own = tables->item(1); // the template's table
    ASSERT_TRUE(own->setHeadingFormat(1, true));
    ASSERT_TRUE(own->setHeadingFormat(2, true));
    ASSERT_TRUE(own->setHeadingFormat(2, false));
    EXPECT_FALSE(own->setHeadingFormat(3, true));
    ASSERT_TRUE(doc->saveAs(dir.file("made.docx"), WordSaveAsArgs{})) << word->lastError();

    WrittenDocument written(dir.file("made.docx"));
    std::vector<pugi::xml_node> found;
    for (pugi::xml_node t : written.body.children("w:tbl"))
        found.push_back(t);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(cellsOf(found[1]),
              (std::vector<std::vector<std::string>>{
                  {"测点序号", "a<b>&c"}, {"x\ty", "first||third"}, {"", "4.000"}}));
    auto headingRows = [](pugi::xml_node table) {
        std::vector<bool> heading;
        for (pugi::xml_node tr : table.children("w:tr"))
            heading.push_back(bool(tr.child("w:trPr").child("w:tblHeader")));
        return heading;
    };
    EXPECT_EQ(headingRows(found[0]), (std::vector<bool>{true, false}));
    EXPECT_EQ(headingRows(found[1]), (std::vector<bool>{true, false, false}));
    // The heading mark stands first in its row, where the word processor looks for it.
    EXPECT_STREQ(found[1].child("w:tr").first_child().name(), "w:trPr");
    EXPECT_STREQ(found[0].child("w:tr").first_child().name(), "w:trPr");
}

// The document carries the time it was written and its author, its archive's entries the
// same time, and it names this program as its application.
TEST(OfficeDocx, TheDocumentSaysWhoWroteItAndWhen) {
    TempDir dir;
    auto word = createDocxWordApplication();
    auto doc = word->documents()->open(templatePath(), {});
    ASSERT_TRUE(doc) << word->lastError();
    const std::time_t before = std::time(nullptr);
    ASSERT_TRUE(doc->saveAs(dir.file("dated.docx"), WordSaveAsArgs{})) << word->lastError();
    const std::time_t after = std::time(nullptr);

    OfficePackage package;
    std::string error;
    ASSERT_TRUE(package.readFile(dir.file("dated.docx"), &error)) << error;
    pugi::xml_document core;
    ASSERT_TRUE(core.load_string(package.find("docProps/core.xml")->c_str()));
    pugi::xml_node props = core.child("cp:coreProperties");
    for (const char* stamp : {"dcterms:created", "dcterms:modified"}) {
        const std::string when = props.child(stamp).text().get();
        EXPECT_TRUE(when == w3cdtfTime(before) || when == w3cdtfTime(after)) << stamp << when;
        EXPECT_STREQ(props.child(stamp).attribute("xsi:type").value(), "dcterms:W3CDTF");
    }
    EXPECT_STREQ(props.child("dc:title").text().get(), "非金属超声波探伤仪检测报告");
    if (const std::string user = officeUserName(); !user.empty()) {
        EXPECT_EQ(props.child("dc:creator").text().get(), user);
        EXPECT_EQ(props.child("cp:lastModifiedBy").text().get(), user);
    }
    const std::string app = *package.find("docProps/app.xml");
    EXPECT_NE(app.find("<Application>Vardex</Application>"), std::string::npos) << app;
    EXPECT_NE(app.find("<AppVersion>" + officeAppVersion() + "</AppVersion>"), std::string::npos);

    // The archive's entries: DOS times, two seconds apart at most from the save.
    int err = 0;
    zip_t* archive = zip_open(dir.file("dated.docx").c_str(), ZIP_RDONLY, &err);
    ASSERT_NE(archive, nullptr);
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t st;
        ASSERT_EQ(zip_stat_index(archive, zip_uint64_t(i), 0, &st), 0);
        EXPECT_GE(st.mtime, before - 2) << st.name;
        EXPECT_LE(st.mtime, after + 2) << st.name;
    }
    zip_discard(archive);
}
