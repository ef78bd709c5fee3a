/*
 * Draws a range of report pages on a paged device, and writes the whole report to a PDF file by
 * running the same loop on a PDF writer. The outcome of the loop decides whether the file is
 * committed, so a cancelled job leaves before commit().
 */
#include "ReportOutput.h"

#include <algorithm>

#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include "OutputFileDevice.h"
#include "QPainterPageCanvas.h"
#include "ReportRenderer.h"

namespace vardex {

ReportOutcome renderReport(QPagedPaintDevice& device, const ReportRenderer& renderer, int from,
                           int to, const ReportProgress& progress) {
    const int count = renderer.pageCount();
    from = std::max(from, 1);
    to = std::min(to, count);
    QPainter painter;
    if (!painter.begin(&device))
        return ReportOutcome::Failed;
    // A range of 0 to 99 in a three-page report becomes 1 to 3, total 3. An empty range gives
    // total 0, draws nothing and never calls progress.
    const int total = std::max(0, to - from + 1);
    for (int page = from; page <= to; ++page) {
        // The device already stands on its first page when painting begins, so a new one is asked
        // for only between pages.
        if (page > from && !device.newPage()) {
            painter.end();
            return ReportOutcome::Failed;
        }
        {
            QPainterPageCanvas canvas(painter);
            renderer.printPage(canvas, page);
        }
        // Asked after the last page too, so a false there still cancels the job.
        if (progress && !progress(page - from + 1, total)) {
            painter.end();
            return ReportOutcome::Cancelled;
        }
    }
    return painter.end() ? ReportOutcome::Done : ReportOutcome::Failed;
}

WriteResult writeReportPdf(const ReportRenderer& renderer, const std::string& path,
                           const ReportProgress& progress) {
    OutputFileDevice out(path);
    if (!out.isOpen())
        return out.result();
    ReportOutcome outcome;
    {
        QPdfWriter pdf(&out);
        pdf.setCreator(QStringLiteral("Vardex"));
        pdf.setTitle(QStringLiteral("非金属超声波探伤仪检测报告"));
        pdf.setPageLayout(
            QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        outcome = renderReport(pdf, renderer, 1, renderer.pageCount(), progress);
    }
    if (outcome == ReportOutcome::Cancelled)
        return WriteResult::failed(WriteFailure::Interrupted, path, "已取消。");
    // If out already holds an error of its own, that case is left to commit() below.
    if (outcome == ReportOutcome::Failed && out.result().ok())
        return WriteResult::failed(WriteFailure::WriteFailed, path, "无法写入文件 " + path);
    return out.commit();
}

} // namespace vardex
