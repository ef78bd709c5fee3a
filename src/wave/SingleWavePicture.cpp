#include "SingleWavePicture.h"

#include <QFont>
#include <QFontMetrics>
#include <QLine>
#include <QPainter>
#include <QPen>
#include <QPoint>
#include <algorithm>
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

namespace {

// The bars' scale and spacing for a client size: pixels per bin along the axis, magnitude
// per pixel of height. Nothing to draw when the largest magnitude or the period is not a
// positive number.
struct SpectrumScale {
    bool drawable = false;
    float max = 0.0f;
    float k = 0.0f;    // magnitude per pixel
    float step = 0.0f; // pixels per bin
    int right = 0;     // the axis' 500 kHz column: the client width less the slider strip
    int bottom = 0;    // the bars' foot
};

SpectrumScale spectrumScale(const float* magnitudes, QSize client, float period) {
    SpectrumScale s;
    if (!magnitudes)
        return s;
    for (int i = 0; i < kSpectrumSize; ++i)
        if (magnitudes[i] > s.max)
            s.max = magnitudes[i];
    s.bottom = spectrumAxisY(client);
    s.right = client.width() - kSliderStrip;
    if (!(period > 0.0f) || !std::isfinite(period) || s.right <= 0)
        return s;
    s.step = 1000.0f / (period * float(kSpectrumSize)) * float(s.right) * 0.002f;
    s.k = s.max / (float(s.bottom) * 0.8f);
    s.drawable = s.max > 0.0f && std::isfinite(s.max) && s.bottom > 0;
    return s;
}

// Calls bar(i, column) for every bin that stands on the axis, in order; the column is
// found by adding the step bin after bin in single precision, as the bars are drawn.
template <typename F> void forEachBar(const SpectrumScale& s, F bar) {
    float xs = 0.0f;
    for (int i = 1; i < kSpectrumSize; ++i) {
        xs = xs + s.step;
        if (!(float(s.right) > xs))
            break; // the axis is fixed: bins past 500 kHz fall off the picture
        bar(i, int(xs));
    }
}

SpectrumReading readingOf(const float* magnitudes, const SpectrumScale& s, float period, int bin) {
    SpectrumReading r;
    r.valid = true;
    r.bin = bin;
    r.frequencyKHz = double(bin) * 1000.0 / (double(period) * kSpectrumSize);
    const float m = magnitudes[bin];
    if (s.max > 0.0f && std::isfinite(s.max) && m > 0.0f && std::isfinite(m)) {
        r.hasLevel = true;
        r.levelDb = 20.0 * std::log10(double(m) / double(s.max));
    }
    return r;
}

} // namespace

int spectrumAxisY(QSize client) {
    return std::max(0, client.height() - kSpectrumAxisHeight);
}

void drawSpectrum(QPainter& painter, QSize client, const float* magnitudes, float period) {
    const SpectrumScale s = spectrumScale(magnitudes, client, period);
    // Nothing to scale by: no bars (a flat wave, or no signal at all).
    if (!s.drawable)
        return;
    std::vector<QLine> bars;
    bars.reserve(kSpectrumSize);
    forEachBar(s, [&](int i, int x) {
        float y = float(s.bottom) - magnitudes[i] / s.k;
        if (y < 0.0f)
            y = 0.0f;
        bars.emplace_back(x, int(y), x, s.bottom);
    });
    painter.setPen(thinPen(singleWaveTraceColour()));
    if (!bars.empty())
        painter.drawLines(bars.data(), int(bars.size()));
}

void drawSpectrumAxis(QPainter& painter, QSize client) {
    const int right = client.width() - kSliderStrip;
    const int y = spectrumAxisY(client);
    if (right <= 0)
        return;
    painter.save();
    painter.setPen(thinPen(QColor(0, 0, 0)));
    painter.drawLine(0, y, right - 1, y);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    painter.setFont(font);
    const QFontMetrics fm(font);
    for (int kHz = 0; kHz <= 500; kHz += 50) {
        // The 500 kHz tick on the last column of the axis.
        const int x = std::min(right - 1, kHz * right / 500);
        const bool labelled = kHz % 100 == 0;
        painter.drawLine(x, y, x, y + (labelled ? 4 : 2));
        if (!labelled)
            continue;
        const QString text = kHz == 500 ? QStringLiteral("500kHz") : QString::number(kHz);
        const int w = fm.horizontalAdvance(text);
        // The values centred under their ticks, the two ends kept inside the axis.
        const int left = std::clamp(x - w / 2, 0, right - w);
        painter.drawText(QRect(left, y + 4, w, kSpectrumAxisHeight - 4),
                         Qt::AlignLeft | Qt::AlignVCenter, text);
    }
    painter.restore();
}

SpectrumReading spectrumReadingAt(const float* magnitudes, QSize client, float period, int x) {
    const SpectrumScale s = spectrumScale(magnitudes, client, period);
    if (!(s.step > 0.0f) || x < 0 || x >= s.right)
        return {};
    int tallest = 0, nearest = 0, nearestDistance = 0;
    forEachBar(s, [&](int i, int column) {
        if (column == x && (tallest == 0 || magnitudes[i] > magnitudes[tallest]))
            tallest = i;
        const int d = std::abs(column - x);
        if (nearest == 0 || d < nearestDistance)
            nearest = i, nearestDistance = d;
    });
    // Between bars the nearer one is read; farther than a bar's spacing from any (past the
    // last bin, at a long period) there is only the column's frequency.
    const int bin = tallest ? tallest : nearest;
    if (bin && (tallest || nearestDistance <= int(std::ceil(s.step))))
        return readingOf(magnitudes, s, period, bin);
    SpectrumReading r;
    r.valid = true;
    r.frequencyKHz = 500.0 * x / s.right;
    return r;
}

SpectrumReading spectrumPeak(const float* magnitudes, QSize client, float period) {
    const SpectrumScale s = spectrumScale(magnitudes, client, period);
    if (!s.drawable)
        return {};
    int peak = 0;
    forEachBar(s, [&](int i, int) {
        if (peak == 0 || magnitudes[i] > magnitudes[peak])
            peak = i;
    });
    return peak ? readingOf(magnitudes, s, period, peak) : SpectrumReading{};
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
        else if (magnitudes) {
            drawSpectrum(painter, client, magnitudes, period);
            drawSpectrumAxis(painter, client);
        }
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
