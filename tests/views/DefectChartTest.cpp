// The defect-distribution chart: cell geometry, colours and their precedence, the legend and
// title, the single-column message, the grids of one row and of less than one row, the page.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "CGraphView.h"
#include "CVardexDoc.h"
#include "DefectChart.h"
#include "ProfileBuilder.h"
#include "RawFile.h"
#include "TempDir.h"

using namespace vardex;

namespace {

const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kBlack = qRgb(0, 0, 0);
QRgb rgb(DefectClass c) {
    return defectClassColour(c).rgb();
}

// A grid profile in imported mode with critical values 3.5 km/s and 90 dB; classes[k] chooses
// point k's class, and Normal points sit exactly on the critical velocity.
CProfile gridOf(const std::vector<DefectClass>& classes, int columns) {
    CProfile p =
        fixtures::profileWithVelocities(std::vector<float>(classes.size(), 4.0f), 1000, columns);
    p.setJudgeMode(1);
    p.setVelocityCritical(3.5f);
    p.setAmplitudeCritical(90.0f);
    for (std::size_t k = 0; k < classes.size(); ++k) {
        MeasPoint& m = *p.editablePoint(int(k));
        const DefectClass c = classes[k];
        m.velocity =
            c == DefectClass::VelocityAbnormal || c == DefectClass::BothAbnormal ? 3.0f : 3.5f;
        m.amplitude =
            c == DefectClass::AmplitudeAbnormal || c == DefectClass::BothAbnormal ? 80.0f : 90.5f;
    }
    return p;
}

QImage chart(const CProfile* p, int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter painter(&img);
    drawDefectChart(painter, img.size(), p, QApplication::font());
    return img;
}

int countColour(const QImage& img, QRgb c, QRect in = {}) {
    if (in.isNull())
        in = img.rect();
    int n = 0;
    for (int y = in.top(); y <= in.bottom(); ++y)
        for (int x = in.left(); x <= in.right(); ++x)
            n += img.pixel(x, y) == c;
    return n;
}

// Pixels of antialiased text: dark ones, or bluish ones.
int countInk(const QImage& img, QRect in, bool blue = false) {
    int n = 0;
    for (int y = in.top(); y <= in.bottom(); ++y)
        for (int x = in.left(); x <= in.right(); ++x) {
            const QRgb c = img.pixel(x, y);
            n += blue ? qBlue(c) > 160 && qRed(c) < 128 && qGreen(c) < 128
                      : qRed(c) < 128 && qGreen(c) < 128 && qBlue(c) < 128;
        }
    return n;
}

} // namespace

// W = 630 and C = 5 give dx = 100: lattice lines at x 30, 130, ... 430; the first column's
// cells span x 30 .. 80, the second's 80 .. 180, the last's 380 .. 430, whose border stays.
TEST(DefectChart, CellsOfFiveColumns) {
    using D = DefectClass;
    const std::vector<D> row = {D::VelocityAbnormal, D::AmplitudeAbnormal, D::BothAbnormal,
                                D::Normal, D::Normal};
    std::vector<D> classes;
    for (int i = 0; i < 4; ++i)
        classes.insert(classes.end(), row.begin(), row.end());
    CProfile p = gridOf(classes, 5);
    EXPECT_EQ(defectClassOf(p, p.points()[4]), D::Normal) << "equal to the critical: normal";
    EXPECT_EQ(defectCellRect({630, 370}, 5, 4, 0, 0), QRect(QPoint(30, 40), QPoint(79, 89)));
    EXPECT_EQ(defectCellRect({630, 370}, 5, 4, 1, 1), QRect(QPoint(80, 90), QPoint(179, 189)));
    EXPECT_EQ(defectCellRect({630, 370}, 5, 4, 3, 4), QRect(QPoint(380, 290), QPoint(429, 339)));

    const QImage img = chart(&p, 630, 370); // dy = 100 as well: rows at 40, 140, 240, 340
    const int y = 150;
    struct Pixel {
        int x;
        QRgb colour;
    } pixels[] = {{29, kWhite},
                  {30, rgb(D::VelocityAbnormal)},
                  {79, rgb(D::VelocityAbnormal)},
                  {80, rgb(D::AmplitudeAbnormal)},
                  {179, rgb(D::AmplitudeAbnormal)},
                  {180, rgb(D::BothAbnormal)},
                  {280, rgb(D::Normal)},
                  {429, rgb(D::Normal)},
                  {430, kBlack},
                  {431, kWhite}};
    for (const Pixel& px : pixels)
        EXPECT_EQ(img.pixel(px.x, y), px.colour) << px.x;
    EXPECT_EQ(img.pixel(300, 340), kBlack) << "bottom border";
    EXPECT_EQ(img.pixel(300, 339), rgb(D::Normal));
    EXPECT_EQ(img.pixel(300, 39), kWhite);
    EXPECT_EQ(img.pixel(130, 150), rgb(D::AmplitudeAbnormal)) << "inner lines are covered";
    EXPECT_EQ(countColour(img, qRgb(254, 0, 0)) + countColour(img, qRgb(255, 255, 0)), 0);

    // Legend swatches at x W − 150 .. W − 120, y 50 + 40k .. 70 + 40k, in the class order, and
    // the blue title.
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(img.pixel(480, 50 + 40 * k), rgb(DefectClass(k))) << k;
        EXPECT_EQ(img.pixel(509, 69 + 40 * k), rgb(DefectClass(k))) << k;
        EXPECT_EQ(img.pixel(510, 60 + 40 * k), kWhite) << k;
        EXPECT_EQ(img.pixel(480, 70 + 40 * k), kWhite) << k;
    }
    EXPECT_GT(countInk(img, QRect(0, 5, 510, 30), true), 20) << "title";
    EXPECT_GT(countInk(img, QRect(530, 50, 100, 20)), 10) << "legend text";
}

