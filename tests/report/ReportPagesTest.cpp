// The report's pages on the recording canvas: the page plan, the fixed layouts, the two
// tables that run over pages, and the decorations, at their twip coordinates.

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "CVardexDoc.h"
#include "ProfileBuilder.h"
#include "QPainterPageCanvas.h"
#include "RawFile.h"
#include "RecordingPageCanvas.h"
#include "ReportRenderer.h"
#include "SettingsFile.h"
#include "TempDir.h"
#include "TextFormat.h"

using namespace vardex;

namespace {

struct Report {
    TempDir dir;
    CVardexDoc doc;

    // A print job of the document as it is now, with the folder's settings file.
    ReportRenderer job() const { return ReportRenderer(&doc, PrintSettings::inFolder(dir.path())); }

    // Loads a single-column test of n points; the first `abnormal` of them have a velocity
    // of 3.0 km/s below the imported critical value 3.5, the others 4.0.
    void load(int n, int abnormal = 0) {
        std::vector<float> v(std::size_t(n), 4.0f);
        std::fill_n(v.begin(), std::min(n, abnormal), 3.0f);
        CProfile p = fixtures::profileWithVelocities(v);
        TempDir::write(dir.file("t.CS"), serializeProfile(p));
        ASSERT_TRUE(doc.OnOpenDocument(dir.file("t.CS")).loaded);
        CProfile* loaded = doc.currentProfile();
        loaded->setJudgeMode(1);
        loaded->setVelocityCritical(3.5f);
        loaded->setAmplitudeCritical(50.0f);
    }

    void settings(const std::vector<std::pair<std::string, std::string>>& entries) {
        fixtures::writeSettings(dir.path(), entries);
    }

    RecordingPageCanvas page(int n) const {
        RecordingPageCanvas canvas;
        job().printPage(canvas, n);
        return canvas;
    }
};

// The 测点数 numbers of the abnormal rows on a page: centred texts in the first column.
std::vector<int> abnormalNumbers(const RecordingPageCanvas& c) {
    std::vector<int> out;
    for (const CanvasItem& i : c.items)
        if (i.kind == CanvasItem::Centred && i.x1 == 840 && i.x2 == 840 + 1440 && !i.text.empty() &&
            std::isdigit(static_cast<unsigned char>(i.text[0])))
            out.push_back(std::stoi(i.text));
    return out;
}

// Tops of the point-table rows on a page: the cells of the first column below the header.
std::vector<int> dataRowTops(const RecordingPageCanvas& c) {
    std::vector<int> out;
    for (const CanvasItem& i : c.items)
        if (i.kind == CanvasItem::Centred && i.x1 == 840 && i.x2 == 840 + 1008 &&
            i.d2 - i.d1 == 400)
            out.push_back(i.d1);
    return out;
}

} // namespace

