#include "CParaView.h"

namespace vardex {

CParaView::CParaView(CVardexDoc& doc, QWidget* parent) : QWidget(parent), m_doc(doc) {}

void CParaView::refreshFields() {}
void CParaView::refreshCurrentPoint() {}
void CParaView::listDataFiles(const QString&) {}

} // namespace vardex
