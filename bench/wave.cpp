// The wave train's two figures: a hover repaint of the waveform page over a test of 32 767
// points (only the visible rows are drawn), and the wave-train picture of 1 500 points drawn
// and written as a 32-bit bitmap.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "CVardexDoc.h"
#include "CWSView.h"
#include "RawFile.h"
#include "Simulator.h"
#include "WaveTrain.h"

using namespace vardex;

namespace {

std::string tempPath(const char* name) {
    return (std::filesystem::temp_directory_path() / name).string();
}

// A document holding a simulated pile test of n points, loaded as the window loads it.
std::unique_ptr<CVardexDoc> simulatedDocument(int n) {
    SimulationOptions options;
    options.points = n;
    options.seed = 11;
    const std::string path = tempPath("vardex-bench-wave.CS");
    writeProfile(simulateProfile(options), path);
    auto doc = std::make_unique<CVardexDoc>();
    doc->OnOpenDocument(path);
    std::filesystem::remove(path);
    return doc;
}

void BM_HoverRepaint32767Points(benchmark::State& state) {
    auto doc = simulatedDocument(kMaxPoints);
    doc->currentProfile()->selectPoint(16390);
    CWSView view(*doc);
    view.resize(1000, 480);
    view.show();
    QApplication::processEvents();
    view.verticalScrollBar()->setValue(20 * 16380); // the middle of the train
    QApplication::processEvents();
    int k = 0;
    for (auto _ : state) {
        // The mouse moves onto another row: the page is drawn again, off screen, and shown.
        const QPointF at(300, 20 * (k++ % 20) + 5);
        QMouseEvent move(QEvent::MouseMove, at, view.viewport()->mapToGlobal(at), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &move);
        view.viewport()->repaint();
    }
    state.counters["rows"] = double(doc->currentProfile()->pointCount());
}
BENCHMARK(BM_HoverRepaint32767Points)->Unit(benchmark::kMillisecond);

void BM_WaveTrainPicture1500PointsBmp32(benchmark::State& state) {
    auto doc = simulatedDocument(1500);
    const std::string out = tempPath("vardex-bench-train.bmp");
    for (auto _ : state) {
        const WriteResult written =
            writeWaveTrainPicture(*doc->currentProfile(), WaveRowStyle{}, 32, out);
        if (!written)
            state.SkipWithError(written.message.c_str());
    }
    state.counters["bytes"] = double(std::filesystem::file_size(out));
    std::filesystem::remove(out);
}
BENCHMARK(BM_WaveTrainPicture1500PointsBmp32)->Unit(benchmark::kMillisecond);

} // namespace
