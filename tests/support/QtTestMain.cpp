// The main of widget and drawing tests: a QApplication on the offscreen platform (unless
// the environment names another), the C numeric locale, and the program's font faces.

#include <clocale>
#include <cstdlib>

#include <QApplication>
#include <gtest/gtest.h>

#include "FontFaces.h"

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    vardex::installFontSubstitutions();
    return RUN_ALL_TESTS();
}
