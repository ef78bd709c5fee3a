#pragma once
// The recent-file list of the 文件 menu: the last 4 files opened through File > Open or
// the command line, newest first, kept in the settings (group "Recent File List", keys
// File1 .. File4) after every change, so a crash loses none of it.

#include <QString>
#include <QStringList>

namespace vardex {

class RecentFileList {
public:
    static constexpr int kSize = 4;

    // Reads the list from the application's settings.
    RecentFileList();

    const QStringList& paths() const { return m_paths; }
    // Puts path first (an entry already there moves up), keeps at most kSize.
    void add(const QString& path);
    // Takes path out, for a file that could no longer be opened.
    void remove(const QString& path);

    // The menu text of entry index: "&1 /folder/name.CS", long folders shortened.
    static QString menuText(int index, const QString& path);

private:
    void store() const;

    QStringList m_paths;
};

} // namespace vardex