TEST(ReportPages, PagePlanCountsTheRowsThePagesDraw) {
    // Page 3 takes 24 abnormal rows, each further abnormal page 34; the first data page 34
    // rows, each further one 36.
    struct Case {
        int points, abnormal, pages, firstDataPage;
    } cases[] = {
        {0, 0, 3, 4},   {1, 0, 4, 4},   {64, 0, 4, 4},      {68, 0, 4, 4},
        {69, 0, 5, 4},  {71, 0, 5, 4},  {100, 0, 5, 4},     {140, 0, 5, 4},
        {141, 0, 6, 4}, {64, 23, 4, 4}, {64, 24, 4, 4},     {64, 25, 5, 5},
        {64, 58, 5, 5}, {64, 59, 6, 6}, {200, 200, 12, 10}, {400, 0, 9, 4},
    };
    for (const Case& c : cases) {
        Report r;
        r.load(c.points, c.abnormal);
        const ReportRenderer job = r.job();
        const std::string what =
            std::to_string(c.points) + " points, " + std::to_string(c.abnormal) + " abnormal";
        EXPECT_EQ(job.pageCount(), c.pages) << what;
        EXPECT_EQ(job.firstDataPage(), c.firstDataPage) << what;
        EXPECT_EQ(job.dataRowCount(), (c.points + 1) / 2) << what;

        // Every page after the fixed ones holds rows, and every row is on exactly one page.
        std::vector<int> numbers;
        std::size_t dataRows = 0;
        for (int page = 3; page <= job.pageCount(); ++page) {
            const RecordingPageCanvas canvas = r.page(page);
            const std::vector<int> onPage = abnormalNumbers(canvas);
            const std::size_t rowsOnPage = dataRowTops(canvas).size();
            if (page > 3) {
                EXPECT_TRUE(!onPage.empty() || rowsOnPage > 0) << what << ", page " << page;
            }
            numbers.insert(numbers.end(), onPage.begin(), onPage.end());
            dataRows += rowsOnPage;
        }
        std::vector<int> all(std::size_t(c.abnormal));
        for (std::size_t i = 0; i < all.size(); ++i)
            all[i] = int(i) + 1;
        EXPECT_EQ(numbers, all) << what;
        EXPECT_EQ(dataRows, std::size_t(job.dataRowCount())) << what;
    }
    Report empty; // a document with no test loaded: three pages of decorations only
    EXPECT_EQ(empty.job().pageCount(), 3);
    EXPECT_EQ(empty.job().firstDataPage(), 4);
    empty.settings({{"打印页眉", "1"}, {"页眉内容", "ABC"}});
    for (int page = 1; page <= 3; ++page)
        EXPECT_EQ(empty.page(page).texts(), std::vector<std::string>{"ABC"});
    ReportRenderer none(nullptr, PrintSettings::inFolder("/nonexistent"));
    EXPECT_EQ(none.pageCount(), 0);
    EXPECT_EQ(none.dataRowCount(), 0);
    RecordingPageCanvas outside;
    none.printPage(outside, 1);
    empty.job().printPage(outside, 4);
    EXPECT_TRUE(outside.items.empty()); // a page outside the plan draws nothing
}

TEST(ReportPages, LastPageOfLargeTestsHoldsDataAndItsNumber) {
    struct Case {
        int points, abnormal, pages;
    } cases[] = {
        {1500, 40, 25},    // 750 rows: 1 + 20 data pages, 1 further abnormal page
        {32767, 300, 468}, // 16 384 rows: 1 + 455 data pages, 9 further abnormal pages
    };
    for (const Case& c : cases) {
        Report r;
        r.load(c.points, c.abnormal);
        r.settings({{"页码打印", "1"}, {"页码格式", "4"}, {"页码位置", "1"}});
        const ReportRenderer job = r.job();
        ASSERT_EQ(job.pageCount(), c.pages) << c.points;
        const RecordingPageCanvas last = r.page(c.pages);
        const std::vector<int> tops = dataRowTops(last);
        ASSERT_FALSE(tops.empty()) << c.points;
        const std::string number =
            "共" + std::to_string(c.pages) + "页 第" + std::to_string(c.pages) + "页";
        const CanvasItem* text = last.findText(number);
        ASSERT_TRUE(text) << number;
        EXPECT_GT((text->d1 + text->d2) / 2 - 100, tops.back() + 400) << c.points;
        // The profile's last point is on it.
        EXPECT_TRUE(last.findText(strprintf("%03d", c.points))) << c.points;
    }
}

TEST(ReportPages, CoverHasTitleFiveRowsAndUnderlines) {
    Report r;
    r.load(10);
    r.settings({{"编   号", "NO-7"},
                {"工程名称", "大桥"},
                {"委托单位", "甲方"},
                {"检测方法", "声波透射法"},
                {"检测单位", "某检测中心"}});
    RecordingPageCanvas c = r.page(1);
    const CanvasItem* title = c.findText("检 测 报 告");
    ASSERT_TRUE(title);
    EXPECT_EQ(std::make_pair(title->x1, title->d1), std::make_pair(3500, 2000));
    EXPECT_EQ(title->font, (CanvasFont{"宋体", 40}));
    struct Row {
        int d;
        std::string label, value;
    } rows[] = {{7000, "委托单位", "甲方"},
                {7800, "工程名称", "大桥"},
                {8600, "检测项目   构件内部缺陷", ""},
                {9400, "检测方法", "声波透射法"},
                {10200, "检测编号", "NO-7"}};
    for (const Row& row : rows) {
        const CanvasItem* label = c.findText(row.label);
        ASSERT_TRUE(label) << row.label;
        EXPECT_EQ(label->x1, 3000);
        EXPECT_EQ(label->d1, row.d);
        EXPECT_EQ(label->font, (CanvasFont{"宋体", 16}));
        auto value = std::find_if(c.items.begin(), c.items.end(), [&](const CanvasItem& i) {
            return i.kind == CanvasItem::Text && i.x1 == 4700 && i.d1 == row.d;
        });
        ASSERT_NE(value, c.items.end());
        EXPECT_EQ(value->text, row.value);
    }
    for (int d : {7500, 8300, 9100, 9900, 10700}) {
        EXPECT_TRUE(c.hasLine(4700, d, 9000, d)) << d;
    }
    for (const CanvasItem& i : c.items) {
        if (i.kind == CanvasItem::Line) {
            EXPECT_EQ(i.pen, (CanvasPen{15, PenStyle::Solid}));
        }
    }
    const CanvasItem* organisation = c.findText("某检测中心");
    ASSERT_TRUE(organisation);
    EXPECT_EQ(std::make_pair(organisation->x1, organisation->d1), std::make_pair(3000, 14200));
    // The page leaves the canvas's font and pen as it found them.
    EXPECT_EQ(c.currentFont(), CanvasFont{});
    EXPECT_EQ(c.currentPen(), CanvasPen{});
}

