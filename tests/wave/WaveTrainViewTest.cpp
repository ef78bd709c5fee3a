// The waveform page: pick, hover and current highlight with scrolling, the context menu and
// its enabled states, copy and paste of exactly the named fields, insert and delete, and the
// three save commands with their questions.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "BitmapWriter.h"
#include "CVardexDoc.h"
#include "CWSView.h"
#include "Messages.h"
#include "NoticeRecorder.h"
#include "ProfileBuilder.h"
#include "RawFile.h"
#include "TempDir.h"

using namespace vardex;

namespace {

const QRgb kRed = qRgb(255, 0, 0);
const QRgb kBlue = qRgb(0, 0, 255);

class RecordingMessages : public MessagePresenter {
public:
    std::vector<QString> texts;
    void show(QWidget*, MessageKind, const QString& text) override { texts.push_back(text); }
};

// A document with n points loaded from a file; point k's wave is all 127 but for the first
// byte, which carries k.
struct Fixture {
    TempDir dir;
    CVardexDoc doc;
    RecordingMessages messages;
    MessagePresenter* previous;
    std::unique_ptr<CWSView> view;
    // What the dialogs answer: the chosen path (empty: cancelled) and yes or no; and what the
    // save dialog was offered last.
    QString chosenPath;
    bool yes = true;
    std::vector<QString> questions;
    QString offeredFilter, proposed;

