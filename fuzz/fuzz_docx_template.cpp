// Fuzz target of the Word report template (检测报告.docx beside the program, which a user
// can replace): any bytes are read as an office package and opened by the Word backend,
// which then makes the calls of a report (typed lines, a table added at the insertion point,
// the first table's cells, Save As). Every step either fails with a reason for the user or
// succeeds; what Save As writes is a package whose main part is well-formed WordprocessingML
// that the backend opens again and that holds the typed text and the added table.
//
// A mutation of the zip bytes alone almost never gets past the archive's checksums, so the
// target brings its own mutator: mostly it unpacks the package, changes one part (or a
// part's name, or drops or doubles a part) with libFuzzer's mutations and packs it again;
// otherwise it changes the raw bytes.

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

    // The main part holds the typed text; other parts may hold it too, as the template had.
    bool typedFound = false;
    for (const OfficePackage::Part& p : package.parts()) {
        pugi::xml_document xml;
        if (p.bytes.find(kTyped) != std::string::npos &&
            xml.load_buffer(p.bytes.data(), p.bytes.size()) &&
            std::string_view(xml.document_element().name()).ends_with("document"))
            typedFound = true;
    }
    check(typedFound, "the typed text is not in a well-formed main part");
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
