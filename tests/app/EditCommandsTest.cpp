// The window's 撤销 / 重做 and 自动判读首波: the menu items name their step and are greyed
// without one, the keys reach the document from anywhere but a field that has its own typing
// to take back, the pick marks its doubtful points orange and says so in the status bar, and
// an analysis file left out at a load is told.

#include <QAbstractItemModel>
#include <QApplication>
#include <QLineEdit>
#include <QStatusBar>
#include <QTest>
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "CMainFrame.h"
#include "CParaView.h"
#include "CSectionDataModel.h"
#include "CSectionDataView.h"
#include "CVardexDoc.h"
#include "CommandIds.h"
#include "EditCommands.h"
#include "ParaViewLayout.h"
#include "Simulator.h"
#include "WaveTrain.h"

using namespace vardex;
using vardex::apptest::MessageRecorder;
using vardex::apptest::ScratchSettings;

namespace {

class EditWindow : public ::testing::Test {
protected:
    EditWindow() {
        SimulationOptions o;
        o.points = 50;
        o.seed = 5;
        o.noise = 12;
        o.missing = 2;
        path = dir.file("pile.CS");
        EXPECT_TRUE(writeProfile(simulateProfile(o), path).ok());
        frame = std::make_unique<CMainFrame>(doc);
        frame->resize(1600, 1000);
        frame->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        frame->editCommands().setAutoPickAsk([this](QWidget*, int points, int hand) {
            asked.push_back({points, hand});
            return answer;
        });
    }
    bool open() { return frame->documentCommands().openDocumentFile(QString::fromStdString(path)); }
    QAction* action(int id) const { return frame->commandAction(id); }
    QLineEdit* field(int id) const {
        return qobject_cast<QLineEdit*>(frame->paraView()->control(id));
    }
    void settle() {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }

    ScratchSettings scratch;
    MessageRecorder messages;
    TempDir dir;
    std::string path;
    CVardexDoc doc;
    std::unique_ptr<CMainFrame> frame;
    std::vector<std::pair<int, int>> asked;
    std::optional<EditCommands::AutoPickChoice> answer = EditCommands::AutoPickChoice{};
};

} // namespace