    explicit Fixture(int n) {
        CProfile p = fixtures::profileWithVelocities(std::vector<float>(n, 4.0f));
        for (int k = 0; k < n; ++k)
            p.editablePoint(k)->wave[0] = std::uint8_t(k);
        EXPECT_TRUE(writeProfile(p, dir.file("t.CS")).ok());
        EXPECT_TRUE(doc.OnOpenDocument(dir.file("t.CS")).loaded);
        previous = installMessagePresenter(&messages);
        view = std::make_unique<CWSView>(doc);
        view->setDialogs(
            {[this](QWidget*, const QString& filter, const QString&, const QString& start) {
                 offeredFilter = filter;
                 proposed = start;
                 return chosenPath;
             },
             [this](QWidget*, const QString& q) {
                 questions.push_back(q);
                 return yes;
             }});
        view->resize(640, 200);
        view->show();
    }
    ~Fixture() {
        view.reset();
        installMessagePresenter(previous);
    }
    CProfile& profile() { return *doc.currentProfile(); }
    QImage screen() {
        return view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    // The colour of the trace at x = 300 on the baseline of row k, on screen.
    QRgb rowColour(int k) {
        const int y = 20 * k + 10 - view->verticalScrollBar()->value();
        return screen().pixel(300, y);
    }
    QMenu* menu() { return view->createContextMenu(nullptr); }
    QAction* item(QMenu* m, const char* text) {
        for (QAction* a : m->actions())
            if (a->text() == QString::fromUtf8(text))
                return a;
        ADD_FAILURE() << text;
        return nullptr;
    }
    void run(const char* text) {
        std::unique_ptr<QMenu> m(menu());
        QAction* a = item(m.get(), text);
        ASSERT_TRUE(a && a->isEnabled()) << text;
        a->trigger();
    }
};

} // namespace

TEST(WaveTrainView, MenuItemsInOrder) {
    Fixture f(5);
    std::unique_ptr<QMenu> m(f.menu());
    QStringList texts;
    for (QAction* a : m->actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(texts, QStringList({"负填充", "正填充", "不填充", "-", "延迟归一", "插入测点",
                                  "删除测点", "波形复制", "波形粘贴", "保存波形图片",
                                  "保存波形数据", "保存波列图片"}));
    // Nothing selected yet: no insert, no delete, no paste.
    EXPECT_FALSE(f.item(m.get(), "插入测点")->isEnabled());
    EXPECT_FALSE(f.item(m.get(), "删除测点")->isEnabled());
    EXPECT_FALSE(f.item(m.get(), "波形粘贴")->isEnabled());
    EXPECT_TRUE(f.item(m.get(), "保存波列图片")->isEnabled());

    // 正填充, 不填充, then 负填充 switches the fill on again, on the other side.
    f.run("正填充");
    f.run("不填充");
    EXPECT_EQ(f.view->fillEnabled(), 0);
    f.run("负填充");
    EXPECT_EQ(f.view->fillEnabled(), 1);
    EXPECT_EQ(f.view->fillSide(), 1);
    f.run("延迟归一");
    EXPECT_EQ(f.view->delayNormalise(), 1);
    f.run("延迟归一");
    EXPECT_EQ(f.view->delayNormalise(), 0);
}

// A click picks the row under it, scrolled or not; the current row stays red on its own row
// after scrolling; a click below the last row leaves no current point.
TEST(WaveTrainView, PickHoverAndScroll) {
    Fixture f(40);
    fixtures::NoticeRecorder told(f.doc);
    QTest::mouseClick(f.view->viewport(), Qt::LeftButton, {}, QPoint(400, 3 * 20 + 7));
    EXPECT_EQ(f.profile().currentPoint(), 3);
    EXPECT_EQ(f.profile().hasCurrentPoint(), 1);
    EXPECT_EQ(told.texts(), std::vector<std::string>{"Selection"}) << "the other panes hear it";
    EXPECT_EQ(f.rowColour(3), kRed);
    EXPECT_EQ(f.rowColour(4), qRgb(0, 0, 0));

    f.view->verticalScrollBar()->setValue(40); // two rows down
    EXPECT_EQ(f.rowColour(3), kRed);
    EXPECT_EQ(f.screen().pixel(300, 3 * 20 + 10), qRgb(0, 0, 0)) << "row 5 sits there now";
    QTest::mouseClick(f.view->viewport(), Qt::LeftButton, {}, QPoint(10, 5));
    EXPECT_EQ(f.profile().currentPoint(), 2) << "(5 + 40) / 20";

    // Hover: blue under the mouse, red stays on top of the current row, gone on leaving.
    QTest::mouseMove(f.view->viewport(), QPoint(300, 4 * 20 + 12 - 40));
    EXPECT_EQ(f.view->hoverRow(), 4);
    EXPECT_EQ(f.rowColour(4), kBlue);
    EXPECT_EQ(f.rowColour(2), kRed);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(f.view->viewport(), &leave);
    EXPECT_EQ(f.rowColour(4), qRgb(0, 0, 0));

    // The extent lets the whole trace be scrolled into view.
    EXPECT_GE(f.view->horizontalScrollBar()->maximum() + f.view->viewport()->width(), 573);
    EXPECT_EQ(f.view->verticalScrollBar()->maximum() + f.view->viewport()->height(), 800);

    // A wheel notch scrolls three line steps (a tenth of a page step, itself a tenth of the
    // train), at most a page step; page down moves a page step.
    f.view->verticalScrollBar()->setValue(0);
    auto wheel = [&](int delta) {
        QWheelEvent e(QPointF(10, 10), f.view->viewport()->mapToGlobal(QPointF(10, 10)), {},
                      QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(f.view->viewport(), &e);
    };
    wheel(-120);
    EXPECT_EQ(f.view->verticalScrollBar()->value(), 3 * 8);
    wheel(-1200);
    EXPECT_EQ(f.view->verticalScrollBar()->value(), 3 * 8 + 80);
    wheel(120);
    EXPECT_EQ(f.view->verticalScrollBar()->value(), 80);
    f.view->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(f.view->verticalScrollBar()->value(), 160);

    // On a long train the steps stop at those of a 300-point test: a notch is 9 rows.
    Fixture longTrain(3000);
    auto* bar = longTrain.view->verticalScrollBar();
    QWheelEvent notch(QPointF(10, 10), QPointF(10, 10), {}, QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(longTrain.view->viewport(), &notch);
    EXPECT_EQ(bar->value(), 9 * 20);
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(bar->value(), 9 * 20 + 30 * 20);

    Fixture few(5);
    few.profile().selectPoint(1);
    QTest::mouseClick(few.view->viewport(), Qt::LeftButton, {}, QPoint(10, 150));
    EXPECT_EQ(few.profile().hasCurrentPoint(), 0) << "below the last row";
    const QImage img = few.screen();
    for (int y = 0; y < img.height(); ++y)
        EXPECT_NE(img.pixel(300, y), kRed) << y;
}
// One copy serves one paste, which writes exactly the named fields into the current point.
TEST(WaveTrainView, CopyAndPaste) {
    Fixture f(5);
    f.profile().selectPoint(1);
    MeasPoint& from = *f.profile().editablePoint(1);
    from.soundTime = 11;
    from.amplitude = 22;
    from.frequency = 33;
    from.waveExtra[2] = 0x5A;
    from.waveDelay = 44;
    from.distance = 555;
    from.velocity = 6.5f;
    from.psd = 7.5f;
    from.wave[100] = 200;
    from.pointExtra[0] = 0x11;
    f.run("波形复制");
    from.soundTime = 99; // the clipboard holds the values as they were at the copy
    EXPECT_EQ(f.view->clipboardFull(), 1);

    f.profile().selectPoint(3);
    const MeasPoint before = f.profile().points()[3];
    const float mean = f.profile().stats().velocityMean;
    f.run("波形粘贴");
    const MeasPoint& to = f.profile().points()[3];
    EXPECT_EQ(to.soundTime, 11);
    EXPECT_EQ(to.amplitude, 22);
    EXPECT_EQ(to.frequency, 33);
    EXPECT_EQ(to.waveExtra[2], 0x5A);
    EXPECT_EQ(to.waveDelay, 44);
    EXPECT_EQ(to.distance, 555);
    EXPECT_EQ(to.velocity, 6.5f);
    EXPECT_EQ(to.psd, 7.5f);
    EXPECT_EQ(std::memcmp(to.wave, from.wave, kWaveSamples), 0);
    EXPECT_STREQ(to.label, before.label);
    EXPECT_EQ(to.position, before.position);
    EXPECT_EQ(to.pointExtra[0], before.pointExtra[0]);
    EXPECT_TRUE(f.profile().isModified());
    EXPECT_EQ(f.profile().stats().velocityMean, mean) << "not recomputed";

    std::unique_ptr<QMenu> m(f.menu());
    EXPECT_FALSE(f.item(m.get(), "波形粘贴")->isEnabled()) << "one copy, one paste";
    EXPECT_EQ(f.view->clipboardFull(), 0);

    // Without a current point copy takes nothing and paste keeps its clipboard.
    f.profile().selectPoint(9);
    f.view->copyWave();
    EXPECT_EQ(f.view->clipboardFull(), 0);
}

TEST(WaveTrainView, InsertAndDelete) {
    Fixture f(5);
    f.view->resize(640, 100); // the five rows fill the page
    f.profile().selectPoint(2);
    {
        std::unique_ptr<QMenu> m(f.menu());
        EXPECT_FALSE(f.item(m.get(), "插入测点")->isEnabled()) << "a middle point";
        EXPECT_TRUE(f.item(m.get(), "删除测点")->isEnabled());
    }
    EXPECT_EQ(f.view->verticalScrollBar()->maximum(), 0);
    f.profile().selectPoint(4);
    fixtures::NoticeRecorder told(f.doc);
    f.run("插入测点");
    EXPECT_EQ(f.profile().pointCount(), 6);
    EXPECT_EQ(told.texts(), (std::vector<std::string>{"Modified true", "PointsInserted 5+1"}))
        << "through the document, for the table too";
    EXPECT_EQ(f.view->verticalScrollBar()->maximum(), 20) << "one row longer";
    f.view->verticalScrollBar()->setValue(20);
    EXPECT_EQ(f.screen().pixel(300, 4 * 20 + 10 - 20), kRed);
    EXPECT_EQ(f.screen().pixel(300, 5 * 20 + 10 - 20), qRgb(0, 0, 0)) << "the new row, at once";

    f.run("删除测点");
    f.run("删除测点");
    EXPECT_EQ(f.profile().pointCount(), 4);
    EXPECT_EQ(f.view->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(f.screen().pixel(300, 4 * 20 + 10), qRgb(255, 255, 255)) << "the row is gone";
}

TEST(WaveTrainView, SaveCommands) {
    Fixture f(30);
    f.profile().selectPoint(2);
    const std::string picture = f.dir.file("wave.bmp");

    // The wave picture: a new file, then No to the overwrite question, then Yes.
    f.chosenPath = QString::fromStdString(picture);
    f.run("保存波形图片");
    EXPECT_TRUE(f.questions.empty()) << "a new file needs no question";
    EXPECT_EQ(std::filesystem::file_size(picture),
              bitmapFileSize(675, 320, bitmapBitsForRequest(kScreenDepthRequest)));
    TempDir::write(picture, {1, 2, 3});
    f.yes = false;
    f.run("保存波形图片");
    EXPECT_EQ(f.questions.back(), QStringLiteral("指定的文件名已经存在,是否覆盖原来的文件?"));
    EXPECT_EQ(std::filesystem::file_size(picture), 3u);
    f.yes = true;
    f.run("保存波形图片");
    EXPECT_GT(std::filesystem::file_size(picture), 3u);

    // Cancelled: nothing.
    f.chosenPath.clear();
    f.questions.clear();
    f.run("保存波形图片");
    f.run("保存波形数据");
    f.run("保存波列图片");
    EXPECT_TRUE(f.questions.empty());

    // The wave data goes to the chosen name with ".txt"; a folder that is not there says so.
    f.chosenPath = QString::fromStdString(f.dir.file("wave.dat"));
    f.run("保存波形数据");
    ASSERT_TRUE(std::filesystem::exists(f.dir.file("wave.txt")));
    EXPECT_FALSE(std::filesystem::exists(f.dir.file("wave.dat")));
    EXPECT_EQ(std::filesystem::file_size(f.dir.file("wave.txt")), 512u * 6 + 25);
    f.chosenPath = QString::fromStdString(f.dir.file("none/wave.dat"));
    f.run("保存波形数据");
    ASSERT_FALSE(f.messages.texts.empty());
    EXPECT_EQ(f.messages.texts.back(), QStringLiteral("Can't open Project data file."));

    // The wave-train picture: every row, 600 × 600, even while the page is scrolled.
    f.view->verticalScrollBar()->setValue(200);
    f.chosenPath = QString::fromStdString(f.dir.file("train.bmp"));
    f.run("保存波列图片");
    QImage train(f.chosenPath);
    ASSERT_EQ(train.size(), QSize(600, 600));
    EXPECT_EQ(train.pixel(300, 10), qRgb(0, 0, 0)) << "row 0 at the top";
    EXPECT_EQ(train.pixel(300, 590), qRgb(0, 0, 0));
    for (int y = 0; y < 600; ++y)
        EXPECT_NE(train.pixel(300, y), kRed) << "no highlight, y " << y;

    // A file that cannot be written is reported.
    const std::size_t shown = f.messages.texts.size();
    f.chosenPath = QString::fromStdString(f.dir.file("none/train.bmp"));
    f.run("保存波列图片");
    EXPECT_EQ(f.messages.texts.size(), shown + 1);
}

// The save dialogs start in the raw file's folder with a name from the file and the current
// point, offer bitmaps and PNG pictures, and the chosen name's extension decides the format:
// .png gives a PNG, another picture format's extension is refused.
TEST(WaveTrainView, SaveDialogsProposeANameAndTheExtensionChoosesTheFormat) {
    Fixture f(30);
    f.profile().selectPoint(2);
    const QString folder = QString::fromStdString(f.dir.path());
    struct Case {
        const char* command;
        const char* proposed;
    } proposals[] = {
        {"保存波形图片", "/t_003.bmp"}, {"保存波形数据", "/t_003.txt"}, {"保存波列图片", "/t.bmp"}};
    for (const Case& c : proposals) {
        f.run(c.command); // cancelled: chosenPath is empty
        EXPECT_EQ(f.proposed, folder + QString::fromUtf8(c.proposed)) << c.command;
    }
    EXPECT_TRUE(f.offeredFilter.contains(QStringLiteral("(*.bmp)")));
    EXPECT_TRUE(f.offeredFilter.contains(QStringLiteral("(*.png)")));

    auto signature = [](const std::string& path) {
        const std::vector<std::uint8_t> bytes = TempDir::read(path);
        return std::string(bytes.begin(), bytes.begin() + std::min<std::size_t>(4, bytes.size()));
    };
    for (const char* command : {"保存波形图片", "保存波列图片"}) {
        SCOPED_TRACE(command);
        const std::string bmp = f.dir.file("p.bmp"), png = f.dir.file("p.PNG");
        f.chosenPath = QString::fromStdString(bmp);
        f.run(command);
        f.chosenPath = QString::fromStdString(png);
        f.run(command);
        EXPECT_EQ(signature(bmp).substr(0, 2), "BM");
        EXPECT_EQ(signature(png), "\x89PNG");
        // The same pixels either way.
        const QImage fromBmp(QString::fromStdString(bmp)), fromPng(QString::fromStdString(png));
        ASSERT_FALSE(fromPng.isNull());
        EXPECT_EQ(fromPng.convertToFormat(QImage::Format_RGB32),
                  fromBmp.convertToFormat(QImage::Format_RGB32));

        const std::size_t shown = f.messages.texts.size();
        f.chosenPath = QString::fromStdString(f.dir.file("p.jpg"));
        f.run(command);
        ASSERT_EQ(f.messages.texts.size(), shown + 1);
        EXPECT_TRUE(f.messages.texts.back().contains(QStringLiteral("不能保存为这种图片格式")));
        EXPECT_FALSE(std::filesystem::exists(f.dir.file("p.jpg")));
        std::filesystem::remove(bmp);
        std::filesystem::remove(png);
    }
}

// A repaint asked of the page itself (the host's, after a press on the page tabs) draws the
// rows again.
TEST(WaveTrainView, UpdateOfThePageRedrawsTheRows) {
    struct CountingView : CWSView {
        using CWSView::CWSView;
        int paints = 0;
        void paintEvent(QPaintEvent* e) override {
            ++paints;
            CWSView::paintEvent(e);
        }
    };
    Fixture f(5);
    CountingView view(f.doc);
    view.resize(640, 200);
    view.show();
    QApplication::processEvents();
    const int before = view.paints;
    view.update();
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    EXPECT_GT(view.paints, before);
}
