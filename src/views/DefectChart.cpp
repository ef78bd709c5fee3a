#include "DefectChart.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QString>

#include <algorithm>

#include "CProfile.h"

namespace vardex {

namespace {

const char* const kLegendTexts[4] = {"声速异常", "幅度异常", "声速幅度异常", "声速幅度正常"};

// 宋体 at a point size, in pixels at the 96 dots per inch the chart is laid out for.
QFont songFont(int pixels) {
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(pixels);
    return font;
}

// 30 + k / 2 × (span / (n − 1)), truncated toward zero: the lattice (k even) and the cell edges
// (k odd) of n points spread over span pixels from origin. The product is taken before the
// quotient so that the last lattice line lands exactly on the border.
int spread(int origin, int k, int span, int n) {
    return int(origin + double(k) * span / (2.0 * (n - 1)));
}

void textAt(QPainter& painter, int x, int top, const QString& text) {
    painter.drawText(x, top + painter.fontMetrics().ascent(), text);
}

} // namespace

QColor defectClassColour(DefectClass c) {
    switch (c) {
    case DefectClass::VelocityAbnormal:
        return QColor(254, 73, 41);
    case DefectClass::AmplitudeAbnormal:
        return QColor(251, 185, 11);
    case DefectClass::BothAbnormal:
        return QColor(160, 13, 1);
    case DefectClass::Normal:
        break;
    }
    return QColor(0, 255, 0);
}

DefectClass defectClassOf(const CProfile& profile, const MeasPoint& point) {
    const bool velocity = profile.isVelocityAbnormal(point);
    const bool amplitude = profile.isAmplitudeAbnormal(point);
    if (velocity && amplitude)
        return DefectClass::BothAbnormal;
    if (velocity)
        return DefectClass::VelocityAbnormal;
    if (amplitude)
        return DefectClass::AmplitudeAbnormal;
    return DefectClass::Normal;
}

QRect defectCellRect(const QSize& size, int columns, int rows, int i, int j) {
    const int right = size.width() - 200;
    const int bottom = size.height() - 30;
    const int spanX = size.width() - 230;
    const int spanY = size.height() - 70;
    const int l = std::max(30, spread(30, 2 * j - 1, spanX, columns));
    const int r = std::min(right, spread(30, 2 * j + 1, spanX, columns));
    int t = 40;
    int b = bottom;
    if (rows > 1) { // a single row has no row spacing: its cells take the whole height
        t = std::max(40, spread(40, 2 * i - 1, spanY, rows));
        b = std::min(bottom, spread(40, 2 * i + 1, spanY, rows));
    }
    return QRect(QPoint(l, t), QPoint(r - 1, b - 1));
}

void drawDefectChart(QPainter& painter, const QSize& size, const CProfile* profile,
                     const QFont& defaultFont) {
    if (!profile)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::black);
    if (profile->isSingleColumn()) {
        painter.setFont(defaultFont);
        textAt(painter, 100, 100, QStringLiteral("数据类型为单列无缺陷分布!"));
        painter.restore();
        return;
    }
    const int w = size.width();
    const int h = size.height();

    // Legend.
    painter.setFont(songFont(13));
    textAt(painter, w - 150, 20, QStringLiteral(" 图示"));
    for (int k = 0; k < 4; ++k) {
        painter.fillRect(QRect(w - 150, 50 + 40 * k, 30, 20), defectClassColour(DefectClass(k)));
        textAt(painter, w - 100, 50 + 40 * k, QString::fromUtf8(kLegendTexts[k]));
    }

    // Title, blue, centred over the chart.
    painter.setFont(songFont(16));
    painter.setPen(QColor(0, 0, 255));
    painter.drawText(QRect(0, 5, w - 120, 30), Qt::AlignCenter | Qt::TextSingleLine,
                     QStringLiteral("结构缺陷分布"));
    painter.setPen(Qt::black);

    const int columns = profile->columnCount();
    const int rows = profile->rowCount();
    if (rows < 1) { // fewer points than one row: legend and title only
        painter.restore();
        return;
    }

    // Lattice: one-pixel lines without their end points; the cells cover all but the right
    // and bottom borders.
    QPen pen(Qt::black, 1, Qt::SolidLine, Qt::FlatCap);
    pen.setCosmetic(true);
    painter.setPen(pen);
    for (int j = 0; j < columns; ++j) {
        const int x = spread(30, 2 * j, w - 230, columns);
        painter.drawLine(x, 40, x, h - 30);
    }
    for (int i = 0; i < rows; ++i) {
        const int y = rows > 1 ? spread(40, 2 * i, h - 70, rows) : 40;
        painter.drawLine(30, y, w - 200, y);
    }
    if (rows == 1)
        painter.drawLine(30, h - 30, w - 200, h - 30);

    // Cells, row after row; points beyond rows × columns are not drawn.
    const std::vector<MeasPoint>& points = profile->points();
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j) {
            const QRect cell = defectCellRect(size, columns, rows, i, j);
            if (cell.isValid())
                painter.fillRect(
                    cell, defectClassColour(defectClassOf(*profile, points[i * columns + j])));
        }
    painter.restore();
}

} // namespace vardex
