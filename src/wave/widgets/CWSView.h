#pragma once
// The waveform view, the "波列窗口" page of the lower right pane: the wave train of every
// point. (Placeholder: the wave train's issue draws it.)

#include <QWidget>

namespace vardex {

class CVardexDoc;

class CWSView : public QWidget {
    Q_OBJECT
public:
    explicit CWSView(CVardexDoc& doc, QWidget* parent = nullptr);

private:
    CVardexDoc& m_doc;
};

} // namespace vardex
