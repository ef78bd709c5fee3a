#pragma once
// The page canvas over a QPainter: screen pictures, printer pages, preview pages and PDF
// pages are all drawn through it. The painter's device resolution gives the twips scale;
// the origin stays where the painter has it (a printer's painter starts at the corner of
// the printable area). The painter is restored when the canvas goes away.

#include <map>
#include <utility>

#include <QFont>
#include <QFontMetricsF>

#include "PageCanvas.h"

class QPainter;

namespace vardex {

class QPainterPageCanvas : public PageCanvas {
public:
    // The face and size that stand for the device's default font.
    static constexpr const char* kDefaultFace = "宋体";
    static constexpr int kDefaultPt = 10;

    // painter must be active and outlive the canvas.
    explicit QPainterPageCanvas(QPainter& painter);
    ~QPainterPageCanvas() override;
    QPainterPageCanvas(const QPainterPageCanvas&) = delete;
    QPainterPageCanvas& operator=(const QPainterPageCanvas&) = delete;

    void textAt(int x, int d, const std::string& text) override;
    void textCentred(int left, int top, int right, int bottom, const std::string& text) override;
    void line(int x1, int d1, int x2, int d2) override;
    void rect(int left, int top, int right, int bottom) override;
    int textWidth(const std::string& text) override;
    void picture(int left, int top, int right, int bottom, const PagePicture& picture) override;

protected:
    void applyFont(const CanvasFont& f) override;
    void applyPen(const CanvasPen& p) override;

private:
    struct FontEntry {
        QFont font;
        QFontMetricsF metrics;
    };
    const FontEntry& entryFor(const CanvasFont& f);

    QPainter& m_painter;
    // Fonts made for this canvas, by face and size; a report uses only a handful.
    std::map<std::pair<std::string, int>, FontEntry> m_fonts;
    const FontEntry* m_current = nullptr;
};

} // namespace vardex
