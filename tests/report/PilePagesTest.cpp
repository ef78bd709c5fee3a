// The report's 桩身完整性分析 pages on the recording canvas: where the plan puts them (and
// that a report of one profile stays as it was), the depth curves, the per-profile
// statistics and the verdict, zones that go on over further pages, and the PDF.

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CVardexDoc.h"
#include "PilePagePlan.h"
#include "PileTexts.h"
#include "ProfileBuilder.h"
#include "RawFile.h"
#include "RecordingPageCanvas.h"
#include "ReportOutput.h"
#include "ReportRenderer.h"
#include "SettingsFile.h"
#include "ShellOutput.h"
#include "TempDir.h"
#include "TextFormat.h"

using namespace vardex;

namespace {

// A profile of n lines 0.25 m apart at about 4 km/s with these lines slower (km/s).
CProfile pileProfile(int n, const std::vector<std::pair<int, float>>& slow = {}) {
    std::vector<float> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        v[std::size_t(i)] = 4.0f + 0.01f * float(i % 5);
    for (const auto& [i, velocity] : slow)
        v[std::size_t(i)] = velocity;
    return fixtures::profileWithVelocities(v);
}

// A document holding the first profile (today's document keeps one) and the pile of all.
struct PileReport {
    TempDir dir;
    CVardexDoc doc;
    std::vector<CProfile> profiles;

    explicit PileReport(std::vector<CProfile> p) : profiles(std::move(p)) {
        TempDir::write(dir.file("24#桩 1-2.CS"), serializeProfile(profiles[0]));
        EXPECT_TRUE(doc.OnOpenDocument(dir.file("24#桩 1-2.CS")).loaded);
    }
    std::vector<PileProfileInput> inputs() const {
        static const char* const kNames[] = {"1-2", "1-3", "2-3", "1-4", "2-4", "3-4"};
        std::vector<PileProfileInput> in;
        for (std::size_t j = 0; j < profiles.size(); ++j)
            in.push_back(
                {&profiles[j], dir.file(std::string("24#桩 ") + kNames[j] + ".CS"), kNames[j], {}});
        return in;
    }
    ReportRenderer job(ReportPileSource pile, ReportSettings settings = {}) const {
        return ReportRenderer(&doc, std::move(settings), pile);
    }
};

RecordingPageCanvas page(const ReportRenderer& job, int n) {
    RecordingPageCanvas canvas;
    job.printPage(canvas, n);
    return canvas;
}

bool sameItems(const RecordingPageCanvas& a, const RecordingPageCanvas& b) {
    if (a.items.size() != b.items.size())
        return false;
    for (std::size_t i = 0; i < a.items.size(); ++i) {
        const CanvasItem &x = a.items[i], &y = b.items[i];
        if (x.kind != y.kind || x.x1 != y.x1 || x.d1 != y.d1 || x.x2 != y.x2 || x.d2 != y.d2 ||
            x.text != y.text || !(x.font == y.font) || !(x.pen == y.pen))
            return false;
    }
    return true;
}

// The centred cell texts of the table row whose top is d, left to right.
std::vector<std::string> rowCells(const RecordingPageCanvas& c, int d) {
    std::vector<std::string> out;
    for (const CanvasItem& i : c.items)
        if (i.kind == CanvasItem::Centred && i.d1 == d && i.d2 == d + 400)
            out.push_back(i.text);
    return out;
}

const CanvasItem* textStartingWith(const RecordingPageCanvas& c, const std::string& prefix) {
    for (const CanvasItem& i : c.items)
        if ((i.kind == CanvasItem::Text || i.kind == CanvasItem::Centred) &&
            i.text.rfind(prefix, 0) == 0)
            return &i;
    return nullptr;
}

} // namespace

