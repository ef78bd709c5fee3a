#pragma once
// The window's 编辑 commands and the automatic first-arrival pick: 撤销 and 重做 of the
// document's history (their menu texts name the step, they are greyed when there is none),
// the keys Ctrl+Z, Ctrl+Y and Ctrl+Shift+Z inside a field or a cell being typed in (the
// field's own undo first, the document's when the field has nothing to undo), and
// 工具 > "自动判读首波" with its small dialog and its status-bar line.

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "CVardexDoc.h"

class QAction;
class QWidget;

namespace vardex {

class CSectionDataView;

class EditCommands : public QObject, private HistoryObserver {
    Q_OBJECT
public:
    // undo, redo, autoPick: the frame's actions, whose texts and enabled states follow the
    // document. window: the parent of the dialog. Everything must outlive this.
    EditCommands(CVardexDoc& doc, QWidget* window, CSectionDataView* table, QAction* undo,
                 QAction* redo, QAction* autoPick, QObject* parent = nullptr);
    ~EditCommands() override;

    // 撤销 / 重做: an edit open in the table is dropped first (its text is not stored).
    void undo();
    void redo();

    // "撤销 修改声时 (测点 12)\tCtrl+Z", "撤销\tCtrl+Z" when there is nothing to undo.
    static QString undoText(const std::string& step);
    static QString redoText(const std::string& step);

    // The dialog of "自动判读首波", replaceable for tests: given how many points it would
    // pick and how many of them were picked by hand, whether to pick and whether to include
    // the hand-picked ones (nullopt: cancelled).
    struct AutoPickChoice {
        bool includeHandPicked = false;
    };
    using AutoPickAsk =
        std::function<std::optional<AutoPickChoice>(QWidget* parent, int points, int handPicked)>;
    void setAutoPickAsk(AutoPickAsk ask) { m_ask = std::move(ask); }
    static std::optional<AutoPickChoice> askWithDialog(QWidget* parent, int points, int handPicked);
    // "自动判读首波": the table's selected rows when several are selected, else every point of
    // the current profile. False when cancelled or nothing is loaded.
    bool autoPick();
    // "自动判读: 300 个测点, 12 个需复核, 2 个无信号"
    static QString summaryText(const CVardexDoc::AutoPickOutcome& outcome);

    // Enabled states and texts again.
    void updateActions();

signals:
    // A line for the status bar.
    void statusMessage(const QString& text);

private:
    void historyChanged() override { updateActions(); }

    CVardexDoc& m_doc;
    QWidget* m_window;
    CSectionDataView* m_table;
    QAction* m_undo;
    QAction* m_redo;
    QAction* m_autoPick;
    AutoPickAsk m_ask;
};

// Lets a field's own undo and redo take the keys while it has something to undo (redo), and
// the window's 撤销 / 重做 otherwise. Installed on the application for one window.
class EditorUndoKeys : public QObject {
public:
    explicit EditorUndoKeys(QWidget* window);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
};

} // namespace vardex
