// One current point in the whole window: after every load, pick, key and edit the table's
// current row, the wave train's red row, the single-wave area and its 序号/T read-outs show
// the same point, each pane painted afresh and scrolled to it; and the states that follow
// from it (the menus, the commands that need a test, the list's entry, the title).

#include <QAbstractItemModel>
#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "CMainFrame.h"
#include "CParaView.h"
#include "CSectionDataView.h"
#include "CSingleWaveCtrl.h"
#include "CVardexDoc.h"
#include "CVardexView.h"
#include "CWSView.h"
#include "CommandIds.h"
#include "GbkText.h"
#include "ParaViewLayout.h"
#include "ProfileBuilder.h"
#include "TextFormat.h"
#include "WavePicture.h"

using namespace vardex;
using vardex::apptest::MessageRecorder;
using vardex::apptest::ScratchSettings;

namespace {

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    // The watched widget becomes the parent, so the counter dies with it and the bare pointers
    // kept in the fixture need no delete.
    explicit PaintCounter(QWidget* watched) : QObject(watched) {
        watched->installEventFilter(this);
    }
    int paints = 0;

protected:
    // Returning false passes the event on, so the widget still paints itself while it is counted.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// The text must equal the entry's text exactly. With no match the result is null, and the callers
// use it unchecked.
QAction* menuItem(QMenu* menu, const char* text) {
    for (QAction* a : menu->actions())
        if (a->text() == QString::fromUtf8(text))
            return a;
    return nullptr;
}

// Each test gets a shown main frame over its own document and two unmodified files in a scratch
// folder, a.CS with 40 points and b.CS with 12. Nothing is loaded at the start; a test opens what
// it needs and then compares the panes with the document's current profile.
class Window : public ::testing::Test {
protected:
    Window() {
        a = makeFile("a.CS", 40);
        b = makeFile("b.CS", 12);
        frame = std::make_unique<CMainFrame>(doc);
        frame->resize(1600, 1000);
        frame->show();
        // EXPECT and not ASSERT, because a fatal gtest assertion returns from its function and
        // cannot be used in a constructor. The same holds in makeFile, which returns a value.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        wavePaints = new PaintCounter(wavePage()->viewport());
        singleWavePaints = new PaintCounter(frame->paraView()->singleWave()->viewport());
    }
    // Writes a profile of n points to the scratch folder and returns its path. Velocities rise by
    // 0.01 per point, so with n = 40 they run from 3.50 at k = 0 to 3.89 at k = 39.
    QString makeFile(const std::string& name, int n) {
        std::vector<float> velocities(std::size_t(n), 4.0f);
        for (int k = 0; k < n; ++k)
            velocities[std::size_t(k)] = 3.5f + 0.01f * float(k);
        CProfile p = fixtures::profileWithVelocities(velocities);
        // From sample 100 on the trace swings between 55 (even i) and 200 (odd i); the samples
        // before that stay as the fixture profile has them.
        for (int k = 0; k < n; ++k)
            for (int i = 100; i < kWaveSamples; ++i)
                p.editablePoint(k)->wave[i] = std::uint8_t(i % 2 ? 200 : 55);
        const std::string path = dir.file(name);
        EXPECT_TRUE(writeProfile(p, path).ok());
        return QString::fromStdString(path);
    }
    CSectionDataView* table() const { return frame->sectionDataView(); }
    CWSView* wavePage() const { return frame->reportView()->wavePage(); }
    QString panelText(int id) const {
        return qobject_cast<QLineEdit*>(frame->paraView()->control(id))->text();
    }

