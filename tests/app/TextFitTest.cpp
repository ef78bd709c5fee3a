// Every control of the parameter panel and of the program's dialogs shows its whole text at
// the program's fonts: captions, radio and check boxes, buttons, list entries, the texts
// the panel writes at run time (共32767个测点, 网格测试, the read-outs) and the statistics
// cells; group-box frames run clear of the rows they frame; no two controls overlap.

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <cmath>
#include <gtest/gtest.h>

#include "CAboutDlg.h"
#include "CParaView.h"
#include "CPrintParamDlg.h"
#include "CSingleWaveCtrl.h"
#include "CVardexDoc.h"
#include "DialogGroupBox.h"
#include "ParaViewLayout.h"
#include "PrintSettings.h"
#include "ProfileBuilder.h"
#include "RawFile.h"
#include "TempDir.h"

using namespace vardex;
using namespace vardex::paraview;

namespace {

QString describe(const QWidget* w, const QString& text) {
    return QStringLiteral("%1 \"%2\" at %3,%4 %5×%6")
        .arg(QString::fromLatin1(w->metaObject()->className()), text)
        .arg(w->x())
        .arg(w->y())
        .arg(w->width())
        .arg(w->height());
}

// The room a control gives its text, and the text's own size at the control's font.
struct Room {
    QSize text;
    QRect room;
};

QSize textSize(const QWidget* w, const QString& text) {
    const QFontMetrics fm(w->font());
    return QSize(fm.horizontalAdvance(text), fm.height());
}

Room labelRoom(const QLabel* label) {
    QRect r = label->contentsRect();
    const int m = label->margin();
    r.adjust(m, m, -m, -m);
    return {textSize(label, label->text()), r};
}

Room buttonRoom(const QAbstractButton* button) {
    QStyle::SubElement element = QStyle::SE_PushButtonContents;
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    if (qobject_cast<const QRadioButton*>(button))
        element = QStyle::SE_RadioButtonContents;
    else if (qobject_cast<const QCheckBox*>(button))
        element = QStyle::SE_CheckBoxContents;
    return {textSize(button, button->text()),
            button->style()->subElementRect(element, &option, button)};
}

Room editRoom(const QLineEdit* edit) {
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->rect();
    option.lineWidth = edit->hasFrame()
                           ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit)
                           : 0;
    QRect r = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    const QMargins m = edit->textMargins();
    // The edit keeps two pixels either side of its text, one above and below.
    r.adjust(m.left() + 2, m.top() + 1, -m.right() - 2, -m.bottom() - 1);
    return {textSize(edit, edit->text()), r};
}

Room comboRoom(const QComboBox* combo, const QString& entry) {
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.frame = combo->hasFrame();
    QRect r = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                             QStyle::SC_ComboBoxEditField, combo);
    return {textSize(combo, entry), r};
}

void expectFits(const QWidget* w, const QString& text, const Room& r) {
    EXPECT_LE(r.text.width(), r.room.width()) << describe(w, text).toStdString();
    EXPECT_LE(r.text.height(), r.room.height()) << describe(w, text).toStdString();
}

// Every control of form that shows a text has room for it; the group boxes' frames cut no
// control; no two other controls overlap (beyond the border line that neighbouring cells of
// a table share).
void expectReadable(const QWidget* form) {
    const QList<QWidget*> children = form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    int checked = 0;
    for (const QWidget* w : children) {
        if (auto* label = qobject_cast<const QLabel*>(w); label && !label->text().isEmpty()) {
            expectFits(w, label->text(), labelRoom(label));
            ++checked;
        } else if (auto* button = qobject_cast<const QAbstractButton*>(w);
                   button && !button->text().isEmpty()) {
            expectFits(w, button->text(), buttonRoom(button));
            ++checked;
        } else if (auto* edit = qobject_cast<const QLineEdit*>(w);
                   edit && !edit->text().isEmpty()) {
            expectFits(w, edit->text(), editRoom(edit));
            ++checked;
        } else if (auto* date = qobject_cast<const QDateEdit*>(w)) {
            // The day as the picker shows it, in the field beside its drop-down button.
            const QLineEdit* field = date->findChild<const QLineEdit*>();
            ASSERT_NE(field, nullptr);
            expectFits(w, date->text(), {textSize(date, date->text()), editRoom(field).room});
            ++checked;
        } else if (auto* combo = qobject_cast<const QComboBox*>(w)) {
            for (int i = 0; i < combo->count(); ++i)
                expectFits(w, combo->itemText(i), comboRoom(combo, combo->itemText(i)));
            ++checked;
        } else if (auto* box = qobject_cast<const DialogGroupBox*>(w)) {
            // The title inside the box, and on the frame's top line.
            const QRect title = box->titleRect().translated(box->pos());
            EXPECT_TRUE(box->geometry().contains(title)) << describe(w, box->title()).toStdString();
            EXPECT_LE(textSize(box, box->title()).width(), title.width())
                << describe(w, box->title()).toStdString();
            const QRect frame = box->frameRect().translated(box->pos());
            EXPECT_GT(frame.top(), title.top());
            EXPECT_LT(frame.top(), title.bottom());
            for (const QWidget* other : children) {
                if (other == box || qobject_cast<const QGroupBox*>(other) || other->isHidden())
                    continue;
                const QRect g = other->geometry();
                // Inside the frame's lines, or clear of the whole box.
                const QRect inner = frame.adjusted(2, 2, -2, -2);
                EXPECT_TRUE(inner.contains(g) || !frame.intersects(g))
                    << describe(other, QString()).toStdString() << " crosses the frame of "
                    << describe(box, box->title()).toStdString();
                EXPECT_FALSE(title.intersects(g))
                    << describe(other, QString()).toStdString() << " covers the title of "
                    << describe(box, box->title()).toStdString();
            }
            ++checked;
        } else if (qobject_cast<const QGroupBox*>(w)) {
            ADD_FAILURE() << "a group box that is not drawn by the layout: "
                          << describe(w, QString()).toStdString();
        }
    }
    EXPECT_GT(checked, 0);

    for (qsizetype i = 0; i < children.size(); ++i) {
        const QWidget* a = children[i];
        if (a->isHidden() || qobject_cast<const QGroupBox*>(a))
            continue;
        for (qsizetype j = i + 1; j < children.size(); ++j) {
            const QWidget* b = children[j];
            if (b->isHidden() || qobject_cast<const QGroupBox*>(b))
                continue;
            // Cells of a table share their border lines; more is an overlap.
            const QRect common = a->geometry() & b->geometry();
            EXPECT_FALSE(common.width() > 2 && common.height() > 2)
                << describe(a, QString()).toStdString() << " overlaps "
                << describe(b, QString()).toStdString();
        }
    }
}

