// The section data table against a loaded profile: rows, texts, colours, which cells edit,
// an edit commit reaching the setter and the refill, selection, the context menu, insert
// and delete, and the model's contract under QAbstractItemModelTester.

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <cfloat>
#include <gtest/gtest.h>

#include "CSectionDataModel.h"
#include "CSectionDataView.h"
#include "CVardexDoc.h"
#include "Messages.h"
#include "NoticeRecorder.h"
#include "ProfileBuilder.h"
#include "TempDir.h"

using namespace vardex;

namespace {

class SectionDataView : public ::testing::Test {
protected:
    SectionDataView() : view(doc) {
        tester = std::make_unique<QAbstractItemModelTester>(
            view.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        view.resize(700, 400);
        view.show();
    }

    // Writes a profile (velocities in km/s at 1000 mm) and opens it through the document.
    CProfile* open(const std::vector<float>& velocities, const std::string& name = "t.CS") {
        std::string path = dir.file(name);
        EXPECT_TRUE(writeProfile(fixtures::profileWithVelocities(velocities), path).ok());
        EXPECT_TRUE(doc.OnOpenDocument(path).loaded);
        return doc.currentProfile();
    }

    QString text(int row, int column) const {
        return view.model()->index(row, column).data().toString();
    }
    QColor background(int row, int column) const {
        return view.model()->index(row, column).data(Qt::BackgroundRole).value<QBrush>().color();
    }
    bool editable(int row, int column) const {
        return view.model()->flags(view.model()->index(row, column)) & Qt::ItemIsEditable;
    }
    QPoint cellCentre(int row, int column) const {
        return view.visualRect(view.model()->index(row, column)).center();
    }
    void leftClick(QPoint at) { QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at); }
    // The events of a real double click: press, release, press + double click, release.
    void doubleClick(QPoint at) {
        QWidget* v = view.viewport();
        QTest::mouseClick(v, Qt::LeftButton, {}, at);
        QTest::mousePress(v, Qt::LeftButton, {}, at);
        QTest::mouseDClick(v, Qt::LeftButton, {}, at);
        QTest::mouseRelease(v, Qt::LeftButton, {}, at);
    }
    // The context menu's (删除测点, 插入测点) enabled states.
    std::pair<bool, bool> menuStates() {
        std::unique_ptr<QMenu> menu(view.createContextMenu(nullptr));
        const auto actions = menu->actions();
        EXPECT_EQ(actions.size(), 2);
        EXPECT_EQ(actions[0]->text(), QStringLiteral("删除测点"));
        EXPECT_EQ(actions[0]->data().toInt(), 32800);
        EXPECT_EQ(actions[1]->text(), QStringLiteral("插入测点"));
        EXPECT_EQ(actions[1]->data().toInt(), 32801);
        return {actions[0]->isEnabled(), actions[1]->isEnabled()};
    }

