// The three fixed layouts of the report: the cover (page 1), the report page with the
// client and project fields, the conclusion box and the remarks (page 2), and the
// statistics block at the top of page 3.

#include "CProfile.h"
#include "PageCanvas.h"
#include "PointFields.h"
#include "PrintSettingKeys.h"
#include "ReportRenderer.h"
#include "TextFormat.h"

namespace vardex {

namespace k = settingkeys;

// Positions are fixed twips coordinates, so nothing moves when a text is long or empty. A row's
// label, value and rule belong together by their numbers alone.
void ReportPage::drawCoverPage() {
    CanvasStateGuard guard(m_canvas);
    m_canvas.pen(15, PenStyle::Solid);
    m_canvas.font("宋体", 40);
    m_canvas.textAt(3500, 2000, "检 测 报 告");
    m_canvas.font("宋体", 16);
    struct Row {
        int d;
        const char* label;
        const char* key;
    };
    // "检测内容" has no field in the dialog; it prints only what a hand-written file holds.
    static const Row kRows[5] = {{7000, "委托单位", k::kClient},
                                 {7800, "工程名称", k::kProject},
                                 {8600, "检测项目   构件内部缺陷", k::kTestContent},
                                 {9400, "检测方法", k::kMethod},
                                 {10200, "检测编号", k::kNumber}};
    for (const Row& row : kRows) {
        m_canvas.textAt(3000, row.d, row.label);
        m_canvas.textAt(4700, row.d, m_settings.text(row.key));
    }
    // Each rule lies 500 below its row, from 7000 and 7500 down to 10200 and 10700. Moving a row
    // in kRows means moving its rule here too.
    for (int d : {7500, 8300, 9100, 9900, 10700})
        m_canvas.line(4700, d, 9000, d);
    m_canvas.textAt(3000, 14200, m_settings.text(k::kOrganisation));
}

void ReportPage::drawReportPage() {
    CanvasStateGuard guard(m_canvas);
    m_canvas.font("宋体", 24);
    m_canvas.textAt(2540, 1500, "非金属超声波探伤仪检测分析报告");
    m_canvas.font("宋体", 12);
    m_canvas.pen(15, PenStyle::Solid);
    struct Row {
        int d;
        const char* leftLabel;
        const char* leftKey;
        const char* rightLabel;
        const char* rightKey;
    };
    // Each row holds two fields side by side. The last has no right half, marked by null pointers,
    // which the loop tests before it draws there.
    static const Row kRows[7] = {{2500, "委托单位", k::kClient, "试块名称", k::kMember},
                                 {3000, "施工单位", k::kBuilder, "委托编号", k::kCommissionNumber},
                                 {3500, "工程名称", k::kProject, "报告编号", k::kNumber},
                                 {4000, "监理单位", k::kSupervisor, "委托日期", k::kCommissionDate},
                                 {4500, "检测依据", k::kBasis, "检测仪器", k::kInstrument},
                                 {5000, "检测日期", k::kTestDate, "报告日期", k::kReportDate},
                                 {5500, "检测地点", k::kPlace, nullptr, nullptr}};
    for (const Row& row : kRows) {
        m_canvas.textAt(1040, row.d, row.leftLabel);
        m_canvas.textAt(2240, row.d, m_settings.text(row.leftKey));
        if (row.rightLabel) {
            m_canvas.textAt(6000, row.d, row.rightLabel);
            m_canvas.textAt(7200, row.d, m_settings.text(row.rightKey));
        }
    }
    // Rules 300 below the first six rows, 2500 to 2800 and so on, under both fields. The seventh
    // row has a left field alone, so its rule at 5800 is drawn separately.
    for (int d : {2800, 3300, 3800, 4300, 4800, 5300}) {
        m_canvas.line(2040, d, 5040, d);
        m_canvas.line(7000, d, 10000, d);
    }
    m_canvas.line(2040, 5800, 5040, 5800);

    // The conclusion box, its caption written downward in the narrow left column; the
    // area right of the caption stays empty for the handwritten conclusion.
    m_canvas.textAt(1140, 8000, "结");
    m_canvas.textAt(1140, 10000, "论");
    // Rules at 11500 and 14500 divide this frame into the conclusion, the remarks with the
    // organisation's lines, and the signature strip. The upright at 1540 stops at 11500, so it
    // borders the caption without running through the remarks.
    m_canvas.rect(1040, 6000, 10040, 15000);
    m_canvas.line(1540, 6000, 1540, 11500);
    m_canvas.line(1040, 14500, 10040, 14500);
    m_canvas.line(1040, 11500, 10040, 11500);
    m_canvas.textAt(1140, 14600, "批准：                        审核：                    试验:");

    m_canvas.font("宋体", 10);
    m_canvas.textAt(1140, 11700, "说明：");
    // At 10 pt a full-width character takes about 200 twips, so this line is about 8700 long and
    // ends just inside the frame's edge at 10040. The sentence is therefore broken by hand and
    // goes on at 12500.
    m_canvas.textAt(1140, 12100,
                    "1、若对报告持有异议，应以收到报告之日起十五日内以书面形式向检测单位提出，"
                    "逾期视为对报告");
    m_canvas.textAt(1140, 12500, "   无异议；");
    m_canvas.textAt(1140, 12900, "2、检测报告不得部分复印；");
    m_canvas.textAt(1140, 13300, "3、检测报告仅对受检样本/样品的本次检验有效。");

    // The testing organisation; "地址" and "电话" find "检测单位地址" and "电话传真".
    struct Line {
        int d;
        const char* prefix;
        const char* key;
    };
    // These lines share the band of the remarks: they start at 5540, right of the short remarks,
    // and at 12500, below the one remark that needs the full width. The 10 pt font set for the
    // remarks still applies. The array has the name of a settings key, which stays reachable
    // because it is written with k::.
    static const Line kOrganisation[5] = {{12500, "报告日期：", k::kReportDate},
                                          {12900, "检测单位：", k::kOrganisation},
                                          {13300, "地址：", k::kAddressLookup},
                                          {13700, "邮编：", k::kPostcode},
                                          {14100, "电话：", k::kPhoneLookup}};
    for (const Line& line : kOrganisation)
        m_canvas.textAt(5540, line.d, line.prefix + m_settings.text(line.key));
}

int ReportPage::drawStatisticsPage(int x, int top) {
    const CProfile* profile = m_plan.firstProfile();
    // The return value is the y position where the block ends. Without a profile that is 1600
    // below top; with one it is 4000 below, the lower edge of the table: 2400 down to its start
    // plus four rows of 400.
    if (!profile)
        return top + 1600;
    {
        // The guard's scope ends right after the headings, which brings back the earlier font.
        // Widening it would print the parameters and the table in 12 pt 黑体.
        CanvasStateGuard guard(m_canvas);
        m_canvas.font("黑体", 16);
        m_canvas.textAt(x + 3500, top, "非金属超声波探伤仪数据分析报告");
        m_canvas.font("黑体", 12);
        m_canvas.textAt(x, top + 400, "工程参数:");
    }
    // The parameter lines and the table are in the device's default font.
    const int right = x + 4000;
    const int d = top + 800;
    m_canvas.textAt(x, d, "工程名称:" + profile->projectName());
    m_canvas.textAt(right, d, "试块名称:" + profile->memberName());
    m_canvas.textAt(x, d + 400, "检测日期:" + profile->testDate());
    m_canvas.textAt(right, d + 400, "声时修正(us):" + formatFixed(profile->timeCorrection(), 2));
    // 测距 is held in millimetres and printed so, without decimals.
    m_canvas.textAt(x, d + 800, "测    距(mm):" + formatFixed(double(profile->distance()), 0));
    m_canvas.textAt(right, d + 800, strprintf("发射电压(V):%d", profile->transmitVoltage()));
    m_canvas.textAt(x, d + 1200, "采样周期(us):" + formatFixed(profile->samplingPeriod(), 2));
    // Mode 0 prints as 内定, any other value as 引入.
    m_canvas.textAt(right, d + 1200,
                    std::string("判定方式：") + (profile->judgeMode() == 0 ? "内定" : "引入"));

    const int t = top + 2400;
    constexpr int kColumn = 1600;
    for (int r = 0; r <= 4; ++r)
        m_canvas.line(x, t + 400 * r, x + 6 * kColumn, t + 400 * r);
    // Four rows need five horizontal rules, and six columns need seven upright ones. The loop
    // variable hides the namespace alias k, so no settings key can be named through it inside the
    // loop.
    for (int k = 0; k <= 6; ++k)
        m_canvas.line(x + kColumn * k, t, x + kColumn * k, t + 1600);
    const ProfileStats& s = profile->stats();
    // A value too long for its cell (a damaged file's huge values) in the short exponent form.
    constexpr int kCellChars = 14;
    auto stat = [](double v, int decimals) { return fittedNumberText(v, decimals, kCellChars); };
    const std::string cells[4][6] = {
        {"统计参数", "平均值", "标准差", "离差值", "临界值", "相邻点判定值"},
        {"声速(km/s)", stat(s.velocityMean, 3), stat(s.velocityStdDev, 2), stat(s.velocityCv, 2),
         stat(s.velocityCritical, 3), stat(s.velocityAdjacent, 3)},
        {"幅度(dB)", stat(s.amplitudeMean, 1), stat(s.amplitudeStdDev, 2), stat(s.amplitudeCv, 2),
         stat(s.amplitudeCritical, 1), stat(s.amplitudeAdjacent, 1)},
        {"频率(KHz)", stat(s.frequencyMean, 1), stat(s.frequencyStdDev, 2), stat(s.frequencyCv, 2),
         stat(s.frequencyCritical, 1), stat(s.frequencyAdjacent, 1)},
    };
    // Headings and values go through the same centring. The mean velocity, r 1 and k 1, lands
    // between x + 1600 and x + 3200, from t + 400 to t + 800.
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 6; ++k)
            m_canvas.textCentred(x + kColumn * k, t + 400 * r, x + kColumn * (k + 1),
                                 t + 400 * (r + 1), cells[r][k]);
    return top + 4000;
}

} // namespace vardex
