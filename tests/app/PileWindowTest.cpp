// A pile of several profiles in the window: opened together (the dialog, the seventh file
// refused), the offer of a pile's other profiles once, the profile strip choosing the
// profile every pane shows, File > Save of every modified profile, and the 桩身完整性 page:
// a click on a curve, the engineer's severities and class changing the verdict and coming
// back after a save and a reopen.

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "CMainFrame.h"
#include "CPageTabs.h"
#include "CParaView.h"
#include "CPileView.h"
#include "CProfileStrip.h"
#include "CSectionDataView.h"
#include "CVardexDoc.h"
#include "CVardexView.h"
#include "CWSView.h"
#include "CommandIds.h"
#include "ParaViewLayout.h"
#include "PileFolder.h"
#include "ProfileBuilder.h"
#include "TextFormat.h"

using namespace vardex;
using vardex::apptest::MessageRecorder;
using vardex::apptest::ScratchSettings;

namespace {

QString qpath(const std::string& path) {
    return QString::fromStdString(path);
}

class PileWindow : public ::testing::Test {
protected:
    PileWindow() {
        PileSimulationOptions options;
        options.points = 40;
        options.defects = 0; // sound concrete: class I until the engineer says otherwise
        options.seed = 5;
        pile = fixtures::writeSimulatedPile(dir, 4, options);
        EXPECT_EQ(pile.paths.size(), 6u);
        frame = std::make_unique<CMainFrame>(doc);
        frame->resize(1600, 1000);
        frame->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    }
    DocumentCommands& commands() { return frame->documentCommands(); }
    // Opens the whole pile through File > 打开桩的多个剖面..., its files chosen in reverse.
    void openPile() {
        QStringList chosen;
        for (auto it = pile.paths.rbegin(); it != pile.paths.rend(); ++it)
            chosen.append(qpath(*it));
        commands().setFileChooser([chosen](QWidget*, const QString&) { return chosen; });
        ASSERT_TRUE(frame->triggerCommand(cmd::FileOpenPile));
        ASSERT_EQ(doc.profileCount(), 6);
    }
    CPileView* page() { return frame->reportView()->pilePage(); }
    void showPage() {
        frame->reportView()->pageTabs()->activate(page());
        QApplication::processEvents();
    }
    // Where line k of profile j lies on the page's velocity curve.
    QPointF onCurve(int j, int k) {
        const std::shared_ptr<const PileResult> result = page()->result();
        const PileCurves curves(*result);
        const PileCurvesLayout layout =
            curves.layout(QRectF(page()->curvesArea()->rect()), PileCurvesStyle::screen());
        const QRectF panel = layout.profiles[std::size_t(j)].panels[0];
        return {panel.center().x(),
                layout.yOf(result->profiles[std::size_t(j)].lines[std::size_t(k)].depth)};
    }
    QString panelText(int id) const {
        return qobject_cast<QLineEdit*>(frame->paraView()->control(id))->text();
    }

    ScratchSettings scratch;
    TempDir dir;
    MessageRecorder messages;
    fixtures::PileFolder pile;
    CVardexDoc doc;
    std::unique_ptr<CMainFrame> frame;
};

} // namespace

