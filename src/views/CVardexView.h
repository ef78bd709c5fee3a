#pragma once
// The lower right pane: it hosts the waveform page ("波列窗口", shown), the
// defect-distribution page ("缺陷分布窗口") and the pile's integrity page ("桩身完整性"), both
// hidden at first, above a strip of page tabs that switches between them. A press on the tabs
// repaints the waveform page when it is shown.

#include <QWidget>

namespace vardex {

class CVardexDoc;
class CWSView;
class CGraphView;
class CPageTabs;
class CPileView;

class CVardexView : public QWidget {
    Q_OBJECT
public:
    explicit CVardexView(CVardexDoc& doc, QWidget* parent = nullptr);

    CWSView* wavePage() const { return m_wavePage; }
    CGraphView* defectChartPage() const { return m_defectChartPage; }
    CPileView* pilePage() const { return m_pilePage; }
    CPageTabs* pageTabs() const { return m_tabs; }
    // True when the waveform page is the page shown.
    bool isWavePageShown() const;

private:
    CWSView* m_wavePage = nullptr;
    CGraphView* m_defectChartPage = nullptr;
    CPileView* m_pilePage = nullptr;
    CPageTabs* m_tabs = nullptr;
};

} // namespace vardex