    TempDir dir;
    CVardexDoc doc;
    CSectionDataView view;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

} // namespace

TEST_F(SectionDataView, BeforeALoadShowsHeaderAndFiftyNumberedEmptyRows) {
    const QStringList headers = {"测点数",   "测点序号", "位置(m)",    "测距mm",
                                 "声时(μs)", "幅值(dB)", "声速(km/s)", "频率KHz"};
    ASSERT_EQ(view.model()->columnCount(), 8);
    for (int c = 0; c < 8; ++c) {
        EXPECT_EQ(view.model()->headerData(c, Qt::Horizontal).toString(), headers[c]);
        EXPECT_EQ(view.columnWidth(c), 75);
    }
    ASSERT_EQ(view.model()->rowCount(), 50);
    EXPECT_EQ(text(0, 0), "1");
    EXPECT_EQ(text(49, 0), "50");
    for (int c = 0; c < 8; ++c) {
        EXPECT_FALSE(editable(49, c));
        if (c > 0) {
            EXPECT_TRUE(text(0, c).isEmpty());
        }
    }
    EXPECT_EQ(view.rowHeight(0), 25);
    // Without a profile the commands and the clicks change nothing.
    EXPECT_EQ(menuStates(), std::make_pair(true, true));
    view.deleteCurrentPoint();
    leftClick(cellCentre(2, 2));
    EXPECT_EQ(view.model()->rowCount(), 50);
}

TEST_F(SectionDataView, RowsShowThePointsInTheirFormats) {
    open({4.0f, 3.0f, 0.0f});
    ASSERT_EQ(view.model()->rowCount(), 3);
    struct Row {
        int row;
        QStringList texts;
    };
    const Row rows[] = {
        {0, {"1", "001", "0.00", "1000", "250.00", "100.00", "4.000", "50.00"}},
        {1, {"2", "002", "0.25", "1000", "333.33", "100.00", "3.000", "50.00"}},
        {2, {"3", "003", "0.50", "1000", "0.00", "100.00", "0.000", "50.00"}}, // no arrival
    };
    for (const Row& r : rows)
        for (int c = 0; c < 8; ++c)
            EXPECT_EQ(text(r.row, c), r.texts[c]) << "row " << r.row << " column " << c;
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(view.rowHeight(r), 25);
    EXPECT_EQ(view.model()->index(1, 4).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
}

// A value too long for its column (a damaged file's FLT_MAX) shows in a short exponent form
// that the column holds, as drawn in the table's font; the cell's editor starts with the
// whole value.
TEST_F(SectionDataView, HugeValuesShowInAShortFormThatFitsTheColumn) {
    CProfile p = fixtures::profileWithVelocities({4.0f, 4.0f});
    MeasPoint* m = p.editablePoint(1);
    m->position = FLT_MAX;
    m->soundTime = -FLT_MAX;
    m->amplitude = 1e38f;
    m->frequency = -1e38f;
    ASSERT_TRUE(writeProfile(p, dir.file("huge.CS")).ok());
    ASSERT_TRUE(doc.OnOpenDocument(dir.file("huge.CS")).loaded);

    EXPECT_EQ(text(1, 2), "3.40e+38");
    EXPECT_EQ(text(1, 4), "-3.40e+38");
    EXPECT_EQ(text(1, 5), "1.00e+38");
    EXPECT_EQ(text(1, 7), "-1.00e+38");
    const QFontMetrics metrics(view.font());
    for (int c = 2; c < 8; ++c) {
        const QRect cell = view.visualRect(view.model()->index(1, c));
        EXPECT_LE(metrics.horizontalAdvance(text(1, c)), cell.width() - 4)
            << "column " << c << ": " << text(1, c).toStdString();
    }
    EXPECT_EQ(view.model()->index(1, 4).data(Qt::EditRole).toString().size(), 43);
}

TEST_F(SectionDataView, CellsBelowTheCriticalValueAreRed) {
    CProfile* p = open({4.0f, 4.0f, 2.5f});
    p->setJudgeMode(1); // imported critical values stay as typed
    p->setAmplitudeCritical(80.0f);
    p->setVelocityCritical(p->points()[0].velocity);
    p->setPointAmplitude(0, 80.0f);  // equal: not abnormal
    p->setPointAmplitude(1, 79.99f); // below
    const QColor red(255, 0, 0), white(255, 255, 255);
    EXPECT_EQ(background(0, 5), white);
    EXPECT_EQ(background(1, 5), red);
    EXPECT_EQ(background(0, 6), white);
    EXPECT_EQ(background(2, 6), red);
    EXPECT_EQ(background(2, 5), white);
    // Other data cells keep the table's own colours.
    EXPECT_FALSE(view.model()->index(1, 4).data(Qt::BackgroundRole).isValid());
}

TEST_F(SectionDataView, OnlyDistanceTimeAndAmplitudeEditInEveryDataRow) {
    open({4, 4, 4, 4});
    for (int r : {0, 3})
        for (int c = 0; c < 8; ++c)
            EXPECT_EQ(editable(r, c), c >= 3 && c <= 5) << "row " << r << " column " << c;
    // A read-only cell opens no editor on a double click.
    auto editorOpen = [&] {
        auto* editor = view.viewport()->findChild<QLineEdit*>();
        return editor && editor->isVisible();
    };
    doubleClick(cellCentre(3, 6));
    EXPECT_FALSE(editorOpen());
    doubleClick(cellCentre(3, 5));
    EXPECT_TRUE(editorOpen());
}

TEST_F(SectionDataView, TypedSoundTimeReachesTheSetterAndTheRefill) {
    CProfile* p = open({4, 4, 4});
    p->setJudgeMode(1);
    p->setVelocityCritical(3.0f);

    const QModelIndex cell = view.model()->index(1, 4);
    view.setCurrentIndex(cell);
    view.edit(cell);
    auto* editor = view.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText("500");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the commit is queued behind the key

    EXPECT_FLOAT_EQ(p->points()[1].soundTime, 500.0f);
    EXPECT_EQ(text(1, 4), "500.00");
    EXPECT_EQ(text(1, 6), "2.000");
    EXPECT_EQ(background(1, 6), QColor(255, 0, 0)); // now below 3.0
    EXPECT_TRUE(doc.isModified());
}

TEST_F(SectionDataView, TypedTextFollowsTheLenientNumberRule) {
    CProfile* p = open({4, 4, 4});
    struct Case {
        int column;
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {
        {3, "212.9", "212"},     // 测距 truncated toward zero
        {4, "65.5", "65.50"},    // 声时
        {4, "  7.5xyz", "7.50"}, // leading blanks, longest numeric prefix
        {4, "abc", "0.00"},      // no number: 0
        {5, "-3", "-3.00"},      // 幅值
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(view.model()->setData(view.model()->index(1, c.column), QString(c.typed)));
        EXPECT_EQ(text(1, c.column), c.shown) << c.typed;
    }
    EXPECT_EQ(p->points()[1].distance, 212);
    EXPECT_EQ(text(1, 6), "0.000"); // a sound time of 0 gives no velocity
    // Read-only cells refuse a commit.
    EXPECT_FALSE(view.model()->setData(view.model()->index(1, 6), QString("9")));
    EXPECT_FALSE(view.model()->setData(view.model()->index(1, 0), QString("9")));
}

TEST_F(SectionDataView, EntriesOutsideTheirRangeAreRefusedWithAMessage) {
    CProfile* p = open({4, 4, 4});
    struct Recorder : MessagePresenter {
        QStringList shown;
        void show(QWidget*, MessageKind, const QString& text) override { shown << text; }
    } messages;
    MessagePresenter* previous = installMessagePresenter(&messages);
    struct Case {
        int column;
        const char* typed;
        bool stored;
        const char* words; // in the message of a refused entry
    };
    const Case cases[] = {
        {3, "32767", true, nullptr},
        {3, "32768", false, "测距须在 0 到 32767 mm 之间"},
        {3, "-1", false, "测距"},
        {4, "100000", true, nullptr},
        {4, "100000.5", false, "声时须在 0 到 100000 us 之间"},
        {4, "-0.5", false, "声时"},
        {4, "3.4e38", false, "“3.4e38”未被采用"},
        {5, "-100", true, nullptr},
        {5, "300", true, nullptr},
        {5, "300.01", false, "幅度须在 -100 到 300 dB 之间"},
        {5, "-1e9", false, "幅度"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const QModelIndex cell = view.model()->index(1, c.column);
        const QString before = text(1, c.column);
        messages.shown.clear();
        EXPECT_EQ(view.model()->setData(cell, QString(c.typed)), c.stored);
        QCoreApplication::processEvents(); // the message follows the closed editor
        if (c.stored) {
            EXPECT_TRUE(messages.shown.isEmpty());
            continue;
        }
        // The stored value stays and the cell shows it again.
        EXPECT_EQ(text(1, c.column), before);
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_TRUE(messages.shown[0].contains(QString::fromUtf8(c.words)))
            << messages.shown[0].toStdString();
    }
    EXPECT_EQ(p->points()[1].distance, 32767);
    EXPECT_FLOAT_EQ(p->points()[1].soundTime, 100000.0f);
    EXPECT_FLOAT_EQ(p->points()[1].amplitude, 300.0f);
    installMessagePresenter(previous);
}

TEST_F(SectionDataView, LeftPressSelectsThePointRightPressKeepsIt) {
    CProfile* p = open({4, 4, 4, 4, 4});
    fixtures::NoticeRecorder told(doc);
    leftClick(cellCentre(3, 2));
    EXPECT_EQ(p->currentPoint(), 3);
    EXPECT_EQ(p->hasCurrentPoint(), 1);
    EXPECT_EQ(told.texts(), std::vector<std::string>{"Selection"}) << "the other panes hear it";
    EXPECT_EQ(view.currentIndex(), view.model()->index(3, 2)) << "the clicked cell stays";

    QTest::mouseClick(view.viewport(), Qt::RightButton, {}, cellCentre(1, 2));
    EXPECT_EQ(p->currentPoint(), 3);
    EXPECT_EQ(view.currentIndex().row(), 3);

    // A press below the last row selects no cell: no point is current.
    leftClick(QPoint(cellCentre(0, 2).x(), view.viewport()->height() - 5));
    EXPECT_EQ(p->hasCurrentPoint(), 0);
}

TEST_F(SectionDataView, ContextMenuStatesFollowTheCurrentPoint) {
    open({4, 4, 4, 4, 4});
    struct Case {
        int row; // clicked row, -1: below the rows
        bool deleteOn, insertOn;
    };
    // With no point selected the end flag of the last selection still holds.
    const Case cases[] = {{0, true, true}, {2, true, false}, {4, true, true}, {-1, false, true}};
    for (const Case& c : cases) {
        leftClick(c.row < 0 ? QPoint(cellCentre(0, 2).x(), view.viewport()->height() - 5)
                            : cellCentre(c.row, 2));
        EXPECT_EQ(menuStates(), std::make_pair(c.deleteOn, c.insertOn)) << "row " << c.row;
    }
}

TEST_F(SectionDataView, DeleteAndInsertRebuildTheRows) {
    CProfile* p = open({4, 4, 4, 3, 4});
    leftClick(cellCentre(2, 2));
    fixtures::NoticeRecorder told(doc);
    std::unique_ptr<QMenu> menu(view.createContextMenu(nullptr));
    menu->actions()[0]->trigger(); // 删除测点
    ASSERT_EQ(view.model()->rowCount(), 4);
    EXPECT_EQ(p->pointCount(), 4);
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(text(r, 1), QString::asprintf("%03d", r + 1));
    EXPECT_EQ(text(2, 6), "3.000"); // the former fourth point moved up
    EXPECT_EQ(told.texts(), (std::vector<std::string>{"Modified true", "PointsDeleted 2+1"}))
        << "through the document, for the other panes too";
    EXPECT_EQ(view.currentIndex().row(), 2) << "the current point's row again";

    leftClick(cellCentre(3, 2)); // the last point: insertion appends a copy
    view.insertAtCurrentPoint();
    ASSERT_EQ(view.model()->rowCount(), 5);
    EXPECT_EQ(text(4, 1), "005");
    EXPECT_EQ(text(4, 4), text(3, 4));
    EXPECT_TRUE(doc.isModified());
}

// An edit's notice refills the rows it names, then the recomputation all rows once.
TEST_F(SectionDataView, AnEditRefillsItsRowsThenEveryRowOnce) {
    CProfile* p = open({4, 4, 4, 4, 4, 4});
    QSignalSpy changed(view.model(), &QAbstractItemModel::dataChanged);
    struct Case {
        int first;
        std::vector<float> times;
        int from, to; // the rows of the first refill
    };
    const Case cases[] = {{0, {100}, 0, 0}, {2, {110, 120, 130}, 2, 4}, {4, {140, 150, 160}, 4, 5}};
    for (const Case& c : cases) {
        changed.clear();
        p->setPointSoundTimes(c.first, c.times);
        ASSERT_EQ(changed.size(), 2) << c.first;
        EXPECT_EQ(changed[0][0].toModelIndex().row(), c.from);
        EXPECT_EQ(changed[0][1].toModelIndex().row(), c.to);
        EXPECT_EQ(changed[1][0].toModelIndex().row(), 0);
        EXPECT_EQ(changed[1][1].toModelIndex().row(), 5);
    }
}

TEST_F(SectionDataView, ALoadIsOneResetAndAnEditNoReset) {
    QSignalSpy resets(view.model(), &QAbstractItemModel::modelReset);
    QSignalSpy inserted(view.model(), &QAbstractItemModel::rowsInserted);
    std::vector<float> many(3000, 4.0f);
    CProfile* p = open(many);
    EXPECT_EQ(view.model()->rowCount(), 3000);
    EXPECT_EQ(resets.size(), 1);
    EXPECT_EQ(inserted.size(), 0);
    QSignalSpy changed(view.model(), &QAbstractItemModel::dataChanged);
    p->setPointSoundTime(10, 300.0f);
    EXPECT_EQ(resets.size(), 1);
    // The edited row, then every row once for the recomputation.
    ASSERT_EQ(changed.size(), 2);
    EXPECT_EQ(changed[1][1].toModelIndex().row(), 2999);
    // Another file of the same size needs no reset either: one refill shows its own values.
    std::vector<float> other(3000, 5.0f);
    changed.clear();
    open(other, "u.CS");
    EXPECT_EQ(resets.size(), 1);
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(text(10, 6), "5.000");
}
