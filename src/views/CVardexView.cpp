#include "CVardexView.h"

#include <QPalette>

#include "CGraphView.h"
#include "CPageTabs.h"
#include "CPileView.h"
#include "CWSView.h"

namespace vardex {

CVardexView::CVardexView(CVardexDoc& doc, QWidget* parent) : QWidget(parent) {
    // The pages first, all but the wave train hidden; then the strip, which takes every other child
    // as a page. Each page draws from the document and follows its notices by itself.
    m_wavePage = new CWSView(doc, this);
    m_wavePage->setWindowTitle(QStringLiteral("波列窗口"));
    m_defectChartPage = new CGraphView(doc, this);
    m_defectChartPage->setWindowTitle(QStringLiteral("缺陷分布窗口"));
    m_defectChartPage->hide();
    m_pilePage = new CPileView(doc, this);
    m_pilePage->setWindowTitle(QStringLiteral("桩身完整性"));
    m_pilePage->hide();
    m_tabs = new CPageTabs(this, palette().color(QPalette::Button));
    connect(m_tabs, &CPageTabs::tabsPressed, this, [this] {
        if (isWavePageShown())
            m_wavePage->viewport()->update();
    });
}

bool CVardexView::isWavePageShown() const {
    return m_tabs && m_tabs->activePage() == m_wavePage;
}

} // namespace vardex
