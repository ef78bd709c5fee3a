/*
 * Three window actions are bound here to the document: a trigger runs a method, the method changes
 * the document, and the history notice returns through updateActions, which rewrites texts and
 * enabled states. The automatic pick goes from the table's selection through a replaceable
 * question to the document and ends in one status line. EditorUndoKeys works apart from this, as
 * an event filter that decides, before shortcuts are matched, whether a key belongs to the field
 * or to the window.
 */
#include "EditCommands.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "CProfile.h"
#include "CSectionDataView.h"

namespace vardex {

EditCommands::EditCommands(CVardexDoc& doc, QWidget* window, CSectionDataView* table, QAction* undo,
                           QAction* redo, QAction* autoPick, QObject* parent)
    : QObject(parent), m_doc(doc), m_window(window), m_table(table), m_undo(undo), m_redo(redo),
      m_autoPick(autoPick), m_ask(askWithDialog) {
    connect(m_undo, &QAction::triggered, this, &EditCommands::undo);
    connect(m_redo, &QAction::triggered, this, &EditCommands::redo);
    connect(m_autoPick, &QAction::triggered, this, &EditCommands::autoPick);
    // Subscribed once the actions are stored, because a notice dereferences them. The call after
    // it sets the first state without waiting for a notice.
    m_doc.subscribeHistory(this);
    updateActions();
}

EditCommands::~EditCommands() {
    m_doc.unsubscribeHistory(this);
}

// What follows the tab appears in the menu's shortcut column and registers no shortcut by itself.
QString EditCommands::undoText(const std::string& step) {
    return step.empty() ? QStringLiteral("撤销\tCtrl+Z")
                        : QStringLiteral("撤销 %1\tCtrl+Z").arg(QString::fromStdString(step));
}

QString EditCommands::redoText(const std::string& step) {
    return step.empty() ? QStringLiteral("重做\tCtrl+Y")
                        : QStringLiteral("重做 %1\tCtrl+Y").arg(QString::fromStdString(step));
}

void EditCommands::updateActions() {
    m_undo->setText(undoText(m_doc.undoName()));
    m_undo->setEnabled(m_doc.canUndo());
    m_redo->setText(redoText(m_doc.redoName()));
    m_redo->setEnabled(m_doc.canRedo());
    // The toolbar's tooltips name the step too.
    m_undo->setToolTip(m_undo->text().section(QLatin1Char('\t'), 0, 0));
    // The text up to the first tab is kept, so a tooltip does not carry the key.
    m_redo->setToolTip(m_redo->text().section(QLatin1Char('\t'), 0, 0));
    const CProfile* p = m_doc.currentProfile();
    // The pick has no notice of its own; its state is refreshed only when this method runs.
    m_autoPick->setEnabled(p && p->pointCount() > 0);
}

void EditCommands::undo() {
    // A cell being typed in holds a value from before the undo: it is dropped, not stored.
    m_table->cancelEditing();
    m_doc.undo();
}

void EditCommands::redo() {
    // Dropped before the document changes, as in undo.
    m_table->cancelEditing();
    m_doc.redo();
}

std::optional<EditCommands::AutoPickChoice> EditCommands::askWithDialog(QWidget* parent, int points,
                                                                        int handPicked) {
    // The dialog is on the stack and comes to own the widgets in its layout, so the check box must
    // be read before returning.
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("自动判读首波"));
    auto* box = new QVBoxLayout(&dialog);
    box->addWidget(new QLabel(QStringLiteral("自动判读 %1 个测点的首波。").arg(points)));
    auto* include = new QCheckBox(QStringLiteral("包括手动判读的测点"));
    include->setObjectName(QStringLiteral("includeHandPicked"));
    include->setToolTip(
        QStringLiteral("其中 %1 个测点的首波是手动判读的；不选时保留它们").arg(handPicked));
    box->addWidget(include);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    box->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return AutoPickChoice{include->isChecked()};
}