// A test whose texts are as wide as the panel shows them: the most points a file holds,
// a grid, four-digit sound times, amplitudes near the top of their range, a two-digit
// month and day. The free texts (工程名称, 试块名称) stay empty: longer than their field,
// they scroll in it as any typed text does.
std::string widestTest(const TempDir& dir, int columns) {
    std::vector<float> velocities(std::size_t(kMaxPoints), 4.25f);
    CProfile p = fixtures::profileWithVelocities(velocities, 30000, columns);
    ProfileHeader& h = p.mutableHeader();
    h.samplingPeriodCode = 7;
    h.transmitVoltage = 1000;
    h.timeCorrection = -999.99f;
    std::memcpy(h.testDate,
                "2008\xc4\xea"
                "12\xd4\xc2"
                "28\xc8\xd5",
                14); // 2008年12月28日
    std::vector<MeasPoint> points = p.points();
    for (MeasPoint& m : points) {
        m.amplitude = 299.99f;
        std::snprintf(m.label, sizeof m.label, "%s", "32767");
        // A ring with a little noise: its spectrum reads down to tens of dB below the peak.
        for (int i = 0; i < kWaveSamples; ++i)
            m.wave[i] = std::uint8_t(
                std::lround(127.5 + 90.0 * std::sin(0.19 * i) + 2.0 * std::sin(2.9 * i * i)));
    }
    p.setPoints(std::move(points));
    p.recompute();
    const std::string path = dir.file(columns > 1 ? "grid.CS" : "pile.CS");
    writeProfile(p, path);
    return path;
}

} // namespace

TEST(TextFitTest, PanelShowsEveryTextWhole) {
    for (int columns : {1, 8}) {
        SCOPED_TRACE(columns);
        TempDir dir;
        CVardexDoc doc;
        CParaView panel(doc);
        panel.resize(360, 700);
        ASSERT_TRUE(doc.OnOpenDocument(widestTest(dir, columns)).loaded);
        doc.currentProfile()->selectPoint(kMaxPoints - 1);
        panel.refreshFields();
        panel.show();
        EXPECT_EQ(qobject_cast<QLabel*>(panel.control(kPointCountText))->text(),
                  QStringLiteral("共32767个测点"));
        expectReadable(panel.form());

        // The spectrum's read-outs: a level tens of dB down, and the top of the axis (past
        // the last bar at this period: 498.4kHz, no level).
        qobject_cast<QAbstractButton*>(panel.control(kSpectrum))->click();
        QWidget* client = panel.singleWave()->viewport();
        for (int x : {60, client->width() - kSliderStrip - 1}) {
            const QPointF at(x, 50);
            QMouseEvent move(QEvent::MouseMove, at, client->mapToGlobal(at), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(client, &move);
            const QString frequency = qobject_cast<QLineEdit*>(panel.control(kPointTime))->text();
            const QString level = qobject_cast<QLineEdit*>(panel.control(kPointAmplitude))->text();
            EXPECT_TRUE(frequency.endsWith("kHz")) << frequency.toStdString();
            if (x == 60) {
                EXPECT_TRUE(level.startsWith("-") && level.endsWith("dB")) << level.toStdString();
            } else {
                EXPECT_TRUE(frequency.startsWith("498.")) << frequency.toStdString();
                EXPECT_EQ(level, "");
            }
            expectReadable(panel.form());
        }
    }
}

TEST(TextFitTest, PanelBeforeAnyFile) {
    CVardexDoc doc;
    CParaView panel(doc);
    panel.show();
    expectReadable(panel.form());
}

TEST(TextFitTest, PrintSettingsDialogShowsEveryTextWhole) {
    TempDir dir;
    CPrintParamDlg dialog(PrintSettings::inFolder(dir.path()));
    dialog.show();
    expectReadable(&dialog);
}

TEST(TextFitTest, AboutBoxShowsEveryLineWhole) {
    CAboutDlg dialog;
    dialog.show();
    expectReadable(&dialog);
}
