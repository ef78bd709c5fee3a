#include "ExcelSheetExport.h"

#include <QDir>

#include "CVardexDoc.h"
#include "ExcelAutomation.h"
#include "InputBlocker.h"
#include "PointFields.h"
#include "TextFormat.h"

namespace vardex {

using namespace office;

std::string defaultExcelSheetPath() {
    return (QDir::tempPath() + "/" + kExcelSheetName + ".xlsx").toStdString();
}

OfficeExportResult exportExcelSheet(CVardexDoc& doc, ExcelApplication* excel,
                                    const std::string& targetPath) {
    using Status = OfficeExportResult::Status;
    if (!excel)
        return {Status::NoService, {}, "创建Excel服务失败!", {}};
    auto failed = [&](const char* call) {
        return OfficeExportResult{Status::CallFailed, call, excel->lastError(), {}};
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
            "起始位置(m):" + formatFixed(profile->startPosition(), 0),
            "测点间距(m):" + formatFixed(profile->pointSpacing(), 0),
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

        // The title row's texts as the sheet has always had them.
        static const char* const kTitles[] = {"测点序号", "位置(m)",  "测距(mm)", "声时(us)",
                                              "幅度(us)", "声速(us)", "频率(us)"};
        for (int k = 0; k < 7; ++k)
            if (!cells->setItem(9, k + 1, kTitles[k]))
                return failed("Cells.Item");

        // 测距 is the test's, the same in every row.
        const std::string distance =
            formatPointValue(profile->distance(), PointField::Distance, PointOutput::Excel);
        const std::vector<MeasPoint>& points = profile->points();
        for (int i = 0; i < profile->pointCount(); ++i) {
            const MeasPoint& p = points[std::size_t(i)];
            auto value = [&](PointField field) {
                return formatPointField(p, field, PointOutput::Excel);
            };
            const std::string values[] = {
                value(PointField::Label),
                value(PointField::Position),
                distance,
                value(PointField::SoundTime),
                value(PointField::Amplitude),
                value(PointField::Velocity),
                value(PointField::Frequency),
            };
            for (int k = 0; k < 7; ++k)
                if (!cells->setItem(i + 10, k + 1, values[k]))
                    return failed("Cells.Item");
        }
    }

    // There is no spreadsheet here that keeps an unsaved workbook open: the workbook is
    // written to a file, which the user opens.
    if (!workbook->saveAs(targetPath))
        return failed("Workbook.SaveAs");
    return {Status::Done, {}, {}, targetPath};
}

} // namespace vardex
