#include "CSingleWaveCtrl.h"

namespace vardex {

CSingleWaveCtrl::CSingleWaveCtrl(CVardexDoc& doc, QWidget* parent) : QWidget(parent), m_doc(doc) {}

void CSingleWaveCtrl::redraw() { update(); }

} // namespace vardex
