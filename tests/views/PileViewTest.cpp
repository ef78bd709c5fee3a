// The 桩身完整性 page offscreen: one profile's own verdict, the curves painted by the shared
// renderer, the velocity critical value typed by hand (and refused when it is no velocity),
// the class chooser, and the settings dialog's fields, defaults and refusals.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

#include "CPileSettingsDlg.h"
#include "CPileView.h"
#include "CVardexDoc.h"
#include "Messages.h"
#include "PileFolder.h"

using namespace vardex;

namespace {

// Records the error texts shown while it exists. The member initialiser installs it as the message
// presenter and keeps the one it displaced, and the destructor puts that one back. Its scope
// therefore decides which messages are counted, and nested recorders must end in reverse order.
struct ErrorRecorder : MessagePresenter {
    QStringList errors;
    MessagePresenter* previous = installMessagePresenter(this);
    ~ErrorRecorder() override { installMessagePresenter(previous); }
    void show(QWidget*, MessageKind kind, const QString& text) override {
        // Other kinds of message are dropped, so a count of errors is not raised by notices.
        if (kind == MessageKind::Error)
            errors.append(text);
    }
};

class PileView : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp keeps the test body from running, so the tests can index the three
    // paths without checking them again.
    void SetUp() override {
        PileSimulationOptions options;
        options.points = 50;
        options.defects = 1;
        pile = fixtures::writeSimulatedPile(dir, 3, options);
        ASSERT_EQ(pile.paths.size(), 3u);
        view.resize(1240, 680);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    // The first file is opened as the document and the others are added to it, in that order.
    // Pending events are then handled before a test reads the page.
    void openAll() {
        ASSERT_TRUE(doc.OnOpenDocument(pile.paths[0]).loaded);
        for (std::size_t j = 1; j < pile.paths.size(); ++j)
            ASSERT_TRUE(doc.addProfile(pile.paths[j]).loaded);
        QApplication::processEvents();
    }
    // Replaces the text as a user would. Delete empties the field even when the new text is "",
    // for which keyClicks sends nothing, and Return ends the edit.
    void type(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    // Members are destroyed in reverse order: the view goes before the document it was built on,
    // and the folder goes last.
    TempDir dir;
    fixtures::PileFolder pile;
    CVardexDoc doc;
    CPileView view{doc};
};

// How much of an image is coloured (neither white nor grey).
int colouredPixels(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) {
            const QColor c = image.pixelColor(x, y);
            // Grey and white have equal channels and give 0. A red of (200, 40, 40) gives 160 and
            // counts. With every second pixel sampled both ways, a result of 500 stands for about
            // 2000 pixels on screen.
            n += std::max({c.red(), c.green(), c.blue()}) -
                     std::min({c.red(), c.green(), c.blue()}) >
                 50;
        }
    return n;
}

} // namespace

TEST_F(PileView, OneProfileShowsItsOwnVerdictAndThePileAllOfThem) {
    EXPECT_EQ(view.result(), nullptr);
    EXPECT_FALSE(view.classChooser()->isEnabled());
    EXPECT_EQ(colouredPixels(view.curvesArea()->grab().toImage()), 0);

    ASSERT_TRUE(doc.OnOpenDocument(pile.paths[1]).loaded);
    QApplication::processEvents();
    std::shared_ptr<const PileResult> result = view.result();
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->profiles.size(), 1u);
    EXPECT_EQ(result->profiles[0].name, "1-3");
    EXPECT_TRUE(view.classChooser()->isEnabled());
    EXPECT_EQ(view.suggestedClassLabel()->text(),
              QStringLiteral("建议类别: ") + QString::fromUtf8(classLabel(result->suggestedClass)));
    EXPECT_GT(colouredPixels(view.curvesArea()->grab().toImage()), 500);

    ASSERT_TRUE(doc.addProfile(pile.paths[0]).loaded);
    ASSERT_TRUE(doc.addProfile(pile.paths[2]).loaded);
    QApplication::processEvents();
    EXPECT_EQ(view.result()->profiles.size(), 3u);
    // The placeholder tells the computed value while none is typed.
    EXPECT_TRUE(view.velocityCriticalEdit()->placeholderText().startsWith("自动 ("));
}

