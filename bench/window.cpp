// Speed of the window on the largest test the format holds (32 767 points):
//   open              File > Open of the file until the section data table has painted
//                     once (≤ 300 ms), and until every pane of the window has painted;
//   cell edit commit  a typed 声时 committed in the table (setPointValue, the recompute,
//                     the refill and the panel's refresh) until the refilled table has
//                     painted (≤ 16 ms), and until every pane has painted;
//   automatic pick    自动判读首波 of every point (the picker, the one undo step, the
//                     recompute, the table's refill and every pane's repaint: ≤ 100 ms);
//   undo / redo       of that pick, until every pane has painted;
//   声时修正 keystroke one keystroke of a typed 声时修正 (every sound time shifted, the
//                     recompute, the step merged into the field's run), until painted.
//   pile page         six profiles of 32 767 points each loaded as one pile, the lower
//                     pane's 桩身完整性 page shown: a typed 声时 committed until the page
//                     has worked out the pile again and painted (and the table with it),
//                     and a repaint of the page alone (≤ 16 ms). These run last: they leave
//                     the pile loaded.
// The panes are the window's own (panel, table, the lower pane with its pages) in the
// splitters of the main frame at 1600 × 1000, each following the document's notices as in
// the window. Offscreen platform unless QT_QPA_PLATFORM names another.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSplitter>
#include <cstdlib>
#include <string>

#include "CGraphView.h"
#include "CPageTabs.h"
#include "CParaView.h"
#include "CPileView.h"
#include "CSectionDataModel.h"
#include "CSectionDataView.h"
#include "CSingleWaveCtrl.h"
#include "CVardexDoc.h"
#include "CVardexView.h"
#include "CWSView.h"
#include "PileSimulator.h"
#include "RawFile.h"
#include "Simulator.h"
#include "TempDir.h"

using namespace vardex;

namespace {

std::string bigFile() {
    static const TempDir dir; // removed at exit, after everything made later
    static const std::string path = [] {
        std::string p = dir.file("big.CS");
        SimulationOptions o;
        o.points = kMaxPoints;
        o.seed = 5;
        if (!writeProfile(simulateProfile(o), p).ok())
            std::abort();
        return p;
    }();
    return path;
}

// The three panes in the frame's splitters; each subscribes to the document by itself.
class Window {
public:
    Window() {
        outer.setOrientation(Qt::Horizontal);
        panel = new CParaView(doc, &outer);
        auto* inner = new QSplitter(Qt::Vertical, &outer);
        table = new CSectionDataView(doc, inner);
        report = new CVardexView(doc, inner);
        outer.setStretchFactor(1, 1);
        inner->setStretchFactor(1, 1);
        outer.setSizes({360, 1240});
        inner->setSizes({350, 650});
        outer.resize(1600, 1000);
        outer.show();
        QCoreApplication::processEvents();
    }

    // Paints what is pending in every pane.
    void settle() { QCoreApplication::processEvents(); }

