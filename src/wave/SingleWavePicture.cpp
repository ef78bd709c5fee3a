#include "SingleWavePicture.h"

#include <QLine>
#include <QPainter>
#include <QPen>
#include <QPoint>
#include <cmath>
#include <vector>

#include "ArrivalTiming.h"
#include "CProfile.h"
#include "Fft.h"
#include "MeasPoint.h"

namespace vardex {

namespace {

QPen thinPen(const QColor& colour) {
    QPen pen(colour, 1, Qt::SolidLine);
    pen.setCosmetic(true);
    return pen;
}

// A sample index computed from a stored single-precision sound time can fall a hair short
// of the integer it stands for (40 / 0.4f is 99.9999985); a quotient that close to an
// integer is taken as that integer before it is truncated.
double snapToInteger(double value) {
    double nearest = std::nearbyint(value);
    return std::fabs(value - nearest) < 1e-3 ? nearest : value;
}

int truncToInt(double value) {
    if (!std::isfinite(value))
        return 0;
    if (value > 1e9)
        return 1000000000;
    if (value < -1e9)
        return -1000000000;
    return static_cast<int>(value);
}

} // namespace

const MeasPoint* singleWavePoint(const CProfile& profile) {
    int i = profile.currentPoint();
    if (i < 0 || i >= profile.pointCount())
        return nullptr;
    return &profile.points()[static_cast<std::size_t>(i)];
}

float gainFactor(int gainSetting) {
    if (gainSetting >= 50)
        return 1.0f + float(gainSetting - 50) * 0.1f;
    return 1.0f + float(gainSetting - 50) * 0.02f;
}

int traceValue(std::uint8_t u) {
    int centred = u >= 128 ? int(u) - 128 : int(u) - 127;
    return centred * 150 / 256; // C++ division truncates toward zero
}

int arrivalColumn(float soundTime, int waveDelay, float period, float timeCorrection,
                  int scrollOffset) {
    double index = arrivalSamples(timeCorrection, soundTime, period) + double(waveDelay);
    return truncToInt(snapToInteger(index)) - scrollOffset;
}

float soundTimeAtColumn(int x, int scrollOffset, int waveDelay, float period,
                        float timeCorrection) {
    long long s = static_cast<long long>(x) + scrollOffset - waveDelay;
    return static_cast<float>(soundTimeAtSamples(double(s), period, timeCorrection));
}

void drawSingleWaveBackground(QPainter& painter, QSize client) {
    painter.fillRect(0, 0, client.width(), client.height(), singleWaveBackground());
}

void drawTimeTrace(QPainter& painter, QSize client, const std::uint8_t* wave, float gain,
                   const SingleWaveDisplay& display, int scrollOffset) {
    const int mid = client.height() / 2;
    const int first = scrollOffset < 0 ? 0 : scrollOffset;
    if (first >= kWaveSamples)
        return;
    std::vector<QPoint> trace;
    std::vector<QLine> fills;
    trace.reserve(kWaveSamples + 1);
    fills.reserve(kWaveSamples);
    trace.emplace_back(0, mid);
    // Sample i stands at column i − scrollOffset + 1.
    int c = first - scrollOffset;
    for (int i = first; i < kWaveSamples; ++i) {
        ++c;
        float v = float(traceValue(wave[i])) * gain;
        int y = display.invert ? int(float(mid) + v) : int(float(mid) - v);
        trace.emplace_back(c, y);
        if ((display.positiveFill && y >= mid) || (display.negativeFill && y <= mid))
            fills.emplace_back(c, y, c, mid);
    }
    painter.setPen(thinPen(singleWaveTraceColour()));
    painter.drawPolyline(trace.data(), int(trace.size()));
    if (!fills.empty())
        painter.drawLines(fills.data(), int(fills.size()));
}

void drawArrivalMarker(QPainter& painter, QSize client, int x) {
    painter.setPen(thinPen(singleWaveMarkerColour()));
    painter.drawLine(x, 0, x, client.height());
}

void drawSpectrum(QPainter& painter, QSize client, const float* magnitudes, float period) {
    float max = 0.0f;
    for (int i = 0; i < kSpectrumSize; ++i)
        if (magnitudes[i] > max)
            max = magnitudes[i];
    // Nothing to scale by: no bars (a flat wave, or no signal at all).
    if (!(max > 0.0f) || !std::isfinite(max) || !(period > 0.0f))
        return;
    const int bottom = client.height();
    const float k = max / (float(bottom) * 0.8f);
    const int right = client.width() - kSliderStrip;
    const float step = 1000.0f / (period * float(kSpectrumSize)) * float(right) * 0.002f;
    std::vector<QLine> bars;
    bars.reserve(kSpectrumSize);
    float xs = 0.0f;
    for (int i = 1; i < kSpectrumSize; ++i) {
        xs = xs + step;
        if (!(float(right) > xs))
            break; // the axis is fixed: bins past 500 kHz fall off the picture
        float y = float(bottom) - magnitudes[i] / k;
        if (y < 0.0f)
            y = 0.0f;
        int x = int(xs);
        bars.emplace_back(x, int(y), x, bottom);
    }
    painter.setPen(thinPen(singleWaveTraceColour()));
    if (!bars.empty())
        painter.drawLines(bars.data(), int(bars.size()));
}

void drawCursorLine(QPainter& painter, QSize client, int x) {
    painter.setPen(thinPen(singleWaveTraceColour()));
    painter.drawLine(x, 0, x, client.height());
}

void drawSingleWave(QPainter& painter, QSize client, const CProfile* profile,
                    const SingleWaveDisplay& display, int gainSetting, int scrollOffset,
                    const float* magnitudes, int cursorX) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    drawSingleWaveBackground(painter, client);
    const MeasPoint* point = profile ? singleWavePoint(*profile) : nullptr;
    const float period = point ? profile->samplingPeriod() : 0.0f;
    if (point) {
        if (display.timeDomain)
            drawTimeTrace(painter, client, point->wave, gainFactor(gainSetting), display,
                          scrollOffset);
        else if (magnitudes)
            drawSpectrum(painter, client, magnitudes, period);
    }
    if (cursorX >= 0)
        drawCursorLine(painter, client, cursorX);
    // The marker last, so that right after a pick it shows in red on the clicked column
    // rather than under the cursor line.
    if (point && display.timeDomain)
        drawArrivalMarker(painter, client,
                          arrivalColumn(point->soundTime, point->waveDelay, period,
                                        profile->timeCorrection(), scrollOffset));
    painter.restore();
}

} // namespace vardex
