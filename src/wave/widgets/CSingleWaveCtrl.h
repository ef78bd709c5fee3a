#pragma once
// The single-wave analysis control in the parameter panel: the current point's waveform
// or spectrum. (Placeholder: the panel's issue builds it.)

#include <QWidget>

namespace vardex {

class CVardexDoc;

class CSingleWaveCtrl : public QWidget {
    Q_OBJECT
public:
    explicit CSingleWaveCtrl(CVardexDoc& doc, QWidget* parent = nullptr);
    void redraw();

private:
    CVardexDoc& m_doc;
};

} // namespace vardex