    CVardexDoc doc; // before the panes, which listen to it
    QSplitter outer;
    CParaView* panel = nullptr;
    CSectionDataView* table = nullptr;
    CVardexView* report = nullptr;
};

Window& window() {
    static Window* w = new Window; // lives to the end of the program
    return *w;
}

// Ends one iteration: the whole window settles, or only the table paints (and the rest
// settles untimed).
void paintAfter(benchmark::State& state, Window& w, bool wholeWindow) {
    if (wholeWindow) {
        w.settle();
        return;
    }
    w.table->viewport()->repaint();
    state.PauseTiming();
    w.settle();
    state.ResumeTiming();
}

void open(benchmark::State& state, bool wholeWindow) {
    Window& w = window();
    const std::string& path = bigFile();
    for (auto _ : state) {
        ReadResult r = w.doc.OnOpenDocument(path);
        if (!r.loaded || w.table->model()->rowCount() != kMaxPoints)
            state.SkipWithError("the test did not load");
        paintAfter(state, w, wholeWindow);
    }
}

void BM_OpenUntilTablePainted(benchmark::State& state) {
    open(state, false);
}
BENCHMARK(BM_OpenUntilTablePainted)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenUntilWindowPainted(benchmark::State& state) {
    open(state, true);
}
BENCHMARK(BM_OpenUntilWindowPainted)->Unit(benchmark::kMillisecond)->UseRealTime();

void editCommit(benchmark::State& state, bool wholeWindow) {
    Window& w = window();
    if (!w.doc.currentProfile() || w.doc.currentProfile()->pointCount() != kMaxPoints)
        w.doc.OnOpenDocument(bigFile());
    w.settle();
    QAbstractItemModel* model = w.table->model();
    // A row in view, as the user edits what is shown.
    const QModelIndex cell = model->index(5, 4);
    const QString typed[2] = {QStringLiteral("71.25"), QStringLiteral("73.5")};
    int k = 0;
    for (auto _ : state) {
        model->setData(cell, typed[k++ & 1]);
        paintAfter(state, w, wholeWindow);
    }
}

void BM_CellEditCommitUntilTablePainted(benchmark::State& state) {
    editCommit(state, false);
}
BENCHMARK(BM_CellEditCommitUntilTablePainted)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CellEditCommitUntilWindowPainted(benchmark::State& state) {
    editCommit(state, true);
}
BENCHMARK(BM_CellEditCommitUntilWindowPainted)->Unit(benchmark::kMillisecond)->UseRealTime();

void loadBig(Window& w) {
    if (!w.doc.currentProfile() || w.doc.currentProfile()->pointCount() != kMaxPoints)
        w.doc.OnOpenDocument(bigFile());
    w.settle();
}

void BM_AutoPickUntilWindowPainted(benchmark::State& state) {
    Window& w = window();
    loadBig(w);
    CVardexDoc::AutoPickRequest every;
    every.includeHandPicked = true; // the cell edits before left a hand pick
    for (auto _ : state) {
        const CVardexDoc::AutoPickOutcome out = w.doc.autoPick(every);
        if (out.picks.summary.total() != kMaxPoints) {
            state.SkipWithError("not every point was picked");
            break;
        }
        w.settle();
        // Each pick starts from the instrument's sound times again.
        state.PauseTiming();
        w.doc.undo();
        w.settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AutoPickUntilWindowPainted)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_UndoRedoOfAPickUntilWindowPainted(benchmark::State& state) {
    Window& w = window();
    loadBig(w);
    CVardexDoc::AutoPickRequest every;
    every.includeHandPicked = true;
    w.doc.autoPick(every);
    w.settle();
    bool undone = false;
    for (auto _ : state) {
        if (!(undone ? w.doc.redo() : w.doc.undo())) {
            state.SkipWithError("nothing to undo");
            break;
        }
        undone = !undone;
        w.settle();
    }
    if (undone)
        w.doc.redo();
    w.doc.undo();
    w.settle();
}
BENCHMARK(BM_UndoRedoOfAPickUntilWindowPainted)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TimeCorrectionKeystrokeUntilWindowPainted(benchmark::State& state) {
    Window& w = window();
    loadBig(w);
    int k = 0;
    for (auto _ : state) {
        const float us = float(++k % 50) / 10.0f;
        w.doc.editCurrent("修改声时修正", "panel:timeCorrection",
                          [us](CProfile& p) { p.setTimeCorrection(us); });
        w.settle();
    }
    w.doc.closeEditRun();
    w.doc.undo();
    w.settle();
}
BENCHMARK(BM_TimeCorrectionKeystrokeUntilWindowPainted)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Six profiles of the largest size, one pile, in a folder of their own.
const std::vector<std::string>& bigPile() {
    static const TempDir dir;
    static const std::vector<std::string> paths = [] {
        PileSimulationOptions o;
        o.points = kMaxPoints;
        o.defects = 6;
        const PileSimulation pile = simulatePile(4, o);
        std::vector<std::string> out;
        for (const Simulation& test : pile.tests) {
            out.push_back(dir.file(test.profile.memberName() + ".CS"));
            if (!writeProfile(test.profile, out.back()).ok())
                std::abort();
        }
        return out;
    }();
    return paths;
}

// The window with the big pile loaded and its 桩身完整性 page shown.
Window& pileWindow() {
    Window& w = window();
    if (w.doc.profileCount() != 6) {
        const std::vector<std::string>& paths = bigPile();
        w.doc.OnOpenDocument(paths.front());
        for (std::size_t j = 1; j < paths.size(); ++j)
            w.doc.addProfile(paths[j]);
        w.report->pageTabs()->activate(w.report->pilePage());
        w.settle();
    }
    return w;
}

void BM_PilePageCellEditUntilPainted(benchmark::State& state) {
    Window& w = pileWindow();
    CPileView* page = w.report->pilePage();
    QAbstractItemModel* model = w.table->model();
    const QModelIndex cell = model->index(5, 4);
    const QString typed[2] = {QStringLiteral("141.25"), QStringLiteral("143.5")};
    int k = 0;
    const int before = page->analysisCount();
    for (auto _ : state) {
        model->setData(cell, typed[k++ & 1]);
        w.settle();
    }
    if (page->analysisCount() - before != int(state.iterations()))
        state.SkipWithError("the page did not work out the pile once per edit");
}
BENCHMARK(BM_PilePageCellEditUntilPainted)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PilePageRepaint(benchmark::State& state) {
    Window& w = pileWindow();
    QWidget* curves = w.report->pilePage()->curvesArea();
    for (auto _ : state)
        curves->repaint();
}
BENCHMARK(BM_PilePageRepaint)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
