/*
 * Stacks two pages over one document in a layout without margins, with the wave page shown first
 * and the chart page hidden.
 */
#include "CVardexView.h"

#include <QVBoxLayout>

#include "CGraphView.h"
#include "CWSView.h"

namespace vardex {

CVardexView::CVardexView(CVardexDoc& doc, QWidget* parent) : QWidget(parent), m_doc(doc) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_wavePage = new CWSView(doc, this);
    m_wavePage->setWindowTitle(QStringLiteral("波列窗口"));
    m_defectChartPage = new CGraphView(doc, this);
    m_defectChartPage->setWindowTitle(QStringLiteral("缺陷分布窗口"));
    m_defectChartPage->hide();
    layout->addWidget(m_wavePage);
    layout->addWidget(m_defectChartPage);
}

// isVisible() is also false while a parent is hidden, so a chosen page in an unshown window does
// not count.
bool CVardexView::isWavePageShown() const { return m_wavePage && m_wavePage->isVisible(); }

} // namespace vardex
