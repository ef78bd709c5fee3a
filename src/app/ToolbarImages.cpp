/*
 * Paints the window's pictures with QPainter from fixed coordinates, so no image file is loaded.
 * The strip and the extra buttons are drawn on an opaque grey background, which
 * withTransparentGrey then masks out of the button's pixmap. The check mark and the program icon
 * start from a transparent image instead and need no mask. The draw functions leave pens, brushes
 * and fonts changed, so each picture needs a painter state of its own. Text and pixmaps need the
 * application object to exist before the first call.
 */
#include "ToolbarImages.h"

#include <cmath>

#include <QBitmap>
#include <QPainter>
#include <QPainterPath>

namespace vardex {

namespace {

const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);
const QColor kDarkGrey(128, 128, 128);
const QColor kNavy(0, 0, 128);
const QColor kBlue(0, 70, 190);
const QColor kGreen(0, 128, 64);
const QColor kYellow(255, 220, 80);
const QColor kOchre(176, 132, 20);

// A sheet of paper with a folded corner inside rect r.
void drawPage(QPainter& p, QRect r) {
    QPolygon sheet;
    sheet << r.topLeft() << QPoint(r.right() - 3, r.top()) << QPoint(r.right(), r.top() + 3)
          << r.bottomRight() << r.bottomLeft();
    p.setPen(kBlack);
    p.setBrush(kWhite);
    p.drawPolygon(sheet);
    p.drawLine(r.right() - 3, r.top(), r.right() - 3, r.top() + 3);
    p.drawLine(r.right() - 3, r.top() + 3, r.right(), r.top() + 3);
}

// y1 is included when a step lands on it: 5 to 13 by 2 gives five lines. The pen stays dark grey
// for whatever is drawn next.
void drawTextLines(QPainter& p, int x0, int x1, int y0, int y1, int step) {
    p.setPen(kDarkGrey);
    for (int y = y0; y <= y1; y += step)
        p.drawLine(x0, y, x1, y);
}

// 打开: an open yellow folder.
void drawOpen(QPainter& p) {
    p.setPen(kBlack);
    p.setBrush(kOchre);
    p.drawPolygon(QPolygon(
        {QPoint(1, 4), QPoint(6, 4), QPoint(7, 5), QPoint(14, 5), QPoint(14, 15), QPoint(1, 15)}));
    p.setBrush(kYellow);
    p.drawPolygon(QPolygon({QPoint(4, 8), QPoint(17, 8), QPoint(14, 15), QPoint(1, 15)}));
    // the arrow of "open"
    p.setPen(QPen(kNavy, 1));
    p.drawLine(12, 2, 15, 2);
    p.drawLine(15, 2, 15, 5);
    p.drawLine(16, 4, 15, 5);
    p.drawLine(14, 4, 15, 5);
}

// 保存: a floppy disk.
void drawSave(QPainter& p) {
    p.setPen(kBlack);
    p.setBrush(kNavy);
    p.drawPolygon(
        QPolygon({QPoint(2, 2), QPoint(15, 2), QPoint(16, 3), QPoint(16, 16), QPoint(2, 16)}));
    p.setBrush(kWhite);
    p.drawRect(4, 2, 10, 6);           // label
    // Close to the background but not equal to it: a fill of exactly 192, 192, 192 would be cut
    // out by the mask.
    p.setBrush(QColor(192, 192, 200)); // metal shutter
    p.drawRect(5, 11, 8, 5);
    p.fillRect(6, 12, 2, 3, kNavy);
    drawTextLines(p, 5, 13, 4, 6, 2);
}

// A coloured tile with one white capital, for the Office exports.
void drawTile(QPainter& p, const QColor& colour, const QString& letter) {
    p.setPen(kBlack);
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(1.5, 1.5, 15, 15), 2, 2);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(12);
    f.setBold(true);
    p.setFont(f);
    p.setPen(kWhite);
    p.drawText(QRect(1, 1, 16, 16), Qt::AlignCenter, letter);
}

// 打印参数: a page with a small gear.
void drawPrintParameters(QPainter& p) {
    drawPage(p, QRect(1, 1, 11, 15));
    drawTextLines(p, 3, 9, 5, 13, 2);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QPointF c(13.0, 13.0);
    QPainterPath gear;
    for (int k = 0; k < 8; ++k) {
        QTransform t;
        t.translate(c.x(), c.y());
        t.rotate(45.0 * k);
        // The tooth is laid out around the origin, 2.5 to 5.5 above it, then turned by k × 45° and
        // only then moved to c, as QTransform applies the last call first. Its inner end overlaps
        // the disc of radius 3.6.
        gear.addPolygon(t.map(QPolygonF(QRectF(-1.2, -5.5, 2.4, 3.0))));
    }
    gear.addEllipse(c, 3.6, 3.6);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    // Merges teeth and disc into one outline; with the path's default odd-even fill their overlaps
    // would come out as holes.
    p.drawPath(gear.simplified());
    p.setBrush(kWhite);
    p.drawEllipse(c, 1.4, 1.4);
    p.setRenderHint(QPainter::Antialiasing, false);
}

