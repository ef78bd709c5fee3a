#pragma once
// The program's only top-level window: menus, toolbar and status bar around three panes,
// the parameter panel on the left (360 px), the section data table at the top right
// (350 px) and the report view with its waveform and defect-distribution pages below it.
//
// The frame is the document's ViewRefresher: every refresh request of the data layer
// reaches the panes through it. It also carries the document commands of the window
// (open, the recent files, save, new, the question before unsaved corrections are
// released) and the utility commands. Every command has its number; commandAction(n)
// gives the action the menu and toolbar share.

#include <QMainWindow>
#include <QPointer>
#include <array>
#include <functional>
#include <map>

#include "RecentFileList.h"
#include "ViewRefresher.h"

class QLabel;
class QSplitter;
class QTimer;
class QToolBar;
class QMimeData;

namespace vardex {

class CVardexDoc;
class CParaView;
class CSectionDataView;
class CVardexView;
class CMenuStyle;

class CMainFrame : public QMainWindow, public ViewRefresher {
    Q_OBJECT
public:
    static constexpr int kParaViewWidth = 360;
    static constexpr int kTableHeight = 350;

    // Builds the window and installs itself as the document's ViewRefresher. The document
    // must outlive the frame.
    explicit CMainFrame(CVardexDoc& doc, QWidget* parent = nullptr);
    ~CMainFrame() override;

    // The one frame of the program, or null.
    static CMainFrame* instance();

    CVardexDoc& document() const { return m_doc; }
    CParaView* paraView() const { return m_paraView; }
    CSectionDataView* sectionDataView() const { return m_table; }
    CVardexView* reportView() const { return m_reportView; }
    QSplitter* outerSplitter() const { return m_outer; }
    QSplitter* innerSplitter() const { return m_inner; }
    QToolBar* toolBar() const { return m_toolBar; }
    CMenuStyle* menuStyle() const { return m_menuStyle; }

    // The action of command number id (menu item or toolbar button), or null.
    QAction* commandAction(int id) const;
    const std::map<int, QAction*>& commands() const { return m_commands; }
    // Runs command id as a click on its item would (nothing when it is greyed or unknown).
    bool triggerCommand(int id);

    // --- document commands ------------------------------------------------------------
    // Opens path as File > Open, the recent list and the command line do: the question
    // about unsaved corrections first; a refused file is told and leaves the loaded test;
    // a file loaded with problems is told as a warning. True when the file was loaded.
    bool openDocumentFile(const QString& path);
    // A pick in the panel's list of raw data files: the question, then loadFromList.
    bool loadFromList(const QString& path);
    // File > Save; a failure is told. True when saved (or nothing is loaded).
    bool saveDocument();
    // File > New: after the question the loaded test is released; the panes show the
    // empty state.
    void newDocument();
    // Before the loaded test is released: nothing to ask when it has no unsaved
    // corrections; otherwise 保存 / 不保存 / 取消. True when it may be released.
    bool confirmRelease();

    RecentFileList& recentFiles() { return m_recent; }
    // File > Open's chooser, replaceable for tests: given the folder to start in, the
    // chosen paths in the dialog's order (empty: cancelled).
    using FileChooser = std::function<QStringList(QWidget* parent, const QString& folder)>;
    void setFileChooser(FileChooser chooser) { m_chooseFiles = std::move(chooser); }
    // The last path File > Open chose (the first of the six slots; the others stay empty).
    const std::array<QString, 6>& openPaths() const { return m_openPaths; }
    // The folder the help page and the launcher are looked for in (the program's own).
    void setProgramFolder(const QString& folder) { m_programFolder = folder; }
    const QString& programFolder() const { return m_programFolder; }
    // The window title's document name: the file opened last through File > Open.
    QString titleDocumentName() const;

    // --- keyboard: F6 / Shift+F6 -------------------------------------------------------
    void focusNextPane();
    void focusPreviousPane();

    // --- ViewRefresher -----------------------------------------------------------------
    void refreshFields() override;
    void refreshCurrentPoint() override;
    void listDataFiles(const std::string& path) override;
    void rebuildTable() override;
    void fillTable() override;
    void refreshCurrentRows() override;
    void redrawSingleWave() override;
    void repaintWavePage() override;
    void modifiedChanged(bool modified) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    // A raw data file dropped on the window opens as with File > Open (the last one when
    // several are dropped).
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    enum class OpenOutcome { Opened, Cancelled, Refused };
    OpenOutcome openFile(const QString& path);
    void createPanes();
    void createActions();
    void createMenus();
    void createToolBar();
    void createStatusBar();
    QAction* addCommand(int id, const QString& text, const QString& tips,
                        const QKeySequence& shortcut = {});
    void updateRecentMenu();
    void updateTitle();
    void updateLockIndicators();
    void moveFocus(int step);
    void onFileOpen();
    void onRecentFile(int index);
    void onPrintSetup();
    void repaintDefectChart();
    static QString droppedFile(const QMimeData* data);

    CVardexDoc& m_doc;
    CParaView* m_paraView = nullptr;
    CSectionDataView* m_table = nullptr;
    CVardexView* m_reportView = nullptr;
    QSplitter* m_outer = nullptr;
    QSplitter* m_inner = nullptr;
    QToolBar* m_toolBar = nullptr;
    CMenuStyle* m_menuStyle = nullptr; // owned by the frame (QObject child)
    std::map<int, QAction*> m_commands;
    QAction* m_recentPlaceholder = nullptr;
    std::array<QAction*, RecentFileList::kSize> m_recentActions{};
    QLabel* m_lockLabels[3] = {};
    QTimer* m_lockTimer = nullptr;

    RecentFileList m_recent;
    FileChooser m_chooseFiles;
    std::array<QString, 6> m_openPaths;
    QString m_titlePath;
    QString m_programFolder;
};

} // namespace vardex
