#include "CSingleWaveCtrl.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSlider>
#include <algorithm>

#include "CProfile.h"
#include "CVardexDoc.h"
#include "MeasPoint.h"

namespace vardex {

CSingleWaveCtrl::CSingleWaveCtrl(CVardexDoc& doc, QWidget* parent)
    : QAbstractScrollArea(parent), m_doc(doc), m_slider(new QSlider(Qt::Vertical, viewport())),
      m_fftInput(kSpectrumSize), m_fftOutput(kSpectrumSize), m_magnitudes(kSpectrumSize, 0.0f) {
    // A sunken edge around the client area, a horizontal scroll bar below it.
    setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setCursor(Qt::CrossCursor);

    // The bar's range is the offset's range, so that the thumb and the picture agree.
    QScrollBar* bar = horizontalScrollBar();
    bar->setRange(0, kMaxScrollOffset);
    bar->setSingleStep(5);
    bar->setPageStep(20);
    bar->setTracking(false);
    connect(bar, &QScrollBar::actionTriggered, this, &CSingleWaveCtrl::onScrollAction);

    m_slider->setRange(0, 100);
    m_slider->setValue(50);
    m_slider->setTickPosition(QSlider::TicksLeft);
    m_slider->setTickInterval(5);
    m_slider->setPageStep(5);
    m_slider->setFocusPolicy(Qt::NoFocus);
    // The strip under the slider is the slider's own, in the form's face colour: its ticks
    // stand beside the trace area, never on a trace drawn beneath them.
    m_slider->setAutoFillBackground(true);
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
        m_gainSetting = value;
        viewport()->update();
    });
    placeSlider();
    m_doc.subscribe(this);
}

CSingleWaveCtrl::~CSingleWaveCtrl() {
    m_doc.unsubscribe(this);
}

void CSingleWaveCtrl::changed(const ChangeNotice& n) {
    if (!n.replacesCurrent()) {
        if (n.profile != m_doc.currentProfileId())
            return;
        const CProfile* profile = m_doc.currentProfile();
        switch (n.kind) {
        case ChangeKind::Selection:
        case ChangeKind::PointsInserted:
        case ChangeKind::PointsDeleted:
            break;
        case ChangeKind::PointValues:
            // The trace, its spectrum and the arrival marker of the point shown.
            if (profile &&
                n.coversPoint(profile->currentPoint(), pointfield::SoundTime | pointfield::Wave))
                break;
            return;
        default:
            return;
        }
    }
    redraw();
}

void CSingleWaveCtrl::setDisplay(const SingleWaveDisplay& display) {
    m_display = display;
}

void CSingleWaveCtrl::setGainSetting(int setting) {
    m_gainSetting = std::clamp(setting, 0, 100);
    m_slider->setValue(m_gainSetting);
    viewport()->update();
}

void CSingleWaveCtrl::redraw() {
    if (!m_display.timeDomain)
        computeSpectrum();
    m_cursorX = -1;
    viewport()->update();
    emit currentPointShown();
    if (!m_display.timeDomain)
        emit spectrumReadingChanged();
}

SpectrumReading CSingleWaveCtrl::spectrumReading() const {
    const CProfile* profile = m_doc.currentProfile();
    if (m_display.timeDomain || !profile || !singleWavePoint(*profile))
        return {};
    const QSize client = viewport()->size();
    const float period = profile->samplingPeriod();
    if (m_cursorX >= 0) {
        SpectrumReading at = spectrumReadingAt(m_magnitudes.data(), client, period, m_cursorX);
        if (at.valid)
            return at;
    }
    return spectrumPeak(m_magnitudes.data(), client, period);
}

void CSingleWaveCtrl::computeSpectrum() {
    const CProfile* profile = m_doc.currentProfile();
    const MeasPoint* point = profile ? singleWavePoint(*profile) : nullptr;
    if (!point)
        return;
    vardex::computeSpectrum(point->wave, m_fftInput.data(), m_fftOutput.data(),
                            m_magnitudes.data());
}

void CSingleWaveCtrl::renderPicture(QPainter& painter, QSize client) const {
    drawSingleWave(painter, client, m_doc.currentProfile(), m_display, m_gainSetting,
                   m_scrollOffset, m_magnitudes.data(), m_cursorX);
}

void CSingleWaveCtrl::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    renderPicture(painter, viewport()->size());
}

