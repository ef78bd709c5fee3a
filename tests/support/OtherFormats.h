/*
 * Builds each sample as a byte string in memory, and otherFormats() gathers them under names a
 * test can print. Binary headers are put together field by field with le and be, texts are
 * lengthened with repeated, and several bodies are noise, since the headers are what marks the
 * kind. Lengths and offsets inside the headers are tied to the bytes written after them, so the
 * two must change together.
 */
#pragma once
// Files of other kinds, built in code, that a user may hand the programs instead of a raw
// data file: texts (a README, a password list, the print settings file in GBK, JSON, CSV,
// XML, HTML, a shell script, Chinese prose, UTF-16), pictures (PNG, JPEG, GIF, BMP, TIFF),
// a PDF, archives and office documents (zip, .docx, .xlsx, the old compound .doc), a gzip
// file, a program and plain noise. Each is a real file of its kind as far as its first few
// hundred bytes go, and long enough to hold a raw file's header.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "GbkText.h"
#include "TinyZip.h"

namespace vardex::fixtures {

// bytes may hold NULs, so go by its size and never treat it as a C string.
struct OtherFormat {
    std::string name;
    std::string bytes;
};

namespace other {

// Lowest byte first: 0x003E in 2 bytes is 3E 00. bytes may be at most 4, as a wider shift of v is
// undefined; higher bits that do not fit are dropped.
inline void le(std::string& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out += char((v >> (8 * i)) & 0xFF);
}
// Highest byte first: 16 in 2 bytes is 00 10. The same limit of 4 applies.
inline void be(std::string& out, std::uint32_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        out += char((v >> (8 * i)) & 0xFF);
}

// Deterministic noise: the same bytes on every run.
inline std::string noise(std::size_t n, std::uint32_t seed) {
    std::string out;
    // A xorshift state of zero would stay zero for ever; the + 1 keeps seed 0 away from that.
    std::uint32_t s = seed * 2654435761u + 1;
    for (std::size_t i = 0; i < n; ++i) {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        out += char(s >> 24);
    }
    return out;
}

// Appends whole copies only, so the result may run past atLeast by less than one copy. text must
// not be empty, or the loop would not end.
inline std::string repeated(const std::string& text, std::size_t atLeast) {
    std::string out;
    while (out.size() < atLeast)
        out += text;
    return out;
}

// A PNG of w × h grey pixels whose zlib stream holds stored blocks: valid, CRCs and all.
inline std::string png(std::uint32_t w, std::uint32_t h) {
    auto chunk = [](std::string& out, const char* type, const std::string& data) {
        // The length counts the data alone, while the CRC below covers type and data.
        be(out, std::uint32_t(data.size()), 4);
        const std::string typed = std::string(type, 4) + data;
        out += typed;
        be(out, zipCrc32(typed), 4);
    };
    std::string ihdr;
    be(ihdr, w, 4);
    be(ihdr, h, 4);
    // The explicit length keeps the NULs, which would otherwise end the literal early.
    ihdr += std::string("\x08\x00\x00\x00\x00", 5); // 8-bit grey, no interlace
    std::string raw;
    for (std::uint32_t y = 0; y < h; ++y) {
        // Each row is one byte longer than its pixels: 64 × 48 gives 65 * 48 = 3120 bytes, which
        // fits one stored block.
        raw += '\0'; // no filter
        for (std::uint32_t x = 0; x < w; ++x)
            raw += char((x * 7 + y * 3) & 0xFF);
    }
    std::string z = "\x78\x01";
    // A stored block has a 16-bit length, hence steps of 65535. Its first byte is 1 on the last
    // block, and the length is followed by its complement.
    for (std::size_t at = 0; at < raw.size(); at += 65535) {
        const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
        z += char(at + n == raw.size() ? 1 : 0);
        le(z, std::uint32_t(n), 2);
        le(z, std::uint32_t(~n & 0xFFFF), 2);
        z += raw.substr(at, n);
    }
    // Adler-32 of the unpacked bytes, which closes a zlib stream. b adds the a just updated, so
    // the order of the two matters.
    std::uint32_t a = 1, b = 0;
    for (unsigned char c : raw)
        a = (a + c) % 65521, b = (b + a) % 65521;
    be(z, (b << 16) | a, 4);
    std::string out = "\x89PNG\r\n\x1A\n";
    chunk(out, "IHDR", ihdr);
    chunk(out, "tEXt", std::string("Software\0vardex test", 20));
    chunk(out, "IDAT", z);
    chunk(out, "IEND", "");
    return out;
}

// Each segment length counts its own two bytes: 16 is 2 + 14, 67 is 2 + 1 + 64, 11 is 2 + 9 and 8
// is 2 + 6. The scan data is noise, so there are headers to recognise but no real picture.
inline std::string jpeg() {
    std::string out = "\xFF\xD8";
    out += "\xFF\xE0";
    be(out, 16, 2);
    out += std::string("JFIF\0\x01\x01\x00\x00\x48\x00\x48\x00\x00", 14);
    out += "\xFF\xDB";
    be(out, 67, 2);
    out += '\0';
    for (int i = 0; i < 64; ++i)
        out += char(1 + i / 4);
    out += "\xFF\xC0";
    be(out, 11, 2);
    out += std::string("\x08\x00\x40\x00\x40\x01\x01\x11\x00", 9);
    out += "\xFF\xDA";
    be(out, 8, 2);
    out += std::string("\x01\x01\x00\x00\x3F\x00", 6);
    out += noise(4000, 3);
    out += "\xFF\xD9";
    return out;
}

inline std::string gif() {
    std::string out = "GIF89a";
    le(out, 64, 2);
    le(out, 64, 2);
    // The low three bits of F7 are 7, and 2 to the power 7 + 1 gives the 256 entries written
    // below.
    out += std::string("\xF7\x00\x00", 3); // a global table of 256 colours
    for (int i = 0; i < 256; ++i)
        out += std::string(3, char(i));
    out += std::string("\x2C\x00\x00\x00\x00\x40\x00\x40\x00\x00\x08", 11);
    const std::string data = noise(2000, 5);
    // A data block carries its length in one byte, so 2000 bytes become seven blocks of 255 and
    // one of 215. The zero byte after the loop ends the data, and 3B ends the file.
    for (std::size_t at = 0; at < data.size(); at += 255) {
        const std::string block = data.substr(at, 255);
        out += char(block.size());
        out += block;
    }
    out += std::string("\x00\x3B", 2);
    return out;
}

inline std::string bmp(int w, int h) {
    // Rows are padded to a multiple of 4 bytes: 40 pixels need exactly 120, while 5 pixels need 15
    // and take 16.
    const std::uint32_t row = std::uint32_t((24 * w + 31) / 32 * 4);
    std::string out = "BM";
    // 54 is the 14-byte file header plus the 40-byte info header, so 40 × 30 pixels make 54 + 3600
    // = 3654 bytes.
    le(out, 54 + row * std::uint32_t(h), 4);
    le(out, 0, 4);
    le(out, 54, 4);
    le(out, 40, 4);
    le(out, std::uint32_t(w), 4);
    le(out, std::uint32_t(h), 4);
    le(out, 1, 2);
    le(out, 24, 2);
    le(out, 0, 4);
    le(out, row * std::uint32_t(h), 4);
    le(out, 2835, 4);
    le(out, 2835, 4);
    le(out, 0, 4);
    le(out, 0, 4);
    for (int y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < row; ++x)
            out += char((x + std::uint32_t(y)) * 5);
    return out;
}

inline std::string tiff() {
    std::string out = "II*";
    // Added separately, since a NUL inside the literal above would be lost.
    out += '\0';
    // The directory follows this 8-byte header directly. It holds three entries of 12 bytes, each
    // a single 16-bit value of 32, and the zero after them says that no other directory follows.
    le(out, 8, 4);
    le(out, 3, 2);
    for (std::uint32_t tag : {256u, 257u, 258u}) { // width, height, bits
        le(out, tag, 2);
        le(out, 3, 2);
        le(out, 1, 4);
        le(out, 32, 4);
    }
    le(out, 0, 4);
    out += noise(1200, 11);
    return out;
}

// The whole text is repeated, so the %PDF mark opens the file and comes back further on.
inline std::string pdf() {
    return repeated("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n"
                    "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
                    "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n"
                    "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>\nendobj\n"
                    "xref\n0 4\n0000000000 65535 f \n0000000015 00000 n \n"
                    "trailer\n<< /Size 4 /Root 1 0 R >>\nstartxref\n190\n%%EOF\n",
                    1000);
}

// The same container as the plain zip sample; the entry names, word/ here and xl/ in xlsx(), are
// what sets them apart.
inline std::string docx() {
    return storedZip({
        {"[Content_Types].xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Types "
         "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default "
         "Extension=\"xml\" ContentType=\"application/xml\"/></Types>"},
        {"word/document.xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document><w:body><w:p><w:r><w:t>检测报告"
         "</w:t></w:r></w:p></w:body></w:document>"},
    });
}

inline std::string xlsx() {
    return storedZip({
        {"[Content_Types].xml", "<?xml version=\"1.0\"?><Types/>"},
        {"xl/workbook.xml",
         "<?xml version=\"1.0\"?><workbook><sheets><sheet name=\"数据\" sheetId=\"1\"/></sheets>"
         "</workbook>"},
        {"xl/worksheets/sheet1.xml", repeated("<row><c><v>123.45</v></c></row>", 600)},
    });
}

// The old office documents (.doc, .xls): a compound file whose header lists free sectors.
inline std::string compoundDocument() {
    std::string out = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    out += std::string(16, '\0');
    le(out, 0x003E, 2);
    le(out, 0x0003, 2);
    le(out, 0xFFFE, 2);
    // Sector sizes are powers of two: 9 means 512 bytes, and the 6 below means 64 for the small
    // sectors.
    le(out, 0x0009, 2);
    le(out, 0x0006, 2);
    out += std::string(6, '\0');
    le(out, 0, 4);
    le(out, 1, 4);
    le(out, 1, 4);
    le(out, 0, 4);
    le(out, 0x1000, 4);
    le(out, 0xFFFFFFFE, 4);
    le(out, 0, 4);
    le(out, 0xFFFFFFFE, 4);
    le(out, 0, 4);
    le(out, 0, 4);
    // The fields above take 80 bytes, so 108 free entries fill the header to exactly one 512-byte
    // sector. The noise after it makes three more.
    while (out.size() < 512)
        le(out, 0xFFFFFFFF, 4);
    out += noise(1536, 13);
    return out;
}

inline std::string gzip() {
    // A complete 10-byte gzip header, but the body is noise and not deflate output.
    return std::string("\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\x03", 10) + noise(3000, 17);
}

inline std::string elf() {
    // Octal on purpose: after \x7F the letter E would be read as another hex digit. These 7 bytes
    // and 9 zeros make up the 16 identification bytes.
    std::string out = "\177ELF\x02\x01\x01";
    out += std::string(9, '\0');
    le(out, 3, 2);    // shared object
    le(out, 0x3E, 2); // x86-64
    le(out, 1, 4);
    out += noise(2000, 19);
    return out;
}

} // namespace other

inline std::vector<OtherFormat> otherFormats() {
    using namespace other;
    const std::string readme =
        "# Vardex\n\n非金属超声波探伤仪的分析程序。Analysis program of the QV-R8 flaw "
        "detector.\n\n## Build\n\n    scripts/install-deps && scripts/build\n\n"
        "Run `vardex-cli info examples/demo-pile.CS --json` to see a test.\n";
    const std::string passwd = "root:x:0:0:root:/root:/bin/bash\n"
                               "daemon:x:1:1:daemon:/usr/sbin:/usr/sbin/nologin\n"
                               "bin:x:2:2:bin:/bin:/usr/sbin/nologin\n"
                               "nobody:x:65534:65534:nobody:/nonexistent:/usr/sbin/nologin\n";
    // Converted here because the literals are UTF-8; the line ends are CR LF.
    const std::string settings = utf8ToGbk("[Data]\r\n打印页眉=1\r\n页眉内容=桥梁桩基检测报告\r\n"
                                           "页眉位置=1\r\n打印页脚=0\r\n检测单位=某检测中心\r\n"
                                           "工程名称=跨江大桥\r\n编   号=2024-001\r\n");
    const std::string prose = "基桩声波透射法检测是在桩身内预埋声测管，将发射换能器和接收换能器"
                              "分别置于两根管中，沿桩身同步提升，逐点测量声时、幅度和频率，"
                              "由此判断桩身混凝土的完整性。";
    std::string utf16 = "\xFF\xFE";
    // A zero after each character is UTF-16 little-endian only for ASCII, so this text must stay
    // ASCII. The FF FE before it is the byte order mark.
    for (char c : repeated("Sound time, amplitude and frequency of every point.\r\n", 800))
        utf16 += std::string{c, '\0'};
    // Built anew on each call. The word before the first dash gives the broad kind; keep names
    // distinct so a failing sample can be told from the others.
    return {
        {"text-readme", repeated(readme, 1500)},
        {"text-passwd", repeated(passwd, 1000)},
        {"text-settings-gbk", repeated(settings, 800)},
        {"text-json", repeated("{\"projectName\": \"跨江大桥\", \"pointCount\": 300, "
                               "\"soundTime\": [120.5, 121.25, 119.75]}\n",
                               2000)},
        {"text-csv-bom", "\xEF\xBB\xBF" + repeated("测点序号,声时(us),幅度(dB),频率(kHz)\r\n1,"
                                                   "120.50,98.25,42.0\r\n",
                                                   2000)},
        {"text-xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" +
                         repeated("<point index=\"1\" soundTime=\"120.5\"/>\n", 1200)},
        {"text-html", repeated("<!DOCTYPE html>\n<html><head><title>报告</title></head><body>"
                               "<p>检测报告</p></body></html>\n",
                               1500)},
        {"text-script", repeated("#!/bin/sh\nset -e\nfor f in *.CS; do vardex-cli info \"$f\"; "
                                 "done\n",
                                 1000)},
        {"text-chinese-prose", repeated(prose, 3000)},
        {"text-utf16", utf16},
        {"picture-png", png(64, 48)},
        {"picture-jpeg", jpeg()},
        {"picture-gif", gif()},
        {"picture-bmp", bmp(40, 30)},
        {"picture-tiff", tiff()},
        {"document-pdf", pdf()},
        {"archive-zip", storedZip({{"readme.txt", repeated(readme, 800)}})},
        {"document-docx", docx()},
        {"document-xlsx", xlsx()},
        {"document-doc", compoundDocument()},
        {"archive-gzip", gzip()},
        {"program-elf", elf()},
        {"noise", noise(20000, 23)},
    };
}

} // namespace vardex::fixtures
