// The printed report: the whole report to PDF for a pile of 1 500 points and for the
// largest file (32 767 points, 558 pages), and opening the print preview of the 1 500-point
// report. Settings with header, footer and page numbers switched on. Each run is one print
// job as in the window: the settings read, the page plan worked out, every page drawn.

#include <cstdlib>
#include <memory>
#include <string>

#include <QApplication>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>

#include <benchmark/benchmark.h>

#include "CIniFile.h"
#include "CReportPrinter.h"
#include "CVardexDoc.h"
#include "RawFile.h"
#include "ReportOutput.h"
#include "ReportRenderer.h"
#include "Simulator.h"
#include "TempDir.h"

using namespace vardex;

namespace {

struct Report {
    TempDir dir;
    CVardexDoc doc;

    explicit Report(int points) {
        SimulationOptions o;
        o.points = points;
        o.seed = 3;
        TempDir::write(dir.file("pile.CS"), serializeProfile(simulateProfile(o)));
        doc.OnOpenDocument(dir.file("pile.CS"));
        CIniFile ini;
        settings().setUp(ini);
        ini.openForWriting();
        ini.writeSection("Data");
        for (auto [k, v] : {std::pair<const char*, const char*>{"打印页眉", "1"},
                            {"打印页脚", "1"},
                            {"页眉边距", "1.5"},
                            {"页眉内容", "某市建设工程质量检测中心"},
                            {"页脚边距", "1.0"},
                            {"页脚内容", "基桩声波透射法检测报告"},
                            {"页码打印", "1"},
                            {"页码格式", "4"},
                            {"页码位置", "1"},
                            {"起始页码", "1"},
                            {"编   号", "2024-0815"},
                            {"工程名称", "跨江大桥主墩基桩"},
                            {"委托单位", "某建设集团"},
                            {"检测单位", "某检测中心"},
                            {"检测单位地址", "文一路1号"},
                            {"电话传真", "0571-88888888"}})
            ini.writeText(k, v);
        ini.close();
    }
    PrintSettings settings() const { return PrintSettings::inFolder(dir.path()); }
};

void BM_ReportToPdf(benchmark::State& state) {
    Report report(int(state.range(0)));
    const std::string pdf = report.dir.file("r.pdf");
    int pages = 0;
    for (auto _ : state) {
        const ReportRenderer job(&report.doc, report.settings());
        if (!writeReportPdf(job, pdf))
            state.SkipWithError("PDF not written");
        pages = job.pageCount();
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_ReportToPdf)->Arg(1500)->Arg(32767)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenPreview(benchmark::State& state) {
    Report report(int(state.range(0)));
    CReportPrinter printer(report.doc, report.settings(), nullptr);
    int pages = 0;
    for (auto _ : state) {
        std::unique_ptr<QPrintPreviewDialog> preview = printer.createPreview();
        preview->resize(1200, 900);
        preview->show();
        QApplication::processEvents();
        pages = preview->findChild<QPrintPreviewWidget*>()->pageCount();
        preview->close();
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_OpenPreview)->Arg(1500)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