QString EditCommands::summaryText(const CVardexDoc::AutoPickOutcome& outcome) {
    const PickSummary& s = outcome.picks.summary;
    // Each arg fills the lowest marker left, so the order of the calls decides which count goes
    // where.
    QString text = QStringLiteral("自动判读: %1 个测点, %2 个需复核, %3 个无信号")
                       .arg(s.total())
                       .arg(s.unreliable)
                       .arg(s.noSignal);
    if (outcome.skippedByHand > 0)
        text += QStringLiteral(", %1 个手动判读的测点未重新判读").arg(outcome.skippedByHand);
    return text;
}

bool EditCommands::autoPick() {
    const CProfile* p = m_doc.currentProfile();
    if (!p || p->pointCount() == 0)
        return false;
    // Several selected rows: those; one or none: the whole profile.
    std::vector<int> points = m_table->selectedPoints();
    // One selected row counts as no selection. With 1 row selected out of 300 points the list is
    // emptied, count becomes 300 and the request goes out with an empty list.
    if (points.size() < 2)
        points.clear();
    const int count = points.empty() ? p->pointCount() : int(points.size());
    int hand = 0;
    auto countHand = [&](int i) {
        // There is no range check, so the selected rows must be zero-based indexes into the
        // current profile.
        hand += p->points()[std::size_t(i)].arrivalOrigin == ArrivalOrigin::Hand ? 1 : 0;
    };
    if (points.empty())
        for (int i = 0; i < count; ++i)
            countHand(i);
    else
        for (int i : points)
            countHand(i);
    // Nothing has been changed yet, so cancelling leaves the document as it was.
    const std::optional<AutoPickChoice> choice = m_ask(m_window, count, hand);
    if (!choice)
        return false;
    CVardexDoc::AutoPickRequest request;
    // The list is moved out here and must not be read afterwards; count was taken before.
    request.points = std::move(points);
    request.includeHandPicked = choice->includeHandPicked;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const CVardexDoc::AutoPickOutcome outcome = m_doc.autoPick(request);
    QApplication::restoreOverrideCursor();
    emit statusMessage(summaryText(outcome));
    return true;
}

// --- the keys of undo and redo in a field ------------------------------------------------------

EditorUndoKeys::EditorUndoKeys(QWidget* window) : QObject(window), m_window(window) {}

// Qt sends ShortcutOverride before it looks for a matching shortcut: accepted, the key goes on to
// the field as a normal press; ignored, the shortcut may fire. Returning true keeps the widget
// from changing that answer.
bool EditorUndoKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ShortcutOverride)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // Installed on the application, the filter also sees objects that are not widgets and fields
    // of other windows, such as dialogs; their keys are left alone.
    if (!widget || widget->window() != m_window)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const QKeyCombination combo = key->keyCombination();
    const bool isUndo = combo == QKeyCombination(Qt::ControlModifier, Qt::Key_Z);
    const bool isRedo =
        combo == QKeyCombination(Qt::ControlModifier, Qt::Key_Y) ||
        combo == QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z);
    if (!isUndo && !isRedo)
        return false;
    QLineEdit* edit = qobject_cast<QLineEdit*>(widget);
    // A spin box keeps its typed text and that text's undo history in an inner line edit.
    if (!edit)
        if (auto* spin = qobject_cast<QAbstractSpinBox*>(widget))
            edit = spin->findChild<QLineEdit*>();
    if (!edit || edit->isReadOnly())
        return false;
    const bool own = isUndo ? edit->isUndoAvailable() : edit->isRedoAvailable();
    if (!own) {
        // Nothing typed to take back: the key is the window's 撤销 / 重做.
        event->ignore();
        return true;
    }
    // The field's own: it takes its desktop's keys itself; another of ours is done here.
    if (key->matches(isUndo ? QKeySequence::Undo : QKeySequence::Redo))
        return false;
    // Reached when the desktop does not bind this key, for example Ctrl+Y where redo is only
    // Ctrl+Shift+Z.
    if (isUndo)
        edit->undo();
    else
        edit->redo();
    // Without accepting, the window's shortcut would fire too, and one press would take back both
    // typing and a document step.
    event->accept();
    return true;
}

} // namespace vardex
