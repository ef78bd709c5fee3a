// summary.xlsx read by a real spreadsheet: LibreOffice converts each sheet to CSV (texts in
// quotes, numbers bare and as shown), and every cell holds what summary.json says of the
// same pile, numbers as number cells in their formats.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <string>
#include <vector>

#include "BatchRun.h"
#include "LibreOfficeConvert.h"
#include "PileFiles.h"
#include "TextFormat.h"

using namespace vardex;
using namespace vardex::fixtures;

namespace {

// Runs a batch over three simulated piles in two folders plus one broken file, then turns each
// sheet of summary.xlsx into CSV and compares it with summary.json from the same run. The expected
// cells are built from the JSON, so what is checked is that the two outputs agree, not that the
// analysis is right. Rows are matched by position: the order of the piles in the JSON has to be
// the order of the rows. The zones counted while the pile sheet is checked give the row count
// expected of the zone sheet.
std::string slurpText(const std::string& path) {
    const std::vector<std::uint8_t> bytes = TempDir::read(path);
    return {bytes.begin(), bytes.end()};
}

// A newline at the very end adds no empty row, but an empty line in the middle stays one:
// "a\n\nb\n" gives three rows. The row counts asserted below rely on this.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> rows;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        std::string line = text.substr(at, end == std::string::npos ? end : end - at);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        rows.push_back(line);
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return rows;
}

// The cells joined by commas, as a CSV line holds them.
std::string join(std::initializer_list<std::string> cells) {
    std::string line;
    for (const std::string& c : cells) {
        // The address test keeps the comma after an empty first cell: {"", "1.00"} gives ",1.00",
        // where a test of the line alone would give "1.00".
        if (!line.empty() || &c != cells.begin())
            line += ',';
        line += c;
    }
    return line;
}

// A value that is no string becomes an empty quoted cell. Quotes inside the text are not doubled
// as CSV would have them, so the names compared must hold none.
std::string quoted(const QJsonValue& v) {
    std::string q(1, '"');
    q += v.toString().toStdString();
    q += '"';
    return q;
}

} // namespace