    // Every pane shows point k (-1: none), painted since the action.
    void expectEverywhere(int k, const char* after) {
        // A failure below carries the name of the step, since the same checks run for every step
        // of the walk.
        SCOPED_TRACE(after);
        // Repaints are queued, and handling one event can post another, so the queue is run
        // several times before the panes are examined.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        const CProfile* p = doc.currentProfile();
        // A fatal failure leaves only this helper; the calling loop goes on with its next step.
        ASSERT_NE(p, nullptr);
        // With no current point there is no row, trace or read-out to compare, so only the
        // profile's flag and the table's selection are checked.
        if (k < 0) {
            EXPECT_EQ(p->hasCurrentPoint(), 0);
            EXPECT_FALSE(table()->selectionModel()->hasSelection());
            return;
        }
        ASSERT_EQ(p->hasCurrentPoint(), 1);
        EXPECT_EQ(p->currentPoint(), k);

        const QModelIndex row = table()->currentIndex();
        // Qt keeps the current index and the selection apart, so the row is checked for both.
        EXPECT_EQ(row.row(), k) << "the table's current row";
        EXPECT_TRUE(table()->selectionModel()->isSelected(row));
        EXPECT_TRUE(table()->viewport()->rect().intersects(table()->visualRect(row)))
            << "scrolled into view";

        // Rows are 20 pixels high and y is the middle of row k in viewport coordinates: row 3
        // unscrolled gives 20 * 3 + 10 = 70. The bounds checks come first because reading a pixel
        // outside the image would be invalid.
        const int y = 20 * k + 10 - wavePage()->verticalScrollBar()->value();
        ASSERT_GE(y, 0) << "the wave train's red row in view";
        ASSERT_LT(y, wavePage()->viewport()->height()) << "the wave train's red row in view";
        const QImage train = wavePage()->viewport()->grab().toImage();
        EXPECT_EQ(train.pixel(300, y), qRgb(255, 0, 0)) << "the red row";
        EXPECT_GT(wavePaints->paints, wavePaintsBefore) << "the wave train repainted";

        EXPECT_GT(singleWavePaints->paints, singleWavePaintsBefore) << "the single wave redrawn";
        // The expected texts come from the stored point, so they stay right after edits and
        // deletions: the label is a fixed-size GBK field turned into UTF-8, the time is shown with
        // two decimals.
        const MeasPoint& point = p->points()[std::size_t(k)];
        EXPECT_EQ(panelText(paraview::kPointLabel),
                  QString::fromStdString(gbkToUtf8(fieldBytes(point.label, sizeof point.label))));
        EXPECT_EQ(panelText(paraview::kPointTime),
                  QString::fromStdString(formatFixed(point.soundTime, 2)));

        // Both menus offer what the current point allows.
        std::unique_ptr<QMenu> tableMenu(table()->createContextMenu(nullptr));
        std::unique_ptr<QMenu> waveMenu(wavePage()->createContextMenu(nullptr));
        // A point can be inserted only at the first or the last one: in a file of 40 that is k = 0
        // or k = 39.
        const bool end = k == 0 || k == p->pointCount() - 1;
        for (QMenu* menu : {tableMenu.get(), waveMenu.get()}) {
            EXPECT_EQ(menuItem(menu, "插入测点")->isEnabled(), end);
            EXPECT_TRUE(menuItem(menu, "删除测点")->isEnabled());
        }
    }
    void key(QWidget* pane, Qt::Key k) {
        pane->setFocus();
        QTest::keyClick(pane, k);
    }

    ScratchSettings scratch;
    TempDir dir;
    MessageRecorder messages;
    CVardexDoc doc;
    // Declared after doc and messages, so the window is destroyed before the document it works on
    // and before the message recorder.
    std::unique_ptr<CMainFrame> frame;
    QString a, b;
    PaintCounter* wavePaints = nullptr;
    PaintCounter* singleWavePaints = nullptr;
    int wavePaintsBefore = 0;
    int singleWavePaintsBefore = 0;
};

} // namespace

