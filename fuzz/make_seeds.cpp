// Writes the starting corpus of the fuzz targets, one folder per target:
//   fuzz_raw_file        small simulated tests (piles, grids, no points, one point, other
//                        sampling periods) and damaged variants (cut short, bytes after the
//                        last record, a wrong point count);
//   fuzz_lenient_number  texts of the window's number fields;
//   fuzz_gbk_text        GBK texts of the instrument's fields, first byte the field size;
//   fuzz_print_settings  settings files as the print dialog writes them, and variants;
//   fuzz_docx_template   the Word template the build makes, and small packages made here;
//   fuzz_analysis_file   analysis files of every field, for the fingerprint of "raw".
// Usage: vardex_fuzz_seeds FOLDER.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "AnalysisFile.h"
#include "CIniFile.h"
#include "GbkText.h"
#include "OfficePackage.h"
#include "RawFile.h"
#include "Simulator.h"

using namespace vardex;
namespace fs = std::filesystem;

namespace {

// Counts the files that reached the disk whole, added to by save, settingsFiles and wordPackages.
// main prints it, and it is the one sign of a seed that could not be written, since the exit
// status stays 0.
int written = 0;

// Replaces an existing file, so a second run into the same folder refreshes the corpus. A file
// that cannot be opened is passed over without stopping the run.
void save(const fs::path& file, const void* data, std::size_t size) {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f)
        return;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    // fclose stands left of && so that it runs even after a short fwrite; it also flushes the
    // buffer, so its result has to count too. An empty seed passes, as 0 bytes written equals size
    // 0.
    written += std::fclose(f) == 0 && ok;
}
void save(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
    save(file, bytes.data(), bytes.size());
}
// String literals land here as well through std::string, which ends them at their first NUL. Bytes
// with a NUL inside need a string built with its length.
void save(const fs::path& file, const std::string& bytes) {
    save(file, bytes.data(), bytes.size());
}

// Makes root too when it is absent and accepts folders that exist. Any other failure throws, and
// as main does not catch it, the run ends there.
fs::path folder(const fs::path& root, const char* target) {
    fs::create_directories(root / target);
    return root / target;
}

// Seven simulated tests are saved whole, and the five with at least three points get three damaged
// copies each, which makes 22 files.
void rawFiles(const fs::path& dir) {
    struct Seed {
        const char* name;
        int points, columns, periodCode, distance;
    } seeds[] = {
        {"empty-test", 0, 1, -1, 300}, {"one-point", 1, 1, -1, 300},   {"pile", 6, 1, -1, 300},
        {"pile-fine", 4, 1, 0, 150},   {"pile-coarse", 3, 1, 7, 2000}, {"grid", 12, 4, -1, 400},
        {"pile-20", 20, 1, -1, 300},
    };
    int n = 0;
    for (const Seed& s : seeds) {
        SimulationOptions o;
        o.points = s.points;
        o.columns = s.columns;
        o.periodCode = s.periodCode;
        o.distanceMm = s.distance;
        // The simulator's seed is the row's place in the table, 1 to 7, so a rerun asks for the
        // same tests. A row put in the middle shifts the seed of those after it.
        o.seed = std::uint64_t(++n);
        std::vector<std::uint8_t> bytes = serializeProfile(simulateProfile(o));
        save(dir / (std::string(s.name) + ".CS"), bytes);
        if (s.points >= 3) {
            auto cut = bytes;
            // Takes off the last record and 100 bytes more, so the file ends before the records
            // its header declares. The subtraction needs the three or more records tested for
            // above.
            cut.resize(bytes.size() - kRecordBytes - 100);
            save(dir / (std::string(s.name) + "-cut.CS"), cut);
            auto longer = bytes;
            // A record's waveform starts at byte 57, so 33 bytes are too few to pass for one more
            // record.
            longer.insert(longer.end(), 33, 0x5A);
            save(dir / (std::string(s.name) + "-extra.CS"), longer);
            auto miscounted = bytes;
            // The header now declares two points more than were simulated, 8 for the 6 of "pile".
            // The largest value, 22, fits in the one byte that is changed.
            miscounted[kPointCountOffset] = std::uint8_t(s.points + 2); // point count, low byte
            save(dir / (std::string(s.name) + "-count.CS"), miscounted);
        }
    }
}

