// The single-wave analysis control on a loaded document: pick by click in both modes,
// scrolling, the gain slider, redraw and the spectrum it computes.

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

#include "CSingleWaveCtrl.h"
#include "CVardexDoc.h"
#include "NoticeRecorder.h"
#include "ProfileBuilder.h"
#include "RawFile.h"
#include "TempDir.h"

using namespace vardex;

namespace {

using Request = CSingleWaveCtrl::ScrollRequest;

// A document holding a three-point test whose middle point is current, its wave a tone of
// 16 cycles over the 512 samples, sound time 70 us (column 100 at 0.4 us).
struct Loaded {
    // Members are destroyed in reverse order, so the control goes before the document it refers
    // to, and the directory holding pile.CS goes last.
    TempDir dir;
    CVardexDoc doc;
    CSingleWaveCtrl ctrl{doc};

    // With withFile false the document stays empty, so no profile or point may be used;
    // soundTime() needs the loaded form.
    explicit Loaded(bool withFile = true) {
        ctrl.resize(340, 210);
        if (!withFile)
            return;
        // At 280 mm and 4 km/s the true travel time is 70 us; the loop below stores 68.5, which is
        // that time less the 1.5 us correction.
        CProfile p = fixtures::profileWithVelocities({4.0f, 4.0f, 4.0f}, 280);
        p.mutableHeader().timeCorrection = 1.5f;
        for (int k = 0; k < 3; ++k) {
            MeasPoint* m = p.editablePoint(k);
            m->soundTime = 68.5f;
            // The delay moves the marker: (68.5 + 1.5 − 30) / 0.4 + 10 = column 110 while the
            // picture is unscrolled.
            m->waveDelay = 10;
            // The tone swings between about 38 and 218, so no sample overflows its byte.
            for (int i = 0; i < kWaveSamples; ++i)
                m->wave[i] =
                    std::uint8_t(std::lround(127.5 + 90.0 * std::sin(2 * M_PI * 16 * i / 512.0)));
        }
        // The profile goes through a real file, so the document owns its own copy and the tests
        // must read points from the document, not from p.
        std::string path = dir.file("pile.CS");
        writeProfile(p, path);
        doc.OnOpenDocument(path);
        doc.currentProfile()->selectPoint(1);
    }
    // Looks the profile up on each call, so the value is current after a pick or an undo.
    float soundTime() const { return doc.currentProfile()->points()[1].soundTime; }
    QWidget* client() { return ctrl.viewport(); }
};

} // namespace

TEST(SingleWaveCtrlTest, ClickPicksTheFirstArrivalInBothModes) {
    for (bool timeDomain : {true, false}) {
        SCOPED_TRACE(timeDomain);
        Loaded t;
        SingleWaveDisplay d;
        d.timeDomain = timeDomain;
        t.ctrl.setDisplay(d);
        t.ctrl.scrollRequest(Request::ThumbPosition, 20);
        // Created after the display and scroll setup, so that only the notices of the click are
        // compared.
        fixtures::NoticeRecorder told(t.doc);

        QTest::mouseClick(t.client(), Qt::LeftButton, {}, QPoint(130, 50));
        // sample 130 + 20 − 10 = 140: 0.4·140 − 1.5 + 30
        EXPECT_FLOAT_EQ(t.soundTime(), float(0.4f * 140.0 - 1.5 + 30.0));
        // Millimetres over microseconds give km/s: the pick at 84.5 us turns 4.0 into 280 / 84.5,
        // about 3.31.
        EXPECT_NEAR(t.doc.currentProfile()->points()[1].velocity, 280.0 / t.soundTime(), 1e-4);
        // The cursor is kept as a column of the client area, without the scroll offset or the
        // delay; sample 140 would be wrong here.
        EXPECT_EQ(t.ctrl.cursorColumn(), 130);
        // The table and the read-outs hear of the point (its time and its hand-pick mark)
        // and of the recomputation.
        EXPECT_EQ(told.texts(),
                  (std::vector<std::string>{"Modified true", "PointValues 1+1 SoundTime|Marks",
                                            "Statistics"}));
        EXPECT_EQ(t.doc.currentProfile()->points()[1].arrivalOrigin, ArrivalOrigin::Hand);
        EXPECT_EQ(t.doc.currentProfile()->points()[0].soundTime, 68.5f); // others untouched
        // One step of the history, named after the point.
        EXPECT_EQ(t.doc.undoName(), "判读首波 (测点 2)");
        // A single undo has to bring back both the time and its origin, since the pick is one
        // step.
        ASSERT_TRUE(t.doc.undo());
        EXPECT_FLOAT_EQ(t.soundTime(), 68.5f);
        EXPECT_EQ(t.doc.currentProfile()->points()[1].arrivalOrigin, ArrivalOrigin::Instrument);
    }
}