TEST_F(Window, OneCurrentPointAfterEveryStep) {
    // The number of whole 20-pixel rows in view, which is how far PageDown moves in the wave
    // train. The bounds keep page and page - 1 strictly inside the 40 points, so a page step from
    // 0 is not cut off at the last point.
    const int page = wavePage()->viewport()->height() / 20;
    ASSERT_GT(page, 2);
    ASSERT_LT(page, 39);
    struct Step {
        const char* what;
        std::function<void()> act;
        int point; // -1: whatever the keys of the table give, checked for agreement
    };
    // The steps form one walk and their order matters: each starts from the point, scroll position
    // and file the one before left. The click at y = 67 hits row 3 only while the view is at the
    // top. Deleting leaves 39 points, so End then gives 38. The last press, at y = 245, is below
    // the 12 rows of b.CS, which end at 240; its -2 means that no point is current afterwards.
    const Step steps[] = {
        {"File > Open", [&] { frame->documentCommands().openDocumentFile(a); }, 0},
        {"a click in the wave train",
         [&] {
             QTest::mouseClick(wavePage()->viewport(), Qt::LeftButton, {}, {300, 3 * 20 + 7});
         },
         3},
        {"Down in the table", [&] { key(table(), Qt::Key_Down); }, 4},
        {"PageDown in the table", [&] { key(table(), Qt::Key_PageDown); }, -1},
        {"End in the table", [&] { key(table(), Qt::Key_End); }, 39},
        {"Home in the wave train", [&] { key(wavePage(), Qt::Key_Home); }, 0},
        {"PageDown in the wave train", [&] { key(wavePage(), Qt::Key_PageDown); }, page},
        {"Up in the wave train", [&] { key(wavePage(), Qt::Key_Up); }, page - 1},
        {"End in the wave train", [&] { key(wavePage(), Qt::Key_End); }, 39},
        {"PageUp in the table", [&] { key(table(), Qt::Key_PageUp); }, -1},
        {"Home in the table", [&] { key(table(), Qt::Key_Home); }, 0},
        {"a click on a table row",
         [&] {
             QTest::mouseClick(table()->viewport(), Qt::LeftButton, {},
                               table()->visualRect(table()->model()->index(5, 2)).center());
         },
         5},
        {"its 声时 typed in the table",
         [&] { table()->model()->setData(table()->model()->index(5, 4), QStringLiteral("120")); },
         5},
        {"声时修正 typed in the panel",
         [&] {
             qobject_cast<QLineEdit*>(frame->paraView()->control(paraview::kTimeCorrection))
                 ->setText(QStringLiteral("1.5"));
         },
         5},
        {"波形粘贴",
         [&] {
             wavePage()->copyWave();
             wavePage()->pasteWave();
         },
         5},
        {"删除测点", [&] { wavePage()->deletePointCommand(); }, 5},
        {"插入测点 at the end",
         [&] {
             key(wavePage(), Qt::Key_End);
             table()->insertAtCurrentPoint();
         },
         38},
        {"a pick in the file list", [&] { emit frame->paraView()->dataFilePicked(b); }, 0},
        {"a first-arrival click",
         [&] {
             QTest::mouseClick(frame->paraView()->singleWave()->viewport(), Qt::LeftButton, {},
                               {120, 60});
         },
         0},
        {"a press below the last row",
         [&] {
             QTest::mouseClick(wavePage()->viewport(), Qt::LeftButton, {}, {300, 20 * 12 + 5});
         },
         -2},
    };
    messages.answer = SaveChoice::Discard; // the corrections are let go at the list pick
    int previous = -1;
    for (const Step& step : steps) {
        // The counts are taken right before the action, so paints left from earlier steps do not
        // count for this one.
        wavePaintsBefore = wavePaints->paints;
        singleWavePaintsBefore = singleWavePaints->paints;
        step.act();
        int expected = step.point;
        if (expected == -1) { // the table's page keys: one point, the one the table shows
            expected = doc.currentProfile()->currentPoint();
            // A page key that did nothing would still leave all panes in agreement, so the point
            // must also differ from that of the step before.
            EXPECT_NE(expected, previous) << step.what;
        }
        expectEverywhere(expected == -2 ? -1 : expected, step.what);
        previous = expected;
    }
    EXPECT_TRUE(messages.shown.empty());
}

// "保存波形图片" right after a load writes the point the panel shows, not a white picture.
TEST_F(Window, TheWavePictureAfterALoadIsThePointShown) {
    ASSERT_TRUE(frame->documentCommands().openDocumentFile(a));
    const QString path = QString::fromStdString(dir.file("wave.bmp"));
    // Both dialog callbacks are replaced so that nothing waits for a user: the first answers with
    // the scratch path, the second with true. The first refers to the local path, so it may be
    // called only within this test.
    wavePage()->setDialogs(
        {[&](QWidget*, const QString&, const QString&, const QString&) { return path; },
         [](QWidget*, const QString&) { return true; }});
    wavePage()->saveWavePicture();
    // Both pictures are brought to one pixel format, since QImage's comparison also looks at the
    // format and a BMP may be read back in another one.
    const QImage written = QImage(path).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(written.isNull());
    EXPECT_EQ(written, makeWavePicture(doc.currentProfile()).convertToFormat(QImage::Format_RGB32));
    // Equality alone would also hold for two blank pictures, so the dark pixels are counted as
    // well.
    int dark = 0;
    for (int y = 0; y < written.height(); ++y)
        for (int x = 0; x < written.width(); ++x)
            dark += qGray(written.pixel(x, y)) < 128;
    EXPECT_GT(dark, 1000) << "the trace and its texts";
}

