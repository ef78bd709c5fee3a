/*
 * Shows the program's messages and questions through a replaceable presenter. The free functions
 * at the end fetch the current presenter and call its virtual methods, so callers never deal with
 * QMessageBox themselves. The default presenter builds a box for each call and blocks in exec()
 * until the user answers.
 */
#include "Messages.h"

#include <QMessageBox>
#include <QPushButton>

namespace vardex {

QString messageCaption() {
    return QStringLiteral("Vardex");
}

void MessagePresenter::show(QWidget* parent, MessageKind kind, const QString& text) {
    // Information is the starting value, so a kind not tested below shows that icon.
    QMessageBox::Icon icon = QMessageBox::Information;
    if (kind == MessageKind::Warning)
        icon = QMessageBox::Warning;
    else if (kind == MessageKind::Error)
        icon = QMessageBox::Critical;
    QMessageBox box(icon, messageCaption(), text, QMessageBox::Ok, parent);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    box.exec();
}

SaveChoice MessagePresenter::askSaveChanges(QWidget* parent, const QString& documentName) {
    QMessageBox box(QMessageBox::Warning, messageCaption(),
                    QStringLiteral("是否保存对“%1”的修改?").arg(documentName),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
    box.setInformativeText(QStringLiteral("不保存则本次的修改将丢失。"));
    box.button(QMessageBox::Save)->setText(QStringLiteral("保存(&S)"));
    box.button(QMessageBox::Discard)->setText(QStringLiteral("不保存(&N)"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("取消"));
    box.setDefaultButton(QMessageBox::Save);
    // Esc and closing the window count as Cancel, which the default branch below returns; changes
    // are discarded only on an explicit choice.
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Save:
        return SaveChoice::Save;
    case QMessageBox::Discard:
        return SaveChoice::Discard;
    default:
        return SaveChoice::Cancel;
    }
}

bool MessagePresenter::askYesNo(QWidget* parent, const QString& question) {
    QMessageBox box(QMessageBox::Question, messageCaption(), question,
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("是(&Y)"));
    box.button(QMessageBox::No)->setText(QStringLiteral("否(&N)"));
    // Enter and Esc both answer No, so true needs a deliberate Yes.
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

namespace {

MessagePresenter& boxes() {
    // Built on first use, so a message shown early does not depend on the order of static
    // initialisation.
    static MessagePresenter presenter;
    return presenter;
}

// Null stands for the default presenter; the pointer is not owned.
MessagePresenter* g_installed = nullptr;

} // namespace

MessagePresenter& messagePresenter() {
    // Looked up anew for each message, so an installed presenter takes effect from the next call.
    return g_installed ? *g_installed : boxes();
}

// The result is null if the default was in use. Passing it back restores the earlier state, so
// nested installs must be undone in reverse order.
MessagePresenter* installMessagePresenter(MessagePresenter* presenter) {
    MessagePresenter* previous = g_installed;
    g_installed = presenter;
    return previous;
}

void showInformation(QWidget* parent, const QString& text) {
    messagePresenter().show(parent, MessageKind::Information, text);
}
void showWarning(QWidget* parent, const QString& text) {
    messagePresenter().show(parent, MessageKind::Warning, text);
}
void showError(QWidget* parent, const QString& text) {
    messagePresenter().show(parent, MessageKind::Error, text);
}
SaveChoice askSaveChanges(QWidget* parent, const QString& documentName) {
    return messagePresenter().askSaveChanges(parent, documentName);
}
bool askYesNo(QWidget* parent, const QString& question) {
    return messagePresenter().askYesNo(parent, question);
}

} // namespace vardex
