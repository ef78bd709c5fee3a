// Qt's own dialogs speak Chinese once the program's start-up installed Qt's translation,
// whatever the desktop's language (these tests run in the C locale): the print, page-setup
// and file dialogs and the standard buttons of every box.

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QTabWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "QtTranslations.h"

using namespace vardex;

namespace {

// Every caption a dialog shows: labels, buttons, group titles, tabs and its title.
QStringList captions(const QWidget& dialog) {
    QStringList texts{dialog.windowTitle()};
    for (const QLabel* l : dialog.findChildren<QLabel*>())
        texts << l->text();
    for (const QAbstractButton* b : dialog.findChildren<QAbstractButton*>())
        texts << b->text();
    for (const QGroupBox* g : dialog.findChildren<QGroupBox*>())
        texts << g->title();
    for (const QTabWidget* t : dialog.findChildren<QTabWidget*>())
        for (int i = 0; i < t->count(); ++i)
            texts << t->tabText(i);
    texts.removeAll(QString());
    return texts;
}

bool shows(const QStringList& captions, const char* text) {
    const QString t = QString::fromUtf8(text);
    for (const QString& c : captions)
        if (c.contains(t))
            return true;
    return false;
}

} // namespace

TEST(QtTranslationsTest, QtDialogsSpeakChinese) {
    ASSERT_TRUE(installQtChinese(*QCoreApplication::instance()));
    QPrinter printer;

    struct Case {
        const char* name;
        std::function<std::unique_ptr<QWidget>()> make;
        std::vector<const char*> chinese; // shown
        std::vector<const char*> english; // no longer shown
    };
    const Case cases[] = {
        {"print",
         [&] { return std::make_unique<QPrintDialog>(&printer); },
         {"打印机", "打印范围", "份数", "取消"},
         {"Printer", "Print range", "Copies", "Cancel"}},
        {"page setup",
         [&] { return std::make_unique<QPageSetupDialog>(&printer); },
         {"纸张", "方向", "纵向", "横向", "确定", "取消"},
         {"Paper", "Orientation", "Portrait", "OK", "Cancel"}},
        {"file",
         [] {
             auto d = std::make_unique<QFileDialog>();
             d->setOption(QFileDialog::DontUseNativeDialog);
             return d;
         },
         {"查找范围", "文件类型", "取消"},
         {"Look in", "Files of type", "Cancel"}},
        {"standard buttons",
         [] {
             return std::make_unique<QDialogButtonBox>(
                 QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes |
                 QDialogButtonBox::No);
         },
         {"确定", "取消", "是", "否"},
         {"OK", "Cancel", "Yes", "No"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<QWidget> dialog = c.make();
        const QStringList texts = captions(*dialog);
        for (const char* t : c.chinese)
            EXPECT_TRUE(shows(texts, t)) << t << " in " << texts.join(" | ").toStdString();
        for (const char* t : c.english)
            EXPECT_FALSE(texts.contains(QString::fromUtf8(t)))
                << t << " in " << texts.join(" | ").toStdString();
    }

    // Qt's widgets name days and months in Chinese too (the date picker's calendar).
    QCalendarWidget calendar;
    EXPECT_EQ(calendar.locale().language(), QLocale::Chinese);
    EXPECT_EQ(QLocale().monthName(3), QStringLiteral("三月"));
}
