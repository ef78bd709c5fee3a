/*
 * Turns each drawing call into a CanvasItem appended to items, and answers queries by scanning
 * that list in call order. add() copies the current font and pen into the item, so selecting
 * others later leaves recorded items unchanged. The pointers from findText and findTexts lead into
 * items, so drawing more or clearing can invalidate them.
 */
#include "RecordingPageCanvas.h"

namespace vardex {

void RecordingPageCanvas::add(CanvasItem::Kind kind, int x1, int d1, int x2, int d2,
                              const std::string& text) {
    items.push_back(CanvasItem{kind, x1, d1, x2, d2, text, currentFont(), currentPen()});
}

void RecordingPageCanvas::textAt(int x, int d, const std::string& text) {
    // A text has no extent here, so its position fills both corners.
    add(CanvasItem::Text, x, d, x, d, text);
}

void RecordingPageCanvas::textCentred(int left, int top, int right, int bottom,
                                      const std::string& text) {
    add(CanvasItem::Centred, left, top, right, bottom, text);
}

void RecordingPageCanvas::line(int x1, int d1, int x2, int d2) {
    add(CanvasItem::Line, x1, d1, x2, d2, {});
}

void RecordingPageCanvas::rect(int left, int top, int right, int bottom) {
    add(CanvasItem::Rect, left, top, right, bottom, {});
}

void RecordingPageCanvas::picture(int left, int top, int right, int bottom,
                                  const PagePicture& picture) {
    // The picture is never painted; its description is stored as text, but the text queries skip
    // it because they check the kind.
    add(CanvasItem::Picture, left, top, right, bottom, picture.description());
}

// Counts UTF-8 bytes by their role. In the default font a cell is 200 twips, so "A中" (41 E4 B8 AD)
// gives 100 + 200 = 300; the continuation bytes 80 to BF add nothing.
int RecordingPageCanvas::textWidth(const std::string& text) {
    const int cell = 20 * (currentFont().isDefault() ? 10 : currentFont().pt);
    int width = 0;
    for (unsigned char c : text) {
        if (c < 0x80)
            width += cell / 2; // a narrow character
        else if (c >= 0xC0)
            width += cell; // the lead byte of a wide (multi-byte) character
    }
    return width;
}

const CanvasItem* RecordingPageCanvas::findText(const std::string& text) const {
    for (const CanvasItem& item : items)
        if ((item.kind == CanvasItem::Text || item.kind == CanvasItem::Centred) &&
            item.text == text)
            return &item;
    return nullptr;
}

std::vector<const CanvasItem*> RecordingPageCanvas::findTexts(const std::string& text) const {
    std::vector<const CanvasItem*> found;
    for (const CanvasItem& item : items)
        if ((item.kind == CanvasItem::Text || item.kind == CanvasItem::Centred) &&
            item.text == text)
            found.push_back(&item);
    return found;
}

std::vector<std::string> RecordingPageCanvas::texts() const {
    std::vector<std::string> out;
    for (const CanvasItem& item : items)
        if ((item.kind == CanvasItem::Text || item.kind == CanvasItem::Centred) &&
            !item.text.empty())
            out.push_back(item.text);
    return out;
}

// The end points must match in the order they were drawn; the same line drawn the other way round
// is not found.
bool RecordingPageCanvas::hasLine(int x1, int d1, int x2, int d2) const {
    for (const CanvasItem& item : items)
        if (item.kind == CanvasItem::Line && item.x1 == x1 && item.d1 == d1 && item.x2 == x2 &&
            item.d2 == d2)
            return true;
    return false;
}

int RecordingPageCanvas::count(CanvasItem::Kind kind) const {
    int n = 0;
    for (const CanvasItem& item : items)
        n += item.kind == kind;
    return n;
}

} // namespace vardex