TEST(SummaryLibreOffice, EverySheetReadsBackWithNumberCells) {
    if (libreOfficeProgram().isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    TempDir dir;
    const std::string in = dir.file("in");
    writeSimulatedPile(in + "/东区", "1#桩", 4, 21, 80);
    writeSimulatedPile(in + "/东区", "2#桩", 3, 22, 80);
    writeSimulatedPile(in + "/西区", "3#桩", 2, 23, 80);
    // One byte under the raw data extension: the batch has to refuse it, and it becomes the one
    // data row of the last sheet.
    TempDir::write(in + "/西区/坏.CS", {'?'});
    BatchOptions o;
    o.folder = in;
    o.output = dir.file("out");
    o.recursive = true;
    const BatchResult r = runBatch(o);
    ASSERT_EQ(r.outcome, BatchResult::Outcome::Done) << r.error;
    // Unreadable JSON gives an empty object here, so the count of piles below is what stops the
    // test.
    const QJsonObject summary =
        QJsonDocument::fromJson(QByteArray::fromStdString(slurpText(o.output + "/summary.json")))
            .object();
    const QJsonArray piles = summary["piles"].toArray();
    ASSERT_EQ(piles.size(), 3);

    // Texts in double quotes (the 7th option), numbers as shown (the 9th), every sheet (-1).
    std::string why;
    // A failed conversion is reported with its reason and gives no rows, so the row count asserted
    // after each call ends the test before a row is indexed.
    auto sheet = [&](const char* name) {
        std::optional<std::string> csv = convertWithLibreOffice(
            o.output + "/summary.xlsx",
            QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,true,true,true,false,"
                           "false,-1"),
            std::string("summary-") + name + ".csv", dir, why);
        EXPECT_TRUE(csv) << name << ": " << why;
        return csv ? lines(*csv) : std::vector<std::string>{};
    };

    const std::vector<std::string> pileRows = sheet("桩");
    ASSERT_EQ(pileRows.size(), 4u);
    // rfind with position 0 tries that one place, which makes it a test of how the row begins.
    EXPECT_EQ(pileRows[0].rfind("\"文件夹\",\"桩号\",\"剖面数\",\"测线数\",\"建议类别\","
                                "\"声速临界值(km/s)\",",
                                0),
              0u);
    std::size_t zones = 0;
    for (qsizetype i = 0; i < piles.size(); ++i) {
        const QJsonObject p = piles[i].toObject();
        const QJsonArray profiles = p["profiles"].toArray();
        int lineCount = 0;
        for (const QJsonValue& pr : profiles)
            lineCount += int(pr.toObject()["lines"].toArray().size());
        const QJsonValue vc = p["pileVelocityCritical"];
        // The empty last cell ends the text in a comma, so a line count of 3 cannot pass for the
        // start of 30.
        const std::string expected =
            join({quoted(p["folder"]), quoted(p["pile"]), std::to_string(profiles.size()),
                  std::to_string(lineCount), ""});
        EXPECT_EQ(pileRows[std::size_t(i) + 1].rfind(expected, 0), 0u)
            << pileRows[std::size_t(i) + 1] << "\n"
            << expected;
        // v_c with three decimals; none for a pile of fewer than three profiles.
        const std::string vcCell =
            join({"\"", vc.isNull() ? std::string() : formatFixed(vc.toDouble(), 3), "\""});
        EXPECT_NE(pileRows[std::size_t(i) + 1].find(vcCell), std::string::npos)
            << pileRows[std::size_t(i) + 1];
        // The deciding zone's depths with two decimals.
        for (const QJsonValue& z : p["reasons"].toArray()) {
            // Counted before the deciding test, because the zone sheet has a row for each zone,
            // deciding or not.
            ++zones;
            if (!z.toObject()["deciding"].toBool())
                continue;
            const std::string depths =
                join({"", formatFixed(z.toObject()["depthFrom"].toDouble(), 2),
                      formatFixed(z.toObject()["depthTo"].toDouble(), 2), "\""});
            EXPECT_NE(pileRows[std::size_t(i) + 1].find(depths), std::string::npos)
                << pileRows[std::size_t(i) + 1];
        }
    }

    const std::vector<std::string> zoneRows = sheet("缺陷区");
    ASSERT_EQ(zoneRows.size(), zones + 1);
    // Runs on through all piles, past the header, while the zone number starts again at 1 for each
    // pile.
    std::size_t row = 1;
    for (const QJsonValue& v : piles) {
        const QJsonObject p = v.toObject();
        int number = 0;
        for (const QJsonValue& zv : p["reasons"].toArray()) {
            const QJsonObject z = zv.toObject();
            const std::string expected = join(
                {quoted(p["folder"]), quoted(p["pile"]), std::to_string(++number),
                 formatFixed(z["depthFrom"].toDouble(), 2), formatFixed(z["depthTo"].toDouble(), 2),
                 std::to_string(z["lineCount"].toInt()), ""});
            EXPECT_EQ(zoneRows[row].rfind(expected, 0), 0u) << zoneRows[row] << "\n" << expected;
            // The share is a fraction: 0.25 is looked for as ",25%,", and a cell stored as text
            // would have quotes inside the commas.
            EXPECT_NE(zoneRows[row].find(strprintf(",%.0f%%,", z["share"].toDouble() * 100)),
                      std::string::npos)
                << zoneRows[row];
            ++row;
        }
    }

    const std::vector<std::string> refusedRows = sheet("未分析的文件");
    ASSERT_EQ(refusedRows.size(), 2u);
    EXPECT_EQ(refusedRows[0], "\"文件\",\"原因\"");
    // The row begins with the path as given to the batch and the start of the reason; what follows
    // is left open.
    EXPECT_EQ(refusedRows[1].rfind("\"" + in + "/西区/坏.CS\",\"不是原始数据文件", 0), 0u)
        << refusedRows[1];
}
