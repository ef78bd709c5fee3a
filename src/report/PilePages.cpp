// The 桩身完整性分析 pages of a pile of several profiles: the depth curves, the statistics of
// every profile, the verdict, the zones that gave it, the settings of the criteria and the
// warnings, block by block as the pile's page plan placed them.

#include <functional>
#include <iterator>

#include <QPainter>
#include <QRectF>

#include "PageCanvas.h"
#include "PileCurves.h"
#include "PilePagePlan.h"
#include "PileTexts.h"
#include "ReportRenderer.h"
#include "TextFormat.h"

namespace vardex {

namespace {

using namespace pilelayout;

// The curves, drawn on the page by the renderer of the window's page.
class CurvesPicture : public PagePicture {
public:
    // Keeps a reference, not a copy, so the result must outlive the picture. drawPilePage builds
    // the picture as a temporary for one picture() call, from the result its plan holds.
    explicit CurvesPicture(const PileResult& result) : m_result(result) {}
    void paint(QPainter& painter, const QRectF& rect) const override {
        PileCurves(m_result).paint(painter, rect, PileCurvesStyle::page());
    }
    std::string description() const override { return "桩身完整性曲线"; }

private:
    const PileResult& m_result;
};

struct Column {
    int width;
    const char* title;
};

// Cells are matched to columns by position alone, in the order drawPileProfiles lists its 13
// values. A column added, dropped or moved here needs the same change there, or values land under
// the wrong heading.
constexpr Column kProfileColumns[] = {
    {700, "剖面"}, {2000, "数据文件"}, {700, "测线数"}, {800, "vm"}, {700, "s"},
    {700, "Cv"},   {600, "λ"},         {450, "k"},      {450, "k′"}, {800, "v0"},
    {800, "vc"},   {700, "Am"},        {680, "Ac"},
};
constexpr Column kZoneColumns[] = {
    {500, "序号"},   {1350, "深度(m)"}, {1800, "剖面"}, {1300, "异常参数"}, {500, "程度"},
    {650, "连续性"}, {800, "横向范围"}, {550, "类别"},  {2630, "判定依据"},
};

template <std::size_t N> constexpr int totalWidth(const Column (&columns)[N]) {
    int w = 0;
    for (const Column& c : columns)
        w += c.width;
    return w;
}
// Both lists add up to 10080. drawTableRow steps the column edges by these widths but draws the
// horizontal rules from kLeft to kRight, so a width changed alone would leave the last edge off
// the end of the rules; take the difference from another column.
static_assert(totalWidth(kProfileColumns) == kRight - kLeft);
static_assert(totalWidth(kZoneColumns) == kRight - kLeft);

// Room left free at each side of a cell's text.
constexpr int kCellPadding = 40;

// Cuts after the last '/': "data/a.bin" gives "a.bin" and a path without a slash comes back whole.
// One that ends in a slash gives an empty name, which drawTableRow leaves as a blank cell.
std::string baseName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "Ⅳ类" of "Ⅳ类桩".
std::string shortClassLabel(PileClass c) {
    std::string s = classLabel(c);
    const std::string pile = "桩";
    // Sizes are in bytes: 桩 takes three in UTF-8, so the nine of "Ⅳ类桩" shrink to six. At 9 pt a
    // full-width character takes about 180 twips, so three need 540 and would be cut in the 类别
    // column, which has 470 left after padding; two need 360.
    if (s.size() > pile.size() && s.compare(s.size() - pile.size(), pile.size(), pile) == 0)
        s.resize(s.size() - pile.size());
    return s;
}

// The dash keeps "no criterion, nothing counted" apart from a real count of 0.
std::string countText(bool shown, int n) {
    return shown ? strprintf("%d", n) : "—";
}

} // namespace

// Shortens text from its end, one character at a time, until it fits with the ellipsis added.
// Widths are measured in the canvas's current font, so the font that will draw the text has to be
// set before the call. If no character fits, the bare ellipsis comes back, even where it is wider
// than width.
std::string ReportPage::fitted(const std::string& text, int width) {
    if (m_canvas.textWidth(text) <= width)
        return text;
    const std::string mark = "…";
    std::string cut = text;
    while (!cut.empty()) {
        // Drop the last UTF-8 character.
        std::size_t end = cut.size() - 1;
        // Bytes of the form 10xxxxxx continue a character, so step back to its first byte. For 桩,
        // E6 A1 A9, end goes from A9 over A1 to E6 and resize drops all three; dropping one alone
        // would leave broken UTF-8.
        while (end > 0 && (static_cast<unsigned char>(cut[end]) & 0xC0) == 0x80)
            --end;
        cut.resize(end);
        if (m_canvas.textWidth(cut + mark) <= width)
            return cut + mark;
    }
    return mark;
}

void ReportPage::drawPilePage() {
    const PlannedPage* planned = m_plan.page(m_page);
    const PileResult* pile = m_plan.pile();
    // The title, profile, verdict and zone methods dereference m_plan.pile() without a test of
    // their own and rely on this one.
    if (!planned || planned->kind != ReportPageKind::Pile || !pile)
        return;
    for (const PilePageBlock& b : m_plan.pilePages().blocks(planned->part)) {
        switch (b.kind) {
        case PilePageBlock::Title:
            drawPileTitle(b.top, false);
            break;
        case PilePageBlock::ContinuedTitle:
            drawPileTitle(b.top, true);
            break;
        case PilePageBlock::Curves: {
            // The other blocks are drawn by methods that guard the canvas state themselves; the
            // curves have no such method.
            CanvasStateGuard guard(m_canvas);
            m_canvas.picture(kLeft, b.top, kRight, b.top + kCurvesHeight, CurvesPicture(*pile));
            break;
        }
        case PilePageBlock::Profiles:
            drawPileProfiles(b.top, b.firstRow, b.rows, b.continued);
            break;
        case PilePageBlock::ProfileNotes:
            drawPileProfileNotes(b.top, b.firstRow, b.rows);
            break;
        case PilePageBlock::Verdict:
            drawPileVerdict(b.top);
            break;
        case PilePageBlock::Zones:
            drawPileZones(b.top, b.firstRow, b.rows, b.continued);
            break;
        case PilePageBlock::Settings: {
            // firstRow and rows index this joined list, in which the vc line is row 0 and the
            // first line of pileSettingsLines is row 1. A plan that left the vc line out of its
            // count would cut off the last line.
            std::vector<std::string> lines = {"声速临界值 vc：" + velocityCriticalText(*pile)};
            for (std::string& s : pileSettingsLines(pile->settings))
                lines.push_back(std::move(s));
            drawPileLines(b.top, "判定参数", lines, b.firstRow, b.rows, b.continued);
            break;
        }
        case PilePageBlock::Warnings: {
            std::vector<std::string> lines;
            for (const PileWarning& w : pile->warnings)
                lines.push_back(w.text);
            drawPileLines(b.top, "提示", lines, b.firstRow, b.rows, b.continued);
            break;
        }
        }
    }
}

void ReportPage::drawPileTitle(int top, bool continued) {
    const PileResult& pile = *m_plan.pile();
    CanvasStateGuard guard(m_canvas);
    if (continued) {
        m_canvas.font("黑体", 12);
        m_canvas.textAt(kLeft, top, "桩身完整性分析（续）");
        return;
    }
    m_canvas.font("黑体", 16);
    m_canvas.textCentred(kLeft, top, kRight, top + 400, "桩身完整性分析");
    m_canvas.font("宋体", 11);
    std::string names;
    for (const PileProfileResult& p : pile.profiles)
        names += (names.empty() ? "" : " ") + p.name;
    const std::string line = "桩号：" + (pile.pile.empty() ? std::string("—") : pile.pile) +
                             "　　剖面数：" + strprintf("%d", int(pile.profiles.size())) +
                             "　　剖面：" + names;
    // Measured in the 11 pt font set above; the line starts 120 twips below the 400 high title
    // box.
    m_canvas.textAt(kLeft, top + 520, fitted(line, kRight - kLeft));
}

namespace {

// One row of a table: rules at its top and bottom, the column edges, centred cells.
template <std::size_t N>
void drawTableRow(PageCanvas& canvas, int top, const Column (&columns)[N],
                  const std::vector<std::string>& cells,
                  const std::function<std::string(const std::string&, int)>& fit) {
    // Each row draws its whole frame, so the rule between two rows is drawn twice in the same
    // place and a row is complete wherever the page breaks. Missing or empty cells stay blank and
    // cells beyond N are ignored.
    const int bottom = top + kRowHeight;
    canvas.line(kLeft, top, kRight, top);
    int x = kLeft;
    canvas.line(x, top, x, bottom);
    for (std::size_t k = 0; k < N; ++k) {
        const int right = x + columns[k].width;
        canvas.line(right, top, right, bottom);
        if (k < cells.size() && !cells[k].empty())
            canvas.textCentred(x, top, right, bottom,
                               fit(cells[k], columns[k].width - 2 * kCellPadding));
        x = right;
    }
    canvas.line(kLeft, bottom, kRight, bottom);
}

template <std::size_t N> std::vector<std::string> titlesOf(const Column (&columns)[N]) {
    std::vector<std::string> out;
    for (const Column& c : columns)
        out.push_back(c.title);
    return out;
}

} // namespace

void ReportPage::drawPileProfiles(int top, int first, int rows, bool continued) {
    const PileResult& pile = *m_plan.pile();
    CanvasStateGuard guard(m_canvas);
    m_canvas.font("黑体", 12);
    m_canvas.textAt(kLeft, top, continued ? "各剖面声速、波幅统计（续）" : "各剖面声速、波幅统计");
    m_canvas.font("宋体", 9);
    auto fit = [this](const std::string& s, int w) { return fitted(s, w); };
    int p = top + kHeadingHeight;
    drawTableRow(m_canvas, p, kProfileColumns, titlesOf(kProfileColumns), fit);
    p += kRowHeight;
    // Bounded by the plan's rows and by the profiles there are: first 20 and rows 5 with 23
    // profiles draws 20, 21 and 22. p moves along with j, so a continued table starts right under
    // its repeated headings.
    for (int j = first; j < first + rows && j < int(pile.profiles.size()); ++j, p += kRowHeight) {
        const PileProfileResult& pr = pile.profiles[std::size_t(j)];
        const bool criterion = pr.hasVelocityCriterion;
        drawTableRow(m_canvas, p, kProfileColumns,
                     {pr.name, baseName(pr.file), strprintf("%d", pr.lineCount),
                      pileValueText(pr.velocityMean, 3), pileValueText(pr.velocityStdDev, 3),
                      pileValueText(pr.velocityCv, 3), pileValueText(pr.lambda, 2),
                      countText(criterion, pr.excludedLow), countText(criterion, pr.excludedHigh),
                      pileValueText(pr.velocityProfileCritical, 3),
                      pileValueText(pr.velocityCritical, 3), pileValueText(pr.amplitudeMean, 1),
                      pileValueText(pr.amplitudeCritical, 1)},
                     fit);
    }
}

void ReportPage::drawPileProfileNotes(int top, int first, int rows) {
    static const char* const kNotes[] = {
        "vm 平均声速，s 标准差，Cv 变异系数（剔除异常值后），λ 与测线数相应的系数，k、k′ "
        "剔除的低值、高值个数",
        "v0 剖面声速临界值，vc 判定采用的声速临界值；Am 平均波幅，Ac 波幅临界值；声速 "
        "km/s，波幅 dB；—：无此值",
    };
    CanvasStateGuard guard(m_canvas);
    m_canvas.font("宋体", 9);
    // kNotes has two entries, since neighbouring literals without a comma are joined. The offset
    // counts from first, so a block that starts with the second line still begins at its own top.
    for (int i = first; i < first + rows && i < int(std::size(kNotes)); ++i)
        m_canvas.textAt(kLeft, top + 60 + (i - first) * kTextRowHeight,
                        fitted(kNotes[i], kRight - kLeft));
}

void ReportPage::drawPileVerdict(int top) {
    const PileResult& pile = *m_plan.pile();
    CanvasStateGuard guard(m_canvas);
    m_canvas.font("黑体", 12);
    m_canvas.textAt(kLeft, top, "判定结果");
    int p = top + kHeadingHeight;
    // Moves p down after each row, so the basis line follows the last row drawn. A point is 20
    // twips: 240, 280 and 200 are the heights of the 12, 14 and 10 pt texts, each centred in the
    // row.
    auto classRow = [&](const char* label, PileClass c, const char* note) {
        m_canvas.font("宋体", 12);
        m_canvas.textAt(kLeft, p + (kClassRowHeight - 240) / 2, label);
        m_canvas.font("黑体", 14);
        const std::string cls = classLabel(c);
        const int x = kLeft + 1300;
        m_canvas.textAt(x, p + (kClassRowHeight - 280) / 2, cls);
        if (note) {
            // The width of the class has to be taken before the font changes to 10 pt, or the note
            // would start too far left.
            const int after = x + m_canvas.textWidth(cls) + 200;
            m_canvas.font("宋体", 10);
            m_canvas.textAt(after, p + (kClassRowHeight - 200) / 2, note);
        }
        p += kClassRowHeight;
    };
    classRow("建议类别：", pile.suggestedClass, nullptr);
    if (pile.classSetByHand)
        classRow("判定类别：", pile.finalClass, "（人工判定）");
    m_canvas.font("宋体", 10);
    m_canvas.textAt(kLeft, p + 100, fitted("判定依据：" + verdictBasisText(pile), kRight - kLeft));
}

void ReportPage::drawPileZones(int top, int first, int rows, bool continued) {
    const PileResult& pile = *m_plan.pile();
    CanvasStateGuard guard(m_canvas);
    m_canvas.font("黑体", 12);
    m_canvas.textAt(kLeft, top, continued ? "异常区段及判定依据（续）" : "异常区段及判定依据");
    m_canvas.font("宋体", 9);
    auto fit = [this](const std::string& s, int w) { return fitted(s, w); };
    int p = top + kHeadingHeight;
    drawTableRow(m_canvas, p, kZoneColumns, titlesOf(kZoneColumns), fit);
    p += kRowHeight;
    // Without zones the table gets one undivided row across its full width, whatever first and
    // rows say.
    if (pile.reasons.empty()) {
        m_canvas.line(kLeft, p, kLeft, p + kRowHeight);
        m_canvas.line(kRight, p, kRight, p + kRowHeight);
        m_canvas.textCentred(kLeft, p, kRight, p + kRowHeight, "各剖面均无异常测线");
        m_canvas.line(kLeft, p + kRowHeight, kRight, p + kRowHeight);
        return;
    }
    // z counts from the start of reasons, so the printed numbers run on over the pages: a block
    // with first 12 opens with 13.
    for (int z = first; z < first + rows && z < int(pile.reasons.size()); ++z, p += kRowHeight) {
        const PileZone& zone = pile.reasons[std::size_t(z)];
        drawTableRow(m_canvas, p, kZoneColumns,
                     {strprintf("%d", z + 1), zoneDepthText(zone), zoneProfilesText(pile, zone),
                      zoneParametersText(zone), severityLabel(zone.severity),
                      zoneContinuityText(zone), shareText(zone.share),
                      shortClassLabel(zone.zoneClass), ruleLabel(zone.rule)},
                     fit);
    }
}

void ReportPage::drawPileLines(int top, const char* heading, const std::vector<std::string>& lines,
                               int first, int rows, bool continued) {
    CanvasStateGuard guard(m_canvas);
    m_canvas.font("黑体", 12);
    m_canvas.textAt(kLeft, top, continued ? std::string(heading) + "（续）" : std::string(heading));
    m_canvas.font("宋体", 10);
    // The lines are indented by 200 and the width given to fitted is smaller by the same 200,
    // which keeps their ends at kRight.
    for (int i = first; i < first + rows && i < int(lines.size()); ++i)
        m_canvas.textAt(kLeft + 200, top + kHeadingHeight + (i - first) * kTextRowHeight,
                        fitted(lines[std::size_t(i)], kRight - kLeft - 200));
}

} // namespace vardex
