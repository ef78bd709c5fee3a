// The decorations every report page carries, drawn after the page's content in the order
// page number, footer, header: all three are switched and filled by the print settings.
//
// The header sits in the band from d = headerMargin - 600 to headerMargin with a rule at
// headerMargin - 130; the footer in the band from 16632 - footerMargin to 17432 -
// footerMargin. Both follow "页眉位置" / "页脚位置" (0 centred, 1 right, 2 left).
//
// The page number shares the line of the header (top positions) or of the footer (bottom
// positions). At the bottom it stays in the page's bottom margin whatever the footer margin:
// below the lowest row any table draws and above the paper's edge; when it would touch the
// footer's text there it takes the line just above or below that text. At the top, when it
// would touch the header's text, it moves to a line of its own below the header's rule.

#include <algorithm>

#include "PageCanvas.h"
#include "ReportRenderer.h"
#include "TextFormat.h"

namespace vardex {

namespace {

constexpr int kHeaderLeft = 800;
constexpr int kHeaderRight = 10800;
constexpr int kFooterLeft = 800;
constexpr int kFooterRight = 10500;
constexpr int kDecorationPt = 11; // header and footer
constexpr int kPageNumberPt = 10;
constexpr int kPageNumberHeight = 20 * kPageNumberPt;
constexpr int kDecorationHeight = 20 * kDecorationPt;
// Space kept between the page number and a header or footer text on the same line.
constexpr int kGap = 200;
// Space kept between the page number and the footer's text when one is above the other,
// and between the page number and the lowest table row.
constexpr int kLineGap = 60;
constexpr int kNumberTableGap = 100;
// The page number's line never leaves this range, whatever the margins: with a margin of
// 0 a header or footer lies partly off the paper, a page number should not; nor does a
// large footer margin bring it up into the tables.
constexpr int kTopmostNumberLine = 300;
constexpr int kLowestNumberLine = 16472;
constexpr int kHighestBottomNumberLine =
    reportlayout::kTablesBottom + kNumberTableGap + kPageNumberHeight / 2;
// The page number above or below the footer's text: between the tables and the paper's
// edge one of the two lines is always free.
constexpr int kStackedDistance = (kDecorationHeight + kPageNumberHeight) / 2 + kLineGap;
static_assert(kLowestNumberLine - kHighestBottomNumberLine >= 2 * kStackedDistance);

enum Align { Centred = 0, Right = 1, Left = 2 };

int headerCentre(int margin) {
    return margin - 300;
}
int footerCentre(int margin) {
    return 17032 - margin;
}

} // namespace

ReportPage::Span ReportPage::alignedBox(int left, int right, int width, int top, int bottom,
                                        int height, int align) {
    Span box;
    const int centre = (top + bottom) / 2;
    box.top = centre - height / 2;
    box.bottom = centre + height / 2;
    if (align == Right)
        box.left = right - width;
    else if (align == Left)
        box.left = left;
    else
        box.left = (left + right - width) / 2;
    box.right = box.left + width;
    return box;
}

void ReportPage::drawAlignedLine(int left, int right, int top, int bottom, int align,
                                 const std::string& text) {
    if (align == Right || align == Left) {
        // Centred in a cell exactly as wide as the text, flush with the band's edge.
        const Span box = alignedBox(left, right, m_canvas.textWidth(text), top, bottom, 0, align);
        m_canvas.textCentred(box.left, top, box.right, bottom, text);
    } else {
        m_canvas.textCentred(left, top, right, bottom, text);
    }
}

void ReportPage::drawHeader() {
    CanvasStateGuard guard(m_canvas);
    m_canvas.font("宋体", kDecorationPt);
    if (!m_settings.printHeader)
        return;
    const int margin = m_settings.headerMargin;
    drawAlignedLine(kHeaderLeft, kHeaderRight, margin - 600, margin, m_settings.headerPosition,
                    m_settings.headerText);
    m_canvas.line(kHeaderLeft, margin - 130, kHeaderRight, margin - 130);
}

void ReportPage::drawFooter() {
    CanvasStateGuard guard(m_canvas);
    m_canvas.font("宋体", kDecorationPt);
    if (!m_settings.printFooter)
        return;
    const int margin = m_settings.footerMargin;
    drawAlignedLine(kFooterLeft, kFooterRight, 16632 - margin, 17432 - margin,
                    m_settings.footerPosition, m_settings.footerText);
}

std::string ReportPage::pageNumberText() const {
    if (!m_settings.printPageNumber)
        return {};
    // Counted in 64 bits: a start page near the int's end in the file must not overflow.
    const long long start = m_settings.startPage;
    const long long n = m_page + start - 1;
    switch (m_settings.pageNumberFormat) {
    case 0:
        return strprintf(".%lld.", n);
    case 1:
        return strprintf("%lld", n);
    case 2:
        return strprintf("--%lld--", n);
    case 3:
        return strprintf("第%lld页", n);
    case 4:
        return strprintf("共%lld页 第%lld页", m_plan.pageCount() + start - 1, n);
    default:
        return {};
    }
}

void ReportPage::drawPageNumber() {
    CanvasStateGuard guard(m_canvas);
    m_canvas.font("宋体", kPageNumberPt);
    const std::string text = pageNumberText();
    if (text.empty())
        return;
    // Positions as the dialog lists them: 0 底部居右, 1 底部居中, 2 底部居左, 3 顶部居右,
    // 4 顶部居左 (5, top-left as well). Any other index: bottom, centred.
    const int position = m_settings.pageNumberPosition;
    const bool top = position >= 3 && position <= 5;
    int align = Centred;
    if (position == 0 || position == 3)
        align = Right;
    else if (position == 2 || position == 4 || position == 5)
        align = Left;

    const int left = top ? kHeaderLeft : kFooterLeft;
    const int right = top ? kHeaderRight : kFooterRight;
    const int width = m_canvas.textWidth(text);
    int centre = top ? std::max(headerCentre(m_settings.headerMargin), kTopmostNumberLine)
                     : std::clamp(footerCentre(m_settings.footerMargin), kHighestBottomNumberLine,
                                  kLowestNumberLine);

    // The box of the header or footer text on this edge, when one is printed.
    const bool decorated = top ? m_settings.printHeader : m_settings.printFooter;
    const std::string& decoration = top ? m_settings.headerText : m_settings.footerText;
    if (decorated && !decoration.empty()) {
        const int decorationCentre =
            top ? headerCentre(m_settings.headerMargin) : footerCentre(m_settings.footerMargin);
        int decorationWidth = 0;
        {
            CanvasStateGuard measure(m_canvas);
            m_canvas.font("宋体", kDecorationPt);
            decorationWidth = m_canvas.textWidth(decoration);
        }
        const Span other = alignedBox(left, right, decorationWidth, decorationCentre,
                                      decorationCentre, kDecorationHeight,
                                      top ? m_settings.headerPosition : m_settings.footerPosition);
        auto touches = [&](int line) {
            const Span mine = alignedBox(left, right, width, line, line, kPageNumberHeight, align);
            const bool sideBySide =
                mine.right + kGap <= other.left || other.right + kGap <= mine.left;
            const bool apart = mine.bottom <= other.top || other.bottom <= mine.top;
            return !sideBySide && !apart;
        };
        if (touches(centre)) {
            if (top) {
                // A line of its own below the header's rule.
                centre = m_settings.headerMargin + 120;
            } else {
                // Just above the footer's text when that stays below the tables, else just
                // below it.
                const int above = decorationCentre - kStackedDistance;
                centre =
                    above >= kHighestBottomNumberLine ? above : decorationCentre + kStackedDistance;
            }
        }
    }
    drawAlignedLine(left, right, centre - kPageNumberHeight, centre + kPageNumberHeight, align,
                    text);
}

} // namespace vardex
