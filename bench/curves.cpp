// Speed of the pile's depth curves on the largest pile: six profiles (four tubes) of 32 767
// lines each. The bound is 16 ms for a repaint of the window's page at 1240 × 650 pixels
// (the curves drawn per pixel row, the verdict box, the current line). Beside it, making
// the curves from an analysis (the lines' depth order) and one hit test.

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include "PileAnalysis.h"
#include "PileCurves.h"
#include "PileSimulator.h"

using namespace vardex;

namespace {

const PileResult& bigPile() {
    static const PileSimulation sim = [] {
        PileSimulationOptions o;
        o.points = kMaxPoints;
        o.seed = 7;
        o.defects = 12;
        return simulatePile(4, o);
    }();
    static const PileResult result = [] {
        std::vector<PileProfileInput> in;
        for (const Simulation& t : sim.tests)
            in.push_back({&t.profile, "", "", {}});
        return analysePile(in);
    }();
    return result;
}

const QRectF kPage(0, 0, 1240, 650);

void BM_PileCurvesRepaint(benchmark::State& state) {
    const PileCurves curves(bigPile());
    // The widget's backing store format.
    QImage image(kPage.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    const PileCurvesStyle style = PileCurvesStyle::screen();
    for (auto _ : state) {
        QPainter painter(&image);
        curves.paint(painter, kPage, style, PileCurvePoint{2, 16000});
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(state.iterations() * 6 * kMaxPoints);
}
BENCHMARK(BM_PileCurvesRepaint)->Unit(benchmark::kMillisecond);

void BM_PileCurvesPrepare(benchmark::State& state) {
    for (auto _ : state) {
        PileCurves curves(bigPile());
        benchmark::DoNotOptimize(curves.valueRange(PileCurve::Velocity));
    }
}
BENCHMARK(BM_PileCurvesPrepare)->Unit(benchmark::kMillisecond);

void BM_PileCurvesHitTest(benchmark::State& state) {
    const PileCurves curves(bigPile());
    const PileCurvesStyle style = PileCurvesStyle::screen();
    const PileCurvesLayout layout = curves.layout(kPage, style);
    const QPointF at(layout.profiles[3].panels[1].center().x(), layout.plot.center().y());
    for (auto _ : state)
        benchmark::DoNotOptimize(curves.hitTest(kPage, style, at));
}
BENCHMARK(BM_PileCurvesHitTest)->Unit(benchmark::kMicrosecond);

} // namespace