// 打印预览: a page under a magnifier.
void drawPreview(QPainter& p) {
    drawPage(p, QRect(1, 1, 12, 15));
    drawTextLines(p, 3, 10, 5, 13, 2);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(kBlack, 1.2));
    p.setBrush(QColor(200, 230, 255, 220));
    p.drawEllipse(QPointF(10.5, 9.5), 3.6, 3.6);
    p.setPen(QPen(kOchre, 2.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(13.3, 12.3), QPointF(16.8, 15.8));
    p.setRenderHint(QPainter::Antialiasing, false);
}

// 打印: a printer with a sheet.
void drawPrint(QPainter& p) {
    drawPage(p, QRect(5, 1, 9, 7));
    p.setPen(kBlack);
    p.setBrush(QColor(224, 224, 224));
    p.drawRect(1, 8, 16, 6);
    p.setBrush(kDarkGrey);
    p.drawRect(3, 14, 12, 3);
    p.fillRect(13, 10, 2, 1, kGreen);
    p.setPen(kWhite);
    p.drawLine(2, 9, 16, 9);
}

// 关于: a blue disc with a question mark.
void drawAbout(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(kNavy, 1));
    p.setBrush(kBlue);
    p.drawEllipse(QRectF(1.5, 1.5, 16, 16));
    p.setRenderHint(QPainter::Antialiasing, false);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(14);
    f.setBold(true);
    p.setFont(f);
    p.setPen(kWhite);
    p.drawText(QRect(1, 1, 18, 18), Qt::AlignCenter, QStringLiteral("?"));
}

