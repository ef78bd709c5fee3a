/*
 * Repaints a chart from the document's current profile whenever a notice may have changed it.
 */
#include "CGraphView.h"

#include <QPainter>

#include "CVardexDoc.h"
#include "DefectChart.h"

namespace vardex {

CGraphView::CGraphView(CVardexDoc& doc, QWidget* parent) : QWidget(parent), m_doc(doc) {
    // Qt no longer clears the background, so paintEvent must fill the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setContextMenuPolicy(Qt::PreventContextMenu);
    m_doc.subscribe(this);
}

CGraphView::~CGraphView() {
    m_doc.unsubscribe(this);
}

void CGraphView::changed(const ChangeNotice& n) {
    if (!n.replacesCurrent() && n.profile != m_doc.currentProfileId())
        return;
    switch (n.kind) {
    case ChangeKind::Header:
    case ChangeKind::Selection:
    case ChangeKind::Modified:
    case ChangeKind::ProfileAdded:
    case ChangeKind::ProfileRemoved:
    case ChangeKind::PileDecisions:
        return;
    // Kinds not listed above repaint, so a new kind costs at worst a needless paint.
    default:
        update();
    }
}

void CGraphView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    drawDefectChart(painter, size(), m_doc.currentProfile(), font());
}

} // namespace vardex
