#pragma once
// The single-wave analysis control in the parameter panel: the current point's waveform
// with its first-arrival marker (时域), or its amplitude spectrum (频谱), a blue cursor
// line that follows the mouse, a left click that re-picks the first arrival at the
// clicked column, a horizontal scroll bar over the samples and a vertical gain slider at
// the right edge whose ends lie outside the client area. The slider's strip is opaque, so
// its ticks never stand on the trace; in spectrum mode a kHz axis runs under the bars and
// the reading under the mouse is offered to the panel's read-outs.
//
// The control holds only its display state (gain, scroll offset, the panel's button
// choices, the last computed spectrum); it reads the document's current profile every
// time it draws or acts, and draws the picture again whenever the document's notices say
// that its point or its profile changed (a load, a new current point, an edit of the
// point's values, the point list). The panel owns it (as a child) and pushes its button
// states in with setDisplay.

#include <QAbstractScrollArea>
#include <vector>

#include "ChangeNotice.h"
#include "Fft.h"
#include "SingleWavePicture.h"

class QSlider;

namespace vardex {

class CVardexDoc;

class CSingleWaveCtrl : public QAbstractScrollArea, private ChangeObserver {
    Q_OBJECT
public:
    // Subscribes to doc's notices until the control goes; doc must outlive it.
    explicit CSingleWaveCtrl(CVardexDoc& doc, QWidget* parent = nullptr);
    ~CSingleWaveCtrl() override;

    // Draw the whole picture again (spectrum mode: the spectrum is computed first), then
    // announce currentPointShown.
    void redraw();

    // The panel's 时域/频谱, 反相, 正填充/负填充 choices.
    void setDisplay(const SingleWaveDisplay& display);
    const SingleWaveDisplay& display() const { return m_display; }

    int gainSetting() const { return m_gainSetting; }
    // Moves the slider too (0..100).
    void setGainSetting(int setting);
    int scrollOffset() const { return m_scrollOffset; }

    // A request of the horizontal scroll bar. ThumbPosition carries the released thumb's
    // position; ThumbTrack (dragging) does not move the picture.
    enum class ScrollRequest {
        LineLeft,
        LineRight,
        PageLeft,
        PageRight,
        ThumbPosition,
        ThumbTrack,
        LeftEnd,
        RightEnd,
        EndScroll
    };
    void scrollRequest(ScrollRequest request, int position = 0);

    // Fills the transform buffers from the current point's wave and the magnitudes from
    // its transform; without a point to show the buffers keep what they hold.
    void computeSpectrum();
    // The last computed magnitudes (kSpectrumSize values).
    const float* magnitudes() const { return m_magnitudes.data(); }

    QSlider* slider() const { return m_slider; }
    // Column of the cursor line, −1 when none is shown.
    int cursorColumn() const { return m_cursorX; }
    // What the spectrum shows under the cursor line, or at its highest bar (the point's
    // main frequency) while the mouse is elsewhere; not valid in the time domain or
    // without a point.
    SpectrumReading spectrumReading() const;
    // The picture as the control paints it, into any painter of the client size.
    void renderPicture(QPainter& painter, QSize client) const;

signals:
    // The picture was drawn for the current point (after redraw).
    void currentPointShown();
    // The spectrum's reading changed: the mouse moved over the spectrum or left it, or the
    // spectrum was drawn anew.
    void spectrumReadingChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void changed(const ChangeNotice& notice) override;
    void onScrollAction(int action);
    void placeSlider();
    void showCursorAt(int x);

    CVardexDoc& m_doc;
    QSlider* m_slider; // child of the viewport
    int m_gainSetting = 50;
    int m_scrollOffset = 0;
    int m_cursorX = -1;
    SingleWaveDisplay m_display;
    // Transform buffers, allocated once with the control, all zero at first.
    std::vector<FftComplex> m_fftInput;
    std::vector<FftComplex> m_fftOutput;
    std::vector<float> m_magnitudes;
};

} // namespace vardex