TEST(ReportPages, ReportPageTakesAddressAndPhoneFromTheDialogsKeys) {
    Report r;
    r.load(10);
    r.settings({{"检测单位", "某检测中心"},
                {"检测单位地址", "杭州市文一路1号"},
                {"邮政编码", "310012"},
                {"电话传真", "0571-88888888"}});
    RecordingPageCanvas c = r.page(2);
    for (auto [d, text] :
         std::vector<std::pair<int, std::string>>{{12500, "报告日期："},
                                                  {12900, "检测单位：某检测中心"},
                                                  {13300, "地址：杭州市文一路1号"},
                                                  {13700, "邮编：310012"},
                                                  {14100, "电话：0571-88888888"}}) {
        const CanvasItem* item = c.findText(text);
        ASSERT_TRUE(item) << text;
        EXPECT_EQ(std::make_pair(item->x1, item->d1), std::make_pair(5540, d));
        EXPECT_EQ(item->font.pt, 10);
    }
    const CanvasItem* title = c.findText("非金属超声波探伤仪检测分析报告");
    ASSERT_TRUE(title);
    EXPECT_EQ(std::make_tuple(title->x1, title->d1, title->font.pt),
              std::make_tuple(2540, 1500, 24));
    ASSERT_TRUE(c.findText("结") && c.findText("论"));
    EXPECT_EQ(c.findText("论")->d1, 10000);
    EXPECT_EQ(c.count(CanvasItem::Rect), 1);
    EXPECT_TRUE(c.hasLine(1540, 6000, 1540, 11500));
    EXPECT_TRUE(c.hasLine(1040, 11500, 10040, 11500));
    EXPECT_TRUE(c.hasLine(2040, 5800, 5040, 5800));
    EXPECT_TRUE(c.hasLine(7000, 5300, 10000, 5300));
    EXPECT_FALSE(c.hasLine(7000, 5800, 10000, 5800));
    EXPECT_TRUE(c.findText("批准：                        审核：                    试验:"));
}