TEST_F(PileWindow, SeveralFilesOpenAsOnePileInTheOrderOfTheirTubesAndASeventhIsRefused) {
    openPile();
    const char* order[] = {"1-2", "1-3", "1-4", "2-3", "2-4", "3-4"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(doc.profilePath(i), pile.paths[std::size_t(i)]);
        EXPECT_EQ(frame->profileStrip()->tabText(i), order[i]);
        EXPECT_EQ(doc.profileAt(i)->currentPoint(), 0);
    }
    EXPECT_EQ(doc.currentProfileIndex(), 0);
    EXPECT_TRUE(frame->profileStrip()->isVisible());
    EXPECT_TRUE(frame->windowTitle().startsWith(qpath(pile.pile.pile) + "[*] - "));
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(messages.yesNoQuestions.empty()) << "a pile opened whole is not offered";

    // A seventh file: the six of the pile open, the seventh is named in a message.
    const std::string seventh = dir.file("other.CS");
    ASSERT_TRUE(writeProfile(fixtures::profileWithVelocities({4, 4, 4}), seventh).ok());
    QStringList seven;
    for (const std::string& path : pile.paths)
        seven.append(qpath(path));
    seven.append(qpath(seventh));
    ASSERT_TRUE(commands().openPileFiles(seven));
    EXPECT_EQ(doc.profileCount(), 6);
    ASSERT_EQ(messages.count(MessageKind::Warning), 1);
    EXPECT_TRUE(messages.shown.back().text.contains("最多同时打开 6 个剖面"));
    EXPECT_TRUE(messages.shown.back().text.contains("other.CS"));

    // One file of the list alone, as before.
    ASSERT_TRUE(commands().loadFromList(qpath(pile.paths[3])));
    EXPECT_EQ(doc.profileCount(), 1);
    EXPECT_FALSE(frame->profileStrip()->isVisible());
    EXPECT_EQ(frame->windowTitle().left(frame->windowTitle().indexOf("[*]")),
              qpath(pile.paths[3]).section('/', -1));
}

