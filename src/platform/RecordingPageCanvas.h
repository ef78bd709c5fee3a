#pragma once
// A page canvas that draws nothing and keeps every call, with the font and pen selected at
// the time, so tests can check a page's layout at its twip coordinates. Text widths are
// counted as a full character cell (20 × pt twips) for each wide character and half a
// cell for each narrow one.

#include <string>
#include <vector>

#include "PageCanvas.h"

namespace vardex {

struct CanvasItem {
    enum Kind { Text, Centred, Line, Rect, Picture };
    Kind kind = Text;
    // Text: (x1, d1) the position. Centred, Rect and Picture: the rectangle. Line: the end
    // points. A picture's text is its description.
    int x1 = 0, d1 = 0, x2 = 0, d2 = 0;
    std::string text;
    CanvasFont font;
    CanvasPen pen;
};

class RecordingPageCanvas : public PageCanvas {
public:
    std::vector<CanvasItem> items;

    void textAt(int x, int d, const std::string& text) override;
    void textCentred(int left, int top, int right, int bottom, const std::string& text) override;
    void line(int x1, int d1, int x2, int d2) override;
    void rect(int left, int top, int right, int bottom) override;
    int textWidth(const std::string& text) override;
    void picture(int left, int top, int right, int bottom, const PagePicture& picture) override;

    // --- queries for tests -------------------------------------------------------------
    // The first text item (at or centred) showing exactly text, or null.
    const CanvasItem* findText(const std::string& text) const;
    // Every text item showing exactly text.
    std::vector<const CanvasItem*> findTexts(const std::string& text) const;
    // Non-empty texts in drawing order.
    std::vector<std::string> texts() const;
    bool hasLine(int x1, int d1, int x2, int d2) const;
    int count(CanvasItem::Kind kind) const;
    void clear() { items.clear(); }

protected:
    void applyFont(const CanvasFont&) override {}
    void applyPen(const CanvasPen&) override {}

private:
    void add(CanvasItem::Kind kind, int x1, int d1, int x2, int d2, const std::string& text);
};

} // namespace vardex
