// Fuzz target of the Word report template (检测报告.docx beside the program, which a user
// can replace): any bytes are read as an office package and opened by the Word backend,
// which then makes the calls of a report (typed lines, a table added at the insertion point,
// the first table's cells, Save As). Every step either fails with a reason for the user or
// succeeds; what Save As writes is a package that the backend opens again, holding the added
// table, whose main part holds the typed text and is XML a strict reader takes (valid UTF-8,
// no character XML forbids, no other encoding declared).
//
// A mutation of the zip bytes alone almost never gets past the archive's checksums, so the
// target brings its own mutator: mostly it unpacks the package, changes one part (or a
// part's name, or drops or doubles a part) with libFuzzer's mutations and packs it again;
// otherwise it changes the raw bytes.

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "DocxWordApplication.h"
#include "FuzzSupport.h"
#include "OfficePackage.h"

using namespace vardex::office;
using vardex::fuzz::check;

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

namespace {

const char* const kTyped = "桥梁桩基检测报告";
const char* const kCellText = "声时(μs)";

// The package's parts are equal in names, order and contents.
bool sameParts(const OfficePackage& a, const OfficePackage& b) {
    if (a.parts().size() != b.parts().size())
        return false;
    for (std::size_t i = 0; i < a.parts().size(); ++i)
        if (a.parts()[i].name != b.parts()[i].name || a.parts()[i].bytes != b.parts()[i].bytes)
            return false;
    return true;
}

void checkPackage(const std::string& bytes, bool& readable) {
    OfficePackage package;
    std::string error;
    readable = package.readBytes(bytes, "检测报告.docx", &error);
    if (!readable) {
        check(!error.empty(), "a package refused without a reason");
        return;
    }
    std::size_t total = 0;
    for (const OfficePackage::Part& p : package.parts())
        total += p.bytes.size();
    check(total <= OfficePackage::kMaxUnpackedBytes, "a package bigger than the limit was read");

    // What was read writes back to a package with the same parts, or fails with a reason
    // (libzip refuses some names an archive may hold, a name given twice among them).
    std::string written;
    error.clear();
    if (!package.write(written, &error)) {
        check(!error.empty(), "a package not written, without a reason");
        return;
    }
    OfficePackage again;
    check(again.readBytes(written, "again", &error), "a written package cannot be read");
    check(sameParts(package, again), "a package changed on its way through writing");
}

// The main part's name: the target of the package's officeDocument relationship, else the
// usual name.
std::string mainPartName(const OfficePackage& package) {
    if (const std::string* rels = package.find("_rels/.rels")) {
        pugi::xml_document xml;
        if (xml.load_buffer(rels->data(), rels->size()))
            for (pugi::xml_node rel : xml.document_element().children())
                if (std::string_view(rel.attribute("Type").value()) ==
                    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                    "officeDocument") {
                    std::string target = rel.attribute("Target").value();
                    if (!target.empty() && target[0] == '/')
                        target.erase(0, 1);
                    if (!target.empty())
                        return target;
                    break;
                }
    }
    return "word/document.xml";
}

bool isXmlChar(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// Whether the XML declaration at the start of xml is one a strict reader takes: version,
// then optionally encoding (UTF-8 only here) and standalone, quoted values.
bool declarationIsStrict(const std::string& xml) {
    const char* const names[] = {"version", "encoding", "standalone"};
    std::size_t next = 0, i = 5;
    bool sawVersion = false;
    auto blanks = [&] {
        std::size_t from = i;
        while (i < xml.size() &&
               (xml[i] == ' ' || xml[i] == '\t' || xml[i] == '\r' || xml[i] == '\n'))
            ++i;
        return i > from;
    };
    while (true) {
        const bool separated = blanks();
        if (xml.compare(i, 2, "?>") == 0)
            return sawVersion;
        if (!separated)
            return false;
        std::size_t at = i;
        while (i < xml.size() && std::isalpha(static_cast<unsigned char>(xml[i])))
            ++i;
        const std::string name = xml.substr(at, i - at);
        while (next < 3 && name != names[next])
            ++next;
        if (next == 3 || (next > 0 && !sawVersion))
            return false;
        blanks();
        if (i >= xml.size() || xml[i] != '=')
            return false;
        ++i;
        blanks();
        if (i >= xml.size() || (xml[i] != '"' && xml[i] != '\''))
            return false;
        const std::size_t close = xml.find(xml[i], i + 1);
        if (close == std::string::npos)
            return false;
        std::string value = xml.substr(i + 1, close - i - 1);
        for (char& ch : value)
            ch = char(std::toupper(static_cast<unsigned char>(ch)));
        if ((next == 1 && value != "UTF-8") || (next == 2 && value != "YES" && value != "NO") ||
            (next == 0 && value.empty()))
            return false;
        i = close + 1;
        sawVersion = true; // the first name read is the version
        ++next;
    }
}

// Why a strict XML 1.0 reader (the word processor's) would refuse xml, or null: it must be
// valid UTF-8 and well-formed, hold no character XML forbids (as itself or as a character
// reference) and declare no encoding but UTF-8.
const char* strictXmlFault(const std::string& xml) {
    pugi::xml_document doc;
    if (!doc.load_buffer(xml.data(), xml.size()))
        return "the saved main part is not well-formed XML";
    const auto chars = vardex::fuzz::decodeUtf8(xml);
    if (!chars)
        return "the saved main part is not valid UTF-8";
    for (char32_t c : *chars)
        if (!isXmlChar(c))
            return "the saved main part holds a character XML forbids";
    for (std::size_t at = xml.find("&#"); at != std::string::npos; at = xml.find("&#", at + 2)) {
        std::size_t i = at + 2;
        const bool hex = i < xml.size() && xml[i] == 'x';
        i += hex;
        char32_t c = 0;
        for (; i < xml.size(); ++i) {
            const int ch = static_cast<unsigned char>(xml[i]);
            if (!(hex ? std::isxdigit(ch) : std::isdigit(ch)))
                break;
            const int digit = std::isdigit(ch) ? ch - '0' : std::tolower(ch) - 'a' + 10;
            c = std::min<char32_t>(0x110000, c * (hex ? 16 : 10) + char32_t(digit));
        }
        if (i < xml.size() && xml[i] == ';' && !isXmlChar(c))
            return "the saved main part refers to a character XML forbids";
    }
    if (xml.starts_with("<?xml") && !declarationIsStrict(xml))
        return "the saved main part's declaration is not version, encoding UTF-8, standalone";
    return nullptr;
}

void checkWritten(const std::string& path) {
    OfficePackage package;
    std::string error;
    check(package.readFile(path, &error), "the saved document is not a readable package");
    // The main part is the one the template's relationships named; the saved document keeps
    // them, so the backend finds it again.
    auto app = createDocxWordApplication();
    auto doc = app->documents()->open(path, vardex::office::WordOpenArgs{});
    check(doc != nullptr, "the saved document does not open again");
    auto tables = doc->tables();
    check(tables->item(1) != nullptr, "the saved document lost its tables");

    const std::string* main = package.find(mainPartName(package));
    check(main != nullptr, "the saved document has no main part");
    check(main->find(kTyped) != std::string::npos, "the typed text is not in the main part");
    if (const char* fault = strictXmlFault(*main))
        vardex::fuzz::fail(fault);
}

void checkDocument(const std::string& templatePath, bool readable, vardex::fuzz::Taker& take) {
    auto app = createDocxWordApplication();
    app->setVisible(false);
    auto doc = app->documents()->open(templatePath, vardex::office::WordOpenArgs{});
    if (!doc) {
        check(!app->lastError().empty(), "a template refused without a reason");
        return;
    }
    check(readable, "a package that cannot be read opened as a document");

    auto selection = app->selection();
    check(selection != nullptr, "no selection in an open document");
    check(selection->typeText(std::string(kTyped) + "\n工程名称:\t桥梁\r\n"), "typing failed");
    const int rows = 1 + take.small(4), columns = 1 + take.small(7);
    auto tables = doc->tables();
    auto added = tables->add(*selection->range(), rows, columns, vardex::office::kWordTableBehavior,
                             take.small(3));
    check(added != nullptr, "a table could not be added at the insertion point");
    auto cell = added->cell(rows, columns);
    check(cell != nullptr, "the added table has no last cell");
    check(cell->range()->setText(kCellText), "a cell's text could not be set");
    check(added->cell(rows + 1, 1) == nullptr && !app->lastError().empty(),
          "a cell outside the table was given");

    // The first table in reading order: one of the template's, or the one just added.
    auto first = tables->item(1);
    check(first != nullptr, "the document has no first table after one was added");
    if (auto c = first->cell(1 + take.small(3), 1 + take.small(3)))
        check(c->range()->setText("第1行\n第2行"), "a cell's text could not be set");
    else
        check(!app->lastError().empty(), "a missing cell without a reason");
    (void)tables->item(2 + take.small(3));
    check(selection->typeText("结论:合格"), "typing after the table failed");

    const std::string out = vardex::fuzz::scratchFolder() + "/报告.docx";
    if (doc->saveAs(out, vardex::office::WordSaveAsArgs{}))
        checkWritten(out);
    else
        check(!app->lastError().empty(), "Save As failed without a reason");
}

// s changed by libFuzzer's mutations, growing by at most room bytes.
std::string mutated(std::string s, std::size_t room) {
    if (s.empty())
        s = "<";
    const std::size_t used = s.size();
    s.resize(used + room);
    s.resize(LLVMFuzzerMutate(reinterpret_cast<std::uint8_t*>(s.data()), used, s.size()));
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    bool readable = false;
    checkPackage(bytes, readable);
    const std::string path = vardex::fuzz::scratchFile("检测报告.docx", data, size);
    vardex::fuzz::Taker take{data, size, size / 2};
    checkDocument(path, readable, take);
    return 0;
}

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size,
                                               std::size_t maxSize, unsigned int seed) {
    std::minstd_rand random(seed);
    OfficePackage package;
    if (random() % 5 == 0 ||
        !package.readBytes(std::string(reinterpret_cast<const char*>(data), size), "", nullptr) ||
        package.parts().empty())
        return LLVMFuzzerMutate(data, size, maxSize);

    // Half the changes go to the main part, which decides the most.
    const std::vector<OfficePackage::Part>& parts = package.parts();
    std::size_t chosen = random() % parts.size();
    if (random() % 2)
        for (std::size_t i = 0; i < parts.size(); ++i)
            if (parts[i].name == "word/document.xml")
                chosen = i;

    OfficePackage changed;
    const unsigned what = random() % 16;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const OfficePackage::Part& part = parts[i];
        if (i != chosen) {
            changed.set(part.name, part.bytes);
            continue;
        }
        if (what == 0)
            continue; // the part dropped
        if (what == 1) {
            changed.set(mutated(part.name, 8), part.bytes); // renamed
            continue;
        }
        changed.set(part.name, mutated(part.bytes, part.bytes.size() / 4 + 64));
        if (what == 2)
            changed.set(part.name + "2", part.bytes); // a second part beside it
    }
    std::string out;
    if (!changed.write(out, nullptr) || out.size() > maxSize)
        return LLVMFuzzerMutate(data, size, maxSize);
    std::memcpy(data, out.data(), out.size());
    return out.size();
}
