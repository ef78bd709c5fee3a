#include "CGraphView.h"

#include <QPainter>

#include "CVardexDoc.h"
#include "DefectChart.h"

namespace vardex {

CGraphView::CGraphView(CVardexDoc& doc, QWidget* parent) : QWidget(parent), m_doc(doc) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setContextMenuPolicy(Qt::PreventContextMenu);
}

void CGraphView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    drawDefectChart(painter, size(), m_doc.currentProfile(), font());
}

} // namespace vardex
