// Writes the program icon as the desktop's icon theme wants it: OUT/<size>x<size>/vardex.png
// for every size of the hicolor theme the package fills. Run at build time.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>

#include "ToolbarImages.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: vardex_make_icons OUT\n");
        return 2;
    }
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString folder =
            QStringLiteral("%1/%2x%2").arg(QString::fromLocal8Bit(argv[1])).arg(size);
        if (!QDir().mkpath(folder) ||
            !vardex::programIconImage(size).save(folder + QStringLiteral("/vardex.png"), "PNG")) {
            std::fprintf(stderr, "vardex_make_icons: cannot write %s\n", qPrintable(folder));
            return 1;
        }
    }
    return 0;
}
