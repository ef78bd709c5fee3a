#include "ExcelSheetExport.h"

#include <QDir>

#include <charconv>
#include <cmath>

#include "CVardexDoc.h"
#include "ExcelAutomation.h"
#include "InputBlocker.h"
#include "PointFields.h"
#include "TextFormat.h"

namespace vardex {

using namespace office;

namespace {

// The columns of the point rows after the label, with the field each shows.
constexpr PointField kNumberColumns[] = {PointField::Position,  PointField::Distance,
                                         PointField::SoundTime, PointField::Amplitude,
                                         PointField::Velocity,  PointField::Frequency};

// A stored single-precision value as the number a sheet should hold: the shortest decimal
// that reads back as the same float (123.456, not 123.456001281738), so that a cell shows
// and sums what the instrument stored.
double sheetNumber(double value) {
    const float f = float(value);
    if (double(f) != value)
        return value; // an integer or a value that is no float
    char text[32];
    auto [end, ec] = std::to_chars(text, text + sizeof text, f);
    double shortest = value;
    if (ec == std::errc())
        std::from_chars(text, end, shortest);
    return shortest;
}

// The number format that shows decimals ("0", "0.00", "0.000"), or its exponent form.
std::string numberFormat(int decimals, bool exponent) {
    std::string format = decimals > 0 ? "0." + std::string(std::size_t(decimals), '0') : "0";
    return exponent ? format + "E+00" : format;
}

} // namespace

std::string defaultExcelSheetPath() {
    return (QDir::tempPath() + "/" + kExcelSheetName + ".xlsx").toStdString();
}

WriteResult exportExcelSheet(CVardexDoc& doc, ExcelApplication* excel,
                             const std::string& targetPath) {
    if (!excel)
        return WriteResult::failed(WriteFailure::NoService, targetPath, "创建Excel服务失败!");
    auto failed = [&](const char* call, bool saving = false) {
        WriteFailure kind = excel->lastErrorKind();
        if (!saving)
            kind = WriteFailure::CallFailed;
        else if (kind == WriteFailure::CallFailed)
            kind = WriteFailure::WriteFailed;
        WriteResult r = WriteResult::failed(kind, targetPath, excel->lastError());
        r.failedCall = call;
        return r;
    };

    std::shared_ptr<ExcelWorkbooks> workbooks = excel->workbooks();
    if (!workbooks)
        return failed("Workbooks");
    std::shared_ptr<ExcelWorkbook> workbook = workbooks->add(true);
    if (!workbook)
        return failed("Workbooks.Add");
    if (!excel->setVisible(true))
        return failed("Visible");
    std::shared_ptr<ExcelWorksheets> worksheets = excel->worksheets();
    if (!worksheets)
        return failed("Worksheets");
    std::shared_ptr<ExcelWorksheet> sheet = worksheets->item("sheet1");
    if (!sheet)
        return failed("Worksheets.Item");
    if (!sheet->setName(kExcelSheetName))
        return failed("Worksheet.Name");
    sheet = worksheets->item(kExcelSheetName);
    if (!sheet)
        return failed("Worksheets.Item");
    std::shared_ptr<ExcelRange> cells = sheet->cells();
    if (!cells)
        return failed("Worksheet.Cells");

    if (const CProfile* profile = doc.profileAt(0)) {
        // Lifted on every way out of this block, a failed call included.
        InputBlocker blockInput;

        const std::string lines[] = {
            "工程名称:" + profile->projectName(),
            "试块名称:" + profile->memberName(),
            "检测日期:" + profile->testDate(),
            "声时修正(us):" + formatFixed(profile->timeCorrection(), 2),
            "起始位置(m):" + formatFixed(profile->startPosition(), 2),
            "测点间距(m):" + formatFixed(profile->pointSpacing(), 2),
            strprintf("发射电压(V):%d", profile->transmitVoltage()),
            "采样周期(us):" + formatFixed(profile->samplingPeriod(), 2),
        };
        for (int row = 1; row <= 8; ++row) {
            if (!cells->setItem(row, 1, lines[row - 1]))
                return failed("Cells.Item");
            std::shared_ptr<ExcelRange> first = cells->item(row, 1);
            if (!first)
                return failed("Cells.Item");
            std::shared_ptr<ExcelRange> line = first->resize(1, 4);
            if (!line)
                return failed("Range.Resize");
            if (!line->merge(false))
                return failed("Range.Merge");
        }

        static const char* const kTitles[] = {"测点序号", "位置(m)",    "测距(mm)", "声时(us)",
                                              "幅度(dB)", "声速(km/s)", "频率(kHz)"};
        for (int k = 0; k < 7; ++k)
            if (!cells->setItem(9, k + 1, kTitles[k]))
                return failed("Cells.Item");

        // 测距 is the test's, the same in every row.
        auto valueOf = [&](const MeasPoint& p, PointField field) {
            return field == PointField::Distance ? double(profile->distance())
                                                 : pointFieldValue(p, field);
        };
        const std::vector<MeasPoint>& points = profile->points();
        const int n = profile->pointCount();
        for (int i = 0; i < n; ++i) {
            const MeasPoint& p = points[std::size_t(i)];
            if (!cells->setItem(i + 10, 1, pointLabelText(p)))
                return failed("Cells.Item");
            for (int k = 0; k < 6; ++k) {
                const PointField field = kNumberColumns[k];
                const double value = valueOf(p, field);
                const bool ok =
                    std::isfinite(value)
                        ? cells->setItem(i + 10, k + 2, sheetNumber(value))
                        : cells->setItem(i + 10, k + 2,
                                         formatPointValue(value, field, PointOutput::Excel));
                if (!ok)
                    return failed("Cells.Item");
            }
        }

        // Each column shows its numbers with the decimals of the table; a value too long for
        // the column in the exponent form.
        for (int k = 0; k < 6 && n > 0; ++k) {
            const FieldFormat f = pointFieldFormat(kNumberColumns[k], PointOutput::Excel);
            std::shared_ptr<ExcelRange> first = cells->item(10, k + 2);
            std::shared_ptr<ExcelRange> column = first ? first->resize(n, 1) : nullptr;
            if (!column)
                return failed("Range.Resize");
            if (!column->setNumberFormat(numberFormat(f.decimals, false)))
                return failed("Range.NumberFormat");
            for (int i = 0; i < n; ++i) {
                const double value = valueOf(points[std::size_t(i)], kNumberColumns[k]);
                if (!fixedTextOverflows(value, f.decimals, f.width))
                    continue;
                std::shared_ptr<ExcelRange> cell = cells->item(i + 10, k + 2);
                if (!cell || !cell->setNumberFormat(numberFormat(f.decimals, true)))
                    return failed("Range.NumberFormat");
            }
        }
    }

    // There is no spreadsheet here that keeps an unsaved workbook open: the workbook is
    // written to a file, which the user opens.
    if (!workbook->saveAs(targetPath))
        return failed("Workbook.SaveAs", true);
    return WriteResult::done(targetPath);
}

} // namespace vardex