TEST_F(EditWindow, UndoAndRedoNameTheirStepAndFollowTheKeys) {
    QAction* undo = action(cmd::EditUndo);
    QAction* redo = action(cmd::EditRedo);
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());
    EXPECT_EQ(redo->shortcuts(),
              (QList<QKeySequence>{QKeySequence("Ctrl+Y"), QKeySequence("Ctrl+Shift+Z")}));
    ASSERT_TRUE(open());
    EXPECT_FALSE(undo->isEnabled());

    const float was = doc.currentProfile()->points()[11].soundTime;
    doc.setPointValue(11, PointField::SoundTime, 150.0f);
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_EQ(undo->text(), "撤销 修改声时 (测点 12)\tCtrl+Z");
    EXPECT_EQ(undo->toolTip(), "撤销 修改声时 (测点 12)");
    EXPECT_TRUE(frame->isWindowModified());

    // The keys with the table focused.
    frame->sectionDataView()->setFocus();
    settle();
    QTest::keyClick(frame->sectionDataView(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(doc.currentProfile()->points()[11].soundTime, was);
    EXPECT_FALSE(frame->isWindowModified());
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_EQ(redo->text(), "重做 修改声时 (测点 12)\tCtrl+Y");
    EXPECT_EQ(frame->sectionDataView()->model()->index(11, 4).data().toString(),
              QString::number(was, 'f', 2));
    QTest::keyClick(frame->sectionDataView(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(doc.currentProfile()->points()[11].soundTime, 150.0f);
    QTest::keyClick(frame->sectionDataView(), Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(frame->sectionDataView(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(doc.currentProfile()->points()[11].soundTime, 150.0f);
    EXPECT_TRUE(frame->isWindowModified());

    // Another file: nothing to undo.
    messages.answer = SaveChoice::Discard;
    ASSERT_TRUE(open());
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());
    EXPECT_EQ(undo->text(), "撤销\tCtrl+Z");
}

// In a panel field being typed in, Ctrl+Z takes back the typing first (the field's own undo,
// which also puts the stored value back); once the field has nothing of its own, the
// document's step before it. Undo rewrites the focused field too.
TEST_F(EditWindow, CtrlZInAFieldTakesBackItsTypingFirst) {
    ASSERT_TRUE(open());
    doc.setPointValue(3, PointField::Amplitude, 40.0f);
    QLineEdit* distance = field(paraview::kDistance);
    const QString stored = distance->text();
    const int mm = doc.currentProfile()->distance();
    distance->setFocus();
    settle();
    ASSERT_TRUE(distance->hasFocus());
    distance->end(false);
    QTest::keyClicks(distance, "5");
    EXPECT_EQ(doc.currentProfile()->distance(), mm * 10 + 5);
    EXPECT_EQ(doc.undoName(), "修改测距");

    QTest::keyClick(distance, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(distance->text(), stored);
    EXPECT_EQ(doc.currentProfile()->distance(), mm);
    EXPECT_EQ(doc.undoName(), "修改幅值 (测点 4)"); // the typing left no step

    QTest::keyClick(distance, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_NE(doc.currentProfile()->points()[3].amplitude, 40.0f);
    EXPECT_FALSE(doc.canUndo());

    // A finished edit of the field is one step, undone with the field still focused.
    distance->selectAll();
    QTest::keyClicks(distance, "321");
    QTest::keyClick(distance, Qt::Key_Return);
    EXPECT_EQ(doc.currentProfile()->distance(), 321);
    EXPECT_EQ(doc.history().stepCount(), 1u);
    ASSERT_TRUE(distance->hasFocus());
    frame->triggerCommand(cmd::EditUndo);
    EXPECT_EQ(doc.currentProfile()->distance(), mm);
    EXPECT_EQ(distance->text(), stored);
}

// The pick of every point, or of the rows selected; the doubtful points orange in the table
// and the status bar's line; hand picks stay unless the dialog says otherwise; one step.
TEST_F(EditWindow, AutomaticPickMarksItsPointsInOneStep) {
    ASSERT_TRUE(open());
    doc.pickArrivalByHand(0, 80.0f);
    ASSERT_TRUE(frame->triggerCommand(cmd::AutoPick));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], std::make_pair(50, 1));
    const CProfile& p = *doc.currentProfile();
    int review = 0, noSignal = 0;
    QAbstractItemModel* model = frame->sectionDataView()->model();
    for (int i = 0; i < 50; ++i) {
        const MeasPoint& m = p.points()[std::size_t(i)];
        review += m.pickStatus == PickStatus::Unreliable;
        noSignal += m.pickStatus == PickStatus::NoSignal;
        const QColor cell = model->index(i, 1).data(Qt::BackgroundRole).value<QBrush>().color();
        EXPECT_EQ(cell == pickReviewColour(), needsReview(m)) << i;
    }
    EXPECT_GE(noSignal, 2);
    EXPECT_EQ(frame->statusBar()->currentMessage(),
              QStringLiteral(
                  "自动判读: 49 个测点, %1 个需复核, %2 个无信号, 1 个手动判读的测点未重新判读")
                  .arg(review)
                  .arg(noSignal));
    EXPECT_EQ(p.points()[0].soundTime, 80.0f);
    EXPECT_EQ(doc.undoName(), "自动判读首波 (49 个测点)");

    // Several rows selected: those, the hand pick among them when asked for.
    answer = EditCommands::AutoPickChoice{true};
    QItemSelectionModel* selection = frame->sectionDataView()->selectionModel();
    selection->select(QItemSelection(model->index(0, 2), model->index(2, 4)),
                      QItemSelectionModel::ClearAndSelect);
    ASSERT_TRUE(frame->triggerCommand(cmd::AutoPick));
    EXPECT_EQ(asked.back(), std::make_pair(3, 1));
    EXPECT_EQ(doc.undoName(), "自动判读首波 (3 个测点)");
    EXPECT_NE(p.points()[0].arrivalOrigin, ArrivalOrigin::Hand);

    // Cancelled: nothing.
    answer.reset();
    const std::size_t steps = doc.history().stepCount();
    EXPECT_TRUE(frame->triggerCommand(cmd::AutoPick));
    EXPECT_EQ(doc.history().stepCount(), steps);

    // Two undos give the hand pick back, unflagged.
    frame->triggerCommand(cmd::EditUndo);
    frame->triggerCommand(cmd::EditUndo);
    EXPECT_EQ(p.points()[0].soundTime, 80.0f);
    for (int i = 0; i < 50; ++i)
        EXPECT_NE(model->index(i, 1).data(Qt::BackgroundRole).value<QBrush>().color(),
                  pickReviewColour());
}

// An analysis file that is not the raw file's: the raw file opens, and the user reads why
// the decisions are not there, in a box and in the status bar.
TEST_F(EditWindow, AnAnalysisFileLeftOutIsTold) {
    TempDir::write(path + ".vardex", {'n', 'o', 't', ' ', 'j', 's', 'o', 'n'});
    ASSERT_TRUE(open());
    EXPECT_NE(doc.currentProfile(), nullptr);
    ASSERT_EQ(messages.count(MessageKind::Warning), 1);
    EXPECT_TRUE(messages.shown.back().text.contains("分析文件已损坏"));
    EXPECT_TRUE(frame->statusBar()->currentMessage().contains("分析文件已损坏"));
}
