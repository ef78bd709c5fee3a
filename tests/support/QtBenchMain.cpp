// The main of the benchmark programs that draw: a QApplication on the offscreen platform
// (unless the environment names another), the C numeric locale and the program's font
// faces, as the window has them.

#include <clocale>
#include <cstdlib>

#include <QApplication>
#include <benchmark/benchmark.h>

#include "FontFaces.h"

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    vardex::installFontSubstitutions();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
