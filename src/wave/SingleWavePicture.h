#pragma once
// The picture of the single-wave analysis control, drawn into any QPainter of a given
// client size (the widget, a test image, a benchmark): the current point's trace with its
// first-arrival marker, or the amplitude spectrum over a fixed 0-500 kHz axis with its kHz
// scale, and the cursor line. Also the conversions between a client column and a sound
// time, and the reading of the spectrum at a column.
//
// Client coordinates: (0, 0) is the top-left corner; the bottom edge is at y = height
// and the right edge at x = width. The right 22 pixels hold the gain slider.

#include <QColor>
#include <QSize>
#include <cstdint>

class QPainter;

namespace vardex {

class CProfile;
struct MeasPoint;

// Width of the gain slider's strip at the right of the client area.
constexpr int kSliderStrip = 22;
// The largest first-sample offset of the trace.
constexpr int kMaxScrollOffset = 534;
// Height of the frequency scale under the spectrum's bars: the axis line, its ticks every
// 50 kHz and the values every 100 kHz.
constexpr int kSpectrumAxisHeight = 18;

inline QColor singleWaveBackground() {
    return QColor(245, 245, 248);
}
inline QColor singleWaveTraceColour() {
    return QColor(0, 0, 255);
}
inline QColor singleWaveMarkerColour() {
    return QColor(255, 0, 0);
}

// What the panel's buttons choose.
struct SingleWaveDisplay {
    bool timeDomain = true;    // 时域; false: 频谱
    bool invert = false;       // 反相
    bool positiveFill = true;  // 正填充
    bool negativeFill = false; // 负填充
};

// The point the control shows: the one at currentPoint when that index lies inside the
// points (also before the first explicit selection, when it is point 0), else null.
const MeasPoint* singleWavePoint(const CProfile& profile);

// Gain factor of the slider's setting 0..100: 0 gives 0, 50 gives 1, 100 gives 6.
float gainFactor(int gainSetting);
// Trace value of a sample, about −74..+74: (u − 128)·150/256 from 128 up, (u − 127)·150/256
// from 127 down, truncated toward zero; 127 and 128 both give 0.
int traceValue(std::uint8_t u);

// The client column of the first-arrival marker of a point: the sample index
// (correction + sound time − 30) / T + waveDelay, truncated, less the scroll offset.
int arrivalColumn(float soundTime, int waveDelay, float period, float timeCorrection,
                  int scrollOffset);
// The sound time of a click at client column x: T·(x + scrollOffset − waveDelay)
// − correction + 30 us; the inverse of arrivalColumn, so the marker lands on the column.
float soundTimeAtColumn(int x, int scrollOffset, int waveDelay, float period, float timeCorrection);

// The pieces of the picture.
void drawSingleWaveBackground(QPainter& painter, QSize client);
void drawTimeTrace(QPainter& painter, QSize client, const std::uint8_t* wave, float gain,
                   const SingleWaveDisplay& display, int scrollOffset);
void drawArrivalMarker(QPainter& painter, QSize client, int x);
// Bars of magnitudes[1..2047] (bin 0 is not drawn) standing on the frequency axis, the
// largest reaching 80 % of the height above it, bin i at i·1000 / (T·2048) kHz with
// 500 kHz at the client width less the slider strip. All-zero magnitudes draw no bars.
void drawSpectrum(QPainter& painter, QSize client, const float* magnitudes, float period);
// The frequency axis along the bottom kSpectrumAxisHeight pixels: a line under the bars,
// a tick every 50 kHz and the value every 100 kHz (0 … 500kHz).
void drawSpectrumAxis(QPainter& painter, QSize client);
// The y of the spectrum's axis line: the bars' foot.
int spectrumAxisY(QSize client);

// What the spectrum shows at one column: the bin whose bar stands there (the tallest when
// several share the column, the nearer one when the column falls between two bars), its
// frequency and its level in dB against the spectrum's highest bar (0 dB at the peak;
// no level when the magnitude or the peak is 0). A column with no bar within a bar's
// spacing (past the last bin) reads its own frequency, bin 0 and no level.
struct SpectrumReading {
    bool valid = false; // false: no spectrum (no magnitudes, no period, a column off the axis)
    int bin = 0;        // 1 … 2047; 0: no bar at the column
    double frequencyKHz = 0;
    bool hasLevel = false;
    double levelDb = 0;
};
SpectrumReading spectrumReadingAt(const float* magnitudes, QSize client, float period, int x);
// The reading of the highest bar on the axis: the point's main frequency.
SpectrumReading spectrumPeak(const float* magnitudes, QSize client, float period);
void drawCursorLine(QPainter& painter, QSize client, int x);

// The whole picture as the control paints it: the background, then, when the profile
// has a point to show, the trace (time domain) or the bars of magnitudes with the
// frequency axis (spectrum; as last computed, not recomputed here); the cursor line at
// cursorX when it is 0 or more; last the first-arrival marker (time domain). profile may
// be null.
void drawSingleWave(QPainter& painter, QSize client, const CProfile* profile,
                    const SingleWaveDisplay& display, int gainSetting, int scrollOffset,
                    const float* magnitudes, int cursorX = -1);

} // namespace vardex
