#pragma once
// The wave train: one row of 20 pixels per measuring point, the point's label in front of a
// small trace of its 512 samples. The waveform page draws it on screen, the wave-train
// picture into a bitmap, both through drawWaveRows and drawWaveRow.
//
// Row geometry in train coordinates (y = 0 at the top of row 0): row k spans y 20k .. 20k + 20,
// its label stands at (10, 20k + 5), its baseline is yb = 20k + 10 and its trace runs from
// x = 60 to x = 572, a sample u at yb − (u − 127) / 5 (integer division), so at most 25 pixels
// either side of the baseline: neighbouring rows may overlap.

#include <QColor>
#include <QRect>

#include <array>
#include <functional>
#include <string>

#include "MeasPoint.h"
#include "WriteResult.h"

class QPainter;

namespace vardex {

class CProfile;

constexpr int kWaveRowHeight = 20;
constexpr int kWaveTraceLeft = 60;
constexpr int kWaveTraceRight = 572;
// Width of the wave-train picture.
constexpr int kWaveTrainPictureWidth = 600;
// Rows whose baseline lies more than this above or below the area being drawn get no trace.
constexpr int kWaveRowClipMargin = 15;

// The orange of a point the automatic picker left for review (needsReview): its label in
// the wave train, its 测点序号 cell in the table.
inline QColor pickReviewColour() {
    return QColor(255, 140, 0);
}

// The view's choices that change how rows are drawn.
struct WaveRowStyle {
    bool delayNormalise = false; // 延迟归一
    int fillSide = 0;            // 0 正填充 (below the baseline on screen), 1 负填充 (above)
    bool fillEnabled = true;     // false after 不填充
    bool markReview = false;     // labels of points left for review in pickReviewColour()
};

// A sample as a trace offset, −25 .. 25: (u − 127) / 5 truncated toward zero.
inline int waveTraceValue(std::uint8_t u) {
    return (int(u) - 127) / 5;
}

// The delay-normalisation shift d of a point in samples: the trace moves d samples to the left
// (a negative d to the right). waveDelay − waveDelay / pointCount − timeCorrection / T,
// truncated toward zero; 0 when the profile has no points or the correction is not a number.
int waveDelayShift(const CProfile& profile, const MeasPoint& point);

// The screen y of trace columns 0 .. 511 of a row whose baseline is at yb.
std::array<int, kWaveSamples> waveRowColumns(const CProfile& profile, const MeasPoint& point,
                                             bool delayNormalise, int yb);

// Every row that can reach area, with the painter's pen for the traces and fills (black, one
// pixel for the window and the picture) and its text colour for the labels. originY is the
// surface y of the train's y = 0: minus the scroll position for a shifted drawing, 0 for the
// picture. Rows whose baseline lies more than 15 pixels outside area get no trace, so a
// repaint of a few rows costs a few rows whatever the point count.
void drawWaveRows(QPainter& painter, const CProfile& profile, const WaveRowStyle& style,
                  const QRect& area, int originY);

// The single row index with its label in textColour and its trace and fills two pixels
// wide in penColour (the thin trace drawn at the corners of a 2 × 2 square), over what is
// there. An index that designates no point draws nothing.
void drawWaveRow(QPainter& painter, const CProfile& profile, const WaveRowStyle& style, int index,
                 const QColor& textColour, const QColor& penColour, int originY);

// The wave-train picture: 600 × 20·pointCount, white, every row black, no highlight, no scroll
// shift, written in the format path asks for (PictureFile.h): a PNG, or a bitmap at
// depthRequest (see BitmapWriter.h). It is drawn and written a band at a time, so its size is
// bounded only by the file format, not by memory. progress(done, total) is called between
// bands; returning false stops (WriteFailure::Interrupted) and leaves no file. Done, or the
// failure with its kind and message when nothing was written (also for a path naming another
// picture format).
WriteResult writeWaveTrainPicture(const CProfile& profile, const WaveRowStyle& style,
                                  int depthRequest, const std::string& path,
                                  const std::function<bool(int done, int total)>& progress = {});

} // namespace vardex