TEST(ReportPages, StatisticsBlockAndNoAbnormalPoint) {
    Report r;
    r.load(40);
    CProfile* p = r.doc.currentProfile();
    p->setDistance(1500);
    p->setJudgeMode(1);
    p->setVelocityCritical(3.25f);
    RecordingPageCanvas c;
    const ReportRenderer job = r.job();
    EXPECT_EQ(ReportPage(job.plan(), job.settings(), c, 3).drawStatisticsPage(840, 1120), 5120);
    const CanvasItem* title = c.findText("非金属超声波探伤仪数据分析报告");
    ASSERT_TRUE(title);
    EXPECT_EQ(std::make_tuple(title->x1, title->d1), std::make_tuple(4340, 1120));
    EXPECT_EQ(title->font, (CanvasFont{"黑体", 16}));
    const CanvasItem* distance = c.findText("测    距(mm):1500"); // millimetres, no decimals
    ASSERT_TRUE(distance);
    EXPECT_EQ(std::make_tuple(distance->x1, distance->d1), std::make_tuple(840, 2720));
    EXPECT_TRUE(distance->font.isDefault()); // the device's default font
    const CanvasItem* mode = c.findText("判定方式：引入");
    ASSERT_TRUE(mode);
    EXPECT_EQ(std::make_tuple(mode->x1, mode->d1), std::make_tuple(4840, 3120));
    EXPECT_TRUE(c.findText("采样周期(us):0.40"));
    // The 临界值 column holds the critical value, not the mean.
    const CanvasItem* critical = c.findText("3.250");
    ASSERT_TRUE(critical);
    EXPECT_EQ(std::make_tuple(critical->x1, critical->d1, critical->x2, critical->d2),
              std::make_tuple(840 + 4 * 1600, 3920, 840 + 5 * 1600, 4320));
    EXPECT_TRUE(c.findText("6.000")); // the mean: 1500 mm over 250 us
    EXPECT_TRUE(c.hasLine(840, 5120, 10440, 5120));
    EXPECT_TRUE(c.hasLine(10440, 3520, 10440, 5120));

    p->setJudgeMode(0);
    RecordingPageCanvas page3 = r.page(3);
    EXPECT_TRUE(page3.findText("判定方式：内定"));
    const CanvasItem* none = page3.findText("无异常测点!");
    ASSERT_TRUE(none);
    EXPECT_EQ(std::make_tuple(none->x1, none->d1), std::make_tuple(840, 5720));
    const CanvasItem* caption = page3.findText("异常测点:");
    ASSERT_TRUE(caption);
    EXPECT_EQ(std::make_tuple(caption->x1, caption->d1), std::make_tuple(840, 5320));
    EXPECT_EQ(caption->font, (CanvasFont{"黑体", 12}));
    EXPECT_TRUE(r.page(4).findText("序号")); // the point table starts on page 4
}

TEST(ReportPages, AbnormalRowsFlowOverPagesEachOnce) {
    struct Case {
        int abnormal;
        std::vector<std::vector<int>> pages; // first and last number on pages 3, 4, ...
    } cases[] = {
        {24, {{1, 24}}},
        {58, {{1, 24}, {25, 58}}},
        {60, {{1, 24}, {25, 58}, {59, 60}}},
    };
    for (const Case& k : cases) {
        Report r;
        r.load(80, k.abnormal);
        const ReportRenderer job = r.job();
        // 80 points: 40 rows on 2 data pages after the abnormal pages.
        EXPECT_EQ(job.pageCount(), 2 + int(k.pages.size()) + 2) << k.abnormal;
        for (std::size_t i = 0; i < k.pages.size(); ++i) {
            const int page = 3 + int(i);
            RecordingPageCanvas c = r.page(page);
            std::vector<int> numbers = abnormalNumbers(c);
            std::vector<int> expected;
            if (!k.pages[i].empty())
                for (int n = k.pages[i][0]; n <= k.pages[i][1]; ++n)
                    expected.push_back(n);
            EXPECT_EQ(numbers, expected) << k.abnormal << " abnormal, page " << page;
            if (page > 3) {
                // Repeated title and header row above the continued rows.
                const CanvasItem* caption = c.findText("异常测点:");
                ASSERT_TRUE(caption);
                EXPECT_EQ(caption->d1, 1320);
                const CanvasItem* head = c.findText("测点序号");
                ASSERT_TRUE(head);
                EXPECT_EQ(std::make_pair(head->d1, head->d2), std::make_pair(1720, 2120));
            }
        }
        // The point table starts after the planned abnormal pages.
        EXPECT_EQ(job.firstDataPage(), 3 + int(k.pages.size()));
        RecordingPageCanvas first = r.page(job.firstDataPage());
        EXPECT_EQ(first.findText("序号")->d1, 1120 + 100);
    }
    // The row tops of page 4 run from 2120 down by 400.
    Report r;
    r.load(80, 60);
    RecordingPageCanvas c = r.page(4);
    const CanvasItem* row25 = c.findText("25");
    ASSERT_TRUE(row25);
    EXPECT_EQ(std::make_pair(row25->d1, row25->d2), std::make_pair(2120, 2520));
    const CanvasItem* row58 = c.findText("58");
    ASSERT_TRUE(row58);
    EXPECT_EQ(row58->d1, 15320);
    // A row cut from the next by the page break closes every column, the 测点数 column too;
    // inside a page the next row's top rule closes that column.
    for (int page : {3, 4}) {
        const RecordingPageCanvas cut = r.page(page);
        EXPECT_TRUE(cut.hasLine(840, 15720, 10920, 15720)) << page;
        EXPECT_TRUE(cut.hasLine(2280, 15320, 10920, 15320)) << page;
    }
}

