// The parameter panel on a loaded document, following the document's notices: formats,
// editable states by mode, typed values, the date, the file list, the read-outs and the
// analysis area's buttons.

#include <cmath>

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "CParaView.h"
#include "CSingleWaveCtrl.h"
#include "CVardexDoc.h"
#include "DialogDatePicker.h"
#include "Messages.h"
#include "ParaViewLayout.h"
#include "ProfileBuilder.h"
#include "RawFile.h"
#include "TempDir.h"

using namespace vardex;
using namespace vardex::paraview;

namespace {

struct TestFile {
    int points = 25;
    int columns = 1;
    int periodCode = 3;
    int voltage = 500;
    int judgeMode = 0;
    const char* date = "2008年03月05日";
};

struct Panel {
    TempDir dir;
    CVardexDoc doc;
    CParaView panel{doc};

    Panel() { panel.resize(360, 700); }
    std::string write(const TestFile& f, const std::string& name = "pile.CS") {
        std::vector<float> velocities(std::size_t(f.points), 4.0f);
        if (velocities.size() > 3)
            velocities[3] = 3.0f; // one low point, abnormal
        CProfile p = fixtures::profileWithVelocities(velocities, 280, f.columns);
        ProfileHeader& h = p.mutableHeader();
        h.samplingPeriodCode = std::int16_t(f.periodCode);
        h.transmitVoltage = std::int16_t(f.voltage);
        h.judgeMode = std::int16_t(f.judgeMode);
        h.velocityObviousAbnormal = 3.5f;
        h.amplitudeObviousAbnormal = 60.0f;
        p.setProjectName("桩基工程");
        p.setMemberName("1号桩");
        p.setTestDate(f.date);
        for (int i = 0; i < f.points; ++i)
            p.editablePoint(i)->frequency = 40.0f + float(i);
        std::string path = dir.file(name);
        writeProfile(p, path);
        return path;
    }
    void open(const TestFile& f = {}) { doc.OnOpenDocument(write(f)); }

    CProfile& profile() { return *doc.currentProfile(); }
    QLineEdit* edit(int id) { return qobject_cast<QLineEdit*>(panel.control(id)); }
    QString text(int id) {
        if (auto* e = edit(id))
            return e->text();
        if (auto* l = qobject_cast<QLabel*>(panel.control(id)))
            return l->text();
        return "?";
    }
    QAbstractButton* button(int id) { return qobject_cast<QAbstractButton*>(panel.control(id)); }
    DialogDatePicker* picker() { return qobject_cast<DialogDatePicker*>(panel.control(kTestDate)); }
    QListWidget* list() { return qobject_cast<QListWidget*>(panel.control(kFileList)); }

    // Gives the field the keyboard focus in an active window and types into it, as a user
    // does (select all first, so the text replaces the old one).
    void type(int id, const QString& keys) {
        panel.show();
        panel.activateWindow();
        QApplication::setActiveWindow(&panel);
        QLineEdit* e = edit(id);
        e->setFocus(Qt::OtherFocusReason);
        e->selectAll();
        QTest::keyClicks(e, keys);
    }
};

} // namespace