void numberTexts(const fs::path& dir) {
    // Several texts sit at a range's edge: 4294967296 and -2147483649 lie outside int, and 1e400
    // is beyond a double. As a float, 3.4028235e38 still rounds to FLT_MAX, while 3.4028236e38 is
    // past the halfway point and would round to infinity.
    const char* texts[] = {
        "12a",
        "  -3.25e+2x",
        "1e400",
        "-1e400",
        "1e-400",
        "0.1",
        "abc",
        "",
        "+.5",
        "-0",
        "2.9",
        "4294967296",
        "-2147483649",
        "\t\n 7",
        "1.e5",
        "1e",
        "1e+",
        ".",
        "-.e1",
        "123456789012345678901234567890.5",
        "0.000000000000000000000000000001e-300",
        "3.4028235e38",
        "3.4028236e38",
        "1.17549435e-38",
        "2.5\xA3\xAC",
        "007",
        "--1",
        "0x1A",
    };
    int n = 0;
    // The name carries the text's position, so the empty text becomes number-8. Adding a text
    // anywhere but at the end renames those after it.
    for (const char* t : texts)
        save(dir / ("number-" + std::to_string(++n)), std::string(t));
}

// The sizes are chosen around character borders. With 5, the four two-byte characters are cut to 4
// bytes, as the fifth would split the third character; with 4, storing keeps one character, since
// the NUL needs a byte as well.
void gbkTexts(const fs::path& dir) {
    struct Text {
        unsigned fieldSize;
        std::string gbk;
    } texts[] = {
        {150, utf8ToGbk("桥梁桩基检测工程")},
        {40, utf8ToGbk("1号桩 A-B剖面")},
        {30, utf8ToGbk("2024年03月05日")},
        {4, utf8ToGbk("声时")},
        {5, utf8ToGbk("测距测距")},
        {8, "abc" + utf8ToGbk("波幅") + "\x81"},          // a lone lead byte at the end
        {20, "\x81\x20\xFF\xFF\x80" + utf8ToGbk("频率")}, // bytes GBK cannot decode
        {12, std::string("ab\0cd", 5) + utf8ToGbk("首波")},
        {0, utf8ToGbk("零")},
        {1, "\xA1\xA1"},
        {64, utf8ToGbk("€·—‖…‘’“”〃々〆〇〈〉《》「」")},
    };
    int n = 0;
    // The target reads data[0] as the field size and the rest as text. Sizes must stay within 0 to
    // 255; 150 may turn negative as a char, but its byte reads back as 150.
    for (const Text& t : texts)
        save(dir / ("text-" + std::to_string(++n)), std::string(1, char(t.fieldSize)) + t.gbk);
}

void settingsFiles(const fs::path& dir) {
    CIniFile ini;
    ini.setPath((dir / "printini.ini").string());
    ini.openForWriting();
    // The section line has to come before the values, because the target looks its keys up under
    // "Data".
    ini.writeSection("Data");
    ini.writeInt("打印页眉", 1);
    ini.writeInt("打印页脚", 0);
    ini.writeInt("页眉位置", 2);
    ini.writeText("页眉边距", "1.5");
    ini.writeText("页眉内容", "桥梁桩基检测报告");
    ini.writeText("页脚边距", "1.0");
    ini.writeInt("页码格式", 3);
    ini.writeInt("起始页码", 1);
    ini.writeInt("总页码数", 12);
    // The three blanks inside the key belong to its name; the target asks for the same spelling.
    ini.writeText("编   号", "JC-2024-031");
    ini.writeText("检测单位", "某某检测中心");
    ini.writeText("检测单位地址", "某市某路1号");
    ini.writeText("电话", "010-12345678");
    // close tells whether the whole file was written, so the results of the single calls before it
    // are not looked at.
    written += ini.close();

    // The first has bare line feeds and numbers such as "2abc", read as 2, and 99999999999, held
    // at INT_MAX. The second has a key ahead of its section, blanks around key and value, and an
    // empty value. The third has a bracketed line with "=", an empty key, a value holding "=" and
    // a line without one.
    const std::string variants[] = {
        "[Data]\n打印页眉=2abc\n起始页码=-5\n页码格式=99999999999\n",
        "打印页眉=1\r\n[Data]\r\n  页眉边距 =  2.5cm  \r\n检测单位=\r\n",
        "[Other]\r\n[Data]\r\n[编号=1]\r\n=3\r\n地址=a=b\r\n电话\r\n",
    };
    int n = 0;
    // save writes bytes as they are, so the conversion from this source's UTF-8 to GBK has to
    // happen here.
    for (const std::string& v : variants)
        save(dir / ("variant-" + std::to_string(++n) + ".ini"), utf8ToGbk(v));
    // Saved by a Linux editor: UTF-8, with and without a byte-order mark.
    save(dir / "utf8.ini",
         "[Data]\n打印页眉=1\n页眉内容=桥梁桩基检测报告\n检测单位地址=某市某路1号\n");
    save(dir / "utf8-bom.ini", "\xEF\xBB\xBF[Data]\r\n委托单位=某建设集团\r\n起始页码=3\r\n");
}

