/*
 * Every accessor asks for the frame again instead of keeping a pointer, and passes null along; the
 * two page accessors go through the report view, so they are null whenever it is.
 */
#include "PaneAccessors.h"

#include "CMainFrame.h"
#include "CVardexView.h"

namespace vardex {

CMainFrame* mainFrame() {
    return CMainFrame::instance();
}

CParaView* getParaView() {
    CMainFrame* f = mainFrame();
    return f ? f->paraView() : nullptr;
}

CSectionDataView* getSectionDataView() {
    CMainFrame* f = mainFrame();
    return f ? f->sectionDataView() : nullptr;
}

CVardexView* getReportView() {
    CMainFrame* f = mainFrame();
    return f ? f->reportView() : nullptr;
}

CWSView* getWavePage() {
    CVardexView* r = getReportView();
    return r ? r->wavePage() : nullptr;
}

CGraphView* getDefectChartPage() {
    CVardexView* r = getReportView();
    return r ? r->defectChartPage() : nullptr;
}

} // namespace vardex
