#include "ShellServices.h"

#include <algorithm>
#include <vector>

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace vardex {

bool ShellServices::startDetached(const QString& program, const QStringList& arguments,
                                  const QString& workingDirectory) {
    if (program.isEmpty())
        return false;
    return QProcess::startDetached(program, arguments, workingDirectory);
}

namespace {

// xdg-open says at once when no program takes the address; a handler it runs in the
// foreground (a browser started by the generic fallback) keeps it open, and is left to run.
constexpr int kStartWaitMs = 3000;
constexpr int kAnswerWaitMs = 1500;

} // namespace

bool ShellServices::openUrl(const QUrl& url) {
    if (!url.isValid() || url.isEmpty())
        return false;
    // The desktop's opener is asked directly, so that its answer is known: Qt's own call
    // reports success as soon as the opener starts and leaves its complaint on our stderr.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return QDesktopServices::openUrl(url);
    auto* process = new QProcess; // not parented: a handler still running at exit is not killed
    process->setProgram(opener);
    process->setArguments(
        {url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded)});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start();
    if (!process->waitForStarted(kStartWaitMs)) {
        delete process;
        return false;
    }
    if (!process->waitForFinished(kAnswerWaitMs)) {
        // Still running (a browser in the foreground): it goes when it ends, and is kept in
        // the meantime where the program can still reach it.
        static auto* running = new std::vector<QProcess*>;
        running->push_back(process);
        QObject::connect(process, &QProcess::finished, process, [process] {
            running->erase(std::remove(running->begin(), running->end(), process), running->end());
            process->deleteLater();
        });
        return true;
    }
    const bool opened = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    delete process;
    return opened;
}

QString ShellServices::findProgram(const QString& name) const {
    if (name.isEmpty())
        return {};
    return QStandardPaths::findExecutable(name);
}

namespace {

ShellServices& desktopServices() {
    static ShellServices desktop;
    return desktop;
}

ShellServices* g_installed = nullptr;

} // namespace

ShellServices& shellServices() {
    return g_installed ? *g_installed : desktopServices();
}

ShellServices* installShellServices(ShellServices* services) {
    ShellServices* previous = g_installed;
    g_installed = services;
    return previous;
}

bool startDetached(const QString& program, const QStringList& arguments,
                   const QString& workingDirectory) {
    return shellServices().startDetached(program, arguments, workingDirectory);
}

bool openUrl(const QUrl& url) {
    return shellServices().openUrl(url);
}

bool openLocalFile(const QString& path) {
    if (path.isEmpty() || !QFileInfo::exists(path))
        return false;
    // fromLocalFile keeps '#', '?' and '%' in a file name as part of the path.
    return shellServices().openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

QString findProgram(const QString& name) {
    return shellServices().findProgram(name);
}

QString findFirstProgram(const QStringList& names) {
    for (const QString& name : names) {
        QString path = shellServices().findProgram(name);
        if (!path.isEmpty())
            return path;
    }
    return {};
}

} // namespace vardex
