#pragma once
// The window's side of the printed report: printing through the print dialog with its
// page range, the print preview of pages 1 .. pageCount(), and the PDF export. All three
// draw with ReportRenderer; each run is a new job (the settings read, the page plan worked
// out), so a change of the data or of the settings shows at once. A long report shows its
// progress and can be cancelled.

#include <memory>

#include <QObject>
#include <QString>

#include "PrintSettings.h"
#include "ReportOutput.h"
#include "ReportPile.h"

class QPrinter;
class QProgressDialog;
class QPrintPreviewDialog;
class QWidget;

namespace vardex {

class CVardexDoc;
class ReportRenderer;

class CReportPrinter : public QObject {
    Q_OBJECT
public:
    // doc and parent must outlive the printer. printer: the device to print on (the one the
    // user chose in 打印设置, which must outlive this object); null: an A4 printer of its own.
    CReportPrinter(CVardexDoc& doc, PrintSettings settings, QWidget* parent,
                   QPrinter* printer = nullptr);
    // The pile whose 桩身完整性分析 pages the jobs print (by default the document's own).
    void setPile(ReportPileSource pile) { m_pile = std::move(pile); }
    // The page set-up every report printer starts from: A4 portrait, the device's own margins.
    static void preparePrinter(QPrinter& printer);
    ~CReportPrinter() override;

    // 打印: the print dialog, then the chosen pages.
    void print();
    // Unattended printing, for tests of the print path against a real print system: with a
    // printer name set, 打印 prints every page on that printer without showing the print
    // dialog. Empty (the default): the dialog as usual.
    static void setUnattendedPrinter(const QString& printerName);
    // 打印预览: a modal preview window.
    void preview();
    // The preview window, set up but not shown (the caller owns it). Its landscape button is
    // disabled: the report's pages are portrait A4.
    std::unique_ptr<QPrintPreviewDialog> createPreview();
    // 导出PDF: asks for the file, then writes it; failures are shown to the user. The path
    // written, empty when cancelled or failed.
    QString exportPdf();
    // Writes the PDF to path without asking; failures are shown to the user.
    ReportOutcome exportPdfTo(const QString& path);

    // Draws the pages the printer's range names (every page when it names none) on it.
    ReportOutcome paint(QPrinter& printer);

private:
    ReportOutcome paint(QPrinter& printer, const ReportRenderer& job);
    // Progress for total pages in a window that dialog then holds; none for a short report.
    ReportProgress progressFor(const QString& label, std::unique_ptr<QProgressDialog>& dialog,
                               int total);

    CVardexDoc& m_doc;
    PrintSettings m_settings;
    ReportPileSource m_pile;
    QWidget* m_parent;
    std::unique_ptr<QPrinter> m_ownPrinter; // when no printer was given
    QPrinter* m_printer;                    // the one printer of preview and print
};

} // namespace vardex
