#pragma once
// A real office program reading our documents: LibreOffice, headless, converts a file
// into another format (txt, csv) and the test reads what it understood. Each call uses a
// private LibreOffice profile inside the test's own folder, so tests running side by side
// never share one.

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <optional>
#include <string>

#include "TempDir.h"

namespace vardex::fixtures {

// The LibreOffice program, or empty when none is installed.
inline QString libreOfficeProgram() {
    for (const char* name : {"soffice", "libreoffice"}) {
        QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty())
            return path;
    }
    return {};
}

// Converts input with filter ("txt:Text (encoded):UTF8", ...) into dir; the bytes of the
// converted file named stem.extension, or nothing (with why) when LibreOffice failed.
inline std::optional<std::string> convertWithLibreOffice(const std::string& input,
                                                         const QString& filter,
                                                         const std::string& converted,
                                                         const TempDir& dir, std::string& why) {
    QProcess office;
    office.setProcessChannelMode(QProcess::MergedChannels);
    office.start(libreOfficeProgram(),
                 {QString::fromStdString("-env:UserInstallation=file://" + dir.file("lo-profile")),
                  QStringLiteral("--headless"), QStringLiteral("--norestore"),
                  QStringLiteral("--convert-to"), filter, QStringLiteral("--outdir"),
                  QString::fromStdString(dir.file("converted")), QString::fromStdString(input)});
    // The first start of a fresh profile takes a while on a slow machine.
    if (!office.waitForFinished(240000)) {
        office.kill();
        office.waitForFinished(5000);
        why = "LibreOffice did not finish";
        return std::nullopt;
    }
    why = office.readAll().toStdString();
    std::vector<std::uint8_t> bytes = TempDir::read(dir.file("converted/" + converted));
    if (bytes.empty())
        return std::nullopt;
    return std::string(bytes.begin(), bytes.end());
}

} // namespace vardex::fixtures
