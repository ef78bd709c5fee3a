// Speed of the parameter panel and the single-wave analysis, each figure beside what it
// is held against:
//   forwardFft, 2048 points        against FFTW (fftw3f c2c and r2c, fftw3 c2c) of the same
//                                  size, planned with FFTW_MEASURE;
//   a mouse move in spectrum mode  transform + drawing of the 340 × 210 control: as a
//                                  function into an image, and as a real mouse-move event
//                                  with a synchronous repaint of the widget (≤ 2 ms);
//   a first-arrival click          on a test of 32 767 points: the click event, the edit
//                                  with its recompute, the refreshes of panel and read-outs
//                                  and the repaint of the control, and, when the section
//                                  data table is built, its refills and repaint
//                                  (≤ 16 ms).
// The windows run on the offscreen platform unless QT_QPA_PLATFORM names another.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "CParaView.h"
#include "CSingleWaveCtrl.h"
#include "CVardexDoc.h"
#include "Fft.h"
#include "ParaViewLayout.h"
#include "RawFile.h"
#include "Simulator.h"
#include "SingleWavePicture.h"

#if __has_include("CSectionDataView.h")
#include "CSectionDataView.h"
#define VARDEX_BENCH_TABLE 1
#endif

#ifdef VARDEX_HAVE_FFTW
#include <fftw3.h>
#endif

using namespace vardex;

