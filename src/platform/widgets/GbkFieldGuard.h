#pragma once
// Keeps a line edit within a fixed text field of the instrument's file: the field holds at
// most maxBytes bytes of GBK (code page 936) text. A typed or pasted character that would
// overflow the field, or that GBK cannot hold (an emoji, most non-Chinese scripts), is not
// accepted: the edit keeps what fits of the insertion, and the reason is shown at the field
// (a tool tip) and announced (refused). Texts the program itself sets are shown as they
// are, also when longer (a file's field without its NUL).
//
// The guard is a child of the edit and lives as long as it.

#include <QObject>
#include <QString>

class QLineEdit;

namespace vardex {

class GbkFieldGuard : public QObject {
    Q_OBJECT
public:
    // name: the field in the program's words ("工程名称"), for the messages.
    GbkFieldGuard(QLineEdit* edit, int maxBytes, const QString& name);

    int maxBytes() const { return m_maxBytes; }
    // The GBK bytes of text, and whether GBK holds every character of it.
    static int gbkBytes(const QString& text);
    static bool gbkHolds(const QString& text);

signals:
    // Part of an edit was not accepted; reason says why, in the user's words.
    void refused(const QString& reason);

private:
    void onTextEdited(const QString& text);

    QLineEdit* m_edit;
    int m_maxBytes;
    QString m_name;
    QString m_accepted;        // the text before the edit being checked
    QString m_lastEdited;      // the text of the user's last edit, as it arrived
    bool m_justEdited = false; // its textChanged is still to come
    bool m_checking = false;   // the guard sets the text it accepted
};

} // namespace vardex
