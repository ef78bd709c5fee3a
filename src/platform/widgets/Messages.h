#pragma once
// The program's message boxes: information, warnings, errors, the question asked before
// unsaved corrections are released and plain yes/no questions. Every box goes through the one
// installed MessagePresenter; the default one shows a modal QMessageBox with Chinese buttons, tests
// install a recorder that notes the texts and gives the answer a test chose.

#include <QString>

class QWidget;

namespace vardex {

enum class MessageKind { Information, Warning, Error };
enum class SaveChoice { Save, Discard, Cancel };

class MessagePresenter {
public:
    virtual ~MessagePresenter() = default;
    virtual void show(QWidget* parent, MessageKind kind, const QString& text);
    // "是否保存对 … 的修改?" with 保存 / 不保存 / 取消.
    virtual SaveChoice askSaveChanges(QWidget* parent, const QString& documentName);
    // A question with 是 / 否 (否 the default and Esc); true for 是.
    virtual bool askYesNo(QWidget* parent, const QString& question);
};

// The installed presenter (the message boxes when none was installed).
MessagePresenter& messagePresenter();
// Installs a presenter (not owned; must outlive its use) and returns the previous one;
// null restores the message boxes.
MessagePresenter* installMessagePresenter(MessagePresenter* presenter);

// The caption of every box.
QString messageCaption();

void showInformation(QWidget* parent, const QString& text);
void showWarning(QWidget* parent, const QString& text);
void showError(QWidget* parent, const QString& text);
SaveChoice askSaveChanges(QWidget* parent, const QString& documentName);
bool askYesNo(QWidget* parent, const QString& question);

} // namespace vardex
