#include "WordReportExport.h"

#include <QCoreApplication>
#include <QDir>

#include "CVardexDoc.h"
#include "PileAnalysis.h"
#include "PileTexts.h"
#include "PointFields.h"
#include "ResourcePaths.h"
#include "TextFormat.h"
#include "WordAutomation.h"

namespace vardex {

using namespace office;

namespace {

// A value with its decimals, or "—" when the profile has none (no velocity criterion).
std::string valueText(const std::optional<double>& v, int decimals) {
    return pileValueText(v, decimals);
}

// Writes one cell of a Word table (1-based row and column); false when a call fails.
bool setCell(WordTable& table, int row, int column, const std::string& text) {
    std::shared_ptr<WordCell> cell = table.cell(row, column);
    std::shared_ptr<WordRange> range = cell ? cell->range() : nullptr;
    return range && range->setText(text);
}

} // namespace

WordReportFiles defaultWordReportFiles() {
    return {findResource(kWordTemplateName),
            (QDir::tempPath() + "/" + kWordReportName).toStdString()};
}

WriteResult exportWordReport(CVardexDoc& doc, WordApplication* word, const WordReportFiles& files) {
    if (!word)
        return WriteResult::failed(WriteFailure::NoService, files.targetPath,
                                   "创建Word2000服务失败!");
    auto failed = [&](const char* call, WriteFailure kind = WriteFailure::CallFailed) {
        WriteResult r = WriteResult::failed(kind, files.targetPath, word->lastError());
        r.failedCall = call;
        return r;
    };

    if (!word->setVisible(true))
        return failed("Visible");
    std::shared_ptr<WordDocuments> documents = word->documents();
    if (!documents)
        return failed("Documents");
    if (!documents->open(files.templatePath, WordOpenArgs{}))
        return failed("Documents.Open", WriteFailure::BadTemplate);
    std::shared_ptr<WordDocument> active = word->activeDocument();
    if (!active)
        return failed("ActiveDocument");
    std::shared_ptr<WordSelection> selection = word->selection();
    if (!selection)
        return failed("Selection");
    std::shared_ptr<WordTables> tables = active->tables();
    if (!tables)
        return failed("ActiveDocument.Tables");

    if (const CProfile* profile = doc.profileAt(0)) {
        const int n = profile->pointCount();
        const std::string lines[] = {
            "工程名称:" + profile->projectName() + "\n",
            "检测日期:" + profile->testDate() + "\n",
            strprintf("采样长度:%d\n", kWaveSamples),
            strprintf("发射电压:%dV\n", profile->transmitVoltage()),
            "采样周期:" + formatFixed(profile->samplingPeriod(), 2) + "us\n",
            "声时修正:" + formatFixed(profile->timeCorrection(), 2) + "us\n",
            "起始位置:" + formatFixed(profile->startPosition(), 2) + "(m)\n",
            "测点间距:" + formatFixed(profile->pointSpacing(), 2) + "(m)\n",
        };
        for (const std::string& line : lines)
            if (!selection->typeText(line))
                return failed("Selection.TypeText");

        std::shared_ptr<WordRange> at = selection->range();
        if (!at)
            return failed("Selection.Range");
        if (!tables->add(*at, n + 1, 6, kWordTableBehavior, kWordAutoFitWindow))
            return failed("Tables.Add");
        // The document's first table: a template that already holds a table gets the
        // points in that one.
        std::shared_ptr<WordTable> table = tables->item(1);
        if (!table)
            return failed("Tables.Item");
        if (!table->setHeadingFormat(1, true))
            return failed("Rows.HeadingFormat");

        static const char* const kHeader[] = {"测点序号", "位置(m)",    "声时(μs)",
                                              "幅值(dB)", "声速(km/s)", "PSD(us^2/m)"};
        for (int k = 0; k < 6; ++k)
            if (!setCell(*table, 1, k + 1, kHeader[k]))
                return failed("Table.Cell");
        static constexpr PointField kColumns[6] = {PointField::Label,     PointField::Position,
                                                   PointField::SoundTime, PointField::Amplitude,
                                                   PointField::Velocity,  PointField::Psd};
        const std::vector<MeasPoint>& points = profile->points();
        for (int i = 0; i < n; ++i) {
            const MeasPoint& p = points[std::size_t(i)];
            for (int k = 0; k < 6; ++k)
                if (!setCell(*table, i + 2, k + 1,
                             formatPointField(p, kColumns[k], PointOutput::Word)))
                    return failed("Table.Cell");
        }
    }

    // A pile of several profiles: its verdict and the statistics of every profile, after the
    // point table of the current one, as the engineer's decisions stand.
    if (doc.profileCount() >= 2) {
        const PileResult pile = doc.analysePile();
        std::vector<std::string> lines = {
            "\n桩身完整性分析 (" + pile.pile + ", " + std::to_string(pile.profiles.size()) +
                " 个剖面)\n",
            std::string("建议类别: ") + classLabel(pile.suggestedClass) + "\n",
        };
        if (pile.classSetByHand)
            lines.push_back(std::string("判定类别: ") + classLabel(pile.finalClass) +
                            " (人工判定)\n");
        lines.push_back("依据: " + verdictBasisText(pile) + "\n");
        lines.push_back("声速临界值: " + velocityCriticalText(pile) + "\n");
        for (std::size_t z = 0; z < pile.reasons.size(); ++z)
            lines.push_back(strprintf("异常区段 %zu: ", z + 1) +
                            zoneSummaryText(pile, pile.reasons[z]) + "  " +
                            ruleLabel(pile.reasons[z].rule) + "\n");
        lines.push_back("各剖面统计 (声速 km/s, 波幅 dB):\n");
        for (const std::string& line : lines)
            if (!selection->typeText(line))
                return failed("Selection.TypeText");
        std::shared_ptr<WordRange> at = selection->range();
        if (!at)
            return failed("Selection.Range");
        // Short headings, so that eleven columns fit the page's width; the units stand above.
        static const char* const kPileHeader[] = {"剖面", "测线数", "v_m", "s",   "C_v", "λ",
                                                  "k/k′", "v0",     "v_c", "A_m", "A_c"};
        constexpr int kPileColumns = int(sizeof kPileHeader / sizeof kPileHeader[0]);
        const int rows = int(pile.profiles.size()) + 1;
        std::shared_ptr<WordTable> table =
            tables->add(*at, rows, kPileColumns, kWordTableBehavior, kWordAutoFitWindow);
        if (!table)
            return failed("Tables.Add");
        if (!table->setHeadingFormat(1, true))
            return failed("Rows.HeadingFormat");
        for (int k = 0; k < kPileColumns; ++k)
            if (!setCell(*table, 1, k + 1, kPileHeader[k]))
                return failed("Table.Cell");
        for (std::size_t j = 0; j < pile.profiles.size(); ++j) {
            const PileProfileResult& r = pile.profiles[j];
            const std::string cells[kPileColumns] = {
                r.name,
                std::to_string(r.lineCount),
                valueText(r.velocityMean, 3),
                valueText(r.velocityStdDev, 3),
                valueText(r.velocityCv, 3),
                valueText(r.lambda, 2),
                strprintf("%d/%d", r.excludedLow, r.excludedHigh),
                valueText(r.velocityProfileCritical, 3),
                valueText(r.velocityCritical, 3),
                valueText(r.amplitudeMean, 2),
                valueText(r.amplitudeCritical, 2),
            };
            for (int k = 0; k < kPileColumns; ++k)
                if (!setCell(*table, int(j) + 2, k + 1, cells[k]))
                    return failed("Table.Cell");
        }
    }

    // Saved under the report's name once the document is complete: a run always starts from
    // a fresh copy of the template, and the file it replaces stays as it was until the whole
    // report can take its place. There is no word processor here that keeps the document open
    // with unsaved changes: the file is what the user opens.
    if (!active->saveAs(files.targetPath, WordSaveAsArgs{})) {
        const WriteFailure kind = word->lastErrorKind();
        return failed("ActiveDocument.SaveAs",
                      kind == WriteFailure::CallFailed ? WriteFailure::WriteFailed : kind);
    }
    return WriteResult::done(files.targetPath);
}

} // namespace vardex
