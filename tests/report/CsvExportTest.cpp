// The point table as CSV: header row, one row per point in the table's formats, fields
// quoted when they must be, damaged values left empty, the file written as a whole.

#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>

#include "CsvExport.h"
#include "OfficeSample.h"

using namespace vardex;
using namespace vardex::fixtures;

TEST(CsvExport, HeaderAndOneRowPerPoint) {
    EXPECT_EQ(pointTableCsv(sampleProfile()),
              "测点序号,位置(m),测距(mm),声时(us),幅度(dB),声速(km/s),频率(kHz),PSD(us^2/m)\n"
              "001,0.50,400,100.00,95.50,4.000,40.50,0.00\n"
              "002,0.75,400,102.50,90.25,3.902,38.25,25.00\n"
              "003,1.00,400,0.00,0.00,0.000,0.00,0.00\n");
    EXPECT_EQ(pointTableCsv(sampleProfile({})),
              "测点序号,位置(m),测距(mm),声时(us),幅度(dB),声速(km/s),频率(kHz),PSD(us^2/m)\n");
}

TEST(CsvExport, OddLabelsAreQuotedAndDamagedValuesLeftEmpty) {
    CProfile p = sampleProfile({{100.0f, 95.5f, 40.5f}, {100.0f, 95.5f, 40.5f}});
    std::vector<MeasPoint> points = p.points();
    std::memcpy(points[0].label, "a,\"b\"", 6);
    points[1].amplitude = std::nanf("");
    points[1].frequency = INFINITY;
    p.setPoints(points);
    std::string csv = pointTableCsv(p);
    EXPECT_NE(csv.find("\n\"a,\"\"b\"\"\",0.50,"), std::string::npos) << csv;
    EXPECT_NE(csv.find("\n002,0.75,400,100.00,,4.000,,0.00\n"), std::string::npos) << csv;
}

TEST(CsvExport, WritesTheFileOrSaysWhyNot) {
    TempDir dir;
    ASSERT_TRUE(exportCsv(sampleProfile(), dir.file("points.csv")));
    EXPECT_EQ(TempDir::read(dir.file("points.csv")).size(), pointTableCsv(sampleProfile()).size());

    std::string error;
    EXPECT_FALSE(exportCsv(sampleProfile(), dir.file("missing/points.csv"), &error));
    EXPECT_FALSE(error.empty());
}
