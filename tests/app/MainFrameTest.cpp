// The main frame: panes and splitters, the menus with their command numbers and
// shortcuts, the toolbar, the status bar, F6 focus cycling, and the panes listening to the
// document while the frame lives.

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "CGraphView.h"
#include "CMainFrame.h"
#include "CParaView.h"
#include "CSectionDataView.h"
#include "CVardexDoc.h"
#include "CVardexView.h"
#include "CWSView.h"
#include "CommandIds.h"
#include "ProfileBuilder.h"

using namespace vardex;

namespace {

// The document is a member and the frames are locals of the tests, so it outlives each of them. It
// starts without a file, and the menu and pane tests check the window in that state.
class MainFrame : public ::testing::Test {
protected:
    apptest::ScratchSettings scratch;
    apptest::MessageRecorder messages;
    CVardexDoc doc;
};

// The command numbers of a popup's items in order (0 for a separator, -1 for an item
// without a number).
std::vector<int> itemNumbers(QMenu* menu) {
    std::vector<int> ids;
    for (QAction* a : menu->actions()) {
        // Hidden items are left out, such as the recent entries that have no file. The check for
        // valid data matters because toInt() of an empty QVariant gives 0, which would read as a
        // separator.
        if (a->isSeparator())
            ids.push_back(0);
        else if (a->isVisible())
            ids.push_back(a->data().isValid() ? a->data().toInt() : -1);
    }
    return ids;
}

} // namespace

TEST_F(MainFrame, PanesStartAtTheirSizesAndCanBeDraggedToNothing) {
    CMainFrame frame(doc);
    frame.resize(1600, 1000);
    frame.show();
    // Lets the show and resize take effect, since the panes have their final sizes only after the
    // layout has run.
    QCoreApplication::processEvents();
    EXPECT_EQ(frame.paraView()->width(), 360);
    EXPECT_EQ(frame.sectionDataView()->height(), 350);
    EXPECT_GT(frame.reportView()->height(), 300);
    EXPECT_TRUE(frame.reportView()->wavePage()->isVisible());
    EXPECT_FALSE(frame.reportView()->defectChartPage()->isVisible());

    // The window grows: the left pane and the table keep their size.
    frame.resize(1400, 900);
    QCoreApplication::processEvents();
    EXPECT_EQ(frame.paraView()->width(), 360);
    EXPECT_EQ(frame.sectionDataView()->height(), 350);

    // Qt takes a size of 0 as given only for a pane that may collapse; otherwise it raises it to
    // the pane's minimum size. Reading 0 back therefore proves that both can be closed entirely.
    frame.outerSplitter()->setSizes({0, 1400});
    frame.innerSplitter()->setSizes({0, 900});
    EXPECT_EQ(frame.outerSplitter()->sizes().value(0), 0);
    EXPECT_EQ(frame.innerSplitter()->sizes().value(0), 0);
}

// The panes and the frame hear the document while the frame lives, and nobody after it: a
// document that outlives its window tells nothing to panes that are gone.
TEST_F(MainFrame, PanesListenToTheDocumentWhileTheFrameLives) {
    TempDir dir;
    const std::string path = dir.file("a.CS");
    ASSERT_TRUE(writeProfile(fixtures::profileWithVelocities({4, 4, 4}), path).ok());
    {
        CMainFrame frame(doc);
        // The frame, the panel and its single-wave area, the profile strip, the table, the
        // wave train, the chart, the pile's page.
        EXPECT_EQ(doc.notifier().observerCount(), 8);
    }
    EXPECT_EQ(doc.notifier().observerCount(), 0);
    // Loading and editing both notify. An observer left behind by the destroyed frame would be
    // called here through a dangling pointer.
    ASSERT_TRUE(doc.OnOpenDocument(path).loaded);
    doc.setPointValue(0, PointField::SoundTime, 100.0f);
}

