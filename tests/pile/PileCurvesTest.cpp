// The pile's depth curves drawn offscreen: one depth axis for every profile, shading where
// the engine judged a line abnormal, the extremes of many lines kept per pixel row, the hit
// test, profiles without lines or with damaged values, and the PNG file.

#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "PileCurves.h"
#include "PileCurvesPng.h"
#include "ProfileBuilder.h"
#include "TempDir.h"

using namespace vardex;

namespace {

constexpr double kSpacing = 0.25; // m between two lines

struct Special {
    int index;
    float velocity;          // km/s; 0: no first arrival
    float amplitude = 100.f; // dB
};

// A profile of n lines kSpacing apart from depth start: about 4 km/s and 100 dB, except the
// special lines.
CProfile pileProfile(int n, double start, const std::vector<Special>& special = {}) {
    std::vector<float> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        v[std::size_t(i)] = 4.0f + 0.01f * float(i % 5);
    for (const Special& s : special)
        v[std::size_t(s.index)] = s.velocity;
    CProfile p = fixtures::profileWithVelocities(v);
    std::vector<MeasPoint> points = p.points();
    for (int i = 0; i < n; ++i)
        points[std::size_t(i)].position = float(start + kSpacing * i);
    for (const Special& s : special)
        points[std::size_t(s.index)].amplitude = s.amplitude;
    p.setPoints(std::move(points));
    p.recompute();
    return p;
}

struct Pile {
    std::vector<CProfile> profiles;
    PileResult result;