TEST(ParaViewTest, ShowsTheParametersAndStatisticsInTheirFormats) {
    struct {
        TestFile file;
        const char *period, *voltage, *count, *kind;
    } cases[] = {
        {{25, 1, 3, 500}, "0.40us", "500V", "共25个测点", "单列测试"},
        {{24, 3, 7, 1000}, "6.40us", "1000V", "共24个测点", "网格测试"},
        {{1, 0, 0, 0}, "0.05us", "0V", "共1个测点", "单列测试"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        Panel t;
        t.open(c.file);
        EXPECT_EQ(t.text(kSamplingPeriod), QString::fromUtf8(c.period));
        EXPECT_EQ(t.text(kTransmitVoltage), QString::fromUtf8(c.voltage));
        EXPECT_EQ(t.text(kPointCountText), QString::fromUtf8(c.count));
        EXPECT_EQ(t.text(kTestKindText), QString::fromUtf8(c.kind));
        EXPECT_EQ(t.text(kProjectName), QStringLiteral("桩基工程"));
        EXPECT_EQ(t.text(kMemberName), QStringLiteral("1号桩"));
        EXPECT_EQ(t.text(kDistance), "280");
        EXPECT_EQ(t.text(kTimeCorrection), "0.00");
        EXPECT_EQ(t.text(kVelocityObviousAbnormal), "3.500");
        EXPECT_EQ(t.text(kAmplitudeObviousAbnormal), "60.000");
        EXPECT_EQ(t.picker()->date(), QDate(2008, 3, 5));
    }

    // Every statistics cell with two decimals, the frequency 临界值 from the value stored
    // first in its block.
    Panel t;
    t.open();
    const ProfileStats& s = t.profile().stats();
    ASSERT_NE(s.frequencyCritical, s.frequencyMean);
    const float values[3][5] = {
        {s.velocityMean, s.velocityStdDev, s.velocityCv, s.velocityCritical, s.velocityAdjacent},
        {s.amplitudeMean, s.amplitudeStdDev, s.amplitudeCv, s.amplitudeCritical,
         s.amplitudeAdjacent},
        {s.frequencyMean, s.frequencyStdDev, s.frequencyCv, s.frequencyCritical,
         s.frequencyAdjacent},
    };
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(t.text(kStatisticsCells[r][c]), QString::asprintf("%.2f", values[r][c]))
                << r << " " << c;
    EXPECT_EQ(t.text(kFrequencyMean), "52.00"); // 40 .. 64 kHz
}

TEST(ParaViewTest, ModeDecidesWhichCellsTakeTyping) {
    const int importedCells[] = {kVelocityCritical, kAmplitudeCritical, kVelocityAdjacent,
                                 kAmplitudeAdjacent};
    const int builtInCells[] = {kVelocityObviousAbnormal, kAmplitudeObviousAbnormal};
    const int alwaysReadOnly[] = {
        kVelocityMean,      kVelocityStdDev, kVelocityCv,      kAmplitudeMean, kAmplitudeStdDev,
        kAmplitudeCv,       kFrequencyMean,  kFrequencyStdDev, kFrequencyCv,   kFrequencyCritical,
        kFrequencyAdjacent, kSamplingPeriod, kTransmitVoltage, kPointLabel,    kPointTime};
    Panel t;
    auto expectMode = [&](bool imported) {
        for (int id : importedCells)
            EXPECT_EQ(t.edit(id)->isReadOnly(), !imported) << id;
        for (int id : builtInCells)
            EXPECT_EQ(t.edit(id)->isReadOnly(), imported) << id;
        for (int id : alwaysReadOnly)
            EXPECT_TRUE(t.edit(id)->isReadOnly()) << id;
    };

    // Without a test a click switches the states and changes nothing else.
    t.button(kImportedMode)->click();
    expectMode(true);

    t.open();
    expectMode(false);
    EXPECT_TRUE(t.button(kBuiltInMode)->isChecked());
    t.button(kImportedMode)->click();
    EXPECT_EQ(t.profile().judgeMode(), 1);
    expectMode(true);
    EXPECT_FALSE(t.button(kBuiltInMode)->isChecked());

    // Typed critical value in imported mode: stored, the means stay.
    float mean = t.profile().stats().velocityMean;
    t.type(kVelocityCritical, "3.8");
    EXPECT_FLOAT_EQ(t.profile().stats().velocityCritical, 3.8f);
    EXPECT_EQ(t.profile().stats().velocityMean, mean);

    // Back to 内定: the computed critical value replaces the typed one.
    t.button(kBuiltInMode)->click();
    EXPECT_EQ(t.profile().judgeMode(), 0);
    expectMode(false);
    EXPECT_NE(t.profile().stats().velocityCritical, 3.8f);
    EXPECT_EQ(t.text(kVelocityCritical),
              QString::asprintf("%.2f", t.profile().stats().velocityCritical));

    // A file stored in imported mode opens with 引入 checked.
    Panel u;
    TestFile f;
    f.judgeMode = 1;
    u.open(f);
    EXPECT_TRUE(u.button(kImportedMode)->isChecked());
    for (int id : importedCells)
        EXPECT_FALSE(u.edit(id)->isReadOnly());
}

TEST(ParaViewTest, TypedNumbersApplyAtEveryKeyWithTheLenientRule) {
    struct {
        const char* keys;
        int distance;
    } cases[] = {{"12a", 12}, {"abc", 0}, {" 250", 250}, {"", 0}};
    for (auto c : cases) {
        SCOPED_TRACE(c.keys);
        Panel t;
        t.open();
        t.type(kDistance, c.keys);
        if (!*c.keys)
            t.edit(kDistance)->clear(); // an emptied field
        EXPECT_EQ(t.profile().distance(), c.distance);
        for (const MeasPoint& p : t.profile().points())
            ASSERT_EQ(p.distance, c.distance);
        // The field keeps what was typed while it has the focus.
        EXPECT_EQ(t.text(kDistance), QString::fromUtf8(c.keys));
    }
}

TEST(ParaViewTest, CorrectionCanBeTypedAndIsFormattedWhenEditingEnds) {
    Panel t;
    t.open();
    const float before = t.profile().points()[0].soundTime;
    t.type(kTimeCorrection, "1.5");
    // Applied at once, not rewritten under the cursor ("1" would have become "1.00").
    EXPECT_FLOAT_EQ(t.profile().timeCorrection(), 1.5f);
    EXPECT_FLOAT_EQ(t.profile().points()[0].soundTime, before - 1.5f);
    EXPECT_EQ(t.text(kTimeCorrection), "1.5");
    // The other fields follow the recomputation meanwhile.
    EXPECT_EQ(t.text(kVelocityMean), QString::asprintf("%.2f", t.profile().stats().velocityMean));

    QTest::keyClick(t.edit(kTimeCorrection), Qt::Key_Return);
    EXPECT_EQ(t.text(kTimeCorrection), "1.50");

    // Focus leaving a field formats it too.
    t.type(kVelocityObviousAbnormal, "3.25x");
    EXPECT_FLOAT_EQ(t.profile().velocityObviousAbnormal(), 3.25f);
    t.edit(kDistance)->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(t.text(kVelocityObviousAbnormal), "3.250");
}

TEST(ParaViewTest, TextsAreStoredAsTypedAndCutToTheirField) {
    Panel t;
    t.open();
    t.type(kMemberName, "");
    t.edit(kMemberName)->insert(QStringLiteral("2号桩"));
    EXPECT_EQ(t.profile().memberName(), "2号桩");
    EXPECT_TRUE(t.profile().isModified());

    // 试块名称 holds 19 bytes: of 12 Chinese characters the field takes 9, and says why.
    t.type(kMemberName, "");
    t.edit(kMemberName)
        ->insert(QStringLiteral("一二三四五六七八九十百千")); // as an input method does
    EXPECT_EQ(t.text(kMemberName), QStringLiteral("一二三四五六七八九"));
    EXPECT_EQ(t.profile().memberName(), "一二三四五六七八九");
    EXPECT_TRUE(t.edit(kMemberName)->toolTip().contains("19"));
    QTest::keyClick(t.edit(kMemberName), Qt::Key_Return);
    EXPECT_EQ(t.text(kMemberName), QStringLiteral("一二三四五六七八九"));
    // The last byte takes one more Latin letter, nothing after it.
    QTest::keyClicks(t.edit(kMemberName), "ab");
    EXPECT_EQ(t.profile().memberName(), "一二三四五六七八九a");

    // A character GBK cannot hold never reaches the file (it would become "?").
    t.type(kProjectName, "");
    t.edit(kProjectName)->insert(QStringLiteral("桥😀墩"));
    EXPECT_EQ(t.text(kProjectName), QStringLiteral("桥墩"));
    EXPECT_EQ(t.profile().projectName(), "桥墩");
}

TEST(ParaViewTest, NumbersOutsideTheirRangeAreRefused) {
    struct Recorder : MessagePresenter {
        QStringList shown;
        void show(QWidget*, MessageKind, const QString& text) override { shown << text; }
    } messages;
    MessagePresenter* previous = installMessagePresenter(&messages);

    struct Case {
        int field;
        const char* keys;
        const char* words; // in the message
    };
    const Case cases[] = {
        {kTimeCorrection, "1500", "声时修正须在 -1000 到 1000 us 之间，输入的“1500”未被采用"},
        {kTimeCorrection, "3.4e38", "声时修正"},
        {kDistance, "40000", "测距须在 0 到 32767 mm 之间"},
        {kVelocityObviousAbnormal, "25", "声速判定值须在 0 到 20 km/s 之间"},
        {kAmplitudeObviousAbnormal, "-150", "幅度判定值须在 -100 到 300 dB 之间"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Panel t;
        t.open();
        const float correction = t.profile().timeCorrection();
        const int distance = t.profile().distance();
        const float velocityLimit = t.profile().velocityObviousAbnormal();
        const float amplitudeLimit = t.profile().amplitudeObviousAbnormal();
        const QString before = t.text(c.field);
        messages.shown.clear();

        t.type(c.field, c.keys);
        // Out of range the text stays as typed, in red; the stored value is the one from
        // before the edit, not the last keystroke's that was in range ("150").
        EXPECT_EQ(t.text(c.field), QString::fromUtf8(c.keys));
        EXPECT_NE(t.edit(c.field)->palette().color(QPalette::Text),
                  t.panel.form()->palette().color(QPalette::Text));
        EXPECT_FLOAT_EQ(t.profile().timeCorrection(), correction);
        EXPECT_EQ(t.profile().distance(), distance);
        EXPECT_FLOAT_EQ(t.profile().velocityObviousAbnormal(), velocityLimit);
        EXPECT_FLOAT_EQ(t.profile().amplitudeObviousAbnormal(), amplitudeLimit);
        EXPECT_TRUE(messages.shown.isEmpty());

        // The end of the edit refuses it with a message and shows the stored value again.
        QTest::keyClick(t.edit(c.field), Qt::Key_Return);
        QCoreApplication::processEvents();
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_TRUE(messages.shown[0].contains(QString::fromUtf8(c.words)))
            << messages.shown[0].toStdString();
        EXPECT_EQ(t.text(c.field), before);
        EXPECT_EQ(t.edit(c.field)->palette().color(QPalette::Text),
                  t.panel.form()->palette().color(QPalette::Text));
    }

    // Within range every keystroke still applies; the limits hold in 引入 too.
    Panel t;
    t.open();
    t.type(kTimeCorrection, "-999.5");
    EXPECT_FLOAT_EQ(t.profile().timeCorrection(), -999.5f);
    QTest::keyClick(t.edit(kTimeCorrection), Qt::Key_Return);
    t.button(kImportedMode)->click();
    const float critical = t.profile().stats().velocityCritical;
    messages.shown.clear();
    t.type(kVelocityCritical, "21");
    EXPECT_FLOAT_EQ(t.profile().stats().velocityCritical, critical);
    QTest::keyClick(t.edit(kVelocityCritical), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(messages.shown.size(), 1);
    t.type(kAmplitudeAdjacent, "88.5");
    EXPECT_FLOAT_EQ(t.profile().stats().amplitudeAdjacent, 88.5f);

    // A value out of range that the file already holds shows as it is; visiting its field
    // without typing refuses nothing and keeps it.
    Panel u;
    u.open();
    u.profile().setTimeCorrection(3.4e38f);
    EXPECT_EQ(u.text(kTimeCorrection), QString::asprintf("%.2f", 3.4e38f));
    messages.shown.clear();
    u.type(kTimeCorrection, "");
    u.edit(kDistance)->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_FLOAT_EQ(u.profile().timeCorrection(), 3.4e38f);
    installMessagePresenter(previous);
}

TEST(ParaViewTest, DateIsReadFromItsPositionsAndStoredAsPicked) {
    struct {
        const char* stored;
        QDate shown; // null: empty picker
    } reads[] = {
        {"2010年07月21日", QDate(2010, 7, 21)},
        {"2008年12月12日", QDate(2008, 12, 12)},
        {"", QDate()},
        {"2010-07-21", QDate()},
        {"2010年13月01日", QDate()},
        {"abcd年07月21日", QDate()},
    };
    for (auto r : reads) {
        SCOPED_TRACE(r.stored);
        Panel t;
        TestFile f;
        f.date = r.stored;
        t.open(f);
        if (r.shown.isValid()) {
            EXPECT_EQ(t.picker()->date(), r.shown);
        } else {
            EXPECT_TRUE(t.picker()->isEmpty());
            EXPECT_EQ(t.picker()->text().trimmed(), "");
        }
    }

    // Picked in the calendar: stored when the calendar closes.
    Panel t;
    t.open();
    QWidget* popup = t.picker()->calendarWidget()->window();
    for (auto [day, text] : {std::pair{QDate(2008, 3, 5), "2008年03月05日"},
                             std::pair{QDate(2008, 12, 12), "2008年12月12日"}}) {
        popup->show();
        t.picker()->setDate(day);
        popup->hide();
        EXPECT_EQ(t.profile().testDate(), text);
    }
    // Changed with the keyboard: stored when the edit finishes, no calendar needed.
    t.picker()->setDate(QDate(2011, 1, 2));
    emit t.picker()->editingFinished();
    EXPECT_EQ(t.profile().testDate(), "2011年01月02日");
    // A refresh shows what is stored.
    t.panel.refreshFields();
    EXPECT_EQ(t.picker()->date(), QDate(2011, 1, 2));
}

TEST(ParaViewTest, FileListShowsTheFoldersRawFilesSortedByName) {
    Panel t;
    std::string opened = t.write({}, "b.CS");
    t.write({}, "A.cs");
    t.write({}, "C.Cs");
    t.write({}, ".hidden.CS");
    t.write({}, "d.CSV");
    t.write({}, "notes.txt");
    QDir(QString::fromStdString(t.dir.path())).mkdir("E.CS");

    t.doc.OnOpenDocument(opened);
    QStringList names;
    for (int i = 0; i < t.list()->count(); ++i)
        names << t.list()->item(i)->text();
    EXPECT_EQ(names, (QStringList{"A.cs", "b.CS", "C.Cs"}));
    EXPECT_EQ(t.panel.dataFolder(), QString::fromStdString(t.dir.path()));
    // The opened file is the selected entry; selecting it was no pick.
    EXPECT_EQ(t.list()->currentRow(), 1);

    // The frame loads a pick through the document, unless the user keeps the corrections.
    QStringList picked;
    bool load = true;
    QObject::connect(&t.panel, &CParaView::dataFilePicked, [&](const QString& path) {
        picked << path;
        if (load)
            t.doc.loadFromList(path.toStdString());
    });
    t.list()->setCurrentRow(2);
    EXPECT_EQ(picked, QStringList{QString::fromStdString(t.dir.file("C.Cs"))});
    EXPECT_EQ(t.doc.currentPath(), t.dir.file("C.Cs"));
    EXPECT_EQ(t.list()->count(), 3); // the list stays
    EXPECT_EQ(t.list()->currentRow(), 2);

    // Not loaded: the selection goes back to the test still shown.
    load = false;
    t.list()->setCurrentRow(0);
    EXPECT_EQ(picked.size(), 2);
    EXPECT_EQ(t.list()->currentRow(), 2);

    // A folder without raw files: an empty list, the fields as they were.
    TempDir empty;
    t.panel.listDataFiles(QString::fromStdString(empty.file("x.CS")));
    EXPECT_EQ(t.list()->count(), 0);
    EXPECT_EQ(t.text(kPointCountText), QStringLiteral("共25个测点"));
}

TEST(ParaViewTest, ReadOutsFollowTheCurrentPoint) {
    Panel t;
    t.open();
    // Right after the load the analysis area shows the first point, and so do the read-outs.
    EXPECT_EQ(t.text(kPointLabel), "001");
    t.profile().selectPoint(3);
    EXPECT_EQ(t.text(kPointLabel), "004");
    const MeasPoint& p = t.profile().points()[3];
    EXPECT_EQ(t.text(kPointTime), QString::asprintf("%.2f", p.soundTime));
    EXPECT_EQ(t.text(kPointAmplitude), "100.00");
    EXPECT_EQ(t.text(kPointVelocity), "3.000");

    // A point edit elsewhere (the table) updates them through the data layer.
    t.profile().setPointSoundTime(3, 80.0f);
    EXPECT_EQ(t.text(kPointTime), "80.00");
    EXPECT_EQ(t.text(kPointVelocity), "3.500");

    // No point at the current index: empty read-outs.
    while (t.profile().pointCount() > 0)
        t.profile().deletePoint();
    t.panel.refreshCurrentPoint();
    for (int id : {kPointLabel, kPointTime, kPointAmplitude, kPointVelocity})
        EXPECT_EQ(t.text(id), "") << id;
}

TEST(ParaViewTest, AnalysisButtonsDriveTheSingleWaveControl) {
    Panel t;
    t.open();
    EXPECT_TRUE(t.panel.isTimeDomainChecked());
    EXPECT_TRUE(t.panel.isPositiveFillChecked());
    EXPECT_FALSE(t.panel.isNegativeFillChecked());
    EXPECT_FALSE(t.panel.isInvertChecked());
    EXPECT_EQ(t.panel.singleWave()->geometry(), QRect(10, 375, 340, 210));
    EXPECT_EQ(t.panel.form()->size(), QSize(359, 637));
    // A pane shorter than the form scrolls it instead of cutting it off.
    t.panel.resize(360, 400);
    t.panel.show();
    auto* scroll = t.panel.findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_GE(scroll->verticalScrollBar()->maximum(), 637 - 400);

    QSignalSpy shown(t.panel.singleWave(), &CSingleWaveCtrl::currentPointShown);
    t.button(kSpectrum)->click();
    EXPECT_FALSE(t.panel.isTimeDomainChecked());
    EXPECT_FALSE(t.panel.singleWave()->display().timeDomain);
    for (int id : {kInvert, kPositiveFill, kNegativeFill})
        EXPECT_TRUE(t.button(id)->isHidden()) << id;
    t.button(kTimeDomain)->click();
    for (int id : {kInvert, kPositiveFill, kNegativeFill})
        EXPECT_FALSE(t.button(id)->isHidden()) << id;

    // The two radio pairs are independent groups.
    t.button(kNegativeFill)->click();
    t.button(kInvert)->click();
    EXPECT_TRUE(t.panel.isNegativeFillChecked());
    EXPECT_FALSE(t.panel.isPositiveFillChecked());
    EXPECT_TRUE(t.panel.isTimeDomainChecked());
    EXPECT_TRUE(t.panel.singleWave()->display().negativeFill);
    EXPECT_TRUE(t.panel.singleWave()->display().invert);
    EXPECT_EQ(shown.count(), 4);
}

TEST(ParaViewTest, SpectrumReadOutsShowFrequencyAndLevelUnderTheMouse) {
    Panel t;
    t.open();
    // Point 1 rings at 78.125 kHz (bin 64 at 0.4 us).
    MeasPoint* m = t.profile().editablePoint(0);
    for (int i = 0; i < kWaveSamples; ++i)
        m->wave[i] = std::uint8_t(std::lround(127.5 + 90.0 * std::sin(2 * M_PI * 16 * i / 512.0)));
    t.panel.resize(360, 700);
    t.panel.show();
    CSingleWaveCtrl* ctrl = t.panel.singleWave();
    QWidget* client = ctrl->viewport();
    auto moveTo = [&](int x) {
        const QPointF at(x, 40);
        QMouseEvent e(QEvent::MouseMove, at, client->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(client, &e);
    };

    // With the mouse elsewhere: the highest bar, the point's main frequency, at 0 dB.
    t.button(kSpectrum)->click();
    EXPECT_EQ(t.text(kPointTimeCaption), "F:");
    EXPECT_EQ(t.text(kPointAmplitudeCaption), "A:");
    EXPECT_EQ(t.text(kPointTime), "78.1kHz");
    EXPECT_EQ(t.text(kPointAmplitude), "0.0dB");
    EXPECT_EQ(t.text(kPointLabel), "001");
    EXPECT_EQ(t.text(kPointVelocity), QString::asprintf("%.3f", t.profile().points()[0].velocity));

    // Over the spectrum: the bar under the mouse, far below the peak.
    moveTo(200);
    const SpectrumReading r = spectrumReadingAt(ctrl->magnitudes(), client->size(), 0.4f, 200);
    ASSERT_TRUE(r.valid);
    EXPECT_GT(r.frequencyKHz, 250.0);
    EXPECT_EQ(t.text(kPointTime), QString::asprintf("%.1fkHz", r.frequencyKHz));
    EXPECT_TRUE(t.text(kPointAmplitude).startsWith("-")) << t.text(kPointAmplitude).toStdString();
    EXPECT_TRUE(t.text(kPointAmplitude).endsWith("dB"));
    // Over the slider strip, and after leaving: the peak again.
    moveTo(client->width() - 5);
    EXPECT_EQ(t.text(kPointTime), "78.1kHz");
    moveTo(200);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(ctrl, &leave);
    EXPECT_EQ(t.text(kPointTime), "78.1kHz");

    // A point selected while the spectrum shows: its own spectrum is read (a flat wave: the
    // frequency of the bar, no level to give).
    t.profile().selectPoint(1);
    moveTo(100);
    EXPECT_TRUE(t.text(kPointTime).endsWith("kHz"));
    EXPECT_EQ(t.text(kPointAmplitude), "-∞dB");

    // Back in the time domain the read-outs are the point's values again.
    t.button(kTimeDomain)->click();
    EXPECT_EQ(t.text(kPointTimeCaption), "T:");
    EXPECT_EQ(t.text(kPointTime), QString::asprintf("%.2f", t.profile().points()[1].soundTime));
    EXPECT_EQ(t.text(kPointAmplitude), "100.00");
}