TEST(ReportPages, AbnormalCellsMarkOnlyTheValueBelowItsCriticalValue) {
    Report r;
    r.load(30);
    CProfile* p = r.doc.currentProfile();
    // Point 3: amplitude below its critical value, velocity exactly at its own.
    p->setPointAmplitude(2, 40.0f);
    p->setVelocityCritical(4.0f);
    ASSERT_EQ(r.doc.totalAbnormalCount(), 1);
    RecordingPageCanvas c = r.page(3);
    const std::vector<std::string> texts = c.texts();
    auto at = std::find(texts.begin(), texts.end(), "003");
    ASSERT_NE(at, texts.end());
    ASSERT_GE(texts.end() - at, 6);
    EXPECT_EQ(*(at - 1), "1");
    EXPECT_EQ(*(at + 1), "0.50");    // position
    EXPECT_EQ(*(at + 2), "250.00");  // sound time
    EXPECT_EQ(*(at + 3), "* 40.00"); // amplitude, marked
    EXPECT_EQ(*(at + 4), "4.000");   // velocity at its critical value: no mark
    EXPECT_EQ(*(at + 5), "0.00");    // PSD
    EXPECT_EQ(c.findText("* 40.00")->font, (CanvasFont{"宋体", 11}));
}

// Values too long for a cell (FLT_MAX with two decimals is 39 digits) print in a short
// exponent form that fits it, in the abnormal table (its mark included) and in the point
// table: measured in the report's own fonts, every cell's text stays inside its cell.
TEST(ReportPages, HugeValuesFitTheirCells) {
    Report r;
    r.load(30, 30);
    CProfile* p = r.doc.currentProfile();
    const float huge[] = {FLT_MAX, -FLT_MAX, 1e38f, -1e38f};
    for (int i = 0; i < 8; ++i) {
        MeasPoint* m = p->editablePoint(i);
        m->position = huge[i % 4];
        m->soundTime = huge[(i + 1) % 4];
        m->amplitude = huge[(i + 2) % 4];
    }
    p->recompute();
    QImage device(10, 10, QImage::Format_RGB32);
    device.setDotsPerMeterX(23622); // 600 dpi, a printer's
    device.setDotsPerMeterY(23622);
    QPainter painter(&device);
    QPainterPageCanvas measure(painter);
    int cells = 0;
    for (int page : {3, 4}) {
        for (const CanvasItem& i : r.page(page).items) {
            if (i.kind != CanvasItem::Centred || i.text.empty())
                continue;
            measure.font(i.font.face, i.font.pt);
            EXPECT_LE(measure.textWidth(i.text), i.x2 - i.x1) << "page " << page << ": " << i.text;
            cells += i.text.find("e+38") != std::string::npos;
        }
    }
    EXPECT_GT(cells, 20) << "the huge values are there, in their short form";
    EXPECT_TRUE(r.page(3).findText("* -3.40e+38")) << "marked, and still within its cell";
}

TEST(ReportPages, DataRowsFlowOverPages) {
    {
        Report r;
        r.load(68);
        ASSERT_EQ(r.job().pageCount(), 4); // no further page: all 34 rows fit the first one
        std::vector<int> tops = dataRowTops(r.page(4));
        ASSERT_EQ(tops.size(), 34u);
        EXPECT_EQ(tops.front(), 1920);
        EXPECT_EQ(tops.back(), 15120);
    }
    Report r;
    r.load(71);
    ASSERT_EQ(r.job().dataRowCount(), 36);
    RecordingPageCanvas first = r.page(4);
    EXPECT_EQ(dataRowTops(first).size(), 34u);
    EXPECT_TRUE(first.hasLine(840, 1120, 10920, 1120)); // the header's top rule
    EXPECT_TRUE(first.hasLine(840, 1920, 10920, 1920)); // its bottom rule
    const CanvasItem* left1 = first.findText("001");
    const CanvasItem* right1 = first.findText("037");
    ASSERT_TRUE(left1 && right1);
    EXPECT_EQ(std::make_pair(left1->x1, left1->d1), std::make_pair(840, 1920));
    EXPECT_EQ(std::make_pair(right1->x1, right1->d1), std::make_pair(840 + 5 * 1008, 1920));
    RecordingPageCanvas next = r.page(5);
    EXPECT_EQ(dataRowTops(next), (std::vector<int>{1120, 1520}));
    EXPECT_TRUE(next.hasLine(840, 1120, 10920, 1120));
    EXPECT_TRUE(next.findText("035") && next.findText("071") && next.findText("036"));
    // The last row's right half stays empty: 36 + 36 would be point 72 of 71.
    int rightCellsOfLastRow = 0;
    for (const CanvasItem& i : next.items)
        if (i.kind == CanvasItem::Centred && i.d1 == 1520 && i.x1 >= 840 + 5 * 1008)
            ++rightCellsOfLastRow;
    EXPECT_EQ(rightCellsOfLastRow, 0);
    EXPECT_FALSE(next.findText("序号"));
}

