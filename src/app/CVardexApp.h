#pragma once
// The application: start-up (settings names, numeric locale, font faces, Qt's dialogs in
// Chinese, the document and the maximised main frame, the command line) and exit (the
// maker's launcher). Exactly one exists, made after the QApplication.

#include <QStringList>
#include <memory>

namespace vardex {

class CVardexDoc;
class CMainFrame;

class CVardexApp {
public:
    CVardexApp();
    ~CVardexApp();
    CVardexApp(const CVardexApp&) = delete;
    CVardexApp& operator=(const CVardexApp&) = delete;

    // Start-up with the program's arguments (arguments[0] the program). A file named on
    // the command line is opened; when it cannot be, its message is shown and the window
    // starts empty. Returns true: the program runs.
    bool InitInstance(const QStringList& arguments);
    // At exit: starts the launcher beside the program's folder (see launcherPath), then
    // returns exitCode.
    int ExitInstance(int exitCode);

    CVardexDoc& document() const { return *m_doc; }
    CMainFrame* mainFrame() const { return m_frame.get(); }

    // The file to open named by the arguments, or empty: the first argument after the
    // program that is not an option ("--" ends the options).
    static QString fileArgument(const QStringList& arguments);
    // Every such argument, in order: several files open as the profiles of one pile.
    static QStringList fileArguments(const QStringList& arguments);

private:
    std::unique_ptr<CVardexDoc> m_doc;
    std::unique_ptr<CMainFrame> m_frame;
};

} // namespace vardex
