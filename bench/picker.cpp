// Speed of the automatic first-arrival picker on the largest test the format holds (32 767
// points), beside its floor, a plain pass over the same samples:
//   PlainPass                 every sample of every waveform read once (summed);
//   PickProfile/threads:N     every point picked, neighbour check included (threads 0: the
//                             picker's own choice, 1: the caller's thread alone);
//   PickWaveOnly/threads:1    the same without the neighbour check;
//   PickWave                  one trace;
//   PickHardTrace             one trace of the independent test set (coloured noise, slow
//                             build-ups, short pulses, hum, spikes, clipping: harder than the
//                             simulator's).
// The profile benchmarks report `plain_ms`, the floor measured beside them, and `ratio`, their
// own time over it.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "AutoPicker.h"
#include "IndependentTraces.h"
#include "Simulator.h"

using namespace vardex;

namespace {

const CProfile& bigProfile() {
    static const CProfile p = [] {
        SimulationOptions o;
        o.points = kMaxPoints;
        o.seed = 11;
        return simulateProfile(o);
    }();
    return p;
}

std::uint64_t plainPass(const CProfile& p) {
    std::uint64_t sum = 0;
    for (const MeasPoint& m : p.points())
        for (int k = 0; k < kWaveSamples; ++k)
            sum += m.wave[k];
    return sum;
}

// The floor in milliseconds: the median of a few plain passes.
double plainMs(const CProfile& p) {
    std::vector<double> runs;
    for (int i = 0; i < 7; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(plainPass(p));
        runs.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count());
    }
    std::nth_element(runs.begin(), runs.begin() + 3, runs.end());
    return runs[3];
}

void profileBenchmark(benchmark::State& state, PickerSettings settings) {
    const CProfile& p = bigProfile();
    settings.threads = int(state.range(0));
    const double floor = plainMs(p);
    double total = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        ProfilePicks r = pickProfile(p, settings);
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                     .count();
        benchmark::DoNotOptimize(r.summary);
    }
    const double each = total / double(state.iterations());
    state.counters["plain_ms"] = floor;
    state.counters["ratio"] = each / floor;
    state.SetItemsProcessed(std::int64_t(state.iterations()) * kMaxPoints);
}

void BM_PlainPass(benchmark::State& state) {
    const CProfile& p = bigProfile();
    for (auto _ : state)
        benchmark::DoNotOptimize(plainPass(p));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * kMaxPoints * kWaveSamples);
}
BENCHMARK(BM_PlainPass)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PickProfile(benchmark::State& state) {
    profileBenchmark(state, PickerSettings{});
}
BENCHMARK(BM_PickProfile)
    ->ArgName("threads")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_PickWaveOnly(benchmark::State& state) {
    PickerSettings s;
    s.neighbourWindow = 0;
    profileBenchmark(state, s);
}
BENCHMARK(BM_PickWaveOnly)
    ->ArgName("threads")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_PickWave(benchmark::State& state) {
    const CProfile& p = bigProfile();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(pickWave(p.points()[i].wave));
        i = (i + 1) % p.points().size();
    }
}
BENCHMARK(BM_PickWave)->Unit(benchmark::kNanosecond);

void BM_PickHardTrace(benchmark::State& state) {
    static const std::vector<fixtures::KnownTrace> set = fixtures::makeKnownTraceSet(7, 60);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(pickWave(set[i].wave.data()));
        i = (i + 1) % set.size();
    }
}
BENCHMARK(BM_PickHardTrace)->Unit(benchmark::kNanosecond);

} // namespace
