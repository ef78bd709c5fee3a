#pragma once
// The depth curves of a pile (桩身完整性): for each profile side by side its velocity,
// amplitude and PSD against depth, depth downward on one depth axis for every profile, with
// the critical values v_c and A_c as lines, the abnormal lines shaded by severity, the
// pile's zones banded across the profiles, a legend and (on screen and in pictures) a box
// with the verdict, its reasons and the settings the criteria ran with.
//
// One renderer for the window's page, the report's pages and PNG files: it draws with any
// QPainter into a rectangle, its sizes given in typographic points (PileCurvesStyle::point
// painter units each), so the same code serves a 1240 × 650 px widget, a PNG and an A4 page
// in twips.
//
// Speed: a profile may hold 32 767 lines, far more than a picture has pixel rows. Each curve
// is drawn per row of device pixels (never finer than a quarter point): the lines that fall
// in one row give one horizontal stroke from their smallest to their largest value, joined
// to the next row, so the picture shows every extreme and costs the same whatever the number
// of lines. The depth order of the lines is worked out once, when the curves are made.
//
// A line without a first arrival has no value: the curves break there (its severe shading
// shows it). Values that are not finite numbers break the curve the same way, and a line
// whose depth is not a number is not drawn at all.

#include <array>
#include <optional>
#include <utility>
#include <vector>

#include <QColor>
#include <QRectF>
#include <QSize>

#include "PileAnalysis.h"

class QPainter;
class QPointF;

namespace vardex {

// One line of one profile: what a click on the curves hits, and the current point.
struct PileCurvePoint {
    int profile = 0; // index into PileResult::profiles
    int point = 0;   // 0-based index of the point in its profile (PileLine::point − 1)
    bool operator==(const PileCurvePoint&) const = default;
};

// The three curves of a profile, left to right.
enum class PileCurve { Velocity = 0, Amplitude = 1, Psd = 2 };
inline constexpr int kPileCurveCount = 3;

struct PileCurvesStyle {
    // Painter units per typographic point; texts, pens and gaps are sized in points.
    double point = 96.0 / 72.0;
    bool verdictBox = true; // the verdict box at the right
    bool legend = true;

    // A widget at the screen's 96 dpi.
    static PileCurvesStyle screen();
    // A report page in twips (20 per point); the report prints the verdict as text.
    static PileCurvesStyle page();
    // A picture of size pixels: texts grow with pictures larger than the window's page.
    static PileCurvesStyle image(const QSize& size);
};

// The full colour of a severity (the strip beside each profile, the legend) and its light
// tint (the shading behind the curves). Distinct in colour and in grey when printed.
QColor severityColour(LineSeverity s);
QColor severityTint(LineSeverity s);
// The colour of a class in the verdict.
QColor pileClassColour(PileClass c);

// Where everything lies for one rectangle and style.
struct PileCurvesLayout {
    struct Profile {
        QRectF header;                                // the profile's name and curve titles
        QRectF strip;                                 // the severity strip, plot height
        std::array<QRectF, kPileCurveCount> panels{}; // velocity, amplitude, PSD
        QRectF span;                                  // strip to the last panel
    };
    QRectF plot;      // the curves' depth range: depthTop at plot.top(), depthBottom at bottom()
    QRectF depthAxis; // the depth ticks' labels, left of the plot
    QRectF verdict;   // empty without the verdict box
    QRectF legend;    // empty without the legend
    std::vector<Profile> profiles;
    double depthTop = 0;    // m
    double depthBottom = 1; // m

    double yOf(double depth) const;
    double depthAt(double y) const;
};

class PileCurves {
public:
    // result must outlive the curves unchanged.
    explicit PileCurves(const PileResult& result);

    const PileResult& result() const { return *m_result; }
    PileCurvesLayout layout(const QRectF& rect, const PileCurvesStyle& style) const;

    // Draws the whole picture into rect (white behind it); current, when it names a line,
    // is marked across its profile.
    void paint(QPainter& painter, const QRectF& rect, const PileCurvesStyle& style,
               std::optional<PileCurvePoint> current = std::nullopt) const;

    // The line nearest in depth, in the profile whose curves lie under at; none outside the
    // curves or for a profile without a line at a known depth.
    std::optional<PileCurvePoint> hitTest(const QRectF& rect, const PileCurvesStyle& style,
                                          const QPointF& at) const;

    // The value range of a curve's axis, the same for every profile.
    std::pair<double, double> valueRange(PileCurve curve) const {
        return m_ranges[std::size_t(curve)];
    }
    // Where value lies across a panel of that curve.
    double xOf(const QRectF& panel, PileCurve curve, double value) const;

private:
    void drawProfile(QPainter& painter, const PileCurvesLayout& layout, int j, double rowStep,
                     const PileCurvesStyle& style) const;
    void drawCurve(QPainter& painter, const PileCurvesLayout& layout, int j, PileCurve curve,
                   double rowStep, const PileCurvesStyle& style) const;
    void drawShading(QPainter& painter, const PileCurvesLayout& layout, int j,
                     double rowStep) const;
    void drawZones(QPainter& painter, const PileCurvesLayout& layout, double rowStep,
                   const PileCurvesStyle& style) const;
    void drawAxes(QPainter& painter, const PileCurvesLayout& layout,
                  const PileCurvesStyle& style) const;
    void drawCurrent(QPainter& painter, const PileCurvesLayout& layout, PileCurvePoint current,
                     const PileCurvesStyle& style) const;
    void drawLegend(QPainter& painter, const QRectF& area, const PileCurvesStyle& style,
                    bool withCurrent) const;
    void drawVerdict(QPainter& painter, const QRectF& box, const PileCurvesStyle& style) const;
    // Half the depth a line stands for when nothing else tells it.
    double lineHalfDepth() const;

    const PileResult* m_result;
    // Per profile: its lines with a finite depth, by depth (ties by point), their depths,
    // severities and the curves' values (NaN where a line has none), in that order, so that
    // a repaint reads three short arrays instead of every line's record.
    std::vector<std::vector<int>> m_order;
    std::vector<std::vector<double>> m_depths;
    std::vector<std::vector<LineSeverity>> m_severities;
    std::vector<std::array<std::vector<float>, kPileCurveCount>> m_values;
    double m_depthTop = 0;
    double m_depthBottom = 1;
    std::array<std::pair<double, double>, kPileCurveCount> m_ranges{};
};

} // namespace vardex