TEST_F(PileView, AVelocityCriticalValueAndAClassByHand) {
    openAll();
    // Installed after the files are open, so only errors from the typing below are counted.
    ErrorRecorder messages;
    type(view.velocityCriticalEdit(), "3.85");
    EXPECT_EQ(doc.pileDecisions().velocityCritical, 3.85);
    EXPECT_EQ(view.result()->velocityCriticalSource, VelocityCriticalSource::Hand);
    EXPECT_EQ(view.velocityCriticalEdit()->text(), "3.850");

    // Not a number, negative and zero: each is refused with one error, and the field returns to
    // the stored 3.850.
    for (const char* bad : {"abc", "-2", "0"}) {
        type(view.velocityCriticalEdit(), bad);
        EXPECT_EQ(doc.pileDecisions().velocityCritical, 3.85) << bad;
        EXPECT_EQ(view.velocityCriticalEdit()->text(), "3.850") << bad;
    }
    EXPECT_EQ(messages.errors.size(), 3);
    // Empty is a valid entry, unlike the three above: it removes the typed value.
    type(view.velocityCriticalEdit(), "");
    EXPECT_EQ(doc.pileDecisions().velocityCritical, std::nullopt);

    QComboBox* chooser = view.classChooser();
    ASSERT_EQ(chooser->count(), 5);
    chooser->setCurrentIndex(4);
    // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the test
    // emits it. Entry 0 means no class by hand; entry 4 is class IV.
    emit chooser->activated(4);
    EXPECT_EQ(doc.pileDecisions().finalClass, PileClass::IV);
    EXPECT_EQ(view.result()->finalClass, PileClass::IV);
    chooser->setCurrentIndex(0);
    emit chooser->activated(0);
    EXPECT_EQ(doc.pileDecisions().finalClass, std::nullopt);
    // The document's decisions show in the controls, whoever made them.
    ASSERT_TRUE(doc.setPileFinalClass(PileClass::II));
    QApplication::processEvents();
    EXPECT_EQ(chooser->currentIndex(), 2);
}

TEST(PileSettingsDialog, ShowsTheSettingsGivesThemBackAndRefusesWhatTheCriteriaCannotUse) {
    PileSettings given;
    given.lowVelocity = 3.4;
    given.runLines = 4;
    given.psdCriterion = true;
    given.psdThreshold = 350;
    given.psdSeverity = LineSeverity::Obvious;
    CPileSettingsDlg dialog(given);
    EXPECT_EQ(dialog.lowVelocityEdit()->text(), "3.400");
    EXPECT_EQ(dialog.coreVelocityEdit()->text(), "");
    EXPECT_TRUE(dialog.psdThresholdBox()->isEnabled());
    EXPECT_EQ(dialog.settings(), given);

    dialog.coreVelocityEdit()->setText("4.6");
    dialog.severeDbBox()->setValue(15);
    // Copied from the given settings, so the comparison also shows that the two edits left the
    // other fields alone.
    PileSettings changed = given;
    changed.coreVelocity = 4.6;
    changed.severeDb = 15;
    EXPECT_EQ(dialog.settings(), changed);

    struct Bad {
        const char* what;
        std::function<void()> set;
        const char* says;
    } cases[] = {
        {"a text for v_L", [&] { dialog.lowVelocityEdit()->setText("快"); }, "声速低限值"},
        {"v_L above v_p", [&] { dialog.lowVelocityEdit()->setText("4.8"); }, "声速低限值须小于"},
        {"severe ratio above obvious", [&] { dialog.severeRatioBox()->setValue(0.97); },
         "声速比值"},
        {"severe dB below obvious", [&] { dialog.severeDbBox()->setValue(3); }, "波幅下降值"},
    };
    for (const Bad& c : cases) {
        // Starts each case from valid fields, so a bad value from the case before cannot cause the
        // refusal. The core velocity is 4.6 here, which makes 4.8 too high for v_L.
        dialog.setFields(changed);
        c.set();
        QString why;
        EXPECT_EQ(dialog.settings(&why), std::nullopt) << c.what;
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.says))) << c.what << why.toStdString();
        dialog.accept(); // stays open with the reason
        EXPECT_NE(dialog.result(), QDialog::Accepted) << c.what;
        // The dialog is never shown, so isVisible would be false either way; isHidden tells
        // whether the label itself was hidden.
        EXPECT_FALSE(dialog.messageLabel()->isHidden()) << c.what;
    }

    // 恢复默认: every field back to the defaults.
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        if (button->text() == "恢复默认")
            button->click();
    EXPECT_EQ(dialog.settings(), PileSettings{});
    EXPECT_FALSE(dialog.psdThresholdBox()->isEnabled());
}
