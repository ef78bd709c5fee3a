#include "CVardexApp.h"

#include <QApplication>
#include <QScreen>
#include <clocale>

#include "AppSettings.h"
#include "CMainFrame.h"
#include "CVardexDoc.h"
#include "FontFaces.h"
#include "QtTranslations.h"
#include "UtilityCommands.h"

namespace vardex {

CVardexApp::CVardexApp() : m_doc(std::make_unique<CVardexDoc>()) {}

CVardexApp::~CVardexApp() {
    // The frame goes first: its panes listen to the document until then.
    m_frame.reset();
    m_doc.reset();
}

QStringList CVardexApp::fileArguments(const QStringList& arguments) {
    QStringList files;
    bool options = true;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (options && a == QLatin1String("--")) {
            options = false;
            continue;
        }
        if (options && a.startsWith(QLatin1Char('-')))
            continue;
        if (!a.isEmpty())
            files.append(a);
    }
    return files;
}

QString CVardexApp::fileArgument(const QStringList& arguments) {
    return fileArguments(arguments).value(0);
}

bool CVardexApp::InitInstance(const QStringList& arguments) {
    // Numbers are written and read with '.', whatever the desktop's language.
    std::setlocale(LC_NUMERIC, "C");
    installFontSubstitutions();
    installQtChinese(*QCoreApplication::instance());
    settings::applyNames();
    QGuiApplication::setApplicationDisplayName(
        QStringLiteral("QV-R8非金属超声波探伤仪数据分析处理软件"));

    m_frame = std::make_unique<CMainFrame>(*m_doc);
    // Without a window manager a maximise request is not carried out: the window then
    // covers the screen's free area by itself.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        m_frame->setGeometry(screen->availableGeometry());
    m_frame->showMaximized();

    // A refused file is told; the window stays empty. Several files are one pile's profiles.
    const QStringList files = fileArguments(arguments);
    if (!files.isEmpty())
        m_frame->documentCommands().openPileFiles(files);
    return true;
}

int CVardexApp::ExitInstance(int exitCode) {
    startLauncher(m_frame ? m_frame->programFolder() : QCoreApplication::applicationDirPath());
    return exitCode;
}

} // namespace vardex
