/*
 * Draws page canvas calls through a QPainter whose units have been scaled to twips, 1440 to the
 * inch. The constructor saves the painter's state and the destructor restores it, so saves and
 * restores in between must balance. applyFont points m_current at a cached font with its metrics,
 * which textAt and textWidth then rely on.
 */
#include "QPainterPageCanvas.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPen>

namespace vardex {

QPainterPageCanvas::QPainterPageCanvas(QPainter& painter) : m_painter(painter) {
    m_painter.save();
    const QPaintDevice* device = m_painter.device();
    // At 96 dpi the factor is 1/15, so 1440 twips cover 96 pixels. Without a device 96 dpi is
    // assumed.
    const double sx = device ? device->logicalDpiX() / 1440.0 : 96.0 / 1440.0;
    const double sy = device ? device->logicalDpiY() / 1440.0 : 96.0 / 1440.0;
    m_painter.scale(sx, sy);
    m_painter.setBackgroundMode(Qt::TransparentMode);
    m_painter.setBrush(Qt::NoBrush);
    applyPen(currentPen());
    // Sets m_current, which is null until now and is dereferenced without a check when text is
    // drawn or measured.
    applyFont(currentFont());
}

QPainterPageCanvas::~QPainterPageCanvas() {
    m_painter.restore();
}

// The reference stays valid while the canvas lives, because inserting into a std::map does not
// move its entries; m_current depends on that. A default font shares the entry of kDefaultFace at
// kDefaultPt.
const QPainterPageCanvas::FontEntry& QPainterPageCanvas::entryFor(const CanvasFont& f) {
    const std::string face = f.isDefault() ? kDefaultFace : f.face;
    const int pt = f.isDefault() ? kDefaultPt : f.pt;
    auto key = std::make_pair(face, pt);
    auto it = m_fonts.find(key);
    if (it == m_fonts.end()) {
        QFont font(QString::fromStdString(face));
        // In the twips-scaled painter one pixel is one twip: 20 twips per point.
        font.setPixelSize(20 * pt);
        font.setStyleStrategy(QFont::PreferOutline);
        it = m_fonts.emplace(key, FontEntry{font, QFontMetricsF(font)}).first;
    }
    return it->second;
}

void QPainterPageCanvas::applyFont(const CanvasFont& f) {
    m_current = &entryFor(f);
    m_painter.setFont(m_current->font);
}

void QPainterPageCanvas::applyPen(const CanvasPen& p) {
    Qt::PenStyle style = Qt::SolidLine;
    if (p.style == PenStyle::Dash)
        style = Qt::DashLine;
    else if (p.style == PenStyle::Dot)
        style = Qt::DotLine;
    // A width of zero or less gives a cosmetic pen, one device pixel wide at any scale. A positive
    // width is in twips and scales: 15 is one pixel at 96 dpi.
    QPen pen(QColor(0, 0, 0), p.width > 0 ? p.width : 0, style);
    pen.setCosmetic(p.width <= 0);
    m_painter.setPen(pen);
}

void QPainterPageCanvas::textAt(int x, int d, const std::string& text) {
    if (text.empty())
        return;
    // drawText places the baseline, while d is the top of the text, so the ascent is added.
    m_painter.drawText(QPointF(x, d + m_current->metrics.ascent()), QString::fromStdString(text));
}

void QPainterPageCanvas::textCentred(int left, int top, int right, int bottom,
                                     const std::string& text) {
    if (text.empty())
        return;
    m_painter.drawText(QRectF(left, top, right - left, bottom - top),
                       Qt::AlignCenter | Qt::TextDontClip | Qt::TextSingleLine,
                       QString::fromStdString(text));
}

void QPainterPageCanvas::line(int x1, int d1, int x2, int d2) {
    m_painter.drawLine(QPointF(x1, d1), QPointF(x2, d2));
}

void QPainterPageCanvas::rect(int left, int top, int right, int bottom) {
    m_painter.drawRect(QRectF(left, top, right - left, bottom - top));
}

void QPainterPageCanvas::picture(int left, int top, int right, int bottom,
                                 const PagePicture& picture) {
    m_painter.save();
    picture.paint(m_painter, QRectF(left, top, right - left, bottom - top));
    m_painter.restore();
    // The picture may have set its own font and pen on the painter.
    applyPen(currentPen());
    applyFont(currentFont());
}

int QPainterPageCanvas::textWidth(const std::string& text) {
    // Adding 0.5 before the cast rounds to the nearest twip: 312.6 becomes 313, not 312.
    return static_cast<int>(m_current->metrics.horizontalAdvance(QString::fromStdString(text)) +
                            0.5);
}

} // namespace vardex
