/*
 * Draws a pile's profiles over depth with Qt: velocity, amplitude and PSD curves above severity
 * shading and zone bands, with an optional legend and verdict box. The constructor orders the
 * lines by depth, copies their values and fixes the common ranges. From these, layout turns a
 * rectangle and a style into boxes. Both paint and hitTest call it, so they need the same
 * rectangle and style for a click to find the line drawn there. The result is kept by pointer and
 * read again while painting, so it must outlive this object and stay unchanged.
 */
#include "PileCurves.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <string>

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QPolygonF>

#include "PileTexts.h"
#include "TextFormat.h"

namespace vardex {

namespace {

// Stands for "no value" throughout: the range search skips it, drawCurve breaks the line at it and
// drawCurrent draws no dot for it.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Colours: dark enough for paper, apart from each other in grey.
const QColor kVelocityColour(0, 70, 170);
const QColor kAmplitudeColour(0, 115, 55);
const QColor kPsdColour(115, 45, 140);
const QColor kCriticalColour(175, 0, 0);
const QColor kFrameColour(110, 110, 110);
const QColor kGridColour(222, 222, 222);
const QColor kZoneFill(222, 229, 243);
const QColor kZoneEdge(70, 95, 150);
const QColor kTextColour(30, 30, 30);
const QColor kMutedText(95, 95, 95);
const QColor kWarningText(165, 80, 0);

// The share of a panel's width left free at each side of its value axis.
constexpr double kPanelInset = 0.06;

// The order must follow the numeric values of PileCurve, since drawAxes takes a panel's title and
// its colour from the same index.
const char* const kCurveTitles[kPileCurveCount] = {"声速", "波幅", "PSD"};

QColor curveColour(PileCurve c) {
    switch (c) {
    case PileCurve::Amplitude:
        return kAmplitudeColour;
    case PileCurve::Psd:
        return kPsdColour;
    case PileCurve::Velocity:
        break;
    }
    // Reached for Velocity and for a value outside the enumeration; having no default label lets
    // the compiler warn when a curve is added but not handled.
    return kVelocityColour;
}

// The curve's value of a line; NaN where it has none.
double curveValue(const PileLine& line, PileCurve c) {
    // Without a first arrival a line has no value on any curve, whatever its fields hold.
    if (!line.hasArrival)
        return kNaN;
    double v = kNaN;
    switch (c) {
    case PileCurve::Velocity:
        v = line.velocity;
        break;
    case PileCurve::Amplitude:
        v = line.amplitude;
        break;
    case PileCurve::Psd:
        v = line.psd;
        break;
    }
    // Infinity becomes NaN as well, so callers only have to test for NaN.
    return std::isfinite(v) ? v : kNaN;
}

// 1, 2 or 5 times a power of ten, at least x.
double niceStepAtLeast(double x) {
    // Written as a negation so that NaN is caught too; zero, negative and infinite input has no
    // usable logarithm.
    if (!(x > 0) || !std::isfinite(x))
        return 1;
    const double e = std::pow(10.0, std::floor(std::log10(x)));
    // For x = 0.23, e is 0.1; 0.1 and 0.2 fall short, so 0.5 is returned. The factor 10 serves x
    // between 5e and 10e. The tolerance keeps a 0.2 that came out a rounding error too large from
    // jumping to 0.5.
    for (double f : {1.0, 2.0, 5.0, 10.0})
        if (f * e >= x * (1 - 1e-9))
            return f * e;
    // Reached only when rounding in log10 or pow leaves e a little more than ten times below x.
    return 10 * e;
}

// An axis over lo .. hi on round numbers, about four steps wide.
std::pair<double, double> niceAxis(double lo, double hi, bool fromZero) {
    if (!std::isfinite(lo) || !std::isfinite(hi))
        return {0, 1};
    // Brings zero into the axis; negative values still extend it to the left.
    if (fromZero)
        lo = std::min(lo, 0.0);
    // A single distinct value would give an axis without width. It is widened by 5 % or 0.5,
    // whichever is more: 4.2 alone becomes 3.7 .. 4.7. With fromZero a lower end of 0 stays where
    // it is.
    if (!(hi > lo)) {
        const double pad = std::max(std::fabs(hi) * 0.05, 0.5);
        hi += pad;
        lo = fromZero && lo >= 0 ? 0.0 : lo - pad;
    }
    // For 3.62 .. 4.31 a quarter of the span is 0.1725, so the step is 0.2 and the axis 3.6 ..
    // 4.4. The 1e-9 keeps a bound that already lies on a step from being pushed a whole step
    // outwards by rounding.
    const double step = niceStepAtLeast((hi - lo) / 4);
    return {std::floor(lo / step + 1e-9) * step, std::ceil(hi / step - 1e-9) * step};
}

// Gives enough decimals for a step's leading digit, up to three: 0.2 gives 1 and 0.05 gives 2.
int decimalsForStep(double step) {
    if (step >= 1)
        return 0;
    if (step >= 0.1)
        return 1;
    if (step >= 0.01)
        return 2;
    return 3;
}

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// Points become painter units through style.point: 7.5 pt at 20 units per point is 150. The size
// is set in pixels so that the device's resolution does not scale it a second time, and it is at
// least 1 because Qt does not accept a pixel size of 0.
QFont fontOf(const char* face, double pt, const PileCurvesStyle& style) {
    QFont f(QString::fromUtf8(face));
    f.setPixelSize(std::max(1, int(std::lround(pt * style.point))));
    return f;
}

// Widths are in points, like font sizes. Flat caps end a line exactly at its end points, so grid
// and critical lines do not stick out of their panel.
QPen penOf(const QColor& colour, double widthPt, const PileCurvesStyle& style,
           Qt::PenStyle line = Qt::SolidLine) {
    QPen pen(colour, widthPt * style.point, line, Qt::FlatCap, Qt::MiterJoin);
    return pen;
}

// The painter units one device pixel spans (a printer's pixel is far finer than a point).
double unitsPerDevicePixel(const QPainter& painter) {
    // m12 and m22 are the factors of the vertical device coordinate, so this measures the vertical
    // scale: a scale of 2 gives 0.5 unit per pixel. A transform that flattens everything gives 1
    // instead of a division by zero.
    const QTransform t = painter.deviceTransform();
    const double sy = std::hypot(t.m12(), t.m22());
    return sy > 0 ? 1.0 / sy : 1.0;
}

// Text drawn into a box with word wrap; returns the height it takes.
double wrappedHeight(const QFont& font, double width, const QString& text) {
    // The box is practically endless downwards, so only the width shapes the text. drawVerdict
    // draws with the same font, width and wrap flag; if one of them differed, its heights would no
    // longer match the text.
    const QFontMetricsF fm(font);
    return fm.boundingRect(QRectF(0, 0, std::max(width, 1.0), 1e9), Qt::TextWordWrap, text)
        .height();
}

} // namespace

// --- style and colours ----------------------------------------------------------------------

PileCurvesStyle PileCurvesStyle::screen() {
    return PileCurvesStyle{};
}

PileCurvesStyle PileCurvesStyle::page() {
    PileCurvesStyle s;
    // Twenty painter units to the point, so the rectangle passed along with this style must be in
    // twentieths of a point.
    s.point = 20;
    s.verdictBox = false;
    return s;
}

PileCurvesStyle PileCurvesStyle::image(const QSize& size) {
    PileCurvesStyle s;
    // The tighter of the two ratios counts: 2480 × 1300 doubles every size, while 2480 × 650
    // leaves them as they are. The clamp keeps small images from shrinking the text and stops
    // growth at four times.
    const double grow = std::min(size.width() / 1240.0, size.height() / 650.0);
    s.point *= std::clamp(grow, 1.0, 4.0);
    return s;
}

// The strong colour, for narrow marks such as the strip beside the panels and the bar beside a
// zone's text; severityTint is the pale one that lies under the curves.
QColor severityColour(LineSeverity s) {
    switch (s) {
    case LineSeverity::Slight:
        return QColor(235, 185, 0);
    case LineSeverity::Obvious:
        return QColor(235, 105, 0);
    case LineSeverity::Severe:
        return QColor(195, 0, 0);
    case LineSeverity::None:
        break;
    }
    // Covers None and values outside the enumeration; white is also the background paint fills in.
    return QColor(255, 255, 255);
}

QColor severityTint(LineSeverity s) {
    switch (s) {
    case LineSeverity::Slight:
        return QColor(255, 239, 168);
    case LineSeverity::Obvious:
        return QColor(255, 203, 150);
    case LineSeverity::Severe:
        return QColor(244, 150, 150);
    case LineSeverity::None:
        break;
    }
    return QColor(255, 255, 255);
}

QColor pileClassColour(PileClass c) {
    switch (c) {
    case PileClass::II:
        return QColor(170, 125, 0);
    case PileClass::III:
        return QColor(215, 90, 0);
    case PileClass::IV:
        return QColor(185, 0, 0);
    case PileClass::I:
        break;
    }
    return QColor(0, 115, 45);
}

// --- layout -------------------------------------------------------------------------------

double PileCurvesLayout::yOf(double depth) const {
    // Depth and y both grow downwards, so the mapping needs no flip. Nothing is clamped: a depth
    // outside the range gives a y outside the plot. A range without extent lands in the middle.
    const double span = depthBottom - depthTop;
    return plot.top() + (span > 0 ? (depth - depthTop) / span : 0.5) * plot.height();
}

double PileCurvesLayout::depthAt(double y) const {
    // Undoes yOf as long as the plot has height and the depth range has extent; without height
    // each y gives the top depth.
    const double h = plot.height();
    return depthTop + (h > 0 ? (y - plot.top()) / h : 0.0) * (depthBottom - depthTop);
}

// Place k in m_order, m_depths, m_severities and m_values belongs to the same line, with k counted
// in depth order. Lines without a finite depth are left out of all four, so k is not an index into
// the profile's lines; m_order translates it.
PileCurves::PileCurves(const PileResult& result) : m_result(&result) {
    // The bounds start reversed, so the first finite value sets both. If they are still reversed
    // after the loop, no usable value was seen; vmin and vmax work the same way.
    double lo = std::numeric_limits<double>::infinity();
    double hi = -lo;
    std::array<double, kPileCurveCount> vmin, vmax;
    vmin.fill(std::numeric_limits<double>::infinity());
    vmax.fill(-std::numeric_limits<double>::infinity());
    auto widen = [&](PileCurve c, double v) {
        // Skipping these lets callers pass NaN for a missing value or an absent critical value
        // without a test of their own.
        if (!std::isfinite(v))
            return;
        vmin[std::size_t(c)] = std::min(vmin[std::size_t(c)], v);
        vmax[std::size_t(c)] = std::max(vmax[std::size_t(c)], v);
    };
    for (const PileProfileResult& pr : result.profiles) {
        std::vector<int> order;
        order.reserve(pr.lines.size());
        for (std::size_t i = 0; i < pr.lines.size(); ++i) {
            const PileLine& line = pr.lines[i];
            // A NaN depth would also break the strict ordering that the sort and the binary search
            // in hitTest depend on.
            if (!std::isfinite(line.depth))
                continue;
            order.push_back(int(i));
            lo = std::min(lo, line.depth);
            hi = std::max(hi, line.depth);
            for (int c = 0; c < kPileCurveCount; ++c)
                widen(PileCurve(c), curveValue(line, PileCurve(c)));
        }
        // Lines are in depth order already unless the profile was measured upwards or its
        // positions are out of order; only then is there anything to sort.
        auto deeper = [&pr](int a, int b) {
            // Equal depths are ordered by index, so no two entries tie and the resulting order is
            // unique.
            const double da = pr.lines[std::size_t(a)].depth;
            const double db = pr.lines[std::size_t(b)].depth;
            return da < db || (da == db && a < b);
        };
        if (!std::is_sorted(order.begin(), order.end(), deeper)) {
            // Reversing takes linear time and is enough for a profile measured upwards (10, 9.75,
            // 9.5 ...). Lines of equal depth then stand in falling index order, which deeper
            // rejects, so such a profile is sorted after all.
            std::reverse(order.begin(), order.end());
            if (!std::is_sorted(order.begin(), order.end(), deeper))
                std::stable_sort(order.begin(), order.end(), deeper);
        }
        // Copies in depth order, so that painting and searching walk through contiguous arrays
        // instead of going through the index to the full line records.
        std::vector<double> depths;
        std::vector<LineSeverity> severities;
        std::array<std::vector<float>, kPileCurveCount> values;
        depths.reserve(order.size());
        severities.reserve(order.size());
        for (auto& v : values)
            v.reserve(order.size());
        // A missing value stays NaN when narrowed to float, so the gaps survive the copy.
        for (int i : order) {
            const PileLine& line = pr.lines[std::size_t(i)];
            depths.push_back(line.depth);
            severities.push_back(line.severity);
            for (int c = 0; c < kPileCurveCount; ++c)
                values[std::size_t(c)].push_back(float(curveValue(line, PileCurve(c))));
        }
        // An entry is pushed even for a profile with no usable line; otherwise index j would stop
        // meaning the same profile here, in the result and in the layout.
        m_order.push_back(std::move(order));
        m_depths.push_back(std::move(depths));
        m_severities.push_back(std::move(severities));
        m_values.push_back(std::move(values));
        // The critical values, and the PSD threshold below, take part in the ranges. Without that,
        // a limit beyond all measured values would be clamped to the panel's edge and its dashed
        // line would show a wrong position.
        widen(PileCurve::Velocity, pr.velocityCritical.value_or(kNaN));
        widen(PileCurve::Amplitude, pr.amplitudeCritical.value_or(kNaN));
    }
    if (result.settings.psdCriterion)
        widen(PileCurve::Psd, result.settings.psdThreshold);

    // Also true when no depth was found, since the bounds are then still infinite and reversed.
    if (!(hi >= lo)) {
        lo = 0;
        hi = 1;
    }
    // Leaves room for the half line above the first and below the last. Lines from 0.5 to 20.5 m
    // with a half depth of 0.125 get max(0.125, 0.2) = 0.2, so the axis runs from 0.3 to 20.7. A
    // single depth gets 0.5 m on each side. The range therefore keeps some extent, and drawShading
    // and drawCurve divide by it.
    const double pad = hi > lo ? std::max(lineHalfDepth(), (hi - lo) * 0.01) : 0.5;
    m_depthTop = lo - pad;
    m_depthBottom = hi + pad;
    // One range per curve, shared by the profiles, so that their panels can be compared by eye.
    // Only the PSD axis is made to include zero. A curve without any value gets 0 .. 1.
    for (int c = 0; c < kPileCurveCount; ++c)
        m_ranges[std::size_t(c)] = vmin[std::size_t(c)] <= vmax[std::size_t(c)]
                                       ? niceAxis(vmin[std::size_t(c)], vmax[std::size_t(c)],
                                                  PileCurve(c) == PileCurve::Psd)
                                       : niceAxis(0, 1, true);
}

double PileCurves::lineHalfDepth() const {
    // Half the line spacing; lines far apart (or one alone) stand for no more than a metre.
    const double tol = m_result->depthTolerance;
    // A tolerance of 0.125 is used as it is and one of 3 is held at 1. A tolerance that is not
    // finite or not above 0.0001 gives 5 cm, so padding and bands keep some thickness.
    return std::isfinite(tol) && tol > 1e-4 ? std::min(tol, 1.0) : 0.05;
}

double PileCurves::xOf(const QRectF& panel, PileCurve curve, double value) const {
    const auto [lo, hi] = m_ranges[std::size_t(curve)];
    const double inset = panel.width() * kPanelInset;
    // In a panel 100 wide starting at 0, with the range 3.6 .. 4.4, the value 4.2 has t = 0.75 and
    // an inset of 6, so x = 6 + 0.75 × 88 = 72. Values beyond the range stay on the inset edge
    // instead of entering the next panel.
    const double t = hi > lo ? (value - lo) / (hi - lo) : 0.5;
    return panel.left() + inset + std::clamp(t, 0.0, 1.0) * (panel.width() - 2 * inset);
}

// Cuts the rectangle from the outside in: the verdict box at the right, the legend at the bottom,
// then strips for header, ticks and depth axis; the rest is shared among the profiles. It needs no
// painter, which is why hitTest can call it too.
PileCurvesLayout PileCurves::layout(const QRectF& rect, const PileCurvesStyle& style) const {
    const double P = style.point;
    PileCurvesLayout L;
    L.depthTop = m_depthTop;
    L.depthBottom = m_depthBottom;
    QRectF inner = rect.adjusted(4 * P, 4 * P, -4 * P, -4 * P);
    if (style.verdictBox) {
        // Inner widths of 800 points give a box of 192. At 200 points the clamp asks for 150, and
        // the next line holds it to 100 so that the curves keep half the width.
        double w = std::clamp(inner.width() * 0.24, 150 * P, 250 * P);
        w = std::min(w, inner.width() * 0.5);
        L.verdict = QRectF(inner.right() - w, inner.top(), w, inner.height());
        inner.setRight(L.verdict.left() - 6 * P);
    }
    if (style.legend) {
        L.legend = QRectF(inner.left(), inner.bottom() - 12 * P, inner.width(), 12 * P);
        inner.setBottom(L.legend.top() - 2 * P);
    }
    const double header = 26 * P;
    const double ticks = 11 * P;
    const double axis = 28 * P;
    // A rectangle too small for the strips gives a plot of zero size, not a negative one; hitTest
    // and paint recognise it with isEmpty.
    L.plot = QRectF(inner.left() + axis, inner.top() + header, std::max(0.0, inner.width() - axis),
                    std::max(0.0, inner.height() - header - ticks));
    L.depthAxis = QRectF(inner.left(), L.plot.top(), axis - 3 * P, L.plot.height());

    const int n = int(m_result->profiles.size());
    if (n == 0)
        return L;
    // hitTest uses half of this gap as its slack, so the two numbers have to change together.
    const double gap = 6 * P;
    const double groupW = std::max(0.0, (L.plot.width() - (n - 1) * gap) / n);
    const double stripW = std::min(3 * P, groupW * 0.1);
    const double panelGap = std::min(4 * P, groupW * 0.05);
    // Three profiles in a plot 588 points wide get groups of 192; strip 3, spacing 1 and two gaps
    // of 4 leave panels of 180 / 3 = 60. The 3 and the two gaps assume three panels, so they must
    // follow kPileCurveCount. In narrow groups the percentage limits shrink strip and gaps first.
    const double panelW = std::max(0.0, (groupW - stripW - P - 2 * panelGap) / 3);
    for (int j = 0; j < n; ++j) {
        PileCurvesLayout::Profile g;
        const double x = L.plot.left() + j * (groupW + gap);
        g.header = QRectF(x, inner.top(), groupW, header);
        g.strip = QRectF(x, L.plot.top(), stripW, L.plot.height());
        g.span = QRectF(x, L.plot.top(), groupW, L.plot.height());
        const double left = x + stripW + P;
        for (int k = 0; k < kPileCurveCount; ++k)
            g.panels[std::size_t(k)] =
                QRectF(left + k * (panelW + panelGap), L.plot.top(), panelW, L.plot.height());
        L.profiles.push_back(g);
    }
    return L;
}

// --- hit test -------------------------------------------------------------------------------

std::optional<PileCurvePoint> PileCurves::hitTest(const QRectF& rect, const PileCurvesStyle& style,
                                                  const QPointF& at) const {
    const PileCurvesLayout L = layout(rect, style);
    if (L.plot.isEmpty())
        return std::nullopt;
    const double slack = 3 * style.point; // half the gap between two profiles
    if (at.y() < L.plot.top() - slack || at.y() > L.plot.bottom() + slack)
        return std::nullopt;
    for (std::size_t j = 0; j < L.profiles.size(); ++j) {
        const QRectF& span = L.profiles[j].span;
        // Each profile also owns half the gap beside it, so a click between two profiles still
        // finds one. Exactly in the middle the left one wins, because it is tried first.
        if (at.x() < span.left() - slack || at.x() > span.right() + slack)
            continue;
        const std::vector<double>& depths = m_depths[j];
        if (depths.empty())
            return std::nullopt;
        // A click in the slack above or below the plot counts as one on its edge.
        const double d = L.depthAt(std::clamp(at.y(), L.plot.top(), L.plot.bottom()));
        // Finds the first line at or below the depth, then compares it with the one above. With
        // lines at 1.00, 1.25 and 1.50 and d = 1.10, k is 1, but 0.10 is less than 0.15, so k
        // drops to 0. Below the last line k equals the size and drops to the last; depths is not
        // empty here, so k cannot fall below zero.
        auto it = std::lower_bound(depths.begin(), depths.end(), d);
        std::size_t k = std::size_t(it - depths.begin());
        if (k == depths.size() || (k > 0 && d - depths[k - 1] <= depths[k] - d))
            --k; // the shallower of two equally near lines
        const PileLine& line = m_result->profiles[j].lines[std::size_t(m_order[j][k])];
        // Lines carry point numbers from 1, while PileCurvePoint counts from 0. The number is
        // returned, not the line's place in the list; drawCurrent looks it up the same way.
        return PileCurvePoint{int(j), line.point - 1};
    }
    return std::nullopt;
}

// --- painting -------------------------------------------------------------------------------

void PileCurves::paint(QPainter& painter, const QRectF& rect, const PileCurvesStyle& style,
                       std::optional<PileCurvePoint> current) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.fillRect(rect, Qt::white);
    // Intersecting keeps a clip the caller has set, for example for a partial repaint; restore at
    // the end brings it back.
    painter.setClipRect(rect, Qt::IntersectClip);
    const PileCurvesLayout L = layout(rect, style);
    // Rows of device pixels, never finer than a quarter point (a printer's pixels are).
    const double rowStep = std::max(unitsPerDevicePixel(painter), 0.25 * style.point);