TEST_F(MainFrame, MenusCarryEveryCommandWithItsTextAndShortcut) {
    CMainFrame frame(doc);
    const QList<QAction*> popups = frame.menuBar()->actions();
    ASSERT_EQ(popups.size(), 5);
    const QStringList titles = {"文件(&F)", "编辑(&D)", "工具(&E)", "查看(&V)", "帮助(&H)"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(popups[i]->text(), titles[i]);

    using namespace cmd;
    // The recent list is empty here, so its place between two separators is held by a single item
    // without a command number, the -1.
    EXPECT_EQ(
        itemNumbers(popups[0]->menu()),
        (std::vector<int>{FileNew, FileOpen, FileOpenPile, FileSave, 0, FilePrint, FilePrintPreview,
                          FileExportPdf, FilePrintSetup, 0, -1, 0, AppExit}));
    EXPECT_EQ(itemNumbers(popups[1]->menu()), (std::vector<int>{EditUndo, EditRedo}));
    EXPECT_EQ(itemNumbers(popups[2]->menu()),
              (std::vector<int>{ExportWord, 0, ExportExcel, 0, AutoPick}));
    EXPECT_EQ(itemNumbers(popups[3]->menu()), (std::vector<int>{ViewToolbar, ViewStatusBar}));
    EXPECT_EQ(itemNumbers(popups[4]->menu()),
              (std::vector<int>{AppAbout, HelpFinder, Calculator, Feedback, CompanyWebsite}));

    struct Item {
        int id;
        const char* text;
        QKeySequence shortcut;
    };
    // The part of a text after the tab is only what the menu displays; the key that works is the
    // action's shortcut, so the two are checked separately. PrintParameters is in none of the
    // popups above but has an action all the same, used by the toolbar. For EditRedo, shortcut()
    // gives the first of its keys.
    const Item items[] = {
        {FileNew, "新建(&N)\tCtrl+N", QKeySequence("Ctrl+N")},
        {FileOpen, "打开(&O)...\tCtrl+O", QKeySequence("Ctrl+O")},
        {FileOpenPile, "打开桩的多个剖面...", {}},
        {FileSave, "保存(&S)\tCtrl+S", QKeySequence("Ctrl+S")},
        {FilePrint, "打印(&P)...\tCtrl+P", QKeySequence("Ctrl+P")},
        {FilePrintPreview, "打印预览(&V)", {}},
        {FileExportPdf, "导出PDF...", {}},
        {FilePrintSetup, "打印设置(&R)...", {}},
        {AppExit, "退出(&X)", {}},
        {ExportWord, "数据导入WORD", {}},
        {ExportExcel, "数据导入Excel", {}},
        {ViewToolbar, "工具栏(&T)", {}},
        {ViewStatusBar, "状态栏(&S)", {}},
        {AppAbout, "关于 Vardex(&A)...", {}},
        {HelpFinder, "联机帮助(&H)\tCtrl+H", QKeySequence("Ctrl+H")},
        {Calculator, "计算器", {}},
        {Feedback, "意见反馈", {}},
        {CompanyWebsite, "登录我公司网站", {}},
        {PrintParameters, "打印参数", {}},
        {EditUndo, "撤销\tCtrl+Z", QKeySequence("Ctrl+Z")},
        {EditRedo, "重做\tCtrl+Y", QKeySequence("Ctrl+Y")},
        {AutoPick, "自动判读首波...", {}},
    };
    for (const Item& item : items) {
        QAction* a = frame.commandAction(item.id);
        // Fatal, because the checks after it use the pointer.
        ASSERT_NE(a, nullptr) << item.id;
        EXPECT_EQ(a->text(), QString::fromUtf8(item.text)) << item.id;
        EXPECT_EQ(a->shortcut(), item.shortcut) << item.id;
        EXPECT_FALSE(a->statusTip().isEmpty()) << item.id;
    }
    // An unknown number gives a null action, and triggering it reports false instead of failing.
    EXPECT_EQ(frame.commandAction(12345), nullptr);
    EXPECT_FALSE(frame.triggerCommand(12345));
}

TEST_F(MainFrame, ToolbarHasItsImageButtonsInOrder) {
    CMainFrame frame(doc);
    std::vector<int> ids;
    for (QAction* a : frame.toolBar()->actions()) {
        if (a->isSeparator())
            continue;
        ids.push_back(a->data().toInt());
        EXPECT_FALSE(a->icon().isNull());
        EXPECT_FALSE(a->toolTip().isEmpty());
    }
    using namespace cmd;
    // Separators were skipped above, so this fixes the order of the buttons but not their
    // grouping.
    EXPECT_EQ(ids, (std::vector<int>{FileOpen, FileSave, EditUndo, EditRedo, AutoPick, ExportExcel,
                                     ExportWord, PrintParameters, FilePrintPreview, FilePrint,
                                     AppAbout}));
    EXPECT_EQ(frame.toolBar()->iconSize(), QSize(19, 19));
    // Commands without a button have no image beside them in the menus.
    EXPECT_TRUE(frame.commandAction(Calculator)->icon().isNull());
    EXPECT_TRUE(frame.commandAction(FileNew)->icon().isNull());

    // isVisible() is false for any child of a window that is not shown, so without this the two
    // checks below would pass even if the commands did nothing.
    frame.show();
    frame.triggerCommand(ViewToolbar);
    EXPECT_FALSE(frame.toolBar()->isVisible());
    frame.triggerCommand(ViewStatusBar);
    EXPECT_FALSE(frame.statusBar()->isVisible());
}

TEST_F(MainFrame, StatusBarShowsReadyAndTheLockIndicators) {
    CMainFrame frame(doc);
    QStringList texts;
    // Finds labels at any depth and compares texts only, so the indicators may be regrouped or
    // moved without breaking the test.
    for (QLabel* label : frame.statusBar()->findChildren<QLabel*>())
        texts << label->text();
    for (const char* t : {"就绪", "大写", "数字", "滚动"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(t))) << t;
}

TEST_F(MainFrame, F6MovesTheFocusThroughThePanes) {
    CMainFrame frame(doc);
    frame.resize(1200, 900);
    frame.show();
    // QApplication::focusWidget() is null while no window of the program is active, so the focus
    // checks need an active window first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    frame.sectionDataView()->setFocus();
    // The focus usually sits in a child of a pane, so this looks for the pane that is the focused
    // widget or contains it; null means that the focus is in none of the three.
    auto paneOfFocus = [&]() -> QWidget* {
        QWidget* f = QApplication::focusWidget();
        for (QWidget* pane : {static_cast<QWidget*>(frame.paraView()),
                              static_cast<QWidget*>(frame.sectionDataView()),
                              static_cast<QWidget*>(frame.reportView())})
            if (f && (f == pane || pane->isAncestorOf(f)))
                return pane;
        return nullptr;
    };
    // The cycle runs from the table to the report view, then the panel, then back to the table.
    // Shift+F6 goes the other way, so from the table it leads to the panel.
    QTest::keyClick(&frame, Qt::Key_F6);
    EXPECT_EQ(paneOfFocus(), frame.reportView());
    QTest::keyClick(&frame, Qt::Key_F6);
    EXPECT_EQ(paneOfFocus(), frame.paraView());
    QTest::keyClick(&frame, Qt::Key_F6);
    EXPECT_EQ(paneOfFocus(), frame.sectionDataView());
    QTest::keyClick(&frame, Qt::Key_F6, Qt::ShiftModifier);
    EXPECT_EQ(paneOfFocus(), frame.paraView());
}

TEST_F(MainFrame, EditsReachTheTableThroughTheFrame) {
    TempDir dir;
    const std::string path = dir.file("a.CS");
    ASSERT_TRUE(writeProfile(fixtures::profileWithVelocities({4, 4, 4}), path).ok());
    CMainFrame frame(doc);
    ASSERT_TRUE(frame.documentCommands().openDocumentFile(QString::fromStdString(path)));
    QAbstractItemModel* table = frame.sectionDataView()->model();
    // Column 6 is the velocity in km/s with three decimals: 1000 mm / 250 us = 4.000.
    EXPECT_EQ(table->index(1, 6).data().toString(), "4.000");
    // The change is made on the document and not in the table, so the table and the modified mark
    // can learn of it only through the document's notification. The velocity is derived and
    // follows the new sound time.
    doc.setPointValue(1, PointField::SoundTime, 500.0f); // 1000 mm / 500 us
    EXPECT_EQ(table->index(1, 6).data().toString(), "2.000");
    EXPECT_TRUE(frame.isWindowModified());
}
