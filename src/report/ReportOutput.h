#pragma once
// The report on paged devices: printer, preview and PDF pages are drawn by one loop over
// the renderer's pages, each page on a fresh twips canvas. No widgets here, so the
// command-line tool writes the same PDF the window does.

#include <functional>
#include <string>

#include "WriteResult.h"

class QPagedPaintDevice;

namespace vardex {

class ReportRenderer;

// Called after each page with the pages done and the pages to do; false cancels.
using ReportProgress = std::function<bool(int done, int total)>;

enum class ReportOutcome { Done, Cancelled, Failed };

// Draws the job's pages from .. to (1-based, held inside 1 .. pageCount()) on device, a new
// page between two pages. Failed when the device cannot be painted on.
ReportOutcome renderReport(QPagedPaintDevice& device, const ReportRenderer& renderer, int from,
                           int to, const ReportProgress& progress = {});

// The whole report as an A4 PDF file whose page corner is the printable area's corner,
// written through OutputFile (see AtomicFile.h): an existing file at path is replaced only
// when the new one is complete; on failure or cancel it stays as it was. Done, cancelled
// (WriteFailure::Interrupted), or the failure with its kind and message.
WriteResult writeReportPdf(const ReportRenderer& renderer, const std::string& path,
                           const ReportProgress& progress = {});

} // namespace vardex