// 撤销: a navy arrow bending back to the left (mirrored: 重做).
void drawUndo(QPainter& p, bool redo) {
    // Redo maps x to 19 - x, so the arrow's tip at 1.5 lands at 17.5. The transform is not undone
    // here, so the caller must not draw anything else unmirrored with the same painter.
    if (redo) {
        p.translate(kToolbarImageSize, 0);
        p.scale(-1, 1);
    }
    p.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath arc;
    arc.moveTo(5.0, 8.0);
    arc.cubicTo(9.0, 4.5, 16.5, 6.0, 15.5, 11.5);
    arc.cubicTo(15.0, 14.5, 12.0, 15.5, 9.5, 15.5);
    p.setPen(QPen(kNavy, 2.2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(arc);
    p.setPen(Qt::NoPen);
    p.setBrush(kNavy);
    p.drawPolygon(QPolygonF({QPointF(1.5, 9.5), QPointF(7.5, 3.5), QPointF(8.0, 11.0)}));
    p.setRenderHint(QPainter::Antialiasing, false);
}

// 自动判读首波: a trace on white, its first arrival marked by a red line.
void drawAutoPick(QPainter& p) {
    p.setPen(kBlack);
    p.setBrush(kWhite);
    p.drawRect(1, 2, 16, 14);
    p.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath trace;
    trace.moveTo(2.0, 9.0);
    trace.lineTo(7.0, 9.0);
    // Offsets from the rest line at y = 9, where negative is up: the first point is (8, 6.5), the
    // last (15.5, 10.5). The trace is flat up to x = 7, which is where the red line must stand.
    const double swing[] = {-2.5, 4.5, -5.5, 5.0, -3.0, 1.5};
    for (int k = 0; k < 6; ++k)
        trace.lineTo(8.0 + 1.5 * k, 9.0 + swing[k]);
    trace.lineTo(17.0, 9.0);
    p.setPen(QPen(kBlue, 1.1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(trace);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QColor(220, 30, 30));
    p.drawLine(7, 3, 7, 15);
}

// Only pixels of exactly the background colour become transparent. Edge pixels that antialiasing
// blended with the grey differ from it and stay opaque, so a new background colour also changes
// the look of the edges.
QPixmap withTransparentGrey(const QImage& image) {
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setMask(QBitmap::fromImage(
        image.createMaskFromColor(toolbarTransparentColour().rgb(), Qt::MaskInColor)));
    return pixmap;
}

} // namespace

QImage toolbarStrip() {
    const int s = kToolbarImageSize;
    QImage strip(s * kToolbarImageCount, s, QImage::Format_RGB32);
    strip.fill(toolbarTransparentColour());
    QPainter p(&strip);
    using Draw = void (*)(QPainter&);
    // The position in this table is the index toolbarImage takes. Raising kToolbarImageCount
    // without adding an entry leaves a null pointer that the loop would call.
    const Draw draws[kToolbarImageCount] = {
        drawOpen,
        drawSave,
        [](QPainter& q) { drawTile(q, kGreen, QStringLiteral("X")); },
        [](QPainter& q) { drawTile(q, kBlue, QStringLiteral("W")); },
        drawPrintParameters,
        drawPreview,
        drawPrint,
        drawAbout,
    };
    for (int k = 0; k < kToolbarImageCount; ++k) {
        p.save();
        p.translate(k * s, 0);
        // Set after the translation, so the clip is button k's own square (k = 2 covers x 38 to
        // 56) and no stroke runs into a neighbour.
        p.setClipRect(0, 0, s, s);
        draws[k](p);
        p.restore();
    }
    p.end();
    return strip;
}

QPixmap toolbarImage(int index) {
    // Drawn at the first call and kept, so later calls only copy out a square and mask it. An
    // index out of range gives a null pixmap.
    static const QImage strip = toolbarStrip();
    if (index < 0 || index >= kToolbarImageCount)
        return {};
    const int s = kToolbarImageSize;
    return withTransparentGrey(strip.copy(index * s, 0, s, s));
}

QImage extraToolbarImageOnGrey(ExtraToolbarImage which) {
    const int s = kToolbarImageSize;
    QImage image(s, s, QImage::Format_RGB32);
    image.fill(toolbarTransparentColour());
    QPainter p(&image);
    p.setClipRect(0, 0, s, s);
    switch (which) {
    case ExtraToolbarImage::Undo:
        drawUndo(p, false);
        break;
    case ExtraToolbarImage::Redo:
        drawUndo(p, true);
        break;
    case ExtraToolbarImage::AutoPick:
        drawAutoPick(p);
        break;
    }
    p.end();
    return image;
}

QPixmap extraToolbarImage(ExtraToolbarImage which) {
    return withTransparentGrey(extraToolbarImageOnGrey(which));
}

QPixmap checkMarkImage(const QColor& colour) {
    const int s = kToolbarImageSize;
    // The alpha channel keeps the soft edges of the mark partly transparent, so they blend with
    // whatever menu background lies below.
    QImage image(s, s, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(colour, 2.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    const QPointF tick[] = {{5.0, 9.5}, {8.0, 12.5}, {14.0, 6.5}};
    p.drawPolyline(tick, 3);
    p.end();
    return QPixmap::fromImage(image);
}

QImage programIconImage(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    // All coordinates below are on a 32 × 32 grid, and pen widths scale along: at size 64 the 1.2
    // outline is 2.4 pixels wide.
    p.scale(size / 32.0, size / 32.0);
    // A concrete pile in section with its two access tubes and the ultrasound
    // passing between them.
    p.setPen(QPen(QColor(70, 70, 70), 1.2));
    p.setBrush(QColor(180, 180, 172));
    p.drawRoundedRect(QRectF(2, 2, 28, 28), 4, 4);
    p.setBrush(QColor(40, 40, 40));
    p.drawEllipse(QPointF(8, 16), 3.2, 3.2);
    p.drawEllipse(QPointF(24, 16), 3.2, 3.2);
    QPainterPath wave;
    wave.moveTo(11, 16);
    for (int k = 0; k <= 20; ++k) {
        double x = 11 + 10.0 * k / 20.0;
        // Five steps make one period, so k = 0 to 20 gives four waves, while the last factor
        // shrinks the swing from 5 towards a sixth of that. At k = 1 the point is about (11.5,
        // 11.4). The wave runs from x = 11 to 21, just meeting the tubes' edges at 11.2 and 20.8.
        double y = 16 - 5.0 * std::sin(k * 3.14159 / 2.5) * (1.0 - k / 24.0);
        wave.lineTo(x, y);
    }
    p.setPen(QPen(QColor(220, 30, 30), 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawPath(wave);
    p.end();
    return image;
}

QIcon programIcon() {
    QIcon icon;
    // Each size is drawn afresh rather than scaled from one bitmap, which keeps the thin lines
    // clear.
    for (int size : {16, 24, 32, 48, 64, 128})
        icon.addPixmap(QPixmap::fromImage(programIconImage(size)));
    return icon;
}

} // namespace vardex