    if (m_result->profiles.empty()) {
        painter.setPen(kMutedText);
        painter.setFont(fontOf("宋体", 10, style));
        painter.drawText(L.plot.isEmpty() ? rect : L.plot, Qt::AlignCenter, "没有剖面数据");
    } else {
        // The order is the layering. The zone bands span all profiles and would hide the shading
        // if drawn later; the shading would hide the grid, and the grid would cut through the
        // curves.
        drawZones(painter, L, rowStep, style);
        for (int j = 0; j < int(L.profiles.size()); ++j)
            drawShading(painter, L, j, rowStep);
        drawAxes(painter, L, style);
        for (int j = 0; j < int(L.profiles.size()); ++j)
            drawProfile(painter, L, j, rowStep, style);
        // Drawn last of the plot, so that the marker and its dots lie on top of the curves.
        if (current)
            drawCurrent(painter, L, *current, style);
    }
    if (!L.legend.isEmpty())
        drawLegend(painter, L.legend, style, current.has_value());
    if (!L.verdict.isEmpty())
        drawVerdict(painter, L.verdict, style);
    painter.restore();
}

void PileCurves::drawZones(QPainter& painter, const PileCurvesLayout& L, double rowStep,
                           const PileCurvesStyle& style) const {
    if (L.profiles.empty())
        return;
    // The bands run from the first profile to the last, gaps included, since a zone belongs to the
    // pile as a whole.
    const double left = L.profiles.front().span.left();
    const double right = L.profiles.back().span.right();
    const double half = lineHalfDepth();
    // Without antialiasing the bands end on whole pixels and leave no half-tinted rows.
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const PileZone& zone : m_result->reasons) {
        if (!std::isfinite(zone.depthFrom) || !std::isfinite(zone.depthTo))
            continue;
        // Extended by half a line at both ends, so that a zone found on a single line still has a
        // height.
        double top = L.yOf(zone.depthFrom - half);
        double bottom = L.yOf(zone.depthTo + half);
        // A band thinner than two rows is redrawn two rows high around its middle; on a long pile
        // it could vanish otherwise.
        if (bottom - top < 2 * rowStep) {
            const double mid = (top + bottom) / 2;
            top = mid - rowStep;
            bottom = mid + rowStep;
        }
        painter.fillRect(QRectF(left, top, right - left, bottom - top), kZoneFill);
    }
    painter.setRenderHint(QPainter::Antialiasing, true);

    // The zones' numbers at the left of the depth axis, as far as they do not overlap.
    const QFont f = fontOf("宋体", 6.5, style);
    painter.setFont(f);
    const QFontMetricsF fm(f);
    const double h = fm.height();
    double free = -std::numeric_limits<double>::infinity();
    for (std::size_t z = 0; z < m_result->reasons.size(); ++z) {
        const PileZone& zone = m_result->reasons[z];
        if (!std::isfinite(zone.depthFrom) || !std::isfinite(zone.depthTo))
            continue;
        const double middle = (L.yOf(zone.depthFrom) + L.yOf(zone.depthTo)) / 2 - h / 2;
        // Keeps the tag inside the plot; if the plot is lower than the tag, the outer max lets the
        // top edge win.
        const double y = std::max(L.plot.top(), std::min(middle, L.plot.bottom() - h));
        // The variable free holds the lower end of the last tag drawn. A zone whose tag would
        // overlap it goes without one, but z counts on, so the numbers shown agree with the list
        // in the verdict box.
        if (y < free)
            continue;
        const QString number = QString::number(qulonglong(z + 1));
        const QRectF tag(L.depthAxis.left() - 1.5 * style.point, y,
                         fm.horizontalAdvance(number) + 2 * style.point, h);
        painter.fillRect(tag, kZoneEdge);
        painter.setPen(Qt::white);
        painter.drawText(tag, Qt::AlignCenter, number);
        free = y + h + 0.5 * style.point;
    }
}

