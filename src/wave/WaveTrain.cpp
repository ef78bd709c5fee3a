#include "WaveTrain.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QLine>
#include <QPainter>
#include <QPen>
#include <QPoint>
#include <QString>

#include <algorithm>
#include <cmath>
#include <vector>

#include "BitmapWriter.h"
#include "CProfile.h"
#include "PictureFile.h"
#include "PointFields.h"
#include "TextFormat.h"

namespace vardex {

namespace {

// Rows of the wave-train picture drawn and written at a time (a band of 2000 pixels).
constexpr int kBandRows = 100;
// Rows drawn beyond each edge of a band: more than a trace segment can span (51 pixels).
constexpr int kBandMargin = 64;

int floorDiv(int a, int b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// The labels' font: 宋体 at 10 points, 13 pixels at the 96 dots per inch the rows are drawn for.
QFont labelFont() {
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(13);
    return font;
}

QString labelText(const MeasPoint& point) {
    return QString::fromStdString(pointLabelText(point));
}

// The label with its top-left corner at (x, top).
void drawLabel(QPainter& painter, const MeasPoint& point, int x, int top) {
    painter.drawText(x, top + painter.fontMetrics().ascent(), labelText(point));
}

// The trace and the fills of one row: a polyline through the 513 corners (60 + i, y[i − 1])
// with y[−1] = y[0], ending at (572, y[511]), and a vertical fill line at each column whose
// left corner lies on the filled side of the baseline.
struct TraceShape {
    QPoint corners[kWaveSamples + 1];
    QLine fills[kWaveSamples];
    int fillCount = 0;
};

void shapeTrace(TraceShape& shape, const CProfile& profile, const WaveRowStyle& style,
                const MeasPoint& point, int yb) {
    const std::array<int, kWaveSamples> y =
        waveRowColumns(profile, point, style.delayNormalise, yb);
    shape.fillCount = 0;
    int previous = y[0];
    for (int i = 0; i < kWaveSamples; ++i) {
        const int x = kWaveTraceLeft + i;
        shape.corners[i] = QPoint(x, previous);
        if (style.fillEnabled && previous != yb &&
            (style.fillSide == 0 ? previous >= yb : previous <= yb))
            shape.fills[shape.fillCount++] = QLine(x, previous, x, yb);
        previous = y[i];
    }
    shape.corners[kWaveSamples] = QPoint(kWaveTraceLeft + kWaveSamples, previous);
}

// With the painter's pen.
void drawShape(QPainter& painter, const TraceShape& shape) {
    if (shape.fillCount)
        painter.drawLines(shape.fills, shape.fillCount);
    painter.drawPolyline(shape.corners, kWaveSamples + 1);
}

void drawTrace(QPainter& painter, const CProfile& profile, const WaveRowStyle& style,
               const MeasPoint& point, int yb) {
    TraceShape shape;
    shapeTrace(shape, profile, style, point, yb);
    drawShape(painter, shape);
}

// A one-pixel cosmetic pen of colour, with flat caps and mitred corners: the traces' pen.
// Round joins and wide pens go through the path stroker, several times slower on a trace
// of 512 corners.
QPen tracePen(const QColor& colour) {
    QPen pen(colour, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setCosmetic(true);
    return pen;
}

} // namespace

int waveDelayShift(const CProfile& profile, const MeasPoint& point) {
    const int n = profile.pointCount();
    if (n <= 0)
        return 0;
    const std::int32_t delay = point.waveDelay;
    // The whole-sample part in integers as stored, the correction in single precision.
    const float shift =
        float(delay - delay / n) - profile.timeCorrection() / profile.samplingPeriod();
    if (!std::isfinite(shift))
        return 0;
    // Any shift of a trace's length or more leaves the row on its baseline; keep d in a range
    // where the column arithmetic cannot overflow.
    return int(std::clamp(shift, -4.0f * kWaveSamples, 4.0f * kWaveSamples));
}

std::array<int, kWaveSamples> waveRowColumns(const CProfile& profile, const MeasPoint& point,
                                             bool delayNormalise, int yb) {
    int s = 0;
    int end = kWaveSamples;
    if (delayNormalise) {
        const int d = waveDelayShift(profile, point);
        s = -d;
        end = d > 0 ? kWaveSamples - d : kWaveSamples;
    }
    std::array<int, kWaveSamples> y;
    for (int i = 0; i < kWaveSamples; ++i)
        y[i] = s < i && i < end ? yb - waveTraceValue(point.wave[i - s]) : yb;
    return y;
}

void drawWaveRows(QPainter& painter, const CProfile& profile, const WaveRowStyle& style,
                  const QRect& area, int originY) {
    const int n = profile.pointCount();
    if (n <= 0 || area.isEmpty())
        return;
    const int first = std::max(0, floorDiv(area.top() - originY - 30, kWaveRowHeight));
    const int last = std::min(n - 1, floorDiv(area.bottom() - originY + 30, kWaveRowHeight));
    if (first > last)
        return;

    painter.save();
    painter.setPen(tracePen(painter.pen().color()));
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setFont(labelFont());
    const std::vector<MeasPoint>& points = profile.points();
    for (int k = first; k <= last; ++k) {
        const int rowTop = originY + kWaveRowHeight * k;
        const int yb = rowTop + kWaveRowHeight / 2;
        // The label's text lies within the row and a few pixels below it.
        if (rowTop + kWaveRowHeight + 5 > area.top() && rowTop <= area.bottom()) {
            if (style.markReview && needsReview(points[k])) {
                const QPen pen = painter.pen();
                painter.setPen(pickReviewColour());
                drawLabel(painter, points[k], 10, rowTop + 5);
                painter.setPen(pen);
            } else {
                drawLabel(painter, points[k], 10, rowTop + 5);
            }
        }
        if (yb >= area.top() - kWaveRowClipMargin && yb <= area.bottom() + kWaveRowClipMargin)
            drawTrace(painter, profile, style, points[k], yb);
    }
    painter.restore();
}

void drawWaveRow(QPainter& painter, const CProfile& profile, const WaveRowStyle& style, int index,
                 const QColor& textColour, const QColor& penColour, int originY) {
    if (index < 0 || index >= profile.pointCount())
        return;
    const MeasPoint& point = profile.points()[index];
    const int rowTop = originY + kWaveRowHeight * index;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setFont(labelFont());
    painter.setPen(textColour);
    drawLabel(painter, point, 10, rowTop + 5);
    // Two pixels wide: the one-pixel trace at the four corners of a 2 × 2 square, as thick
    // as a 2-pixel pen and as quick as the thin one.
    painter.setPen(tracePen(penColour));
    TraceShape shape;
    shapeTrace(shape, profile, style, point, rowTop + kWaveRowHeight / 2);
    for (const QPoint offset : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(1, 1)}) {
        painter.translate(offset);
        drawShape(painter, shape);
        painter.translate(-offset);
    }
    painter.restore();
}

WriteResult writeWaveTrainPicture(const CProfile& profile, const WaveRowStyle& style,
                                  int depthRequest, const std::string& path,
                                  const std::function<bool(int done, int total)>& progress) {
    const std::optional<PictureFormat> format = pictureFormatForPath(path);
    if (!format)
        return WriteResult::failed(WriteFailure::WriteFailed, path,
                                   strprintf("不能保存为这种图片格式:%s(可以保存为 %s)",
                                             path.c_str(), writablePictureExtensions()));
    const int n = profile.pointCount();
    if (n <= 0)
        return WriteResult::failed(WriteFailure::WriteFailed, path,
                                   "没有测点,没有可保存的波列图片。");
    const int height = kWaveRowHeight * n;
    PictureFileWriter writer;
    if (WriteResult opened = writer.open(path, *format, kWaveTrainPictureWidth, height,
                                         bitmapBitsForRequest(depthRequest));
        !opened)
        return opened;

    // The bands go in the order the format stores its rows: a bitmap from the bottom up, a PNG
    // from the top down. Each band draws every row that can reach it (the clip test sees the
    // band grown by the 10 pixels a trace can swing past the 15-pixel margin). A line cut by
    // the edge of a surface is drawn from the cut, a pixel off here and there, so each band is
    // drawn with a margin of kBandMargin rows beyond its edges (no segment of a trace spans
    // more) and only its own rows are written: the bands join without a seam, as if drawn in
    // one piece.
    const int bandHeight = kWaveRowHeight * kBandRows;
    const int swing = 25 - kWaveRowClipMargin;
    const int bands = (height + bandHeight - 1) / bandHeight;
    for (int b = 0; b < bands; ++b) {
        const int top =
            writer.bottomUp() ? std::max(0, height - (b + 1) * bandHeight) : b * bandHeight;
        const int bottom =
            writer.bottomUp() ? height - b * bandHeight : std::min(height, top + bandHeight);
        const int drawTop = std::max(0, top - kBandMargin);
        const int drawBottom = std::min(height, bottom + kBandMargin);
        QImage band(kWaveTrainPictureWidth, drawBottom - drawTop, QImage::Format_RGB32);
        if (band.isNull())
            return WriteResult::failed(WriteFailure::WriteFailed, path,
                                       "内存不足,无法绘制波列图片。");
        band.fill(Qt::white);
        {
            QPainter painter(&band);
            painter.setPen(Qt::black);
            drawWaveRows(
                painter, profile, style,
                QRect(0, top - drawTop - swing, kWaveTrainPictureWidth, bottom - top + 2 * swing),
                -drawTop);
        }
        if (WriteResult written =
                writer.writeBand(band.copy(0, top - drawTop, kWaveTrainPictureWidth, bottom - top));
            !written)
            return written;
        const int done = writer.bottomUp() ? height - top : bottom;
        if (progress && !progress(done, height)) {
            writer.cancel();
            return WriteResult::failed(WriteFailure::Interrupted, path, "已取消。");
        }
    }
    return writer.finish();
}

} // namespace vardex