TEST(PilePages, PlacedAfterTheAbnormalPagesOnlyForAPileOfSeveralProfiles) {
    // 40 abnormal points of the first profile fill page 3 and one further page.
    std::vector<std::pair<int, float>> slow;
    for (int i = 0; i < 40; ++i)
        slow.emplace_back(100 + i, 3.0f);
    PileReport r({pileProfile(300, slow), pileProfile(300), pileProfile(300)});
    const ReportRenderer single = r.job({});
    ASSERT_EQ(single.plan().pile(), nullptr); // the document holds one profile
    const int abnormalEnd = single.firstDataPage();
    ASSERT_EQ(abnormalEnd, 5);

    ReportSettings off;
    off.printPileAnalysis = false;
    struct Case {
        const char* what;
        ReportPileSource source;
        ReportSettings settings;
        bool pages;
    };
    const std::vector<Case> cases = {
        {"the document's one profile", {}, {}, false},
        {"three profiles", ReportPileSource::of(r.inputs()), {}, true},
        {"three profiles, the setting off", ReportPileSource::of(r.inputs()), off, false},
        {"a result of three profiles",
         ReportPileSource::of(std::make_shared<PileResult>(analysePile(r.inputs()))),
         {},
         true},
        {"a pile of one profile", ReportPileSource::of({r.inputs()[0]}), {}, false},
        {"no pile asked for", ReportPileSource::none(), {}, false},
    };
    for (const Case& c : cases) {
        const ReportRenderer job = r.job(c.source, c.settings);
        const ReportPlan& plan = job.plan();
        if (!c.pages) {
            EXPECT_EQ(plan.pile(), nullptr) << c.what;
            EXPECT_EQ(plan.firstPilePage(), 0) << c.what;
            EXPECT_EQ(job.pageCount(), single.pageCount()) << c.what;
            // Page for page the same drawing as the report of the one profile.
            for (int n = 1; n <= job.pageCount(); ++n)
                EXPECT_TRUE(sameItems(page(job, n), page(single, n))) << c.what << " page " << n;
            continue;
        }
        ASSERT_NE(plan.pile(), nullptr) << c.what;
        const int pilePages = plan.pilePages().pageCount();
        EXPECT_GE(pilePages, 1) << c.what;
        EXPECT_EQ(plan.firstPilePage(), abnormalEnd) << c.what;
        EXPECT_EQ(job.firstDataPage(), abnormalEnd + pilePages) << c.what;
        EXPECT_EQ(job.pageCount(), single.pageCount() + pilePages) << c.what;
        for (int n = 1; n <= job.pageCount(); ++n) {
            const bool pile = n >= abnormalEnd && n < abnormalEnd + pilePages;
            EXPECT_EQ(plan.page(n)->kind == ReportPageKind::Pile, pile) << c.what << " " << n;
        }
        // The pages before the pile's are those of the report without it.
        for (int n = 1; n < abnormalEnd; ++n)
            EXPECT_TRUE(sameItems(page(job, n), page(single, n))) << c.what << " page " << n;
    }

    // The switch in the settings file: on when the file does not name it, off at 0.
    fixtures::writeSettings(r.dir.path(), {{"页码打印", "1"}});
    EXPECT_TRUE(ReportSettings::read(PrintSettings::inFolder(r.dir.path())).printPileAnalysis);
    fixtures::writeSettings(r.dir.path(), {{"打印桩身完整性分析", "0"}});
    EXPECT_FALSE(ReportSettings::read(PrintSettings::inFolder(r.dir.path())).printPileAnalysis);
    EXPECT_EQ(ReportRenderer(&r.doc, PrintSettings::inFolder(r.dir.path()),
                             ReportPileSource::of(r.inputs()))
                  .plan()
                  .pile(),
              nullptr);
}