TEST_F(PileWindow, OneFileOfAPileOffersItsOtherProfilesOncePerPile) {
    messages.yes = false;
    ASSERT_TRUE(commands().openDocumentFile(qpath(pile.paths[2])));
    ASSERT_EQ(messages.yesNoQuestions, QStringList{"同一桩还有 5 个剖面文件, 一起打开?"});
    EXPECT_EQ(doc.profileCount(), 1);
    // Not again for the same pile: neither at File > Open nor at a pick in the list.
    ASSERT_TRUE(commands().openDocumentFile(qpath(pile.paths[0])));
    ASSERT_TRUE(commands().loadFromList(qpath(pile.paths[4])));
    EXPECT_EQ(messages.yesNoQuestions.size(), 1);
    EXPECT_EQ(doc.profileCount(), 1);

    // Another session, and 是: the whole pile in tube order, the opened file current.
    CVardexDoc other;
    CMainFrame second(other);
    messages.yes = true;
    ASSERT_TRUE(second.documentCommands().openDocumentFile(qpath(pile.paths[2])));
    EXPECT_EQ(messages.yesNoQuestions.size(), 2);
    ASSERT_EQ(other.profileCount(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(other.profilePath(i), pile.paths[std::size_t(i)]);
    EXPECT_EQ(other.currentProfileIndex(), 2);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(PileWindow, TheStripChoosesTheProfileEveryPaneShows) {
    openPile();
    for (int i = 0; i < 6; ++i)
        doc.profileAt(i)->selectPoint(i + 1);
    for (int i : {3, 0, 5, 1}) {
        SCOPED_TRACE(i);
        frame->profileStrip()->setCurrentIndex(i);
        QApplication::processEvents();
        ASSERT_EQ(doc.currentProfileIndex(), i);
        const CProfile& p = *doc.profileAt(i);
        const MeasPoint& point = p.points()[std::size_t(i + 1)];
        // The table: this profile's rows, its current point's row current.
        QAbstractItemModel* model = frame->sectionDataView()->model();
        EXPECT_EQ(model->data(model->index(0, 4)).toString(),
                  QString::fromStdString(formatFixed(p.points()[0].soundTime, 2)));
        EXPECT_EQ(frame->sectionDataView()->currentIndex().row(), i + 1);
        // The panel: this profile's fields and its current point's read-outs.
        EXPECT_EQ(panelText(paraview::kMemberName), QString::fromStdString(p.memberName()));
        EXPECT_EQ(panelText(paraview::kPointTime),
                  QString::fromStdString(formatFixed(point.soundTime, 2)));
        // The wave train: the red row is this profile's current point.
        CWSView* train = frame->reportView()->wavePage();
        const int y = 20 * (i + 1) + 10 - train->verticalScrollBar()->value();
        EXPECT_EQ(train->viewport()->grab().toImage().pixel(300, y), qRgb(255, 0, 0));
    }
    // A modified profile is marked in its tab.
    doc.selectPoint(0);
    doc.setPointValue(0, PointField::SoundTime, 150.0f);
    EXPECT_EQ(frame->profileStrip()->tabText(1), "1-3 *");
    EXPECT_EQ(frame->profileStrip()->tabText(0), "1-2");
}

TEST_F(PileWindow, SaveWritesEveryModifiedProfileAndAsksPerChangedFile) {
    openPile();
    auto bytes = [](const std::string& path) { return TempDir::read(path); };
    std::vector<std::vector<std::uint8_t>> before;
    for (const std::string& path : pile.paths)
        before.push_back(bytes(path));
    for (int i : {1, 4}) {
        doc.selectProfile(i);
        doc.setPointValue(2, PointField::SoundTime, 150.0f + float(i));
    }
    ASSERT_TRUE(commands().saveDocument());
    EXPECT_FALSE(doc.isModified());
    for (int i = 0; i < 6; ++i) {
        CProfile back;
        ASSERT_TRUE(readProfile(back, pile.paths[std::size_t(i)]).loaded);
        if (i == 1 || i == 4)
            EXPECT_FLOAT_EQ(back.points()[2].soundTime, 150.0f + float(i)) << i;
        else
            EXPECT_EQ(bytes(pile.paths[std::size_t(i)]), before[std::size_t(i)]) << i;
    }
    EXPECT_TRUE(messages.yesNoQuestions.empty());

    // Profile 2-3 changed on disk meanwhile: its question names it; 否 leaves it, the other
    // modified profile is saved.
    for (int i : {0, 3}) {
        doc.selectProfile(i);
        doc.setPointValue(3, PointField::SoundTime, 160.0f);
    }
    std::vector<std::uint8_t> changed = bytes(pile.paths[3]);
    changed[200] ^= 1;
    TempDir::write(pile.paths[3], changed);
    messages.yes = false;
    EXPECT_FALSE(commands().saveDocument());
    ASSERT_EQ(messages.yesNoQuestions.size(), 1);
    EXPECT_TRUE(messages.yesNoQuestions[0].contains("2-3"));
    EXPECT_TRUE(messages.yesNoQuestions[0].contains(DocumentCommands::kChangedOnDiskQuestion));
    EXPECT_EQ(bytes(pile.paths[3]), changed);
    EXPECT_FALSE(doc.isProfileModified(0));
    EXPECT_TRUE(doc.isProfileModified(3));
}

TEST_F(PileWindow, AClickOnACurveMakesThatLineCurrentInItsProfile) {
    openPile();
    showPage();
    ASSERT_TRUE(page()->isVisible());
    for (auto [j, k] : {std::pair{4, 17}, std::pair{1, 3}, std::pair{5, 39}}) {
        SCOPED_TRACE(j);
        QTest::mouseClick(page()->curvesArea(), Qt::LeftButton, {}, onCurve(j, k).toPoint());
        EXPECT_EQ(doc.currentProfileIndex(), j);
        EXPECT_EQ(doc.currentProfile()->currentPoint(), k);
        EXPECT_EQ(frame->profileStrip()->currentIndex(), j);
        EXPECT_EQ(frame->sectionDataView()->currentIndex().row(), k);
    }
    // Outside the curves nothing changes.
    QTest::mouseClick(page()->curvesArea(), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(doc.currentProfileIndex(), 5);
}

TEST_F(PileWindow, TheEngineersSeveritiesAndClassChangeTheVerdictAndComeBackAfterASave) {
    openPile();
    showPage();
    ASSERT_EQ(page()->result()->suggestedClass, PileClass::I);

    // Three lines of 1-4 judged severe by hand, through the page's context menu: IV.
    auto choose = [&](int j, int k, const char* text) {
        std::unique_ptr<QMenu> menu = page()->lineMenu(onCurve(j, k));
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions())
            if (action->text() == QString::fromUtf8(text)) {
                action->trigger();
                return;
            }
        FAIL() << text;
    };
    choose(2, 20, "严重");
    EXPECT_EQ(doc.lineOverride(2, 20), LineSeverity::Severe);
    // Changes in a row are worked out once, at the next turn of the event loop.
    QApplication::processEvents();
    const int analyses = page()->analysisCount();
    for (int k : {21, 22})
        ASSERT_TRUE(doc.setLineOverride(2, k, LineSeverity::Severe));
    QApplication::processEvents();
    EXPECT_EQ(page()->analysisCount(), analyses + 1);
    std::shared_ptr<const PileResult> result = page()->result();
    EXPECT_EQ(result->suggestedClass, PileClass::IV);
    EXPECT_TRUE(result->profiles[2].lines[21].overridden);
    EXPECT_EQ(page()->suggestedClassLabel()->text(), "建议类别: Ⅳ类桩");
    EXPECT_EQ(frame->profileStrip()->tabText(2), "1-4 *");

    // The class by hand.
    page()->classChooser()->setCurrentIndex(3);
    emit page()->classChooser()->activated(3);
    EXPECT_EQ(page()->result()->finalClass, PileClass::III);
    EXPECT_TRUE(page()->result()->classSetByHand);
    EXPECT_TRUE(frame->windowTitle().contains("[*]"));
    EXPECT_TRUE(frame->isWindowModified());

    // Back to the criteria for one line: its menu offers 取消人工判定.
    std::unique_ptr<QMenu> menu = page()->lineMenu(onCurve(2, 20));
    ASSERT_NE(menu, nullptr);
    QAction* cancel = menu->actions().back();
    EXPECT_EQ(cancel->text(), "取消人工判定");
    EXPECT_TRUE(cancel->isEnabled());
    cancel->trigger();
    EXPECT_EQ(doc.lineOverride(2, 20), std::nullopt);

    ASSERT_TRUE(commands().saveDocument());
    const std::shared_ptr<const PileResult> saved = page()->result();

    CVardexDoc again;
    CMainFrame reopened(again);
    QStringList files;
    for (const std::string& path : pile.paths)
        files.append(qpath(path));
    ASSERT_TRUE(reopened.documentCommands().openPileFiles(files));
    CPileView* page2 = reopened.reportView()->pilePage();
    const std::shared_ptr<const PileResult> back = page2->result();
    EXPECT_EQ(back->finalClass, PileClass::III);
    EXPECT_EQ(back->suggestedClass, saved->suggestedClass);
    EXPECT_EQ(again.lineOverrides(2),
              (std::vector<LineOverride>{{21, LineSeverity::Severe}, {22, LineSeverity::Severe}}));
    EXPECT_EQ(page2->classChooser()->currentIndex(), 3);
}

TEST_F(PileWindow, TheEditMenuUndoesAndRedoesASeverityChosenOnThePage) {
    openPile();
    showPage();
    ASSERT_EQ(page()->result()->suggestedClass, PileClass::I);
    for (int k = 20; k < 23; ++k) {
        std::unique_ptr<QMenu> menu = page()->lineMenu(onCurve(2, k));
        ASSERT_NE(menu, nullptr);
        menu->actions()[4]->trigger(); // 严重 (after the section)
    }
    EXPECT_EQ(page()->result()->suggestedClass, PileClass::IV);
    QAction* undo = frame->commandAction(cmd::EditUndo);
    EXPECT_EQ(undo->text(), "撤销 修改异常程度 (1-4 剖面 测点 23)\tCtrl+Z");
    ASSERT_TRUE(frame->triggerCommand(cmd::EditUndo));
    QApplication::processEvents();
    EXPECT_EQ(doc.lineOverride(2, 22), std::nullopt);
    EXPECT_EQ(page()->result()->suggestedClass, PileClass::III); // two severe lines: no run
    ASSERT_TRUE(frame->triggerCommand(cmd::EditUndo));
    ASSERT_TRUE(frame->triggerCommand(cmd::EditUndo));
    QApplication::processEvents();
    EXPECT_TRUE(doc.lineOverrides(2).empty());
    EXPECT_EQ(page()->result()->suggestedClass, PileClass::I);
    EXPECT_FALSE(doc.isModified());
    EXPECT_EQ(frame->profileStrip()->tabText(2), "1-4");
    ASSERT_TRUE(frame->triggerCommand(cmd::EditRedo));
    QApplication::processEvents();
    EXPECT_EQ(doc.lineOverride(2, 20), LineSeverity::Severe);
    EXPECT_EQ(frame->profileStrip()->tabText(2), "1-4 *");
}
