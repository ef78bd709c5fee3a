/*
 * Turns a path's extension into a MIME type, puts it to the installed query or else to xdg-mime,
 * and maps the optional answer to a HandlerState.
 */
#include "DesktopHandler.h"

#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>

namespace vardex::office {

namespace {

std::optional<QString> askXdgMime(const QString& mimeType) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (program.isEmpty())
        return std::nullopt;
    QProcess query;
    query.start(program, {QStringLiteral("query"), QStringLiteral("default"), mimeType});
    // Also false when the program failed to start. The caller blocks for up to about six seconds:
    // 5000 ms here, 1000 ms after the kill.
    if (!query.waitForFinished(5000)) {
        query.kill();
        query.waitForFinished(1000);
        return std::nullopt;
    }
    if (query.exitStatus() != QProcess::NormalExit)
        return std::nullopt;
    // Without trimming, a bare "\n" would count as a handler; trimmed to empty, it becomes None.
    return QString::fromUtf8(query.readAllStandardOutput()).trimmed();
}

// Returned by reference so that setHandlerQuery can replace the one process-wide query, which
// starts empty.
HandlerQuery& installedQuery() {
    static HandlerQuery query;
    return query;
}

} // namespace

HandlerState defaultHandlerFor(const QString& path) {
    const QString mimeType =
        QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name();
    const std::optional<QString> handler =
        installedQuery() ? installedQuery()(mimeType) : askXdgMime(mimeType);
    if (!handler)
        return HandlerState::Unknown;
    return handler->isEmpty() ? HandlerState::None : HandlerState::Found;
}

void setHandlerQuery(HandlerQuery query) {
    installedQuery() = std::move(query);
}

} // namespace vardex::office