TEST(PilePages, CurvesStatisticsAndVerdict) {
    // A severe zone across all three profiles at 10.0–10.5 m, an obvious line in one.
    const std::vector<std::pair<int, float>> zone = {{40, 3.0f}, {41, 3.0f}, {42, 3.0f}};
    std::vector<std::pair<int, float>> withObvious = zone;
    withObvious.emplace_back(70, 3.55f);
    PileReport r({pileProfile(100, zone), pileProfile(100, withObvious), pileProfile(100, zone)});
    PileDecisions decisions;
    decisions.finalClass = PileClass::III;
    const ReportRenderer job = r.job(ReportPileSource::of(r.inputs(), {}, decisions));
    const PileResult& pile = *job.plan().pile();
    ASSERT_EQ(pile.suggestedClass, PileClass::IV);
    ASSERT_EQ(pile.reasons.size(), 2u);
    const RecordingPageCanvas c = page(job, job.plan().firstPilePage());
    const auto& blocks = job.plan().pilePages().blocks(0);
    auto blockTop = [&](PilePageBlock::Kind kind) {
        for (const PilePageBlock& b : blocks)
            if (b.kind == kind)
                return b.top;
        ADD_FAILURE() << "no block " << kind;
        return 0;
    };

    ASSERT_NE(c.findText("桩身完整性分析"), nullptr);
    EXPECT_NE(textStartingWith(c, "桩号：24#桩"), nullptr);
    // The depth curves across the table width.
    ASSERT_EQ(c.count(CanvasItem::Picture), 1);
    const auto picture = std::find_if(c.items.begin(), c.items.end(), [](const CanvasItem& i) {
        return i.kind == CanvasItem::Picture;
    });
    EXPECT_EQ(picture->text, "桩身完整性曲线");
    const int curvesTop = blockTop(PilePageBlock::Curves);
    EXPECT_EQ(picture->x1, 840);
    EXPECT_EQ(picture->x2, 10920);
    EXPECT_EQ(picture->d1, curvesTop);
    EXPECT_EQ(picture->d2, curvesTop + pilelayout::kCurvesHeight);

    // The statistics: a header row, then one row per profile with its values.
    const int table = blockTop(PilePageBlock::Profiles) + pilelayout::kHeadingHeight;
    EXPECT_EQ(rowCells(c, table),
              (std::vector<std::string>{"剖面", "数据文件", "测线数", "vm", "s", "Cv", "λ", "k",
                                        "k′", "v0", "vc", "Am", "Ac"}));
    for (std::size_t j = 0; j < 3; ++j) {
        const PileProfileResult& p = pile.profiles[j];
        EXPECT_EQ(rowCells(c, table + 400 * int(j + 1)),
                  (std::vector<std::string>{
                      p.name, "24#桩 " + p.name + ".CS", "100", formatFixed(*p.velocityMean, 3),
                      formatFixed(*p.velocityStdDev, 3), formatFixed(*p.velocityCv, 3),
                      formatFixed(*p.lambda, 2), strprintf("%d", p.excludedLow),
                      strprintf("%d", p.excludedHigh), formatFixed(*p.velocityProfileCritical, 3),
                      formatFixed(*p.velocityCritical, 3), formatFixed(*p.amplitudeMean, 1),
                      formatFixed(*p.amplitudeCritical, 1)}))
            << j;
    }

    // The verdict: the suggested class, the class set by hand, and what gave the class.
    for (const char* text : {"建议类别：", "Ⅳ类桩", "判定类别：", "Ⅲ类桩", "（人工判定）"})
        EXPECT_NE(c.findText(text), nullptr) << text;
    EXPECT_LT(c.findText("建议类别：")->d1, c.findText("判定类别：")->d1);
    EXPECT_NE(c.findText("判定依据：" + verdictBasisText(pile)), nullptr);
    EXPECT_NE(verdictBasisText(pile).find("10.00～10.50"), std::string::npos);

    // The zones, each a row, wherever their table is.
    std::vector<std::string> zoneTexts;
    for (int n = job.plan().firstPilePage(); n < job.firstDataPage(); ++n)
        for (const std::string& t : page(job, n).texts())
            zoneTexts.push_back(t);
    for (const PileZone& z : pile.reasons)
        for (const std::string& t :
             {zoneDepthText(z), zoneProfilesText(pile, z), std::string(ruleLabel(z.rule))})
            EXPECT_NE(std::find(zoneTexts.begin(), zoneTexts.end(), t), zoneTexts.end()) << t;
    EXPECT_NE(std::find(zoneTexts.begin(), zoneTexts.end(), "全部剖面"), zoneTexts.end());

    // Every cell's text fits its cell, and nothing reaches below the tables of other pages.
    for (const CanvasItem& i : c.items) {
        EXPECT_LE(std::max(i.d1, i.d2), pilelayout::kBottom) << i.text;
        if (i.kind != CanvasItem::Centred || i.d2 - i.d1 != 400 || i.text.empty())
            continue;
        RecordingPageCanvas measure;
        measure.setFont(i.font);
        EXPECT_LE(measure.textWidth(i.text), i.x2 - i.x1) << i.text;
    }
}

