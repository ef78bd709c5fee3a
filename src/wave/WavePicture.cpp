/*
 * Paints the current point's waveform and measurement values as a fixed-layout picture.
 * makeWavePicture allocates and clears the image, then drawWavePicture adds the frames, guide
 * lines, trace and texts, taking the strings and their positions from wavePictureTexts.
 * Coordinates are absolute pixels, so a change to the boxes must be matched in the trace and in
 * the text positions.
 */
#include "WavePicture.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QPolygon>

#include "CProfile.h"
#include "PointFields.h"
#include "TextFormat.h"

namespace vardex {

namespace {

QString utf8(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

std::vector<PictureText> wavePictureTexts(const CProfile& profile, const MeasPoint& point) {
    const ProfileHeader& h = profile.header();
    auto value = [&](PointField field) {
        return formatPointField(point, field, PointOutput::WavePicture);
    };
    // The texts at y = 295 sit in the strip between the line at y = 286 and the frame at 311;
    // those at x = 537 fill the parameter box at 30-pixel steps.
    return {
        {{20, 15}, utf8("工程名称:" + profile.projectName())},
        {{15, 295}, utf8("声时:" + value(PointField::SoundTime) + "us")},
        {{135, 295}, utf8("声速:" + value(PointField::Velocity) + "km/s")},
        {{260, 295}, utf8("幅值:" + value(PointField::Amplitude) + "dB")},
        {{385, 295}, utf8("频率:" + value(PointField::Frequency) + "KHz")},
        {{537, 50}, utf8("测点序号:" + value(PointField::Label))},
        {{537, 80}, utf8("测点位置:" + value(PointField::Position) + "m")},
        {{537, 110}, utf8(strprintf("测距:%dmm", profile.distance()))},
        {{537, 140}, utf8(strprintf("采样通道:%d", int(h.samplingChannel)))},
        {{537, 170}, utf8(strprintf("采样长度:%d", kWaveSamples))},
        {{537, 200}, utf8(strprintf("发射电压:%dV", profile.transmitVoltage()))},
        {{537, 230}, utf8("零声时:" + formatFixed(profile.timeCorrection(), 2) + "us")},
        {{537, 260}, utf8("采样周期:" + formatFixed(profile.samplingPeriod(), 2) + "us")},
    };
}

void drawWavePicture(QPainter& painter, const CProfile* profile) {
    // A non-null point implies a non-null profile, which the dereference of profile for the texts
    // relies on.
    const MeasPoint* point = profile ? profile->currentPointOrNull() : nullptr;
    if (!point)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);

    // Frames: the wave box with its title strip, and the parameter box.
    painter.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawLine(5, 5, 672, 5);
    painter.drawLine(5, 30, 517, 30);
    // The wave box's polyline leaves its top open, closed by the line at y = 5; the parameter box
    // shares the edge at x = 517.
    painter.drawPolyline(
        QPolygon({QPoint(517, 5), QPoint(517, 311), QPoint(5, 311), QPoint(5, 5)}));
    painter.drawPolyline(
        QPolygon({QPoint(517, 5), QPoint(672, 5), QPoint(672, 311), QPoint(517, 311)}));

    // The band 10 samples either side of the centre, dotted; then the centre line, the zero
    // line of the samples and the box's inner edge.
    QPen dotted(Qt::black, 1, Qt::DotLine, Qt::FlatCap);
    dotted.setCosmetic(true);
    painter.setPen(dotted);
    painter.drawLine(5, 148, 517, 148);
    painter.drawLine(5, 168, 517, 168);
    QPen thin(Qt::black, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    thin.setCosmetic(true);
    painter.setPen(thin);
    painter.drawLine(5, 158, 517, 158);
    painter.drawLine(5, 286, 517, 286);
    painter.drawLine(517, 30, 517, 311);

    // The trace: from (5, 133) through one column per sample.
    QPoint corners[kWaveSamples + 1];
    corners[0] = QPoint(5, 133);
    // Sample 0 lies on the line at y = 286, 128 on the centre line at 158, and 255 at y = 31, just
    // under the title strip. The last sample, i = 511, lands on x = 517, the box's right edge.
    for (int i = 0; i < kWaveSamples; ++i)
        corners[i + 1] = QPoint(6 + i, 286 - int(point->wave[i]));
    painter.drawPolyline(corners, kWaveSamples + 1);

    // The texts: 宋体 11 points, 15 pixels at 96 dots per inch, black, by their top-left corner.
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(15);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // drawText takes the baseline, so the ascent of the font just set turns each top-left y into
    // one.
    const int ascent = painter.fontMetrics().ascent();
    for (const PictureText& t : wavePictureTexts(*profile, *point))
        painter.drawText(t.topLeft.x(), t.topLeft.y() + ascent, t.text);
    painter.restore();
}

QImage makeWavePicture(const CProfile* profile) {
    QImage picture(kWavePictureWidth, kWavePictureHeight, QImage::Format_RGB32);
    if (picture.isNull())
        return picture;
    // A new QImage holds uninitialised pixels; without a current point this white is the whole
    // result.
    picture.fill(Qt::white);
    QPainter painter(&picture);
    drawWavePicture(painter, profile);
    return picture;
}

} // namespace vardex