void PileCurves::drawShading(QPainter& painter, const PileCurvesLayout& L, int j,
                             double rowStep) const {
    const std::vector<double>& depths = m_depths[std::size_t(j)];
    const PileCurvesLayout::Profile& g = L.profiles[std::size_t(j)];
    // One full line spacing, used below to limit how far a line's shading may reach.
    const double cap = 2 * lineHalfDepth();
    const double scale = L.plot.height() / (L.depthBottom - L.depthTop);
    // Runs of shading per severity, merged where they touch: at most about one rectangle per
    // pixel row and severity however many lines the profile has.
    std::array<std::vector<std::pair<double, double>>, 4> runs;
    const std::size_t n = depths.size();
    const std::vector<LineSeverity>& severities = m_severities[std::size_t(j)];
    for (std::size_t k = 0; k < n; ++k) {
        const LineSeverity severity = severities[k];
        if (severity == LineSeverity::None)
            continue;
        const double d = depths[k];
        // Each line shades half-way to its neighbours, so the shading of close lines meets. The
        // cap keeps a stretch without lines from being coloured: with a half depth of 0.125 and
        // lines at 1.00, 1.25 and 3.00, the middle one reaches 0.125 up and only 0.25, not 0.875,
        // down.
        const double up = k > 0 ? std::min((d - depths[k - 1]) / 2, cap) : lineHalfDepth();
        const double down = k + 1 < n ? std::min((depths[k + 1] - d) / 2, cap) : lineHalfDepth();
        // The same mapping as yOf, with the scale computed once outside the loop.
        double y0 = L.plot.top() + (d - up - L.depthTop) * scale;
        double y1 = L.plot.top() + (d + down - L.depthTop) * scale;
        // A lone abnormal line stays visible at a height of one row, however dense the lines are.
        if (y1 - y0 < rowStep) {
            const double mid = L.plot.top() + (d - L.depthTop) * scale;
            y0 = mid - rowStep / 2;
            y1 = mid + rowStep / 2;
        }
        // The lines come in depth order, so comparing with the last run of this severity is
        // enough. One hundredth of a row bridges gaps that come from rounding, and the max keeps a
        // run from being shortened. The severity's numeric value is the index, and the drawing
        // loop below expects 1 to 3.
        auto& list = runs[std::size_t(severity)];
        if (!list.empty() && y0 <= list.back().second + rowStep * 0.01)
            list.back().second = std::max(list.back().second, y1);
        else
            list.emplace_back(y0, y1);
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
    const double left = g.panels[0].left();
    const double right = g.panels[kPileCurveCount - 1].right();
    // The worst severity is drawn last, so it shows where lines of several share a row.
    for (int s = 1; s <= 3; ++s) {
        const QColor tint = severityTint(LineSeverity(s));
        const QColor full = severityColour(LineSeverity(s));
        for (const auto& [y0, y1] : runs[std::size_t(s)]) {
            const double top = std::max(y0, L.plot.top());
            const double bottom = std::min(y1, L.plot.bottom());
            if (bottom <= top)
                continue;
            painter.fillRect(QRectF(left, top, right - left, bottom - top), tint);
            painter.fillRect(QRectF(g.strip.left(), top, g.strip.width(), bottom - top), full);
        }
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
}

void PileCurves::drawAxes(QPainter& painter, const PileCurvesLayout& L,
                          const PileCurvesStyle& style) const {
    const double P = style.point;
    const double span = L.depthBottom - L.depthTop;
    const double perMetre = span > 0 ? L.plot.height() / span : 0;
    // Asks for labels at least 20 points apart. With 500 points for 50 m, a metre takes 10 points,
    // so the step must be at least 2 m, and 2 is already a round number.
    const double step = niceStepAtLeast(perMetre > 0 ? 20 * P / perMetre : 1);
    const int decimals = decimalsForStep(step);

    // Depth grid across every profile, labels at the left.
    const QFont tickFont = fontOf("宋体", 7, style);
    painter.setFont(tickFont);
    const QFontMetricsF fm(tickFont);
    // The first multiple of the step inside the axis: with a top of 0.3 and a step of 1 the labels
    // start at 1.
    const double first = std::ceil(L.depthTop / step - 1e-9) * step;
    painter.setRenderHint(QPainter::Antialiasing, false);
    // The perMetre test skips the loop for a plot without height, where the labels would all fall
    // on one another.
    for (double t = first; t <= L.depthBottom + 1e-9 && perMetre > 0; t += step) {
        const double y = L.yOf(t);
        painter.setPen(penOf(kGridColour, 0.4, style));
        for (const auto& g : L.profiles)
            for (const QRectF& panel : g.panels)
                painter.drawLine(QPointF(panel.left(), y), QPointF(panel.right(), y));
        painter.setPen(kTextColour);
        painter.drawText(
            QRectF(L.depthAxis.left(), y - fm.height() / 2, L.depthAxis.width(), fm.height()),
            Qt::AlignRight | Qt::AlignVCenter, qs(formatFixed(t, decimals)));
    }
    painter.setPen(penOf(kFrameColour, 0.5, style));
    painter.drawLine(QPointF(L.depthAxis.right() + 1.5 * P, L.plot.top()),
                     QPointF(L.depthAxis.right() + 1.5 * P, L.plot.bottom()));
    painter.setPen(kTextColour);
    painter.drawText(QRectF(L.depthAxis.left() - 2 * P, L.plot.top() - 12 * P,
                            L.depthAxis.width() + 6 * P, 10 * P),
                     Qt::AlignRight | Qt::AlignBottom, "深度(m)");

    // Each profile: its name, the curves' titles, frames, the middle of each value axis and
    // the axis' ends below.
    const QFont nameFont = fontOf("黑体", 9, style);
    const QFont titleFont = fontOf("宋体", 7.5, style);
    for (std::size_t j = 0; j < L.profiles.size(); ++j) {
        const auto& g = L.profiles[j];
        const PileProfileResult& pr = m_result->profiles[j];
        painter.setFont(nameFont);
        painter.setPen(kTextColour);
        const QRectF nameBox(g.header.left(), g.header.top(), g.header.width(),
                             g.header.height() * 0.55);
        // A name wider than its group is shortened with an ellipsis, so it cannot run into the
        // neighbouring profile's header.
        painter.drawText(
            nameBox, Qt::AlignHCenter | Qt::AlignVCenter,
            QFontMetricsF(nameFont).elidedText(qs(pr.name), Qt::ElideRight, nameBox.width()));
        painter.setFont(titleFont);
        for (int k = 0; k < kPileCurveCount; ++k) {
            const QRectF& panel = g.panels[std::size_t(k)];
            painter.setPen(curveColour(PileCurve(k)));
            painter.drawText(QRectF(panel.left() - P, g.header.top() + g.header.height() * 0.55,
                                    panel.width() + 2 * P, g.header.height() * 0.45),
                             Qt::AlignHCenter | Qt::AlignVCenter, kCurveTitles[k]);
            const auto [lo, hi] = m_ranges[std::size_t(k)];
            painter.setPen(penOf(kGridColour, 0.4, style));
            const double mid = xOf(panel, PileCurve(k), (lo + hi) / 2);
            painter.drawLine(QPointF(mid, panel.top()), QPointF(mid, panel.bottom()));
            painter.setPen(penOf(kFrameColour, 0.5, style));
            painter.drawRect(panel);
            // The axis' ends under the panel, as many decimals as its step needs.
            const int dec = decimalsForStep((hi - lo) / 4);
            painter.setFont(tickFont);
            painter.setPen(kMutedText);
            const QRectF below(panel.left() + P, panel.bottom() + 0.5 * P, panel.width() - 2 * P,
                               10 * P);
            const QString loText = qs(formatFixed(lo, dec));
            const QString hiText = qs(formatFixed(hi, dec));
            // Where the ends do not fit apart, the legend alone gives the ranges.
            if (fm.horizontalAdvance(loText) + fm.horizontalAdvance(hiText) + 4 * P <=
                below.width()) {
                painter.drawText(below, Qt::AlignLeft | Qt::AlignTop, loText);
                painter.drawText(below, Qt::AlignRight | Qt::AlignTop, hiText);
            }
            // The tick labels changed the font, and the next curve's title needs this one again.
            painter.setFont(titleFont);
        }
        painter.setPen(penOf(kFrameColour, 0.5, style));
        painter.drawRect(g.strip);
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
}

void PileCurves::drawProfile(QPainter& painter, const PileCurvesLayout& L, int j, double rowStep,
                             const PileCurvesStyle& style) const {
    const PileProfileResult& pr = m_result->profiles[std::size_t(j)];
    const auto& g = L.profiles[std::size_t(j)];
    // The critical values as dashed lines: v_c and A_c of this profile, the PSD threshold.
    painter.setPen(penOf(kCriticalColour, 0.8, style, Qt::DashLine));
    auto critical = [&](PileCurve c, std::optional<double> value) {
        // A criterion without a value draws no line; a non-finite one would give xOf no usable
        // position.
        if (!value || !std::isfinite(*value))
            return;
        const QRectF& panel = g.panels[std::size_t(c)];
        const double x = xOf(panel, c, *value);
        painter.drawLine(QPointF(x, panel.top()), QPointF(x, panel.bottom()));
    };
    critical(PileCurve::Velocity, pr.velocityCritical);
    critical(PileCurve::Amplitude, pr.amplitudeCritical);
    if (m_result->settings.psdCriterion)
        critical(PileCurve::Psd, m_result->settings.psdThreshold);

    // Follows the critical lines, so the curves are drawn over the dashes.
    for (int k = 0; k < kPileCurveCount; ++k)
        drawCurve(painter, L, j, PileCurve(k), rowStep, style);

    if (pr.lines.empty()) {
        painter.setPen(kMutedText);
        painter.setFont(fontOf("宋体", 8, style));
        painter.drawText(g.span, Qt::AlignCenter, "无测线");
    }
}

void PileCurves::drawCurve(QPainter& painter, const PileCurvesLayout& L, int j, PileCurve curve,
                           double rowStep, const PileCurvesStyle& style) const {
    const QRectF& panel = L.profiles[std::size_t(j)].panels[std::size_t(curve)];
    if (panel.width() <= 0 || panel.height() <= 0)
        return;
    // Under a pixel and a half the curve is drawn one device pixel wide: the painter's fast
    // path for thin lines, many times quicker than stroking a wide polyline.
    const double pixel = unitsPerDevicePixel(painter);
    const double width = 0.9 * style.point;
    // Bevel joins, because the sharp turns of a noisy curve would grow long spikes with mitred
    // ones.
    painter.setPen(QPen(curveColour(curve), width < 1.5 * pixel ? pixel : width, Qt::SolidLine,
                        Qt::FlatCap, Qt::BevelJoin));
    const auto [lo, hi] = m_ranges[std::size_t(curve)];
    const double inset = panel.width() * kPanelInset;
    // The arithmetic of xOf with the constants taken out of the loop. The two must agree, or the
    // dots that drawCurrent places with xOf would leave the curve.
    const double xScale = hi > lo ? (panel.width() - 2 * inset) / (hi - lo) : 0;
    const double x0 = panel.left() + inset;
    const double xMax = panel.right() - inset;
    auto xOfValue = [&](double v) { return std::clamp(x0 + (v - lo) * xScale, x0, xMax); };
    const double top = L.plot.top();
    const double rowsPerMetre = L.plot.height() / (L.depthBottom - L.depthTop) / rowStep;

    // One stroke per pixel row over the values of the lines in it (first, smallest,
    // largest, last), joined row to row; a line without a value ends the stroke.
    QPolygonF stroke;
    // Only a starting capacity; a longer stroke still grows as needed.
    stroke.reserve(int(std::min<std::size_t>(m_depths[std::size_t(j)].size(), 4096)));
    // Drops a point equal to the one before. A row with a single value passes it as both first and
    // last, and finishStroke recognises a lone value only because the repeat was dropped here.
    auto add = [&stroke](double x, double y) {
        if (stroke.isEmpty() || stroke.constLast() != QPointF(x, y))
            stroke.append(QPointF(x, y));
    };
    auto finishStroke = [&]() {
        if (stroke.size() == 1) {
            // A lone value: a short tick, so that it shows.
            const QPointF p = stroke.constFirst();
            painter.drawLine(QPointF(p.x() - 1.2 * style.point, p.y()),
                             QPointF(p.x() + 1.2 * style.point, p.y()));
        } else if (stroke.size() > 1) {
            painter.drawPolyline(stroke);
        }
        stroke.clear();
    };
    // The row's extremes, in depth order.
    auto addRow = [&](long long row, double first, double mn, double mx, double last) {
        // The points of a row share the y of its middle, so the spread of its values shows as one
        // horizontal stroke. The smallest is added before the largest whichever came first in the
        // row; on the same y the picture is the same.
        const double y = top + (double(row) + 0.5) * rowStep;
        add(xOfValue(first), y);
        if (mn != first && mn != last)
            add(xOfValue(mn), y);
        if (mx != first && mx != last)
            add(xOfValue(mx), y);
        add(xOfValue(last), y);
    };
    const double depthTop = L.depthTop;
    const std::vector<double>& depths = m_depths[std::size_t(j)];
    const std::vector<float>& values = m_values[std::size_t(j)][std::size_t(curve)];
    const std::size_t n = depths.size();
    // Depths lie below the axis' top: truncation is the row's floor.
    auto rowOf = [&](std::size_t k) {
        return static_cast<long long>((depths[k] - depthTop) * rowsPerMetre);
    };
    std::size_t k = 0;
    // Each pass handles either one missing value or all lines of one pixel row. With 20 rows to
    // the metre and a line every 0.01 m, about five lines become one row, so the polyline grows
    // with the panel's height and not with the number of lines.
    while (k < n) {
        const double v = values[k];
        if (std::isnan(v)) {
            // Ending the stroke leaves a visible gap; joining across it would show values nobody
            // measured.
            finishStroke();
            ++k;
            continue;
        }
        // The lines of one row, kept in registers.
        const long long row = rowOf(k);
        double mn = v, mx = v, last = v;
        for (++k; k < n; ++k) {
            const double w = values[k];
            // A missing value stops the row but is not consumed, so the outer loop meets it next
            // and ends the stroke.
            if (std::isnan(w) || rowOf(k) != row)
                break;
            mn = std::min(mn, w);
            mx = std::max(mx, w);
            last = w;
        }
        addRow(row, v, mn, mx, last);
    }
    // The last stroke has no gap after it that would have drawn it.
    finishStroke();
}

void PileCurves::drawCurrent(QPainter& painter, const PileCurvesLayout& L, PileCurvePoint current,
                             const PileCurvesStyle& style) const {
    if (current.profile < 0 || current.profile >= int(L.profiles.size()))
        return;
    const PileProfileResult& pr = m_result->profiles[std::size_t(current.profile)];
    const PileLine* line = nullptr;
    // The line with point number n is tried at index n - 1 first, which avoids a search when the
    // lines are complete and in order. If its number differs, the whole list is searched by
    // number.
    if (current.point >= 0 && std::size_t(current.point) < pr.lines.size() &&
        pr.lines[std::size_t(current.point)].point == current.point + 1)
        line = &pr.lines[std::size_t(current.point)];
    else
        for (const PileLine& l : pr.lines)
            if (l.point == current.point + 1)
                line = &l;
    // The point may have no line, or one without a usable depth; then nothing is marked.
    if (!line || !std::isfinite(line->depth))
        return;
    const auto& g = L.profiles[std::size_t(current.profile)];
    const double y = L.yOf(line->depth);
    const double P = style.point;
    // A crisp line: at least one whole device pixel, not blurred over two.
    painter.setRenderHint(QPainter::Antialiasing, false);
    // penOf multiplies by the point size, so the pixel is divided by it here. With one unit per
    // point and two units per pixel the width becomes 2 instead of 0.8, which is exactly one
    // pixel.
    painter.setPen(penOf(QColor(0, 0, 0), std::max(0.8, unitsPerDevicePixel(painter) / P), style));
    painter.drawLine(QPointF(g.strip.left(), y), QPointF(g.span.right(), y));
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (int k = 0; k < kPileCurveCount; ++k) {
        const double v = curveValue(*line, PileCurve(k));
        if (std::isnan(v))
            continue;
        const double x = xOf(g.panels[std::size_t(k)], PileCurve(k), v);
        painter.setBrush(curveColour(PileCurve(k)));
        painter.setPen(penOf(Qt::white, 0.6, style));
        painter.drawEllipse(QPointF(x, y), 2.2 * P, 2.2 * P);
    }
    // The brush would otherwise stay set, and the drawRect that frames the verdict box would fill
    // the box with the last dot's colour.
    painter.setBrush(Qt::NoBrush);
    // The depth of the current line beside the depth axis.
    const QFont f = fontOf("宋体", 7, style);
    painter.setFont(f);
    const QFontMetricsF fm(f);
    const QRectF tag(L.depthAxis.left(), y - fm.height() / 2 - 0.5 * P, L.depthAxis.width(),
                     fm.height() + P);
    painter.fillRect(tag, QColor(0, 0, 0));
    painter.setPen(Qt::white);
    painter.drawText(tag, Qt::AlignRight | Qt::AlignVCenter, qs(formatFixed(line->depth, 2)));
}

void PileCurves::drawLegend(QPainter& painter, const QRectF& area, const PileCurvesStyle& style,
                            bool withCurrent) const {
    const double P = style.point;
    const QFont f = fontOf("宋体", 7.5, style);
    painter.setFont(f);
    const QFontMetricsF fm(f);
    // The same 28 points that layout gives the depth axis, so the first entry starts below the
    // plot's left edge.
    double x = area.left() + 28 * P;
    const double cy = area.center().y();
    const double box = 7 * P;
    // Writes at x and moves x past the text; the symbols advance x too, so the order of the code
    // is the order of the entries.
    auto label = [&](const QString& text, const QColor& colour = kTextColour) {
        painter.setPen(colour);
        const double w = fm.horizontalAdvance(text);
        painter.drawText(QRectF(x, area.top(), w + P, area.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, text);
        x += w + 7 * P;
    };
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (int s = 1; s <= 3; ++s) {
        const QRectF b(x, cy - box / 2, box * 1.6, box);
        painter.fillRect(b, severityTint(LineSeverity(s)));
        painter.fillRect(QRectF(b.left(), b.top(), box * 0.35, box),
                         severityColour(LineSeverity(s)));
        x += b.width() + 2 * P;
        label(QString::fromUtf8(severityLabel(LineSeverity(s))));
    }
    {
        const QRectF b(x, cy - box / 2, box * 1.6, box);
        painter.fillRect(b, kZoneFill);
        x += b.width() + 2 * P;
        label("异常区段(编号见左)");
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(penOf(kCriticalColour, 0.8, style, Qt::DashLine));
    painter.drawLine(QPointF(x, cy), QPointF(x + 10 * P, cy));
    x += 12 * P;
    label("临界值 vc / Ac");
    if (withCurrent) {
        painter.setPen(penOf(QColor(0, 0, 0), 0.8, style));
        painter.drawLine(QPointF(x, cy), QPointF(x + 10 * P, cy));
        x += 12 * P;
        label("当前测点");
    }
    // The value axes, the same for every profile.
    auto range = [this](PileCurve c) {
        // Uses the decimals rule of drawAxes, so both places show the same numbers. The legend has
        // them even when the panels are too narrow for their own labels.
        const auto [lo, hi] = m_ranges[std::size_t(c)];
        const int dec = decimalsForStep((hi - lo) / 4);
        return formatFixed(lo, dec) + "～" + formatFixed(hi, dec);
    };
    painter.setPen(kMutedText);
    // Takes what is left of the row, aligned to the right, and so has to come after the other
    // entries have moved x.
    painter.drawText(QRectF(x, area.top(), std::max(0.0, area.right() - x), area.height()),
                     Qt::AlignRight | Qt::AlignVCenter,
                     qs("声速 " + range(PileCurve::Velocity) + " km/s　波幅 " +
                        range(PileCurve::Amplitude) + " dB　PSD " + range(PileCurve::Psd) +
                        " us²/m"));
}

void PileCurves::drawVerdict(QPainter& painter, const QRectF& box,
                             const PileCurvesStyle& style) const {
    const PileResult& r = *m_result;
    const double P = style.point;
    painter.save();
    // Text too long for the box is cut at its edge instead of running into the curves.
    painter.setClipRect(box, Qt::IntersectClip);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(box, QColor(248, 248, 246));
    painter.setPen(penOf(kFrameColour, 0.6, style));
    painter.drawRect(box);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF in = box.adjusted(6 * P, 5 * P, -6 * P, -5 * P);
    const double w = in.width();
    double y = in.top();

    // Draws at y and moves y below the text, so calls stack downwards. If the text would pass
    // limit, nothing is drawn, y stays and false is returned. The default limit is out of reach,
    // which leaves the clip as the only bound.
    auto text = [&](const QFont& font, const QString& s, const QColor& colour, double indent = 0,
                    double limit = 1e18) {
        const double h = wrappedHeight(font, w - indent, s);
        if (y + h > limit)
            return false;
        painter.setFont(font);
        painter.setPen(colour);
        painter.drawText(QRectF(in.left() + indent, y, w - indent, h), Qt::TextWordWrap, s);
        y += h;
        return true;
    };
    auto rule = [&]() {
        y += 3 * P;
        painter.setPen(penOf(QColor(200, 200, 200), 0.5, style));
        painter.drawLine(QPointF(in.left(), y), QPointF(in.right(), y));
        y += 3 * P;
    };

    const QFont headFont = fontOf("黑体", 10, style);
    const QFont bodyFont = fontOf("宋体", 8, style);
    const QFont smallFont = fontOf("宋体", 7.5, style);
    const QFont classFont = fontOf("黑体", 18, style);
    const QFont labelFont = fontOf("宋体", 9, style);

    std::string title = r.pile.empty() ? "桩身完整性" : r.pile;
    title += strprintf("　%d 个剖面", int(r.profiles.size()));
    text(headFont, qs(title), kTextColour);
    y += 2 * P;

    // 建议类别 (and 判定类别 when the engineer set it), the class large in its colour.
    auto classRow = [&](const char* label, PileClass c, const char* note) {
        const QFontMetricsF big(classFont);
        const double h = big.height();
        painter.setFont(labelFont);
        painter.setPen(kTextColour);
        painter.drawText(QRectF(in.left(), y, 48 * P, h), Qt::AlignLeft | Qt::AlignVCenter, label);
        painter.setFont(classFont);
        painter.setPen(pileClassColour(c));
        const QString cls = QString::fromUtf8(classLabel(c));
        painter.drawText(QRectF(in.left() + 48 * P, y, w - 48 * P, h),
                         Qt::AlignLeft | Qt::AlignVCenter, cls);
        if (note) {
            painter.setFont(bodyFont);
            painter.setPen(kMutedText);
            // The note starts behind the class label, measured in the large font that label was
            // drawn with.
            const double x = in.left() + 48 * P + big.horizontalAdvance(cls) + 4 * P;
            painter.drawText(QRectF(x, y, in.right() - x, h), Qt::AlignLeft | Qt::AlignVCenter,
                             note);
        }
        y += h;
    };
    // The suggested class is shown even when a class was set by hand; the second row is added
    // below it and does not replace it.
    classRow("建议类别", r.suggestedClass, nullptr);
    if (r.classSetByHand)
        classRow("判定类别", r.finalClass, "人工判定");
    y += P;
    text(bodyFont, qs("依据：" + verdictBasisText(r)), kTextColour);

    // The settings and warnings at the bottom; the zones fill what lies between.
    std::vector<QString> settings;
    // Settings and warnings are collected and measured before the zones are drawn, because their
    // height decides how many zones fit.
    settings.push_back(qs("声速临界值 vc：" + velocityCriticalText(r)));
    for (const std::string& s : pileSettingsLines(r.settings))
        settings.push_back(qs(s));
    const QFont settingsFont = smallFont;
    // The 6 P is the space rule() takes. Together with the 2 P added to bottomBlock it has to
    // cover the spacing used when this block is drawn below, so both places must change together.
    double settingsHeight = wrappedHeight(labelFont, w, "判定参数") + 6 * P;
    for (const QString& s : settings)
        settingsHeight += wrappedHeight(settingsFont, w, s);
    std::vector<QString> warnings;
    for (const PileWarning& warning : r.warnings)
        warnings.push_back(qs("提示：" + warning.text));
    double warningsHeight = 0;
    // At most three warnings are written out. With more, one further line gives their number, and
    // a single "…" stands in for its height.
    const std::size_t shownWarnings = std::min<std::size_t>(warnings.size(), 3);
    for (std::size_t i = 0; i < shownWarnings; ++i)
        warningsHeight += wrappedHeight(settingsFont, w, warnings[i]);
    if (warnings.size() > shownWarnings)
        warningsHeight += wrappedHeight(settingsFont, w, "…");
    const double bottomBlock = settingsHeight + warningsHeight + 2 * P;

    rule();
    // The lowest y the zones may reach; beyond it, settings and warnings would no longer fit in
    // the box.
    const double zonesLimit = in.bottom() - bottomBlock;
    text(labelFont, qs(strprintf("异常区段（%d 处）", int(r.reasons.size()))), kTextColour, 0,
         zonesLimit);
    y += P;
    const double markHeight = QFontMetricsF(bodyFont).height();
    for (std::size_t z = 0; z < r.reasons.size(); ++z) {
        const PileZone& zone = r.reasons[z];
        const QString where = qs(strprintf("%d. ", int(z) + 1) + zoneDepthText(zone) + " m　" +
                                 zoneProfilesText(r, zone));
        const QString how =
            qs(std::string(severityLabel(zone.severity)) + "异常，" + zoneContinuityText(zone) +
               "，横向 " + shareText(zone.share) + "（" + zoneParametersText(zone) + "）");
        const QString why =
            qs(std::string("→ ") + classLabel(zone.zoneClass) + "：" + ruleLabel(zone.rule));
        const double indent = 8 * P;
        // Measured with the fonts, widths and spacing used for drawing below, so a zone is shown
        // with all its texts or not at all.
        const double need = wrappedHeight(bodyFont, w, where) +
                            wrappedHeight(smallFont, w - indent, how) +
                            wrappedHeight(smallFont, w - indent, why) + 1.5 * P;
        // The last zone that fits leaves room for the line that counts the others.
        const double more = z + 1 < r.reasons.size() ? markHeight : 0;
        if (y + need + more > zonesLimit) {
            // Counts the zones not shown, this one included: if the third of five does not fit, z
            // is 2 and the line says 3.
            text(bodyFont, qs(strprintf("…… 另有 %d 处", int(r.reasons.size() - z))), kMutedText);
            break;
        }
        painter.setRenderHint(QPainter::Antialiasing, false);
        // The bar lies in the 6 P margin to the left of the text, so it takes no width from it.
        painter.fillRect(QRectF(in.left() - 4 * P, y + 0.15 * markHeight, 2 * P, markHeight * 0.7),
                         severityColour(zone.severity));
        painter.setRenderHint(QPainter::Antialiasing, true);
        text(bodyFont, where, kTextColour);
        text(smallFont, how, kMutedText, indent);
        text(smallFont, why, pileClassColour(zone.zoneClass), indent);
        y += 1.5 * P;
    }
    if (r.reasons.empty())
        text(bodyFont, "无", kMutedText);

    // This block starts where the zones ended, not at the bottom of the box; the height computed
    // earlier only limits how far down the zones may go.
    rule();
    text(labelFont, "判定参数", kTextColour);
    y += P;
    for (const QString& s : settings)
        text(settingsFont, s, kMutedText);
    for (std::size_t i = 0; i < shownWarnings; ++i)
        text(settingsFont, warnings[i], kWarningText);
    // The number is that of all warnings, the three above included, unlike the zones' line, which
    // counts only the rest.
    if (warnings.size() > shownWarnings)
        text(settingsFont, qs(strprintf("…… 共 %d 条提示", int(warnings.size()))), kWarningText);
    painter.restore();
}

} // namespace vardex