TEST(PilePages, ZonesThatDoNotFitGoOnOverFurtherPages) {
    // A severe line every fourth line of three profiles: about 60 zones across the pile.
    std::vector<std::pair<int, float>> slow;
    for (int i = 2; i < 240; i += 4)
        slow.emplace_back(i, 3.0f);
    PileReport r({pileProfile(240, slow), pileProfile(240, slow), pileProfile(240, slow)});
    ReportSettings settings;
    settings.printPageNumber = true;
    settings.pageNumberFormat = 1;
    const ReportRenderer job = r.job(ReportPileSource::of(r.inputs()), settings);
    const PileResult& pile = *job.plan().pile();
    const int zones = int(pile.reasons.size());
    ASSERT_GE(zones, 50);
    const int first = job.plan().firstPilePage();
    const int last = job.firstDataPage() - 1;
    ASSERT_GE(last - first, 2);

    // Each zone's row once, in order, over the pages; each further page repeats the table's
    // heading and header row; the settings follow the last zone.
    std::vector<int> numbers;
    int settingsPage = 0;
    for (int n = first; n <= last; ++n) {
        const RecordingPageCanvas c = page(job, n);
        EXPECT_NE(c.findText(std::to_string(n)), nullptr) << "page number on " << n;
        for (const CanvasItem& i : c.items) {
            if (i.text != std::to_string(n)) { // the page number stays below
                EXPECT_LE(std::max(i.d1, i.d2), pilelayout::kBottom) << n << " " << i.text;
            }
            if (i.kind == CanvasItem::Centred && i.x1 == 840 && i.x2 == 840 + 500 &&
                !i.text.empty() && std::isdigit(static_cast<unsigned char>(i.text[0])))
                numbers.push_back(std::stoi(i.text));
        }
        if (n > first + 1) {
            EXPECT_NE(c.findText("桩身完整性分析（续）"), nullptr) << n;
            if (c.findText("异常区段及判定依据（续）")) {
                EXPECT_NE(c.findText("序号"), nullptr) << n;
            }
        }
        if (c.findText("判定参数") || c.findText("判定参数（续）"))
            settingsPage = n;
    }
    std::vector<int> expected;
    for (int z = 0; z < zones; ++z)
        expected.push_back(z + 1);
    EXPECT_EQ(numbers, expected);
    EXPECT_EQ(settingsPage, last);
    EXPECT_NE(textStartingWith(page(job, last), "声速临界值 vc："), nullptr);
}

TEST(PilePages, PdfCarriesThePilePages) {
    const std::vector<std::pair<int, float>> zone = {{40, 3.0f}, {41, 3.0f}, {42, 3.0f}};
    PileReport r({pileProfile(100, zone), pileProfile(100, zone), pileProfile(100)});
    const ReportRenderer job = r.job(ReportPileSource::of(r.inputs()));
    const std::string pdf = r.dir.file("r.pdf");
    const WriteResult written = writeReportPdf(job, pdf);
    ASSERT_TRUE(written.ok()) << written.message;
    const int n = job.plan().firstPilePage();
    const std::string text = fixtures::shellOutput("pdftotext -enc UTF-8 -f " + std::to_string(n) +
                                                   " -l " + std::to_string(n) + " '" + pdf + "' -");
    for (const char* expected : {"桩身完整性分析", "声速", "波幅", "深度(m)", "建议类别", "1-3"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
}
