#include "CGraphView.h"

namespace vardex {

CGraphView::CGraphView(CVardexDoc& doc, QWidget* parent) : QWidget(parent), m_doc(doc) {}

} // namespace vardex
