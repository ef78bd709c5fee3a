#include "CWSView.h"

namespace vardex {

CWSView::CWSView(CVardexDoc& doc, QWidget* parent) : QWidget(parent), m_doc(doc) {}

} // namespace vardex