TEST(ReportPages, AnyPageAloneIsTheSameAsInTheWholeRun) {
    Report r;
    r.load(200, 40);
    r.settings({{"打印页眉", "1"},
                {"页眉内容", "ABC"},
                {"页码打印", "1"},
                {"页码格式", "4"},
                {"页码位置", "1"},
                {"起始页码", "1"},
                {"页眉边距", "1.5"}});
    const ReportRenderer job = r.job();
    const int pages = job.pageCount();
    std::vector<RecordingPageCanvas> all(static_cast<std::size_t>(pages));
    for (int page = 1; page <= pages; ++page)
        job.printPage(all[std::size_t(page - 1)], page);
    for (int page : {5, 3, 7, 1}) {
        Report fresh;
        fresh.load(200, 40);
        fresh.settings({{"打印页眉", "1"},
                        {"页眉内容", "ABC"},
                        {"页码打印", "1"},
                        {"页码格式", "4"},
                        {"页码位置", "1"},
                        {"起始页码", "1"},
                        {"页眉边距", "1.5"}});
        RecordingPageCanvas alone = fresh.page(page);
        const auto& whole = all[std::size_t(page - 1)];
        ASSERT_EQ(alone.items.size(), whole.items.size()) << "page " << page;
        for (std::size_t i = 0; i < alone.items.size(); ++i) {
            EXPECT_EQ(alone.items[i].text, whole.items[i].text);
            EXPECT_EQ(alone.items[i].d1, whole.items[i].d1);
        }
    }
}

TEST(ReportPages, HeaderAndFooterFollowTheirMargins) {
    Report r;
    r.load(10);
    r.settings({{"打印页眉", "1"},
                {"页眉内容", "ABC"},
                {"页眉边距", "1.5"},
                {"打印页脚", "1"},
                {"页脚内容", "桩基检测"},
                {"页脚边距", "1.0"}});
    RecordingPageCanvas c = r.page(1);
    EXPECT_EQ(r.job().settings().headerMargin, 840);
    EXPECT_EQ(r.job().settings().footerMargin, 560);
    const CanvasItem* header = c.findText("ABC");
    ASSERT_TRUE(header);
    EXPECT_EQ((header->x1 + header->x2) / 2, 5800);
    EXPECT_EQ((header->d1 + header->d2) / 2, 540);
    EXPECT_EQ(header->font, (CanvasFont{"宋体", 11}));
    EXPECT_TRUE(c.hasLine(800, 710, 10800, 710));
    const CanvasItem* footer = c.findText("桩基检测");
    ASSERT_TRUE(footer);
    EXPECT_EQ((footer->x1 + footer->x2) / 2, 5650);
    EXPECT_EQ((footer->d1 + footer->d2) / 2, 16472);
    // Drawn last, after the page number and the footer.
    EXPECT_EQ(c.items.back().kind, CanvasItem::Line);

    // Header off, footer on: only the footer of the decorations.
    r.settings({{"打印页眉", "0"}, {"页眉内容", "ABC"}, {"打印页脚", "1"}, {"页脚内容", "F"}});
    RecordingPageCanvas off = r.page(4);
    EXPECT_FALSE(off.findText("ABC"));
    EXPECT_TRUE(off.findText("F"));
    EXPECT_TRUE(std::none_of(off.items.begin(), off.items.end(), [](const CanvasItem& i) {
        return i.kind == CanvasItem::Line && i.x1 == 800 && i.x2 == 10800;
    })); // no header rule

    // Right and left positions keep the text flush with the band's edge.
    r.settings({{"打印页眉", "1"},
                {"页眉内容", "ABC"},
                {"页眉位置", "1"},
                {"页眉边距", "1.5"},
                {"打印页脚", "1"},
                {"页脚内容", "F"},
                {"页脚位置", "2"},
                {"页脚边距", "1.0"}});
    RecordingPageCanvas aligned = r.page(1);
    EXPECT_EQ(aligned.findText("ABC")->x2, 10800);
    EXPECT_EQ(aligned.findText("F")->x1, 800);
}

