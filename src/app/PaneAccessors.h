#pragma once
// The global pane accessors of the one main frame. Each returns the pane, or null before
// the frame exists and after it is gone.

namespace vardex {

class CMainFrame;
class CParaView;
class CSectionDataView;
class CVardexView;
class CWSView;
class CGraphView;

CMainFrame* mainFrame();
CParaView* getParaView();
CSectionDataView* getSectionDataView();
CVardexView* getReportView();
CWSView* getWavePage();
CGraphView* getDefectChartPage();

} // namespace vardex