TEST(SingleWaveCtrlTest, ClickWithoutATestOnlyDraws) {
    Loaded t(false);
    fixtures::NoticeRecorder told(t.doc);
    QTest::mouseClick(t.client(), Qt::LeftButton, {}, QPoint(40, 50));
    // The cursor follows the click even with no profile, but the document must not announce a
    // change.
    EXPECT_TRUE(told.notices.empty());
    EXPECT_EQ(t.ctrl.cursorColumn(), 40);
    // A right click picks nothing either.
    Loaded u;
    QTest::mouseClick(u.client(), Qt::RightButton, {}, QPoint(40, 50));
    EXPECT_FLOAT_EQ(u.soundTime(), 68.5f);
}

TEST(SingleWaveCtrlTest, ScrollRequestsMoveTheOffsetWithinItsRange) {
    Loaded t;
    QScrollBar* bar = t.ctrl.horizontalScrollBar();
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 534);
    // The rows run in sequence on one control, each starting from the offset the previous one
    // left. A line is 5 samples and a page 20, so 0 goes to 5, 25, 20 and 0. Tracking the thumb
    // does not scroll; only its final position does, and values past either end are clamped.
    struct {
        Request request;
        int position;
        int offset;
    } steps[] = {
        {Request::LineRight, 0, 5},      {Request::PageRight, 0, 25},
        {Request::LineLeft, 0, 20},      {Request::PageLeft, 0, 0},
        {Request::LineLeft, 0, 0},       {Request::ThumbPosition, 300, 300},
        {Request::ThumbTrack, 100, 300}, {Request::EndScroll, 0, 300},
        {Request::RightEnd, 0, 534},     {Request::PageRight, 0, 534},
        {Request::LeftEnd, 0, 0},        {Request::ThumbPosition, 9999, 534},
    };
    for (auto s : steps) {
        t.ctrl.scrollRequest(s.request, s.position);
        EXPECT_EQ(t.ctrl.scrollOffset(), s.offset) << int(s.request) << " " << s.position;
        // The bar has to agree after every request, including those that were clamped or ignored.
        EXPECT_EQ(bar->value(), s.offset);
    }
    // Pages from 0 stop at 534.
    t.ctrl.scrollRequest(Request::LeftEnd);
    // Forty pages of 20 samples would reach 800, well past the end, so this drives the clamp
    // through the bar's own actions; one line back from 534 then gives 529.
    for (int i = 0; i < 40; ++i)
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(t.ctrl.scrollOffset(), 534);
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(t.ctrl.scrollOffset(), 529);
    EXPECT_EQ(bar->value(), 529);
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(t.ctrl.scrollOffset(), 0);
}

TEST(SingleWaveCtrlTest, SliderSitsAtTheRightEdgeAndSetsTheGain) {
    Loaded t;
    QSlider* slider = t.ctrl.slider();
    const QSize client = t.client()->size();
    // The slider overhangs the client by 20 pixels at the top and at the bottom, hence y = −20 and
    // 40 extra in height.
    EXPECT_EQ(slider->geometry(), QRect(client.width() - 22, -20, 22, client.height() + 40));
    EXPECT_EQ(slider->minimum(), 0);
    EXPECT_EQ(slider->maximum(), 100);
    EXPECT_EQ(slider->value(), 50);
    EXPECT_EQ(slider->tickInterval(), 5);
    EXPECT_EQ(t.ctrl.gainSetting(), 50);

    // Measures the trace as the distance between the highest and lowest pure blue pixels left of
    // the slider. The picture's cursor line is the same blue over the full height, so a mouse
    // event before measuring could spoil the result.
    auto traceHeight = [&] {
        QImage img(client, QImage::Format_RGB32);
        QPainter painter(&img);
        t.ctrl.renderPicture(painter, client);
        painter.end();
        // Starting values outside the image make the result negative if no blue pixel is found, so
        // a missing trace cannot pass for a flat one.
        int top = client.height(), bottom = -1;
        for (int y = 0; y < client.height(); ++y)
            for (int x = 0; x < client.width() - 22; ++x)
                if (img.pixel(x, y) == qRgb(0, 0, 255)) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        return bottom - top;
    };
    int normal = traceHeight();
    slider->setValue(25); // ×0.5
    EXPECT_EQ(t.ctrl.gainSetting(), 25);
    // The tolerance covers the rounding of both trace ends to whole pixels and of the integer
    // halving.
    EXPECT_NEAR(traceHeight(), normal / 2, 3);

    // Scrolling leaves the slider where it was.
    t.ctrl.scrollRequest(Request::PageRight);
    EXPECT_EQ(slider->geometry().x(), client.width() - 22);
}

