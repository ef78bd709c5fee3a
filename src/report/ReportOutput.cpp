#include "ReportOutput.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include "QPainterPageCanvas.h"
#include "ReportRenderer.h"

namespace vardex {

namespace {

// The PDF's file, remembering a write the disk took only in part (full, or a size limit
// reached): the PDF engine does not look at what its writes return, and commit alone would
// put the part written in place of the old file. Writes the buffer holds show in flush.
class PdfSaveFile : public QSaveFile {
public:
    using QSaveFile::QSaveFile;
    // The system's reason of the first short write, or -1 when every write went out whole.
    int shortWriteError() const { return m_shortWriteError; }

protected:
    qint64 writeData(const char* data, qint64 len) override {
        errno = 0;
        const qint64 n = QSaveFile::writeData(data, len);
        if (n != len && m_shortWriteError < 0)
            m_shortWriteError = errno;
        return n;
    }

private:
    int m_shortWriteError = -1;
};

} // namespace

ReportOutcome renderReport(QPagedPaintDevice& device, const ReportRenderer& renderer, int from,
                           int to, const ReportProgress& progress) {
    const int count = renderer.pageCount();
    from = std::max(from, 1);
    to = std::min(to, count);
    QPainter painter;
    if (!painter.begin(&device))
        return ReportOutcome::Failed;
    const int total = std::max(0, to - from + 1);
    for (int page = from; page <= to; ++page) {
        if (page > from && !device.newPage()) {
            painter.end();
            return ReportOutcome::Failed;
        }
        {
            QPainterPageCanvas canvas(painter);
            renderer.printPage(canvas, page);
        }
        if (progress && !progress(page - from + 1, total)) {
            painter.end();
            return ReportOutcome::Cancelled;
        }
    }
    return painter.end() ? ReportOutcome::Done : ReportOutcome::Failed;
}

ReportOutcome writeReportPdf(const ReportRenderer& renderer, const std::string& path,
                             std::string* error, const ReportProgress& progress) {
    const QString file = QString::fromStdString(path);
    PdfSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) {
        if (error)
            *error = "无法创建文件 " + path + "：" + out.errorString().toStdString();
        return ReportOutcome::Failed;
    }
    ReportOutcome outcome;
    {
        QPdfWriter pdf(&out);
        pdf.setCreator(QStringLiteral("Vardex"));
        pdf.setTitle(QStringLiteral("非金属超声波探伤仪检测报告"));
        pdf.setPageLayout(
            QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        outcome = renderReport(pdf, renderer, 1, renderer.pageCount(), progress);
    }
    if (outcome != ReportOutcome::Done) {
        out.cancelWriting();
        if (outcome == ReportOutcome::Failed && error)
            *error = "无法写入文件 " + path;
        return outcome;
    }
    errno = 0;
    if (out.shortWriteError() >= 0 || !out.flush()) {
        const int err = out.shortWriteError() > 0 ? out.shortWriteError() : errno;
        out.cancelWriting();
        if (error)
            *error = "无法写入文件 " + path + "：" +
                     (err != 0 ? std::string(std::strerror(err)) : out.errorString().toStdString());
        return ReportOutcome::Failed;
    }
    if (!out.commit()) {
        if (error)
            *error = "无法写入文件 " + path + "：" + out.errorString().toStdString();
        return ReportOutcome::Failed;
    }
    return ReportOutcome::Done;
}

} // namespace vardex
