// The QPainter page canvas: twips scaled to the device's resolution, fonts 20 × pt twips
// high, text at its cell's top-left corner or centred in a cell, outlines only, and the
// guard giving the font and pen back.

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>

#include <gtest/gtest.h>

#include "QPainterPageCanvas.h"

using namespace vardex;

namespace {

// A white page at 96 dpi: 15 twips a pixel.
QImage page(int w = 800, int h = 600) {
    QImage image(w, h, QImage::Format_RGB32);
    image.setDotsPerMeterX(3780); // 96 dpi
    image.setDotsPerMeterY(3780);
    image.fill(Qt::white);
    return image;
}

QRect ink(const QImage& image) {
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

TEST(PageCanvas, TwipsScaleToTheDeviceAndRectIsAnOutline) {
    QImage image = page();
    {
        QPainter painter(&image);
        QPainterPageCanvas canvas(painter);
        canvas.rect(1440, 1440, 2880, 2880); // one inch square, one inch in
        canvas.line(0, 4320, 1440, 4320);
    }
    EXPECT_LT(qGray(image.pixel(96, 96)), 128);
    EXPECT_LT(qGray(image.pixel(192, 192)), 128);
    EXPECT_GT(qGray(image.pixel(144, 144)), 128);  // the inside keeps what was there
    EXPECT_EQ(ink(image), QRect(0, 96, 193, 193)); // the line ends at 96 px, 288 down
}

TEST(PageCanvas, FontHeightAndTextPlacement) {
    QImage at = page();
    {
        QPainter painter(&at);
        QPainterPageCanvas canvas(painter);
        canvas.font("宋体", 24); // 480 twips = 32 px
        canvas.textAt(1500, 1500, "国");
    }
    const QRect glyph = ink(at);
    ASSERT_FALSE(glyph.isEmpty());
    EXPECT_GE(glyph.top(), 100); // below the cell's top at d = 1500
    EXPECT_LT(glyph.top(), 100 + 12);
    EXPECT_GE(glyph.left(), 100);
    EXPECT_GT(glyph.height(), 20); // a full-size character of a 32 px font
    EXPECT_LE(glyph.height(), 34);

    QImage centred = page();
    {
        QPainter painter(&centred);
        QPainterPageCanvas canvas(painter);
        canvas.font("宋体", 24);
        canvas.textCentred(1500, 1500, 4500, 3000, "国国"); // 100..300 × 100..200 px
    }
    const QRect two = ink(centred);
    EXPECT_NEAR(two.center().x(), 200, 3);
    EXPECT_NEAR(two.center().y(), 150, 4);
}

TEST(PageCanvas, GuardRestoresFontAndPen) {
    QImage image = page();
    QPainter painter(&image);
    QPainterPageCanvas canvas(painter);
    canvas.font("黑体", 12);
    {
        CanvasStateGuard guard(canvas);
        EXPECT_EQ(canvas.font("宋体", 40), (CanvasFont{"黑体", 12}));
        EXPECT_EQ(canvas.pen(15), CanvasPen{});
    }
    EXPECT_EQ(canvas.currentFont(), (CanvasFont{"黑体", 12}));
    EXPECT_EQ(canvas.currentPen(), CanvasPen{});
    EXPECT_EQ(painter.pen().widthF(), 0.0);
    EXPECT_EQ(painter.font().pixelSize(), 240);
}