void CSingleWaveCtrl::showCursorAt(int x) {
    // In spectrum mode the spectrum is computed again on every move.
    if (!m_display.timeDomain)
        computeSpectrum();
    m_cursorX = x;
    viewport()->update();
    if (!m_display.timeDomain)
        emit spectrumReadingChanged();
}

void CSingleWaveCtrl::mouseMoveEvent(QMouseEvent* event) {
    showCursorAt(event->position().toPoint().x());
}

void CSingleWaveCtrl::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const int x = event->position().toPoint().x();
    // Re-pick the first arrival at the clicked column, in either display mode.
    if (CProfile* profile = m_doc.currentProfile()) {
        if (const MeasPoint* point = singleWavePoint(*profile)) {
            float t = soundTimeAtColumn(x, m_scrollOffset, point->waveDelay,
                                        profile->samplingPeriod(), profile->timeCorrection());
            // A hand pick, one undo step; the table, the read-outs and this picture follow
            // from the edit's notices.
            m_doc.pickArrivalByHand(profile->currentPoint(), t);
        }
    }
    showCursorAt(x);
}

// The click was handled on the press; the release ends it here instead of reaching the panel.
void CSingleWaveCtrl::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}

void CSingleWaveCtrl::leaveEvent(QEvent* event) {
    QAbstractScrollArea::leaveEvent(event);
    if (m_cursorX >= 0) {
        m_cursorX = -1;
        viewport()->update();
        if (!m_display.timeDomain)
            emit spectrumReadingChanged();
    }
}

void CSingleWaveCtrl::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    placeSlider();
}

// The picture follows scrollOffset, never the bar's own notion of scrolling.
void CSingleWaveCtrl::scrollContentsBy(int, int) {}

void CSingleWaveCtrl::onScrollAction(int action) {
    QScrollBar* bar = horizontalScrollBar();
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        scrollRequest(ScrollRequest::LineLeft);
        break;
    case QAbstractSlider::SliderSingleStepAdd:
        scrollRequest(ScrollRequest::LineRight);
        break;
    case QAbstractSlider::SliderPageStepSub:
        scrollRequest(ScrollRequest::PageLeft);
        break;
    case QAbstractSlider::SliderPageStepAdd:
        scrollRequest(ScrollRequest::PageRight);
        break;
    case QAbstractSlider::SliderToMinimum:
        scrollRequest(ScrollRequest::LeftEnd);
        break;
    case QAbstractSlider::SliderToMaximum:
        scrollRequest(ScrollRequest::RightEnd);
        break;
    case QAbstractSlider::SliderMove:
        // While the thumb is dragged it only tracks; released, it gives the new offset.
        if (bar->isSliderDown())
            return;
        scrollRequest(ScrollRequest::ThumbPosition, bar->sliderPosition());
        break;
    default:
        scrollRequest(ScrollRequest::EndScroll);
        break;
    }
    // The bar applies this position once the action is handled.
    bar->setSliderPosition(m_scrollOffset);
}

void CSingleWaveCtrl::scrollRequest(ScrollRequest request, int position) {
    long long delta = 0;
    switch (request) {
    case ScrollRequest::LineLeft:
        delta = -5;
        break;
    case ScrollRequest::LineRight:
        delta = 5;
        break;
    case ScrollRequest::PageLeft:
        delta = -20;
        break;
    case ScrollRequest::PageRight:
        delta = 20;
        break;
    case ScrollRequest::ThumbPosition:
        delta = static_cast<long long>(position) - m_scrollOffset;
        break;
    case ScrollRequest::LeftEnd:
        delta = -m_scrollOffset;
        break;
    case ScrollRequest::RightEnd:
        delta = kMaxScrollOffset;
        break;
    case ScrollRequest::ThumbTrack:
    case ScrollRequest::EndScroll:
        delta = 0;
        break;
    }
    const int next =
        static_cast<int>(std::clamp<long long>(m_scrollOffset + delta, 0, kMaxScrollOffset));
    if (next != m_scrollOffset) {
        m_scrollOffset = next;
        horizontalScrollBar()->setValue(next);
        viewport()->update();
    }
    placeSlider();
}

void CSingleWaveCtrl::placeSlider() {
    const QSize client = viewport()->size();
    m_slider->setGeometry(client.width() - kSliderStrip, -20, kSliderStrip, client.height() + 40);
}

} // namespace vardex