// 12 points of 3 columns are 4 rows; a 13th point is not drawn.
TEST(DefectChart, RowsAndPointsBeyondThem) {
    using D = DefectClass;
    std::vector<D> classes(12, D::Normal);
    classes.push_back(D::BothAbnormal);
    CProfile p = gridOf(classes, 3);
    ASSERT_EQ(p.rowCount(), 4);
    const QImage img = chart(&p, 630, 370);
    EXPECT_EQ(countColour(img, rgb(D::BothAbnormal), QRect(0, 30, 440, 340)), 0);
    EXPECT_EQ(img.pixel(100, 338), rgb(D::Normal)) << "the fourth row reaches the border";
}

TEST(DefectChart, DegenerateTests) {
    using D = DefectClass;
    // No profile: blank.
    QImage white(630, 370, QImage::Format_RGB32);
    white.fill(Qt::white);
    EXPECT_EQ(chart(nullptr, 630, 370), white);

    // A single column: the message at (100, 100) and nothing else.
    CProfile single = fixtures::profileWithVelocities({4.0f, 3.0f, 4.0f});
    QImage img = chart(&single, 630, 370);
    EXPECT_GT(countInk(img, QRect(100, 100, 300, 25)), 10);
    const QRect message(100, 100, 400, 30);
    const int inkInMessage = 400 * 30 - countColour(img, kWhite, message);
    EXPECT_EQ(countColour(img, kWhite), 630 * 370 - inkInMessage) << "no legend, no title";

    // One row (5 points of 4 columns): its cells take the whole height, without a crash.
    CProfile oneRow = gridOf({D::VelocityAbnormal, D::Normal, D::Normal, D::Normal, D::Normal}, 4);
    ASSERT_EQ(oneRow.rowCount(), 1);
    img = chart(&oneRow, 630, 370);
    EXPECT_EQ(img.pixel(35, 40), rgb(D::VelocityAbnormal));
    EXPECT_EQ(img.pixel(35, 339), rgb(D::VelocityAbnormal));
    EXPECT_EQ(img.pixel(35, 340), kBlack);

    // Fewer points than a row: legend and title only.
    CProfile partial = gridOf({D::VelocityAbnormal, D::Normal}, 4);
    img = chart(&partial, 630, 370);
    EXPECT_EQ(img.pixel(480, 55), rgb(D::VelocityAbnormal));
    EXPECT_EQ(countColour(img, kWhite, QRect(0, 40, 440, 330)), 440 * 330);

    // A window too small for the lattice draws what fits and nothing breaks.
    img = chart(&oneRow, 100, 50);
    EXPECT_EQ(img.size(), QSize(100, 50));
}

// The page draws the document's current profile at every paint.
TEST(DefectChart, PageDrawsTheCurrentProfile) {
    using D = DefectClass;
    TempDir dir;
    CVardexDoc doc;
    CGraphView page(doc);
    page.resize(630, 370);
    QImage blank = page.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(countColour(blank, kWhite), 630 * 370);

    CProfile p = gridOf(std::vector<D>(20, D::AmplitudeAbnormal), 5);
    ASSERT_TRUE(writeProfile(p, dir.file("grid.CS")).ok());
    ASSERT_TRUE(doc.OnOpenDocument(dir.file("grid.CS")).loaded);
    doc.currentProfile()->setJudgeMode(1);
    doc.currentProfile()->setVelocityCritical(3.5f);
    doc.currentProfile()->setAmplitudeCritical(95.0f);
    const QImage img = page.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(img.pixel(100, 150), rgb(D::AmplitudeAbnormal));
}
