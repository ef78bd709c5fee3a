// The point table as CSV: a byte-order mark unless left out, header row, one row per point
// in the table's formats, fields quoted when they must be, labels that a spreadsheet would
// run as formulas made plain texts, damaged values left empty, the file written as a whole.

#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>

#include "CsvExport.h"
#include "OfficeSample.h"

using namespace vardex;
using namespace vardex::fixtures;

namespace {

const std::string kBom = "\xEF\xBB\xBF";
const std::string kHeader =
    "测点序号,位置(m),测距(mm),声时(us),幅度(dB),声速(km/s),频率(kHz),PSD(us^2/m)\n";

} // namespace

TEST(CsvExport, HeaderAndOneRowPerPoint) {
    const std::string rows = "001,0.50,400,100.00,95.50,4.000,40.50,0.00\n"
                             "002,0.75,400,102.50,90.25,3.902,38.25,25.00\n"
                             "003,1.00,400,0.00,0.00,0.000,0.00,0.00\n";
    EXPECT_EQ(pointTableCsv(sampleProfile()), kBom + kHeader + rows);
    EXPECT_EQ(pointTableCsv(sampleProfile(), {.byteOrderMark = false}), kHeader + rows);
    EXPECT_EQ(pointTableCsv(sampleProfile({})), kBom + kHeader);
}

TEST(CsvExport, OddLabelsAreQuotedOrMadePlainTextsAndDamagedValuesLeftEmpty) {
    struct Case {
        const char* label; // at most six bytes, as the file holds them
        const char* field;
    } cases[] = {
        {"a,\"b\"", "\"a,\"\"b\"\"\""},
        {"=1+2", "'=1+2"},
        {"+7", "'+7"},
        {"-3", "'-3"},
        {"@SUM", "'@SUM"},
        {"=a,b", "\"'=a,b\""},
        {"1=2", "1=2"},
        {" =1", " =1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CProfile p = sampleProfile({{100.0f, -5.5f, 40.5f}, {100.0f, 95.5f, 40.5f}});
        std::vector<MeasPoint> points = p.points();
        std::memset(points[0].label, 0, sizeof points[0].label);
        std::memcpy(points[0].label, c.label, std::strlen(c.label));
        points[1].amplitude = std::nanf("");
        points[1].frequency = INFINITY;
        p.setPoints(points);
        const std::string csv = pointTableCsv(p);
        // A negative number of ours stays a number.
        EXPECT_NE(csv.find(std::string(1, '\n').append(c.field).append(",0.50,400,100.00,-5.50,")),
                  std::string::npos)
            << csv;
        EXPECT_NE(csv.find("\n002,0.75,400,100.00,,4.000,,0.00\n"), std::string::npos) << csv;
    }
}

TEST(CsvExport, WritesTheFileOrSaysWhyNot) {
    TempDir dir;
    ASSERT_TRUE(exportCsv(sampleProfile(), dir.file("points.csv")).ok());
    EXPECT_EQ(TempDir::read(dir.file("points.csv")).size(), pointTableCsv(sampleProfile()).size());

    const WriteResult failed = exportCsv(sampleProfile(), dir.file("missing/points.csv"));
    EXPECT_EQ(failed.kind, WriteFailure::CannotCreate);
    EXPECT_FALSE(failed.message.empty());
}