// Nothing loaded: no date, and the commands that need a test are greyed; a test of 32 767
// points takes no further point.
TEST_F(Window, StatesFollowWhatIsLoaded) {
    const int needTest[] = {cmd::FileSave,      cmd::FilePrint,  cmd::FilePrintPreview,
                            cmd::FileExportPdf, cmd::ExportWord, cmd::ExportExcel};
    auto expectEnabled = [&](bool on, const char* when) {
        for (int id : needTest)
            EXPECT_EQ(frame->commandAction(id)->isEnabled(), on) << id << " " << when;
    };
    auto* date = qobject_cast<QDateEdit*>(frame->paraView()->control(paraview::kTestDate));
    ASSERT_NE(date, nullptr);
    // Trimmed, so a field that shows only blanks counts as having no date.
    EXPECT_EQ(date->text().trimmed(), QString()) << "no 1970/1/1 before a file";
    expectEnabled(false, "at start");
    ASSERT_TRUE(frame->documentCommands().openDocumentFile(a));
    expectEnabled(true, "loaded");
    ASSERT_TRUE(frame->triggerCommand(cmd::FileNew));
    expectEnabled(false, "after New");

    CProfile full = fixtures::profileWithVelocities(std::vector<float>(kMaxPoints, 4.0f));
    const std::string big = dir.file("full.CS");
    ASSERT_TRUE(writeProfile(full, big).ok());
    ASSERT_TRUE(frame->documentCommands().openDocumentFile(QString::fromStdString(big)));
    // The last point is an end, where insertion is otherwise offered, so a greyed entry here comes
    // from the full point count and not from the position.
    doc.selectPoint(kMaxPoints - 1);
    std::unique_ptr<QMenu> tableMenu(table()->createContextMenu(nullptr));
    std::unique_ptr<QMenu> waveMenu(wavePage()->createContextMenu(nullptr));
    for (QMenu* menu : {tableMenu.get(), waveMenu.get()}) {
        EXPECT_FALSE(menuItem(menu, "插入测点")->isEnabled());
        EXPECT_TRUE(menuItem(menu, "删除测点")->isEnabled());
    }
}

// The title names the file loaded last, however it came; a pick in the list that the user
// takes back (取消, by the button or by Esc) leaves the list on the loaded file.
TEST_F(Window, TheTitleAndTheListNameTheLoadedFile) {
    const QString app = QStringLiteral("QV-R8非金属超声波探伤仪数据分析处理软件");
    ASSERT_TRUE(frame->documentCommands().openDocumentFile(a));
    // [*] is Qt's placeholder for the modified mark. windowTitle() returns it as it stands, so the
    // text is the same with and without changes, and the modified state is checked separately.
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("a.CS[*] - ") + app);
    auto* list = qobject_cast<QListWidget*>(frame->paraView()->control(paraview::kFileList));
    // Both files of the fixture lie in the same folder, so opening one lists the two: a.CS in row
    // 0, b.CS in row 1.
    ASSERT_EQ(list->count(), 2);
    auto clickEntry = [&](int row) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(row)).center());
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    };
    clickEntry(1);
    EXPECT_EQ(QString::fromStdString(doc.currentPath()), b);
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("b.CS[*] - ") + app);
    // The edit leaves unsaved changes, so the next pick has to ask first; without it there would
    // be no question to take back.
    table()->model()->setData(table()->model()->index(0, 4), QStringLiteral("99"));
    EXPECT_TRUE(frame->isWindowModified());

    struct Refusal {
        const char* how;
        std::function<void()> arrange;
    };
    // Declared outside the loop because the presenter stays installed after arrange returns and
    // must live through the click that follows.
    std::unique_ptr<MessagePresenter> boxes;
    // The Esc case has to come last: it swaps the recorder for the real presenter, after which
    // messages.answer would no longer be asked.
    const Refusal refusals[] = {
        {"取消", [&] { messages.answer = SaveChoice::Cancel; }},
        {"Esc",
         [&] {
             // The real question box, answered with the Escape key.
             boxes = std::make_unique<MessagePresenter>();
             installMessagePresenter(boxes.get());
             // The box blocks inside clickEntry, so the key is queued beforehand and is sent from
             // the box's own event loop.
             QTimer::singleShot(0, [] {
                 if (QWidget* box = QApplication::activeModalWidget())
                     QTest::keyClick(box, Qt::Key_Escape);
             });
         }},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.how);
        r.arrange();
        clickEntry(0);
        EXPECT_EQ(QString::fromStdString(doc.currentPath()), b);
        // The click itself moves the list to row 0, so the list has to be set back. Current row
        // and selection are separate in Qt, and both must be on b.CS again.
        EXPECT_EQ(list->currentRow(), 1);
        ASSERT_EQ(list->selectedItems().size(), 1);
        EXPECT_EQ(list->selectedItems().first()->text(), QStringLiteral("b.CS"));
        EXPECT_EQ(frame->windowTitle(), QStringLiteral("b.CS[*] - ") + app);
        // The changes survive the refusal, which also means that the next round is asked again.
        EXPECT_TRUE(doc.isModified());
    }
    // The recorder goes back in before boxes is destroyed at the end of the test, so no destroyed
    // presenter stays installed.
    installMessagePresenter(&messages);
}
