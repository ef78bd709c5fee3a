// vardex: the window of the QV-R8 analysis program.
#include <QApplication>

#include "CVardexApp.h"

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    vardex::CVardexApp app;
    if (!app.InitInstance(QApplication::arguments()))
        return 1;
    return app.ExitInstance(QApplication::exec());
}
