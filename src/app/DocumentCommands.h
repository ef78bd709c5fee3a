#pragma once
// The window's document commands: File > Open (its chooser, the recent-file list, the
// command line, a dropped file), File > 打开桩的多个剖面... (several files as the profiles of
// one pile, as several dropped files and several files on the command line), a pick in the
// panel's file list, File > Save, File > New and the question before unsaved corrections are
// released. They run the document's loads and its saves, tell the user what failed, keep the
// recent-file list and the last folder of File > Open, and make point 1 current after every
// load. Opening one file of a pile offers the other profiles of that pile in its folder, once
// per pile in a session. What the panes show follows from the document's notices; the frame
// shows the status texts and the recent menu from the signals below.

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "RecentFileList.h"

class QFileDialog;
class QMimeData;
class QWidget;

namespace vardex {

class CVardexDoc;

class DocumentCommands : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kChangedOnDiskQuestion = "文件已被其他程序修改, 仍然保存?";
    // "同一桩还有 2 个剖面文件, 一起打开?"
    static QString siblingQuestion(int count);

    // window: the parent of the dialogs and messages. doc and window must outlive this.
    DocumentCommands(CVardexDoc& doc, QWidget* window, QObject* parent = nullptr);

    // Opens path as File > Open, the recent list and the command line do: the question
    // about unsaved corrections first; a refused file is told and leaves the loaded test;
    // a file loaded with problems is told as a warning. True when the file was loaded.
    bool openDocumentFile(const QString& path);
    // The files as the profiles of one pile, after the question about unsaved corrections:
    // ordered by their tube pairs when they all name profiles of one pile, else as given;
    // the first that opens replaces the loaded test, the others join it, up to six; the rest
    // and every refused file are told in one message. True when any file was loaded.
    bool openPileFiles(const QStringList& paths);
    // A pick in the panel's list of raw data files: the question, then loadFromList (the
    // file alone).
    bool loadFromList(const QString& path);
    // File > Save: every profile with unsaved corrections, each to its own file with its
    // analysis file; a file changed on disk since it was read is saved only when the user
    // says so; a failure is told (the other profiles are still saved). True when every
    // profile was saved (or nothing is loaded).
    bool saveDocument();
    // File > New: after the question the loaded test is released.
    void newDocument();
    // Before the loaded test is released: nothing to ask when it has no unsaved
    // corrections; otherwise 保存 / 不保存 / 取消. True when it may be released.
    bool confirmRelease();
    // File > Open: the chooser in openStartFolder(); several chosen files open the last.
    void chooseAndOpen();
    // File > 打开桩的多个剖面...: the same chooser; the chosen files open as one pile.
    void chooseAndOpenPile();
    // Entry index of the recent-file list; an entry that no longer opens leaves the list.
    void openRecent(int index);
    // Files dropped on the window: opened once the drop has finished, so that the program
    // they came from is not held by a question or a message; several open as one pile.
    void openDropped(const QStringList& paths);

    RecentFileList& recentFiles() { return m_recent; }
    // File > Open's chooser, replaceable for tests: given the folder to start in, the
    // chosen paths in the dialog's order (empty: cancelled).
    using FileChooser = std::function<QStringList(QWidget* parent, const QString& folder)>;
    void setFileChooser(FileChooser chooser) { m_chooseFiles = std::move(chooser); }
    // Where File > Open starts: the folder of the loaded file, else the last folder File >
    // Open used (kept in the settings), else the user's home.
    QString openStartFolder() const;
    // The name the title and the question give the loaded test: its file's name, the pile's
    // name when several profiles are loaded, or empty.
    QString documentName() const;

    // File > Open's filter: "原始数据文件 (*.CS)", whose pattern matches any letter case.
    static QStringList rawFileFilters();
    // File > Open's dialog in folder, not shown yet.
    static std::unique_ptr<QFileDialog> makeOpenDialog(QWidget* parent, const QString& folder);
    // The default FileChooser: that dialog, shown modally.
    static QStringList chooseWithDialog(QWidget* parent, const QString& folder);
    // The regular files among dropped URLs, in their order (empty when none).
    static QStringList droppedFiles(const QMimeData* data);

signals:
    // The recent-file list changed (a file opened, an entry dropped).
    void recentFilesChanged();
    // A line for the status bar ("已保存 …").
    void statusMessage(const QString& text);

private:
    enum class OpenOutcome { Opened, Cancelled, Refused };
    OpenOutcome openFile(const QString& path);
    // After a load: point 1 current, problems told.
    void afterLoad(const QString& path, const std::string& problems);
    bool showRefusal(const QString& path, const std::string& message);
    // Loads paths as one pile without asking about unsaved corrections; refusals and
    // problems told in one message (not those of toldAlready, a file whose load told them
    // already). The number of profiles loaded.
    int loadPile(const QStringList& paths, const QString& toldAlready = {});
    // After one file of a pile was loaded alone: the question whether to open the other
    // profiles of its folder, asked once per pile in a session.
    void offerSiblings();

    CVardexDoc& m_doc;
    QWidget* m_window;
    RecentFileList m_recent;
    FileChooser m_chooseFiles;
    QSet<QString> m_offeredPiles; // folder and pile name of each pile offered or opened
};

} // namespace vardex
