/*
 * Keeps the selected font and pen and hands each change to the device through applyFont() and
 * applyPen().
 */
#include "PageCanvas.h"

namespace vardex {

PagePicture::~PagePicture() = default;

PageCanvas::~PageCanvas() = default;

CanvasFont PageCanvas::font(const std::string& face, int pt) {
    CanvasFont previous = m_font;
    setFont(CanvasFont{face, pt});
    return previous;
}

CanvasPen PageCanvas::pen(int width, PenStyle style) {
    CanvasPen previous = m_pen;
    setPen(CanvasPen{width, style});
    return previous;
}

void PageCanvas::setFont(const CanvasFont& f) {
    // Stored before applyFont() runs, so an implementation that asks currentFont() already sees
    // the new one.
    m_font = f;
    applyFont(f);
}

void PageCanvas::setPen(const CanvasPen& p) {
    m_pen = p;
    applyPen(p);
}

} // namespace vardex