// A package of the parts of a Word document made here: the body given, the main part at
// mainPart (named so in the package's relationships when rels is true).
std::string docxPackage(const std::string& body, const std::string& root = "w:document",
                        const std::string& ns = "xmlns:w",
                        const std::string& mainPart = "word/document.xml", bool rels = true,
                        const char* mainType = "document") {
    // Part names are stored without a leading slash, while the content types and the relationship
    // add one. root, ns and the tags in body must agree on the prefix, or the markup uses one that
    // is not bound.
    office::OfficePackage package;
    package.set("[Content_Types].xml",
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                "<Default Extension=\"rels\" "
                "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                "<Override PartName=\"/" +
                    mainPart +
                    "\" ContentType=\"application/"
                    "vnd.openxmlformats-officedocument.wordprocessingml." +
                    mainType + ".main+xml\"/></Types>");
    // Without this part, the content type override is the one place that still names the main
    // part.
    if (rels)
        package.set("_rels/.rels",
                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                    "<Relationships "
                    "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                    "<Relationship Id=\"rId1\" "
                    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                    "relationships/officeDocument\" Target=\"/" +
                        mainPart + "\"/></Relationships>");
    package.set(mainPart, "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><" + root +
                              " " + ns +
                              "=\"http://schemas.openxmlformats.org/wordprocessingml/2006/"
                              "main\">" +
                              body + "</" + root + ">");
    std::string bytes;
    package.write(bytes, nullptr);
    return bytes;
}

