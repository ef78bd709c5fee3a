// A line edit kept within a GBK text field of the raw file: typing and pasting stop at the
// field's size in bytes, characters GBK cannot hold are refused, each time with a reason;
// texts the program sets are shown as they are.

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "GbkFieldGuard.h"

using namespace vardex;

namespace {

struct Field {
    QLineEdit edit;
    GbkFieldGuard guard{&edit, 6, QStringLiteral("试块名称")};
    QSignalSpy refused{&guard, &GbkFieldGuard::refused};

    Field() {
        edit.show();
        QApplication::setActiveWindow(&edit);
        edit.setFocus();
    }
};

// Types text key by key, as a keyboard or an input method delivers it.
void type(QLineEdit& edit, const QString& text) {
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(&edit, &press);
    }
}

} // namespace

TEST(GbkFieldGuardTest, TypingAndPastingStopAtTheFieldsBytes) {
    struct {
        const char* before; // the field's text, set by the program
        int cursor;
        const char* typed; // typed key by key; null: pasted as one insertion
        const char* pasted;
        const char* after;
        bool refused;
    } cases[] = {
        {"", 0, "abcdef", nullptr, "abcdef", false},    // six bytes fit
        {"", 0, "abcdefg", nullptr, "abcdef", true},    // the seventh does not
        {"", 0, "桩基工程", nullptr, "桩基工", true},   // two bytes a character: three fit
        {"ab", 1, "桩基", nullptr, "a桩基b", false},    // inserted in the middle: 6 bytes
        {"ab", 1, "桩基工", nullptr, "a桩基b", true},   // the third would make 8
        {"", 0, nullptr, "1号桩2号桩", "1号桩2", true}, // a paste keeps what fits of it
        {"abcd", 4, "桩", nullptr, "abcd桩", false},
        {"abcde", 5, "桩", nullptr, "abcde", true}, // half a character never goes in
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.after);
        Field f;
        f.edit.setText(QString::fromUtf8(c.before));
        f.edit.setCursorPosition(c.cursor);
        if (c.typed)
            type(f.edit, QString::fromUtf8(c.typed));
        else
            f.edit.insert(QString::fromUtf8(c.pasted));
        EXPECT_EQ(f.edit.text(), QString::fromUtf8(c.after));
        EXPECT_LE(GbkFieldGuard::gbkBytes(f.edit.text()), 6);
        EXPECT_EQ(f.refused.count() > 0, c.refused);
        if (c.refused) {
            const QString reason = f.refused.last().at(0).toString();
            EXPECT_TRUE(reason.contains(QStringLiteral("试块名称"))) << reason.toStdString();
            EXPECT_TRUE(reason.contains(QStringLiteral("6个字节"))) << reason.toStdString();
        }
    }
}

TEST(GbkFieldGuardTest, CharactersGbkCannotHoldAreRefusedWithAWord) {
    Field f;
    f.edit.insert(QStringLiteral("桩😀A"));
    EXPECT_EQ(f.edit.text(), QStringLiteral("桩A"));
    ASSERT_EQ(f.refused.count(), 1);
    EXPECT_TRUE(f.refused.last().at(0).toString().contains(QStringLiteral("GBK")));
    EXPECT_TRUE(f.refused.last().at(0).toString().contains(QStringLiteral("😀")));
    // Characters GBK does hold go in: a typed question mark, full-width punctuation.
    f.edit.insert(QStringLiteral("?，"));
    EXPECT_EQ(f.edit.text(), QStringLiteral("桩A?，"));
    EXPECT_EQ(f.refused.count(), 1);
    EXPECT_TRUE(GbkFieldGuard::gbkHolds(QStringLiteral("滨江大桥 No.3")));
    EXPECT_FALSE(GbkFieldGuard::gbkHolds(QStringLiteral("ﾟ😀")));
}

TEST(GbkFieldGuardTest, TextsTheProgramSetsAreShownWhole) {
    Field f;
    // A file's field without its NUL holds one byte more than a typed text may.
    f.edit.setText(QStringLiteral("1234567"));
    EXPECT_EQ(f.edit.text(), QStringLiteral("1234567"));
    EXPECT_EQ(f.refused.count(), 0);
    // Deleting from it is an edit like any other and is accepted.
    f.edit.setCursorPosition(7);
    QTest::keyClick(&f.edit, Qt::Key_Backspace);
    EXPECT_EQ(f.edit.text(), QStringLiteral("123456"));
    EXPECT_EQ(f.refused.count(), 0);
    // Replacing a selection counts the bytes the replacement leaves.
    f.edit.setSelection(0, 3);
    f.edit.insert(QStringLiteral("桩基"));
    EXPECT_EQ(f.edit.text(), QStringLiteral("桩456"));
    EXPECT_EQ(f.refused.count(), 1);
}
