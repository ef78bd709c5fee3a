// Speed of a whole project in one run: 1 000 piles of three 300-point profiles (the pile
// simulator's, 3 000 raw files in 20 folders), found, read, grouped, analysed and
// summarised (summary.json with every line, summary.csv, summary.xlsx) by runBatch, on 1, 4
// and 16 threads; and the same with a report PDF per pile on 16 threads. Bounds on 16 cores:
// 10 s without reports, 60 s with them; the speed-up from 1 to 16 threads is reported
// (goal 10×). The project is written once, into a temporary folder removed at the end.
//
// VARDEX_BENCH_PILES sets another number of piles (a quicker look).

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "BatchRun.h"
#include "PileSimulator.h"
#include "RawFile.h"
#include "TempDir.h"

using namespace vardex;
namespace fs = std::filesystem;

namespace {

int pileCount() {
    const char* n = std::getenv("VARDEX_BENCH_PILES");
    return n && std::atoi(n) > 0 ? std::atoi(n) : 1000;
}

// The project, written on every core once.
const TempDir& project() {
    static const TempDir dir = [] {
        TempDir d;
        const int piles = pileCount();
        std::atomic<int> next{0};
        std::vector<std::thread> pool;
        for (unsigned t = 0; t < std::max(1u, std::thread::hardware_concurrency()); ++t)
            pool.emplace_back([&] {
                for (int i; (i = next.fetch_add(1)) < piles;) {
                    PileSimulationOptions o;
                    o.points = 300;
                    o.seed = std::uint64_t(i) + 1;
                    o.defects = i % 4;
                    PileSimulation sim = simulatePile(3, o);
                    const std::string folder = d.file("in/" + std::to_string(i / 50));
                    std::error_code ec;
                    fs::create_directories(folder, ec);
                    for (std::size_t j = 0; j < sim.tests.size(); ++j) {
                        CProfile& p = sim.tests[j].profile;
                        p.setMemberName(std::to_string(i + 1) + "#桩 " + sim.profiles[j] + "剖面");
                        writeProfile(p, folder + "/" + p.memberName() + ".CS");
                    }
                }
            });
        for (std::thread& t : pool)
            t.join();
        return d;
    }();
    return dir;
}

void BM_Batch(benchmark::State& state) {
    BatchOptions o;
    o.folder = project().file("in");
    o.output = project().file("out");
    o.recursive = true;
    o.jobs = int(state.range(0));
    o.reports = state.range(1) != 0;
    for (auto _ : state) {
        BatchResult r = runBatch(o);
        if (r.outcome != BatchResult::Outcome::Done || r.analysedPiles != pileCount()) {
            state.SkipWithError("the batch did not analyse every pile");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * pileCount());
}
BENCHMARK(BM_Batch)
    ->ArgNames({"jobs", "reports"})
    ->Args({1, 0})
    ->Args({4, 0})
    ->Args({16, 0})
    ->Args({16, 1})
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

} // namespace