void wordPackages(const fs::path& dir) {
    // The template as the program ships it.
    std::error_code ec;
    // The calls taking ec report failure instead of throwing, so an absent template just leaves
    // this seed out. overwrite_existing lets a rerun replace the earlier copy, which would
    // otherwise be an error.
    if (fs::is_regular_file(VARDEX_WORD_TEMPLATE, ec))
        written += fs::copy_file(VARDEX_WORD_TEMPLATE, dir / "template.docx",
                                 fs::copy_options::overwrite_existing, ec);

    // Sizes are in twentieths of a point: an A4 page with side margins of 1.25 inches, which
    // leaves 11906 - 3600 = 8306 for the text.
    const std::string sect = "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar "
                             "w:left=\"1800\" w:right=\"1800\"/></w:sectPr>";
    // The rows are uneven on purpose of the test: two cells, then one, so a column count taken
    // from the first row does not hold for the second.
    const std::string table = "<w:tbl><w:tblPr/><w:tr><w:tc><w:p><w:r><w:t>a</w:t></w:r></w:p>"
                              "</w:tc><w:tc><w:p/></w:tc></w:tr><w:tr><w:tc><w:p/></w:tc>"
                              "</w:tr></w:tbl>";
    save(dir / "minimal.docx", docxPackage("<w:body><w:p/>" + sect + "</w:body>"));
    save(dir / "no-paragraph.docx", docxPackage("<w:body>" + sect + "</w:body>"));
    save(dir / "empty-body.docx", docxPackage("<w:body/>"));
    save(dir / "table.docx", docxPackage("<w:body><w:p><w:pPr><w:rPr><w:b/></w:rPr></w:pPr>"
                                         "<w:r><w:t>标题</w:t></w:r></w:p>" +
                                         table + "<w:p/>" + sect + "</w:body>"));
    // The paragraph after the inner table is needed, as a cell has to end with one.
    save(dir / "nested-table.docx", docxPackage("<w:body><w:tbl><w:tr><w:tc>" + table +
                                                "<w:p/></w:tc></w:tr></w:tbl><w:p/></w:body>"));
    // The table is not a direct child of the body here; it is reached by going down through the
    // content control.
    save(dir / "content-control.docx",
         docxPackage("<w:body><w:sdt><w:sdtContent>" + table +
                     "</w:sdtContent></w:sdt><w:p><w:r><w:tab/></w:r></w:p></w:body>"));
    // The prefix differs but is bound to the same namespace, so these are the same elements for a
    // reader that goes by namespace and not by the letters "w:".
    save(dir / "other-prefix.docx",
         docxPackage("<x:body><x:p><x:r><x:t>x</x:t></x:r></x:p></x:body>", "x:document",
                     "xmlns:x"));
    save(dir / "default-namespace.docx",
         docxPackage("<body><p/><tbl><tr><tc><p/></tc></tr></tbl></body>", "document", "xmlns"));
    save(dir / "other-main-part.docx",
         docxPackage("<w:body><w:p/></w:body>", "w:document", "xmlns:w", "word/main.xml"));
    save(dir / "no-relationships.docx", docxPackage("<w:body><w:p/></w:body>", "w:document",
                                                    "xmlns:w", "word/document.xml", false));
    save(dir / "template-type.dotx", docxPackage("<w:body><w:p/></w:body>", "w:document", "xmlns:w",
                                                 "word/document.xml", true, "template"));
    // Deeply nested markup around the body's contents.
    std::string deep;
    // Puts the table 2000 elements below the body, which a recursive walk would follow with as
    // many nested calls. The closing loop must run equally often to keep the XML well formed.
    for (int i = 0; i < 2000; ++i)
        deep += "<w:customXml>";
    deep += table;
    for (int i = 0; i < 2000; ++i)
        deep += "</w:customXml>";
    save(dir / "deep-markup.docx", docxPackage("<w:body><w:p/>" + deep + "</w:body>"));
}

void analysisFiles(const fs::path& dir) {
    // The length 3 leaves out the literal's NUL. All three files carry this fingerprint, so other
    // bytes here would tie them to other raw data.
    const RawFingerprint raw = fingerprintOf("raw", 3);
    AnalysisRecord r;
    r.hasImportedLimits = true;
    r.velocityCritical = 3.85f;
    r.amplitudeCritical = 92.5f;
    r.arrivals = {{0, ArrivalOrigin::Hand, PickStatus::None, 0},
                  {2, ArrivalOrigin::Automatic, PickStatus::Unreliable, 0.25f}};
    // Saved before the pile's fields are set, so this file holds limits and arrivals alone;
    // pile.json then has these and the pile's fields together.
    save(dir / "limits-and-points.json", serializeAnalysis(r, raw));
    r.pileName = "24#桩";
    r.designation = "2-3";
    r.pileFiles = {"24#桩 1-2.CS", "24#桩 2-3.CS"};
    r.overrides = {{1, "severe"}};
    r.velocityCriticalByHand = 3.9;
    r.finalClass = "III";
    save(dir / "pile.json", serializeAnalysis(r, raw));
    save(dir / "empty.json", serializeAnalysis({}, raw));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vardex_fuzz_seeds FOLDER\n");
        return 2;
    }
    const fs::path root = argv[1];
    rawFiles(folder(root, "fuzz_raw_file"));
    numberTexts(folder(root, "fuzz_lenient_number"));
    gbkTexts(folder(root, "fuzz_gbk_text"));
    settingsFiles(folder(root, "fuzz_print_settings"));
    wordPackages(folder(root, "fuzz_docx_template"));
    analysisFiles(folder(root, "fuzz_analysis_file"));
    // The path goes to %s directly, which relies on paths being made of char, as on POSIX systems.
    // Files that replaced older ones are counted as well.
    std::printf("%d seeds in %s\n", written, root.c_str());
    return 0;
}
