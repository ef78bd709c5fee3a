#pragma once
// The defect-distribution chart, the "缺陷分布窗口" page of the lower right pane: the map of
// a grid test drawn from the document's current profile at every paint (see DefectChart.h).
// It keeps no data of its own; clicks and mouse moves do nothing and it has no context menu.
// The frame repaints it after every table refresh, so it follows recomputations and edits.

#include <QWidget>

namespace vardex {

class CVardexDoc;

class CGraphView : public QWidget {
    Q_OBJECT
public:
    explicit CGraphView(CVardexDoc& doc, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CVardexDoc& m_doc;
};

} // namespace vardex
