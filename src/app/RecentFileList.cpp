/*
 * Keeps a short list of file paths in memory and mirrors it in QSettings. The constructor fills
 * the list once; add and remove then change it and call store, which goes over the whole group.
 * Paths are compared as text, so both bring theirs to one absolute, cleaned form first.
 */
#include "RecentFileList.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace vardex {

namespace {

const char* const kGroup = "Recent File List";

QString keyOf(int index) {
    return QStringLiteral("File%1").arg(index + 1);
}

QString normalised(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

RecentFileList::RecentFileList() {
    QSettings settings;
    settings.beginGroup(QLatin1String(kGroup));
    for (int i = 0; i < kSize; ++i) {
        const QString path = settings.value(keyOf(i)).toString();
        if (!path.isEmpty() && !m_paths.contains(path))
            m_paths.append(path);
    }
}

void RecentFileList::add(const QString& path) {
    if (path.isEmpty())
        return;
    const QString p = normalised(path);
    m_paths.removeAll(p);
    m_paths.prepend(p);
    while (m_paths.size() > kSize)
        m_paths.removeLast();
    store();
}

void RecentFileList::remove(const QString& path) {
    // Entries read from the settings are taken as they stand, so the path is also tried as given.
    // The + runs both removals, where || could skip the second.
    if (m_paths.removeAll(normalised(path)) + m_paths.removeAll(path) > 0)
        store();
}

void RecentFileList::store() const {
    QSettings settings;
    settings.beginGroup(QLatin1String(kGroup));
    for (int i = 0; i < kSize; ++i) {
        if (i < m_paths.size())
            settings.setValue(keyOf(i), m_paths[i]);
        else
            settings.remove(keyOf(i));
    }
}

QString RecentFileList::menuText(int index, const QString& path) {
    QString shown = QDir::toNativeSeparators(path);
    constexpr int kLongest = 60;
    if (shown.size() > kLongest) {
        // Keep the file name whole and as much of the folder's start as fits.
        const QString name = QFileInfo(path).fileName();
        // A name of 16 characters leaves 60 - 16 - 4 = 40 for the folder, 58 in all; a very long
        // name still gets 3, and the text then passes 60.
        const int head = std::max<int>(3, kLongest - int(name.size()) - 4);
        shown = shown.left(head) + QStringLiteral("…") + QDir::separator() + name;
    }
    // A '&' in a file name is shown, not taken as the item's mnemonic.
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return QStringLiteral("&%1 %2").arg(index + 1).arg(shown);
}

} // namespace vardex
