#include "GbkFieldGuard.h"

#include <QLineEdit>
#include <QToolTip>
#include <algorithm>

#include "GbkText.h"

namespace vardex {

namespace {

// The characters of text one by one (a pair of surrogates is one character).
QStringList characters(const QString& text) {
    QStringList out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        out.append(text.mid(i, n));
        i += n - 1;
    }
    return out;
}

bool holds(const QString& character) {
    const std::string utf8 = character.toStdString();
    return gbkToUtf8(utf8ToGbk(utf8)) == utf8;
}

} // namespace

GbkFieldGuard::GbkFieldGuard(QLineEdit* edit, int maxBytes, const QString& name)
    : QObject(edit), m_edit(edit), m_maxBytes(maxBytes), m_name(name), m_accepted(edit->text()) {
    // Every text shown, the program's own included, is the base the next edit is taken
    // from; only the user's edits are checked. (A user's edit announces textEdited before
    // textChanged; its own textChanged is not a new base.)
    connect(edit, &QLineEdit::textEdited, this, &GbkFieldGuard::onTextEdited);
    connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_checking)
            return; // the guard's own correction, already the base
        if (m_justEdited) {
            m_justEdited = false;
            if (text == m_lastEdited)
                return;
        }
        m_accepted = text;
    });
}

int GbkFieldGuard::gbkBytes(const QString& text) {
    return int(utf8ToGbk(text.toStdString()).size());
}

bool GbkFieldGuard::gbkHolds(const QString& text) {
    for (const QString& c : characters(text))
        if (!holds(c))
            return false;
    return true;
}

void GbkFieldGuard::onTextEdited(const QString& text) {
    // The insertion: what lies between the part kept at the front and the part kept at the
    // end of the text before the edit.
    const QString& before = m_accepted;
    qsizetype front = 0;
    const qsizetype common = std::min(before.size(), text.size());
    while (front < common && before[front] == text[front])
        ++front;
    qsizetype back = 0;
    while (back < common - front &&
           before[before.size() - 1 - back] == text[text.size() - 1 - back])
        ++back;
    // Never split a surrogate pair between the kept parts and the insertion.
    if (front > 0 && text[front - 1].isHighSurrogate())
        --front;
    if (back > 0 && text[text.size() - back].isLowSurrogate())
        --back;
    const QString head = text.left(front);
    const QString tail = text.right(back);
    const QStringList inserted = characters(text.mid(front, text.size() - front - back));

    QString kept;
    QString reason;
    int bytes = gbkBytes(head) + gbkBytes(tail);
    for (const QString& c : inserted) {
        if (!holds(c)) {
            if (reason.isEmpty())
                reason = QStringLiteral("“%1”不是GBK字符，仪器文件中无法保存，未被接受").arg(c);
            continue;
        }
        const int n = gbkBytes(c);
        if (bytes + n > m_maxBytes) {
            reason = QStringLiteral("%1最多%2个字节（一个汉字占2个字节），多出的字符未被接受")
                         .arg(m_name)
                         .arg(m_maxBytes);
            break;
        }
        bytes += n;
        kept += c;
    }
    m_justEdited = true;
    m_lastEdited = text;
    if (reason.isEmpty()) {
        m_accepted = text;
        return;
    }
    const QString fixed = head + kept + tail;
    m_accepted = fixed;
    if (fixed != text) {
        m_checking = true;
        m_edit->setText(fixed);
        m_checking = false;
        m_edit->setCursorPosition(int(head.size() + kept.size()));
        m_edit->setModified(true);
    }
    QToolTip::showText(m_edit->mapToGlobal(QPoint(0, m_edit->height())), reason, m_edit);
    emit refused(reason);
}

} // namespace vardex
