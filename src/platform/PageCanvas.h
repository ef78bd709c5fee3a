#pragma once
// The report's page canvas. Coordinates are twips (1/1440 inch): a position (x, d) lies
// x twips right of and d twips below the top-left corner of the printable area. Text is
// drawn with a transparent background; text *at* (x, d) has the top-left corner of its
// first character cell there, *centred* text is one line centred horizontally and
// vertically in a rectangle and never clipped to it.
//
// The canvas keeps the selected font and pen. A font is chosen by face ("宋体", "黑体")
// and point size, its character height being 20 × pt twips; the default font (face empty,
// size 0) stands for the device's own font. The default pen (width 0) is the device's thin
// solid black line. CanvasStateGuard restores font and pen at the end of a drawing step.
//
// QPainterPageCanvas draws on screen, printer and PDF pages; RecordingPageCanvas records
// the calls for tests.
//
// A picture (a chart drawn by its own renderer) is placed in a rectangle of the page: the
// canvas hands the renderer a painter whose units are twips, with (0, 0) at the page's
// corner, and restores its own font and pen afterwards.

#include <string>

class QPainter;
class QRectF;

namespace vardex {

// What a page shows in a rectangle of its own: drawn with a painter in twips.
class PagePicture {
public:
    virtual ~PagePicture();
    // rect is the picture's place on the page, in twips.
    virtual void paint(QPainter& painter, const QRectF& rect) const = 0;
    // A short name of what is shown, for the recording canvas and for tests.
    virtual std::string description() const = 0;
};

enum class PenStyle { Solid, Dash, Dot };

struct CanvasFont {
    std::string face; // empty: the device's default font
    int pt = 0;
    bool isDefault() const { return face.empty() || pt <= 0; }
    bool operator==(const CanvasFont&) const = default;
};

struct CanvasPen {
    int width = 0; // twips; 0 is the thin default pen
    PenStyle style = PenStyle::Solid;
    bool operator==(const CanvasPen&) const = default;
};

class PageCanvas {
public:
    virtual ~PageCanvas();

    // Selects a font / pen and returns the one selected before.
    CanvasFont font(const std::string& face, int pt);
    CanvasPen pen(int width, PenStyle style = PenStyle::Solid);
    void setFont(const CanvasFont& f);
    void setPen(const CanvasPen& p);
    const CanvasFont& currentFont() const { return m_font; }
    const CanvasPen& currentPen() const { return m_pen; }

    // Texts are UTF-8.
    virtual void textAt(int x, int d, const std::string& text) = 0;
    virtual void textCentred(int left, int top, int right, int bottom, const std::string& text) = 0;
    virtual void line(int x1, int d1, int x2, int d2) = 0;
    // The outline only; the inside keeps what was drawn there.
    virtual void rect(int left, int top, int right, int bottom) = 0;
    // Advance width of text in the current font, in twips.
    virtual int textWidth(const std::string& text) = 0;
    // Draws picture in the rectangle; the canvas's font and pen stay as they were.
    virtual void picture(int left, int top, int right, int bottom, const PagePicture& picture) = 0;

protected:
    virtual void applyFont(const CanvasFont& f) = 0;
    virtual void applyPen(const CanvasPen& p) = 0;

private:
    CanvasFont m_font;
    CanvasPen m_pen;
};

// Restores the canvas's font and pen of the moment it was made when it goes out of scope.
class CanvasStateGuard {
public:
    explicit CanvasStateGuard(PageCanvas& canvas)
        : m_canvas(canvas), m_font(canvas.currentFont()), m_pen(canvas.currentPen()) {}
    ~CanvasStateGuard() {
        m_canvas.setFont(m_font);
        m_canvas.setPen(m_pen);
    }
    CanvasStateGuard(const CanvasStateGuard&) = delete;
    CanvasStateGuard& operator=(const CanvasStateGuard&) = delete;

private:
    PageCanvas& m_canvas;
    CanvasFont m_font;
    CanvasPen m_pen;
};

} // namespace vardex
