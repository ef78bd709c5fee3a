// The office exports end to end with the real backends: a whole .xlsx of 32 767 points
// (the most a raw file holds) and a .docx report of 1 500 points, each from the document
// to the file on disk. Figures to hold: xlsx ≤ 1 s, docx ≤ 0.5 s (Release build).

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

#include "CVardexDoc.h"
#include "DocxWordApplication.h"
#include "ExcelSheetExport.h"
#include "RawFile.h"
#include "Simulator.h"
#include "TempDir.h"
#include "WordReportExport.h"
#include "XlsxExcelApplication.h"

using namespace vardex;

namespace {

// A document holding a simulated pile of n points, loaded from a raw file as the window
// loads it.
std::unique_ptr<CVardexDoc> pileOf(int n, const TempDir& dir) {
    SimulationOptions options;
    options.points = n;
    const std::string path = dir.file("pile.CS");
    writeProfile(simulateProfile(options), path);
    auto doc = std::make_unique<CVardexDoc>();
    doc->OnOpenDocument(path);
    return doc;
}

void BM_ExcelSheet(benchmark::State& state) {
    TempDir dir;
    auto doc = pileOf(int(state.range(0)), dir);
    const std::string target = dir.file("sheet.xlsx");
    for (auto _ : state) {
        auto excel = office::createXlsxExcelApplication();
        WriteResult r = exportExcelSheet(*doc, excel.get(), target);
        if (!r.ok())
            state.SkipWithError(r.message.c_str());
    }
    state.counters["points"] = double(state.range(0));
}
BENCHMARK(BM_ExcelSheet)->Arg(kMaxPoints)->Unit(benchmark::kMillisecond)->MinTime(3);

void BM_WordReport(benchmark::State& state) {
    TempDir dir;
    auto doc = pileOf(int(state.range(0)), dir);
    WordReportFiles files = defaultWordReportFiles();
    files.targetPath = dir.file("report.docx");
    for (auto _ : state) {
        auto word = office::createDocxWordApplication();
        WriteResult r = exportWordReport(*doc, word.get(), files);
        if (!r.ok())
            state.SkipWithError(r.message.c_str());
    }
    state.counters["points"] = double(state.range(0));
}
BENCHMARK(BM_WordReport)->Arg(1500)->Arg(kMaxPoints)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv); // finds the Word template beside the program
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
