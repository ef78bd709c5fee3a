#pragma once
// The desktop's shell services the window and the exports use: start a program without
// waiting for it, open a web address, a mail address or a file with the desktop's default
// handler, and find a program on PATH.
//
// Every call goes through the one installed ShellServices object. The default one talks to
// the desktop (QProcess::startDetached, QDesktopServices::openUrl, QStandardPaths); tests
// install a recorder so that nothing is really started. Paths and addresses are passed as
// arguments, never through a command interpreter, so no character in them changes what
// is run.

#include <QString>
#include <QStringList>
#include <QUrl>

namespace vardex {

class ShellServices {
public:
    virtual ~ShellServices() = default;

    // Starts program with arguments in its own process and returns at once; the program
    // outlives the caller. True when it was started.
    virtual bool startDetached(const QString& program, const QStringList& arguments = {},
                               const QString& workingDirectory = {});
    // Hands url (http:, https:, mailto:, file:) to the desktop's default handler (through
    // xdg-open when there is one, waiting a moment for its answer). True when the desktop
    // accepted it; false when no program could open it.
    virtual bool openUrl(const QUrl& url);
    // The full path of an executable named name on PATH, or empty when there is none.
    virtual QString findProgram(const QString& name) const;
};

// The installed services (the desktop's when none was installed).
ShellServices& shellServices();
// Installs services (not owned; must outlive their use) and returns the previous ones;
// null restores the desktop's.
ShellServices* installShellServices(ShellServices* services);

// Shorthands over the installed services.
bool startDetached(const QString& program, const QStringList& arguments = {},
                   const QString& workingDirectory = {});
bool openUrl(const QUrl& url);
// Opens a local file with its default handler. False when the file does not exist or the
// desktop refused it.
bool openLocalFile(const QString& path);
QString findProgram(const QString& name);
// The first of names found on PATH (as a full path), or empty.
QString findFirstProgram(const QStringList& names);

} // namespace vardex