namespace {

// A point's waveform: a damped 50 kHz oscillation after sample 100, at 0.4 us.
std::vector<std::uint8_t> demoWave() {
    std::vector<std::uint8_t> wave(kWaveSamples);
    for (int i = 0; i < kWaveSamples; ++i) {
        double t = i < 100 ? 0.0 : (i - 100) * 0.4e-6;
        double v = 90.0 * std::exp(-t / 60e-6) * std::sin(2 * M_PI * 50e3 * t);
        wave[i] = std::uint8_t(std::lround(127.5 + v));
    }
    return wave;
}

void BM_ForwardFft2048(benchmark::State& state) {
    std::vector<std::uint8_t> wave = demoWave();
    std::vector<FftComplex> in(kSpectrumSize), out(kSpectrumSize);
    for (int i = 0; i < kWaveSamples; ++i)
        in[i] = FftComplex(transformValue(wave[i]), 0.0);
    for (auto _ : state) {
        forwardFft(in.data(), out.data(), kSpectrumOrder);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ForwardFft2048);

#ifdef VARDEX_HAVE_FFTW
void BM_Fftw3fComplex2048(benchmark::State& state) {
    std::vector<std::uint8_t> wave = demoWave();
    auto* in = fftwf_alloc_complex(kSpectrumSize);
    auto* out = fftwf_alloc_complex(kSpectrumSize);
    fftwf_plan plan = fftwf_plan_dft_1d(kSpectrumSize, in, out, FFTW_FORWARD, FFTW_MEASURE);
    for (int i = 0; i < kSpectrumSize; ++i) {
        in[i][0] = i < kWaveSamples ? float(transformValue(wave[i])) : 0.0f;
        in[i][1] = 0.0f;
    }
    for (auto _ : state) {
        fftwf_execute(plan);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    fftwf_destroy_plan(plan);
    fftwf_free(in);
    fftwf_free(out);
}
BENCHMARK(BM_Fftw3fComplex2048);

void BM_Fftw3fReal2048(benchmark::State& state) {
    std::vector<std::uint8_t> wave = demoWave();
    float* in = fftwf_alloc_real(kSpectrumSize);
    auto* out = fftwf_alloc_complex(kSpectrumSize / 2 + 1);
    fftwf_plan plan = fftwf_plan_dft_r2c_1d(kSpectrumSize, in, out, FFTW_MEASURE);
    for (int i = 0; i < kSpectrumSize; ++i)
        in[i] = i < kWaveSamples ? float(transformValue(wave[i])) : 0.0f;
    for (auto _ : state) {
        fftwf_execute(plan);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    fftwf_destroy_plan(plan);
    fftwf_free(in);
    fftwf_free(out);
}
BENCHMARK(BM_Fftw3fReal2048);

// The same precision as ours (double).
void BM_Fftw3Complex2048(benchmark::State& state) {
    std::vector<std::uint8_t> wave = demoWave();
    auto* in = fftw_alloc_complex(kSpectrumSize);
    auto* out = fftw_alloc_complex(kSpectrumSize);
    fftw_plan plan = fftw_plan_dft_1d(kSpectrumSize, in, out, FFTW_FORWARD, FFTW_MEASURE);
    for (int i = 0; i < kSpectrumSize; ++i) {
        in[i][0] = i < kWaveSamples ? transformValue(wave[i]) : 0.0;
        in[i][1] = 0.0;
    }
    for (auto _ : state) {
        fftw_execute(plan);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    fftw_destroy_plan(plan);
    fftw_free(in);
    fftw_free(out);
}
BENCHMARK(BM_Fftw3Complex2048);
#endif

// The panel (and the table, when it is built) in a shown window on a loaded test.
class Desk {
public:
    explicit Desk(int points) {
        m_folder = (std::filesystem::temp_directory_path() / "vardex-bench-panel-XXXXXX").string();
        if (!::mkdtemp(m_folder.data()))
            std::abort();
        SimulationOptions options;
        options.points = points;
        CProfile profile = simulateProfile(options);
        std::string path = m_folder + "/bench.CS";
        writeProfile(profile, path);

        doc = std::make_unique<CVardexDoc>();
        window = std::make_unique<QWidget>();
        auto* row = new QHBoxLayout(window.get());
        panel = new CParaView(*doc, window.get());
        panel->setFixedWidth(360);
        row->addWidget(panel);
#ifdef VARDEX_BENCH_TABLE
        row->addWidget(new CSectionDataView(*doc, window.get()));
#endif
        window->resize(1200, 720);
        window->show();
        doc->OnOpenDocument(path);
        doc->currentProfile()->selectPoint(points / 2);
        QApplication::processEvents();
    }
    ~Desk() {
        window.reset();
        doc.reset();
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }
    CSingleWaveCtrl* ctrl() const {
        return panel->singleWave();
    }
    QWidget* client() const {
        return ctrl()->viewport();
    }

    void send(QEvent::Type type, int x, Qt::MouseButton button) {
        QPointF at(x, 60);
        Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? button : Qt::NoButton;
        QMouseEvent e(type, at, client()->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(client(), &e);
    }

    std::unique_ptr<CVardexDoc> doc;
    std::unique_ptr<QWidget> window;
    CParaView* panel = nullptr;

private:
    std::string m_folder;
};

void BM_SpectrumPicture340x210(benchmark::State& state) {
    std::vector<std::uint8_t> wave = demoWave();
    CProfile profile = simulateProfile(SimulationOptions{});
    std::memcpy(profile.editablePoint(0)->wave, wave.data(), kWaveSamples);
    profile.selectPoint(0);
    std::vector<FftComplex> in(kSpectrumSize), out(kSpectrumSize);
    std::vector<float> magnitudes(kSpectrumSize);
    SingleWaveDisplay spectrum;
    spectrum.timeDomain = false;
    const QSize client(340, 210);
    QImage image(client, QImage::Format_RGB32);
    for (auto _ : state) {
        computeSpectrum(profile.points()[0].wave, in.data(), out.data(), magnitudes.data());
        QPainter painter(&image);
        drawSingleWave(painter, client, &profile, spectrum, 50, 0, magnitudes.data(), 120);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_SpectrumPicture340x210)->Unit(benchmark::kMicrosecond);

void BM_SpectrumMouseMove(benchmark::State& state) {
    Desk desk(300);
    SingleWaveDisplay spectrum;
    spectrum.timeDomain = false;
    desk.ctrl()->setDisplay(spectrum);
    desk.ctrl()->redraw();
    QApplication::processEvents();
    int x = 0;
    for (auto _ : state) {
        desk.send(QEvent::MouseMove, 20 + (x++ % 280), Qt::NoButton);
        desk.client()->repaint(); // the picture reaches the window before the next move
    }
}
BENCHMARK(BM_SpectrumMouseMove)->Unit(benchmark::kMicrosecond);

void BM_FirstArrivalClick32767(benchmark::State& state) {
    Desk desk(kMaxPoints);
    int x = 0;
    for (auto _ : state) {
        int column = 90 + (x++ % 40);
        desk.send(QEvent::MouseButtonPress, column, Qt::LeftButton);
        desk.send(QEvent::MouseButtonRelease, column, Qt::LeftButton);
        // Every pane that asked for it repaints before the next click.
        QApplication::processEvents();
    }
#ifdef VARDEX_BENCH_TABLE
    state.SetLabel("panel + control + data + table");
#else
    state.SetLabel("panel + control + data (no table built)");
#endif
}
BENCHMARK(BM_FirstArrivalClick32767)->Unit(benchmark::kMillisecond);

} // namespace