TEST(ReportPages, PageNumberFormatsAndStartPage) {
    const std::optional<std::string> absent;
    struct Case {
        std::string format;
        std::optional<std::string> start; // absent: no "起始页码" line
        int page;
        std::string text; // "" for no page number
    } cases[] = {
        {"0", "1", 3, ".3."},
        {"1", "5", 1, "5"},
        {"1", "5", 2, "6"},
        {"2", "1", 3, "--3--"},
        {"3", "1", 3, "第3页"},
        {"4", "5", 1, "共10页 第5页"},
        {"7", "1", 3, ""},
        {"-1", "1", 3, ""},
        // Pages are numbered from 1 up: no start page, or the 0 of an empty dialog, is 1.
        {"4", absent, 1, "共6页 第1页"},
        {"4", absent, 6, "共6页 第6页"},
        {"4", "0", 1, "共6页 第1页"},
        {"4", "", 6, "共6页 第6页"},
        {"4", "-3", 2, "共6页 第2页"},
        {"4", "1", 6, "共6页 第6页"},
    };
    Report r;
    r.load(64, 59); // 6 pages
    ASSERT_EQ(r.job().pageCount(), 6);
    for (const Case& k : cases) {
        std::vector<std::pair<std::string, std::string>> entries = {
            {"页码打印", "1"}, {"页码格式", k.format}, {"页码位置", "1"}, {"页脚边距", "1.0"}};
        if (k.start)
            entries.emplace_back("起始页码", *k.start);
        r.settings(entries);
        const ReportRenderer job = r.job();
        RecordingPageCanvas c;
        ReportPage page(job.plan(), job.settings(), c, k.page);
        const std::string what = k.format + " from " + k.start.value_or("(none)");
        EXPECT_EQ(page.pageNumberText(), k.text) << what << ", page " << k.page;
        page.drawPageNumber();
        EXPECT_EQ(c.items.size(), k.text.empty() ? 0u : 1u) << what;
        if (!k.text.empty()) {
            EXPECT_EQ(c.items[0].font, (CanvasFont{"宋体", 10}));
            EXPECT_EQ((c.items[0].x1 + c.items[0].x2) / 2, 5650); // bottom, centred
            EXPECT_EQ((c.items[0].d1 + c.items[0].d2) / 2, 16472);
        }
    }
    // A 9-page report without a start page numbers its pages 1 to 9 of 9.
    Report nine;
    nine.load(400);
    nine.settings({{"页码打印", "1"}, {"页码格式", "4"}, {"页码位置", "1"}});
    const ReportRenderer job = nine.job();
    ASSERT_EQ(job.pageCount(), 9);
    for (int page = 1; page <= 9; ++page) {
        RecordingPageCanvas c;
        job.printPage(c, page);
        EXPECT_TRUE(c.findText("共9页 第" + std::to_string(page) + "页")) << page;
    }
    // No settings file: no page number.
    Report off;
    off.load(10);
    RecordingPageCanvas c;
    EXPECT_EQ(ReportPage(off.job().plan(), off.job().settings(), c, 1).pageNumberText(), "");
    off.settings({{"页码打印", "0"}, {"页码格式", "1"}});
    EXPECT_EQ(ReportPage(off.job().plan(), off.job().settings(), c, 1).pageNumberText(), "");
}