TEST(SingleWaveCtrlTest, RedrawComputesTheSpectrumAndAnnouncesThePoint) {
    Loaded t;
    QSignalSpy shown(&t.ctrl, &CSingleWaveCtrl::currentPointShown);
    t.ctrl.redraw(); // time domain: no transform
    EXPECT_EQ(shown.count(), 1);
    EXPECT_EQ(t.ctrl.magnitudes()[64], 0.0f);

    SingleWaveDisplay d;
    d.timeDomain = false;
    t.ctrl.setDisplay(d);
    t.ctrl.redraw();
    // Exactly one more signal: setDisplay alone announces nothing, the redraw does.
    EXPECT_EQ(shown.count(), 2);
    const float* m = t.ctrl.magnitudes();
    // 16 cycles in 512 samples padded to 2048 fall on bin 16 · 4 = 64. The search skips bin 0,
    // which holds the mean, and stops before the mirrored upper half.
    EXPECT_EQ(std::max_element(m + 1, m + 1024) - m, 64);

    // A mouse move in spectrum mode computes it again and shows the cursor line.
    std::memset(t.doc.currentProfile()->editablePoint(1)->wave, 127, kWaveSamples);
    QMouseEvent move(QEvent::MouseMove, QPointF(77, 30), t.client()->mapToGlobal(QPointF(77, 30)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(t.client(), &move);
    // The transform subtracts 127, so the flattened wave is all zeros; the former peak dropping to
    // 0 shows that the move recomputed the spectrum instead of keeping the old one.
    EXPECT_EQ(t.ctrl.magnitudes()[64], 0.0f);
    EXPECT_EQ(t.ctrl.cursorColumn(), 77);
}

// The picture is drawn again whenever its point or its profile changes, and only then: a
// change of another point leaves it as it is.
TEST(SingleWaveCtrlTest, RedrawsWhenItsPointOrProfileChanges) {
    Loaded t;
    // The signal sent with each redraw serves as the sign that the picture was drawn.
    QSignalSpy shown(&t.ctrl, &CSingleWaveCtrl::currentPointShown);
    CProfile* p = t.doc.currentProfile();
    struct Case {
        const char* what;
        std::function<void()> act;
        bool redrawn;
    };
    // Order matters, because the cases share one document: the first makes point 2 current, which
    // is why the next edits index 2 and the one after it uses index 0 as the other point. The
    // paste takes an identical wave, so a redraw must follow the change notice and not a
    // difference in samples.
    const Case cases[] = {
        {"another point picked", [&] { t.doc.selectPoint(2); }, true},
        {"its 声时 typed in the table",
         [&] { t.doc.setPointValue(2, PointField::SoundTime, 90.0f); }, true},
        {"another point's 声时", [&] { t.doc.setPointValue(0, PointField::SoundTime, 91.0f); },
         false},
        {"声时修正", [&] { p->setTimeCorrection(2.0f); }, true},
        {"its wave pasted", [&] { t.doc.pasteWave(p->points()[0]); }, true},
        {"a point inserted", [&] { t.doc.insertPoint(); }, true},
        {"a point deleted", [&] { t.doc.deletePoint(); }, true},
        {"a value of the statistics", [&] { p->setVelocityCritical(1.0f); }, false},
        {"another file picked in the list", [&] { t.doc.loadFromList(t.dir.file("pile.CS")); },
         true},
        {"File > New", [&] { t.doc.releaseProfiles(); }, true},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so signals from the previous action are not counted; the check
        // asks only whether a redraw happened, not how many.
        shown.clear();
        c.act();
        EXPECT_EQ(shown.count() > 0, c.redrawn) << c.what;
        // The lambdas capture p by reference, and a load can replace the profile, so it is fetched
        // again before the next case uses it.
        p = t.doc.currentProfile();
    }
}
