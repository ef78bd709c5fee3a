// The decorations every report page carries, drawn after the page's content in the order
// page number, footer, header: all three are switched and filled by the print settings.
//
// The header sits in the band from d = headerMargin - 600 to headerMargin with a rule at
// headerMargin - 130; the footer in the band from 16632 - footerMargin to 17432 -
// footerMargin. Both follow "页眉位置" / "页脚位置" (0 centred, 1 right, 2 left). The page
// number shares the line of the header (top positions) or the footer (bottom positions);
// when it would touch that text it moves to a line of its own just inside the page (below
// the header rule, above the footer band), so the two never overlap.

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
// Space kept between the page number and a header or footer text on the same line.
constexpr int kGap = 200;
// The page number's line never leaves this range, whatever the margins: with a margin of
// 0 a header or footer lies partly off the paper, a page number should not.
constexpr int kTopmostNumberLine = 300;
constexpr int kLowestNumberLine = 16472;

enum Align { Centred = 0, Right = 1, Left = 2 };

int headerCentre(int margin) {
    return margin - 300;
}
int footerCentre(int margin) {
    return 17032 - margin;
}

} // namespace

ReportRenderer::Span ReportRenderer::alignedBox(int left, int right, int width, int top, int bottom,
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

void ReportRenderer::drawAlignedLine(PageCanvas& canvas, int left, int right, int top, int bottom,
                                     int align, const std::string& text) {
    if (align == Right || align == Left) {
        // Centred in a cell exactly as wide as the text, flush with the band's edge.
        const Span box = alignedBox(left, right, canvas.textWidth(text), top, bottom, 0, align);
        canvas.textCentred(box.left, top, box.right, bottom, text);
    } else {
        canvas.textCentred(left, top, right, bottom, text);
    }
}

void ReportRenderer::drawHeader(PageCanvas& canvas) {
    CanvasStateGuard guard(canvas);
    canvas.font("宋体", kDecorationPt);
    if (readSettingInt("打印页眉") == 0)
        return;
    drawAlignedLine(canvas, kHeaderLeft, kHeaderRight, m_headerMargin - 600, m_headerMargin,
                    readSettingInt("页眉位置"), readSettingText("页眉内容"));
    canvas.line(kHeaderLeft, m_headerMargin - 130, kHeaderRight, m_headerMargin - 130);
}

void ReportRenderer::drawFooter(PageCanvas& canvas) {
    CanvasStateGuard guard(canvas);
    canvas.font("宋体", kDecorationPt);
    if (readSettingInt("打印页脚") == 0)
        return;
    drawAlignedLine(canvas, kFooterLeft, kFooterRight, 16632 - m_footerMargin,
                    17432 - m_footerMargin, readSettingInt("页脚位置"),
                    readSettingText("页脚内容"));
}

std::string ReportRenderer::pageNumberText() {
    if (readSettingInt("页码打印") == 0)
        return {};
    // Counted in 64 bits: a start page near the int's end in the file must not overflow.
    const long long start = readSettingInt("起始页码");
    const long long n = m_currentPrintPage + start - 1;
    switch (readSettingInt("页码格式")) {
    case 0:
        return strprintf(".%lld.", n);
    case 1:
        return strprintf("%lld", n);
    case 2:
        return strprintf("--%lld--", n);
    case 3:
        return strprintf("第%lld页", n);
    case 4:
        return strprintf("共%lld页 第%lld页", pageCount() + start - 1, n);
    default:
        return {};
    }
}

void ReportRenderer::drawPageNumber(PageCanvas& canvas) {
    CanvasStateGuard guard(canvas);
    canvas.font("宋体", kPageNumberPt);
    const std::string text = pageNumberText();
    if (text.empty())
        return;
    // Positions as the dialog lists them: 0 底部居右, 1 底部居中, 2 底部居左, 3 顶部居右,
    // 4 顶部居左 (5, top-left as well). Any other index: bottom, centred.
    const int position = readSettingInt("页码位置");
    const bool top = position >= 3 && position <= 5;
    int align = Centred;
    if (position == 0 || position == 3)
        align = Right;
    else if (position == 2 || position == 4 || position == 5)
        align = Left;

    const int left = top ? kHeaderLeft : kFooterLeft;
    const int right = top ? kHeaderRight : kFooterRight;
    const int height = 20 * kPageNumberPt;
    int centre = top ? std::max(headerCentre(m_headerMargin), kTopmostNumberLine)
                     : std::min(footerCentre(m_footerMargin), kLowestNumberLine);

    // The box of the header or footer text on this edge, when one is printed.
    const bool decorated = readSettingInt(top ? "打印页眉" : "打印页脚") != 0;
    const std::string decoration = decorated ? readSettingText(top ? "页眉内容" : "页脚内容") : "";
    if (!decoration.empty()) {
        const int decorationCentre =
            top ? headerCentre(m_headerMargin) : footerCentre(m_footerMargin);
        int decorationWidth = 0;
        {
            CanvasStateGuard measure(canvas);
            canvas.font("宋体", kDecorationPt);
            decorationWidth = canvas.textWidth(decoration);
        }
        const Span other =
            alignedBox(left, right, decorationWidth, decorationCentre, decorationCentre,
                       20 * kDecorationPt, readSettingInt(top ? "页眉位置" : "页脚位置"));
        const Span mine =
            alignedBox(left, right, canvas.textWidth(text), centre, centre, height, align);
        const bool sideBySide = mine.right + kGap <= other.left || other.right + kGap <= mine.left;
        const bool apart = mine.bottom <= other.top || other.bottom <= mine.top;
        if (!sideBySide && !apart) {
            // A line of its own: below the header's rule, or above the footer's band.
            centre = top ? m_headerMargin + 120 : 16632 - m_footerMargin - 250;
        }
    }
    drawAlignedLine(canvas, left, right, centre - height, centre + height, align, text);
}

} // namespace vardex