TEST(ReportPages, BottomPageNumberStaysBelowTheTablesAndClearOfTheFooter) {
    // Pages whose lowest table row reaches as low as rows go: page 3 and a further abnormal
    // page (24 and 34 rows), the first and a further data page (34 and 36 rows).
    Report r;
    r.load(200, 58);
    ASSERT_EQ(r.job().pageCount(), 7);
    const std::string longFooter(84, 'F'); // reaches the number's place at every alignment
    for (const char* margin : {"0", "0.5", "1.0", "1.5", "2.0", "2.5", "3.0"}) {
        for (const std::string& footer : {std::string(), std::string("桩基检测"), longFooter}) {
            for (const char* position : {"0", "1", "2"}) {
                r.settings({{"页码打印", "1"},
                            {"页码格式", "3"},
                            {"页码位置", position},
                            {"打印页脚", footer.empty() ? "0" : "1"},
                            {"页脚内容", footer},
                            {"页脚边距", margin}});
                const ReportRenderer job = r.job();
                for (int pageNumber : {3, 4, 5, 6}) {
                    RecordingPageCanvas page;
                    job.printPage(page, pageNumber);
                    const std::string what = std::string("footer margin ") + margin + ", footer '" +
                                             footer + "', position " + position + ", page " +
                                             std::to_string(pageNumber);
                    const CanvasItem* number =
                        page.findText("第" + std::to_string(pageNumber) + "页");
                    ASSERT_TRUE(number) << what;
                    const int centre = (number->d1 + number->d2) / 2;
                    const int top = centre - 100, bottom = centre + 100; // 10 pt
                    int lowestRule = 0;
                    for (const CanvasItem& i : page.items)
                        if (i.kind == CanvasItem::Line && i.x1 == 840)
                            lowestRule = std::max(lowestRule, std::max(i.d1, i.d2));
                    EXPECT_EQ(lowestRule, pageNumber >= 5 ? 15520 : 15720) << what;
                    EXPECT_GT(top, lowestRule) << what;
                    EXPECT_LE(bottom, 16572) << what; // inside the paper's bottom edge
                    if (!footer.empty()) {
                        const CanvasItem* text = page.findText(footer);
                        ASSERT_TRUE(text) << what;
                        const int footerCentre = (text->d1 + text->d2) / 2;
                        // The footer is 11 pt; the two never share a line where they meet.
                        const bool apart =
                            bottom <= footerCentre - 110 || top >= footerCentre + 110;
                        const bool sideBySide =
                            footer != longFooter && std::string(position) != "1";
                        EXPECT_TRUE(apart || sideBySide) << what;
                    }
                }
            }
        }
    }
}

TEST(ReportPages, PageNumberPositionsAndNoOverlapWithHeaderOrFooter) {
    struct Case {
        int position;
        bool top;
        int left, right; // expected edges of the number's cell; 0 when not checked
    } cases[] = {
        {0, false, 0, 10500}, // 底部居右
        {2, false, 800, 0},   // 底部居左
        {3, true, 0, 10800},  // 顶部居右
        {4, true, 800, 0},    // 顶部居左 as the dialog labels it
    };
    for (const Case& k : cases) {
        Report r;
        r.load(10);
        r.settings({{"页码打印", "1"},
                    {"页码格式", "1"},
                    {"起始页码", "1"},
                    {"页码位置", std::to_string(k.position)},
                    {"页眉边距", "1.5"},
                    {"页脚边距", "1.0"}});
        RecordingPageCanvas c = r.page(4);
        const CanvasItem* n = c.findText("4");
        ASSERT_TRUE(n) << k.position;
        if (k.left) {
            EXPECT_EQ(n->x1, k.left) << k.position;
        }
        if (k.right) {
            EXPECT_EQ(n->x2, k.right) << k.position;
        }
        EXPECT_EQ((n->d1 + n->d2) / 2, k.top ? 540 : 16472) << k.position;
    }
    // A short centred header leaves room for the number at the right on its line; a long
    // one pushes the number to a line of its own below the header's rule.
    for (bool longHeader : {false, true}) {
        Report r;
        r.load(10);
        std::string header = "ABC";
        if (longHeader) // wider than the band's middle: it reaches the number's place
            for (header.clear(); header.size() < 42 * 3;)
                header += "检";
        r.settings({{"打印页眉", "1"},
                    {"页眉内容", header},
                    {"页眉边距", "1.5"},
                    {"页码打印", "1"},
                    {"页码格式", "3"},
                    {"页码位置", "3"},
                    {"起始页码", "1"}});
        RecordingPageCanvas c = r.page(2);
        const CanvasItem* n = c.findText("第2页");
        ASSERT_TRUE(n);
        EXPECT_EQ(n->x2, 10800);
        const int centre = (n->d1 + n->d2) / 2;
        if (longHeader) {
            EXPECT_GT(centre - 100, 710); // the number's text lies below the rule at 710
        } else {
            EXPECT_EQ(centre, 540);
        }
    }
}
