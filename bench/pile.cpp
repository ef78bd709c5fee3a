// Speed of the pile integrity engine on the largest pile: six profiles (four tubes) of
// 32 767 lines each, the most the format holds, with defect zones shared by the profiles.
// The bound is 20 ms for the whole analysis. Beside it, one profile alone (the part that
// grows with the lines: sorting, the exclusion, the lines) and the pile of six with the PSD
// criterion on.

#include <benchmark/benchmark.h>

#include <vector>

#include "PileAnalysis.h"
#include "PileSimulator.h"

using namespace vardex;

namespace {

const PileSimulation& bigPile() {
    static const PileSimulation pile = [] {
        PileSimulationOptions o;
        o.points = kMaxPoints;
        o.seed = 7;
        o.defects = 12;
        return simulatePile(4, o);
    }();
    return pile;
}

std::vector<PileProfileInput> inputs(std::size_t profiles) {
    std::vector<PileProfileInput> in;
    for (std::size_t j = 0; j < profiles; ++j)
        in.push_back({&bigPile().tests[j].profile, "", "", {}});
    return in;
}

void BM_AnalysePile(benchmark::State& state) {
    const std::vector<PileProfileInput> in = inputs(std::size_t(state.range(0)));
    PileSettings settings;
    settings.psdCriterion = state.range(1) != 0;
    for (auto _ : state) {
        PileResult r = analysePile(in, settings);
        benchmark::DoNotOptimize(r.suggestedClass);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * kMaxPoints);
}
BENCHMARK(BM_AnalysePile)
    ->ArgNames({"profiles", "psd"})
    ->Args({6, 0})
    ->Args({1, 0})
    ->Args({6, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace
