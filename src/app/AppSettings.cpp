/*
 * Reads and writes single QSettings values, through a short-lived QSettings object per call. That
 * object finds its store by the application-wide names, so applyNames() has to run before the
 * other functions here. A getter falls back to a default when the stored value cannot be used.
 */
#include "AppSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>

namespace vardex::settings {

namespace {

// Our defaults; the maker's real addresses go into the settings file.
const char* const kDefaultFeedback = "feedback@corvane.example";
const char* const kDefaultWebsite = "https://www.corvane.example/";

QString valueOrDefault(const char* key, const QString& fallback) {
    QSettings s;
    s.beginGroup(QStringLiteral("Settings"));
    const QString value = s.value(QLatin1String(key)).toString().trimmed();
    // A key that holds only blanks counts as missing too, and is overwritten with the default.
    if (!value.isEmpty())
        return value;
    s.setValue(QLatin1String(key), fallback);
    return fallback;
}

} // namespace

void applyNames() {
    QCoreApplication::setOrganizationName(QLatin1String(kOrganisation));
    QCoreApplication::setApplicationName(QLatin1String(kApplication));
}

QString feedbackAddress() {
    return valueOrDefault("FeedbackAddress", QLatin1String(kDefaultFeedback));
}

QString companyWebsite() {
    return valueOrDefault("CompanyWebsite", QLatin1String(kDefaultWebsite));
}

QString lastOpenFolder() {
    QSettings s;
    const QString folder = s.value(QStringLiteral("Settings/LastOpenFolder")).toString();
    // A remembered folder that no longer exists gives the home folder instead.
    if (!folder.isEmpty() && QDir(folder).exists())
        return folder;
    return QDir::homePath();
}

void setLastOpenFolder(const QString& folder) {
    QSettings s;
    s.setValue(QStringLiteral("Settings/LastOpenFolder"), folder);
}

} // namespace vardex::settings