    explicit Pile(std::vector<CProfile> p, PileSettings settings = {}) : profiles(std::move(p)) {
        std::vector<PileProfileInput> in;
        for (std::size_t j = 0; j < profiles.size(); ++j)
            in.push_back({&profiles[j], "", "1-" + std::to_string(j + 2), {}});
        result = analysePile(in, settings);
    }
};

const QRectF kScreen(0, 0, 1240, 650);

QImage draw(const PileCurves& curves, std::optional<PileCurvePoint> current = std::nullopt) {
    QImage image(kScreen.size().toSize(), QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    curves.paint(painter, kScreen, PileCurvesStyle::screen(), current);
    return image;
}

QColor at(const QImage& image, double x, double y) {
    return image.pixelColor(int(std::floor(x)), int(std::floor(y)));
}

bool isTint(const QColor& c) {
    for (LineSeverity s : {LineSeverity::Slight, LineSeverity::Obvious, LineSeverity::Severe})
        if (c == severityTint(s))
            return true;
    return false;
}

// Where the shading of a line shows: just inside the right edge of the amplitude panel
// (the curves stay in the middle of it), a little below the line's depth (off the grid).
QPointF shadingPoint(const PileCurvesLayout& L, int profile, double depth) {
    const QRectF& panel = L.profiles[std::size_t(profile)].panels[1];
    return {panel.right() - 2, L.yOf(depth + 0.06)};
}

} // namespace

TEST(PileCurves, OneDepthAxisForProfilesOfDifferentDepthRanges) {
    // Three profiles over different depths, each with the same severe zone at 10.0–10.5 m.
    Pile pile({pileProfile(60, 0.0, {{40, 3.0f}, {41, 3.0f}, {42, 3.0f}}),
               pileProfile(40, 5.0, {{20, 3.0f}, {21, 3.0f}, {22, 3.0f}}),
               pileProfile(80, 0.0, {{40, 3.0f}, {41, 3.0f}, {42, 3.0f}})});
    const PileCurves curves(pile.result);
    const PileCurvesLayout L = curves.layout(kScreen, PileCurvesStyle::screen());
    ASSERT_EQ(L.profiles.size(), 3u);
    // The axis spans the deepest profile, and every profile's panels span the plot.
    EXPECT_LE(L.depthTop, 0.0);
    EXPECT_GE(L.depthBottom, 0.25 * 79);
    for (const auto& g : L.profiles)
        for (const QRectF& panel : g.panels) {
            EXPECT_EQ(panel.top(), L.plot.top());
            EXPECT_EQ(panel.bottom(), L.plot.bottom());
        }

    const QImage image = draw(curves, PileCurvePoint{1, 28});
    // The severe zone is shaded on the same pixel rows in every profile, around its depth.
    std::vector<std::set<int>> rows(3);
    for (int j = 0; j < 3; ++j) {
        const double x = L.profiles[std::size_t(j)].panels[1].right() - 2;
        for (int y = int(L.plot.top()); y < int(L.plot.bottom()); ++y)
            if (image.pixelColor(int(x), y) == severityTint(LineSeverity::Severe))
                rows[std::size_t(j)].insert(y);
    }
    ASSERT_FALSE(rows[0].empty());
    EXPECT_EQ(rows[0], rows[1]);
    EXPECT_EQ(rows[0], rows[2]);
    EXPECT_NEAR(*rows[0].begin(), L.yOf(10.0 - kSpacing / 2), 1.5);
    EXPECT_NEAR(*rows[0].rbegin(), L.yOf(10.5 + kSpacing / 2), 1.5);

    // A click at one depth finds that depth's line in each profile.
    for (int j = 0; j < 3; ++j) {
        const auto hit =
            curves.hitTest(kScreen, PileCurvesStyle::screen(),
                           QPointF(L.profiles[std::size_t(j)].panels[0].center().x(), L.yOf(12.0)));
        ASSERT_TRUE(hit) << j;
        EXPECT_EQ(hit->profile, j);
        EXPECT_EQ(pile.result.profiles[std::size_t(j)].lines[std::size_t(hit->point)].depth, 12.0)
            << j;
    }

    // The current line (profile 1-3, point 28 at 12.0 m) is marked across its own profile
    // only: the mark is black in the gap between its panels, not in the other profiles'.
    auto gapPixel = [&](int j) {
        const auto& g = L.profiles[std::size_t(j)];
        return at(image, (g.panels[0].right() + g.panels[1].left()) / 2, L.yOf(12.0));
    };
    EXPECT_EQ(gapPixel(1), QColor(Qt::black));
    EXPECT_NE(gapPixel(0), QColor(Qt::black));
    EXPECT_NE(gapPixel(2), QColor(Qt::black));
}

TEST(PileCurves, ShadingWhereTheEngineJudgedALineAbnormal) {
    // Slight, obvious and severe lines by velocity, one by amplitude, one without an
    // arrival, and an engineer's override of a sound line.
    std::vector<CProfile> profiles;
    profiles.push_back(pileProfile(50, 0.0,
                                   {{8, 3.85f},
                                    {16, 3.5f},
                                    {17, 3.5f},
                                    {18, 3.5f},
                                    {26, 3.0f},
                                    {33, 4.0f, 80.f},
                                    {40, 0.0f}}));
    profiles.push_back(pileProfile(50, 0.0, {{26, 3.0f}}));
    std::vector<PileProfileInput> in = {{&profiles[0], "", "1-2", {{45, LineSeverity::Obvious}}},
                                        {&profiles[1], "", "1-3", {}}};
    const PileResult result = analysePile(in);
    const PileCurves curves(result);
    const PileCurvesLayout L = curves.layout(kScreen, PileCurvesStyle::screen());
    const QImage image = draw(curves);

    std::set<LineSeverity> seen;
    for (int j = 0; j < 2; ++j)
        for (const PileLine& line : result.profiles[std::size_t(j)].lines) {
            const QPointF p = shadingPoint(L, j, line.depth);
            const QColor shade = at(image, p.x(), p.y());
            const QColor strip = at(image, L.profiles[std::size_t(j)].strip.center().x(), p.y());
            seen.insert(line.severity);
            if (line.severity == LineSeverity::None) {
                EXPECT_FALSE(isTint(shade)) << j << " point " << line.point;
            } else {
                EXPECT_EQ(shade, severityTint(line.severity)) << j << " point " << line.point;
                EXPECT_EQ(strip, severityColour(line.severity)) << j << " point " << line.point;
            }
        }
    // Every severity was among the lines checked.
    EXPECT_EQ(seen.size(), 4u);
}

TEST(PileCurves, EveryExtremeOfManyLinesShows) {
    // 32 767 lines over ~550 pixel rows: a single line far below the others still reaches its
    // value on the curve, in the row it falls in.
    const int n = kMaxPoints;
    const int spike = 20000;
    Pile pile({pileProfile(n, 0.0, {{spike, 2.0f}}), pileProfile(n, 0.0)});
    const PileCurves curves(pile.result);
    const PileCurvesLayout L = curves.layout(kScreen, PileCurvesStyle::screen());
    const QImage image = draw(curves);
    const QRectF& panel = L.profiles[0].panels[0];
    const double y = L.yOf(pile.result.profiles[0].lines[spike].depth);
    const double xSpike = curves.xOf(panel, PileCurve::Velocity, 2.0);
    // The velocity curve's blue within a pixel of the spike's value, near its row.
    bool reached = false;
    for (int dy = -2; dy <= 2 && !reached; ++dy)
        for (int dx = -1; dx <= 1 && !reached; ++dx) {
            const QColor c = at(image, xSpike + dx, y + dy);
            reached = c.blue() > 120 && c.red() < 120 && c.green() < 150;
        }
    EXPECT_TRUE(reached);
    // The other profile, without the spike, has no curve there.
    const double xOther = curves.xOf(L.profiles[1].panels[0], PileCurve::Velocity, 2.0);
    for (int dy = -2; dy <= 2; ++dy) {
        const QColor c = at(image, xOther, y + dy);
        EXPECT_FALSE(c.blue() > 120 && c.red() < 120 && c.green() < 150) << dy;
    }
}

TEST(PileCurves, HitTestFindsTheLineNearestInDepthUnderThePoint) {
    // Profile 1-2 lines at 0, 0.25, ... 4.75 m; 1-3 is measured upwards from 4.75 m.
    std::vector<CProfile> profiles = {pileProfile(20, 0.0), pileProfile(20, 0.0)};
    {
        std::vector<MeasPoint> points = profiles[1].points();
        for (int i = 0; i < 20; ++i)
            points[std::size_t(i)].position = float(kSpacing * (19 - i));
        profiles[1].setPoints(std::move(points));
        profiles[1].recompute();
    }
    Pile pile(std::move(profiles));
    const PileCurves curves(pile.result);
    const PileCurvesStyle style = PileCurvesStyle::screen();
    const PileCurvesLayout L = curves.layout(kScreen, style);
    const auto& a = L.profiles[0];
    const auto& b = L.profiles[1];
    struct Case {
        const char* what;
        QPointF at;
        std::optional<PileCurvePoint> expected;
    };
    const Case cases[] = {
        {"velocity curve at a line's depth", {a.panels[0].center().x(), L.yOf(1.0)}, {{0, 4}}},
        {"PSD curve, nearer the deeper line", {a.panels[2].center().x(), L.yOf(1.2)}, {{0, 5}}},
        {"half-way: the shallower", {a.panels[1].center().x(), L.yOf(1.125)}, {{0, 4}}},
        {"the severity strip", {a.strip.center().x(), L.yOf(3.0)}, {{0, 12}}},
        {"above the first line", {a.panels[0].center().x(), L.plot.top() + 1}, {{0, 0}}},
        {"below the last line", {a.panels[0].center().x(), L.plot.bottom() - 1}, {{0, 19}}},
        {"measured upwards", {b.panels[1].center().x(), L.yOf(1.0)}, {{1, 15}}},
        {"depth axis", {L.depthAxis.center().x(), L.yOf(1.0)}, std::nullopt},
        {"verdict box", {L.verdict.center().x(), L.yOf(1.0)}, std::nullopt},
        {"header above the curves", {a.panels[0].center().x(), a.header.top() + 2}, std::nullopt},
        {"legend below", {a.panels[0].center().x(), L.legend.center().y()}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(curves.hitTest(kScreen, style, c.at), c.expected) << c.what;
}

TEST(PileCurves, EmptyProfilesOneLineAndValuesThatAreNoNumbers) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const float fnan = std::numeric_limits<float>::quiet_NaN();
    Pile pile({CProfile(), pileProfile(1, 3.0), pileProfile(12, 0.0)});
    // Damage the third profile's values the way a broken record would.
    std::vector<PileLine>& lines = pile.result.profiles[2].lines;
    lines[2].velocity = fnan;
    lines[3].amplitude = std::numeric_limits<float>::infinity();
    lines[4].depth = nan;
    lines[5].psd = fnan;
    pile.result.reasons.push_back(PileZone{nan, nan, {2}});
    const PileCurves curves(pile.result);
    const PileCurvesStyle style = PileCurvesStyle::screen();
    const PileCurvesLayout L = curves.layout(kScreen, style);
    EXPECT_TRUE(std::isfinite(L.depthTop) && std::isfinite(L.depthBottom));
    EXPECT_LT(L.depthTop, L.depthBottom);
    for (int c = 0; c < kPileCurveCount; ++c) {
        const auto [lo, hi] = curves.valueRange(PileCurve(c));
        EXPECT_TRUE(std::isfinite(lo) && std::isfinite(hi) && lo < hi) << c;
    }
    const QImage image = draw(curves, PileCurvePoint{2, 4}); // the line without a depth
    EXPECT_FALSE(image.isNull());

    // No line to hit in the empty profile; the one-line profile's line wherever one clicks
    // in it; the line without a depth is never hit.
    auto hit = [&](int j, double y) {
        return curves.hitTest(kScreen, style,
                              QPointF(L.profiles[std::size_t(j)].panels[0].center().x(), y));
    };
    EXPECT_EQ(hit(0, L.plot.center().y()), std::nullopt);
    EXPECT_EQ(hit(1, L.plot.top() + 1), (PileCurvePoint{1, 0}));
    EXPECT_EQ(hit(1, L.plot.bottom() - 1), (PileCurvePoint{1, 0}));
    for (double y = L.plot.top(); y < L.plot.bottom(); y += 1)
        ASSERT_NE(hit(2, y), (PileCurvePoint{2, 4})) << y;

    // The one line shows as a mark of its velocity.
    const QRectF& panel = L.profiles[1].panels[0];
    const double x =
        curves.xOf(panel, PileCurve::Velocity, pile.result.profiles[1].lines[0].velocity);
    const QColor c = at(image, x, L.yOf(3.0));
    EXPECT_TRUE(c.blue() > 120 && c.red() < 120) << c.name().toStdString();

    // A picture far too small for its parts still draws, and hits nothing outside.
    {
        QImage tiny(60, 40, QImage::Format_RGB32);
        QPainter painter(&tiny);
        curves.paint(painter, QRectF(0, 0, 60, 40), style, PileCurvePoint{1, 0});
    }
    EXPECT_EQ(curves.hitTest(QRectF(0, 0, 60, 40), style, QPointF(59, 39)), std::nullopt);

    // A pile without profiles draws its message and hits nothing.
    const PileResult none;
    const PileCurves empty(none);
    EXPECT_FALSE(draw(empty).isNull());
    EXPECT_EQ(empty.hitTest(kScreen, style, kScreen.center()), std::nullopt);
}

TEST(PileCurves, PngOfTheChosenSizeReplacesOnlyWhenWritten) {
    Pile pile({pileProfile(40, 0.0, {{10, 3.0f}}), pileProfile(40, 0.0)});
    TempDir dir;
    const std::string path = dir.file("curves.png");
    PileCurvesPictureOptions options;
    options.size = QSize(1000, 600);
    const WriteResult done = writePileCurvesPng(pile.result, path, options);
    ASSERT_TRUE(done.ok()) << done.message;
    QImage read(QString::fromStdString(path), "PNG");
    ASSERT_FALSE(read.isNull());
    EXPECT_EQ(read.size(), QSize(1000, 600));
    EXPECT_EQ(read.pixelColor(0, 0), QColor(Qt::white));

    // A folder that does not exist: a failure for the user, nothing written.
    const WriteResult failed = writePileCurvesPng(pile.result, dir.file("no/such/curves.png"));
    EXPECT_FALSE(failed.ok());
    EXPECT_FALSE(failed.message.empty());
    // Sizes out of range are held to the range.
    options.size = QSize(10, 100000);
    EXPECT_EQ(pileCurvesImage(pile.result, options).size(),
              QSize(PileCurvesPictureOptions::kMinSize.width(),
                    PileCurvesPictureOptions::kMaxSize.height()));
}
