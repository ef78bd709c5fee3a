#include "ShellServices.h"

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

bool ShellServices::openUrl(const QUrl& url) {
    if (!url.isValid() || url.isEmpty())
        return false;
    return QDesktopServices::openUrl(url);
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
