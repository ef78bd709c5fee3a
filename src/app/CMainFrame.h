#pragma once
// The program's only top-level window: menus, toolbar and status bar around three panes,
// the parameter panel on the left (360 px), the section data table at the top right
// (350 px, below the profile strip while a pile of several profiles is loaded) and the
// report view with its waveform, defect-distribution and pile-integrity pages below it.
//
// Each pane follows the document's change notices by itself; the frame listens too, for
// the title (the loaded file and its modified mark) and the enabled states of the commands
// that need a loaded test. The document commands (open, the recent files, save, new, the
// question before unsaved corrections are released) are DocumentCommands, 撤销 / 重做 and
// the automatic first-arrival pick EditCommands; the frame wires them to the menus, the
// toolbar, the panel's file list and drops. Every command has its
// number; commandAction(n) gives the action the menu and toolbar share.

#include <QMainWindow>
#include <array>
#include <map>

#include "ChangeNotice.h"
#include "DocumentCommands.h"
#include "RecentFileList.h"
#include "ReportPile.h"

class QLabel;
class QSplitter;
class QTimer;
class QToolBar;

namespace vardex {

class CVardexDoc;
class CParaView;
class CProfileStrip;
class CSectionDataView;
class CVardexView;
class CMenuStyle;
class EditCommands;

class CMainFrame : public QMainWindow, private ChangeObserver {
    Q_OBJECT
public:
    static constexpr int kParaViewWidth = 360;
    static constexpr int kTableHeight = 350;

    // Builds the window; the panes and the frame subscribe to the document's notices. The
    // document must outlive the frame.
    explicit CMainFrame(CVardexDoc& doc, QWidget* parent = nullptr);
    ~CMainFrame() override;

    CVardexDoc& document() const { return m_doc; }
    DocumentCommands& documentCommands() { return *m_documentCommands; }
    EditCommands& editCommands() { return *m_editCommands; }
    CParaView* paraView() const { return m_paraView; }
    CSectionDataView* sectionDataView() const { return m_table; }
    CProfileStrip* profileStrip() const { return m_profileStrip; }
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

    // The folder the help page and the launcher are looked for in (the program's own).
    void setProgramFolder(const QString& folder) { m_programFolder = folder; }
    const QString& programFolder() const { return m_programFolder; }
    // The window title's document name: the file of the current profile.
    QString titleDocumentName() const;

    // --- keyboard: F6 / Shift+F6 -------------------------------------------------------
    void focusNextPane();
    void focusPreviousPane();

protected:
    void closeEvent(QCloseEvent* event) override;
    // A raw data file dropped on the window opens as with File > Open; several dropped files
    // open as the profiles of one pile.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void changed(const ChangeNotice& notice) override;
    void createPanes();
    void createActions();
    void createMenus();
    void createToolBar();
    void createStatusBar();
    QAction* addCommand(int id, const QString& text, const QString& tips,
                        const QKeySequence& shortcut = {});
    void updateRecentMenu();
    void updateTitle();
    // Save, print, preview and the exports need a loaded test.
    void updateCommandStates();
    void updateLockIndicators();
    void moveFocus(int step);
    void onPrintSetup();
    // What the report's 桩身完整性分析 pages print: the analysis of the pile's page.
    ReportPileSource reportPile() const;
    void onExportPdf();

    CVardexDoc& m_doc;
    CParaView* m_paraView = nullptr;
    CSectionDataView* m_table = nullptr;
    CProfileStrip* m_profileStrip = nullptr;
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

    DocumentCommands* m_documentCommands = nullptr; // QObject child
    EditCommands* m_editCommands = nullptr;         // QObject child
    QString m_programFolder;
};

} // namespace vardex
