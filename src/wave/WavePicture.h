#pragma once
// The wave picture of one point ("保存波形图片"): 675 × 320 pixels, a wave box (x 5 .. 517) with
// a title strip, the dotted ±10 band and the centre line around y = 158, the trace of the
// 512 samples one pixel column each (sample u at y = 286 − u), and a parameter box
// (x 517 .. 672) with the point's and the test's values.

#include <QImage>
#include <QPoint>
#include <QString>

#include <vector>

class QPainter;

namespace vardex {

class CProfile;
struct MeasPoint;

constexpr int kWavePictureWidth = 675;
constexpr int kWavePictureHeight = 320;

struct PictureText {
    QPoint topLeft;
    QString text;
};

// The thirteen texts of the picture of point: the label immediately followed by the value in
// its fixed format and the unit ("声时:123.46us").
std::vector<PictureText> wavePictureTexts(const CProfile& profile, const MeasPoint& point);

// Draws the picture of the profile's current point on a surface of at least 675 × 320 that
// is already white. Without a profile or a current point nothing is drawn.
void drawWavePicture(QPainter& painter, const CProfile* profile);

// A white 675 × 320 picture with the current point drawn; a null image when memory is short.
QImage makeWavePicture(const CProfile* profile);

} // namespace vardex
