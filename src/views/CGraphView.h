#pragma once
// The defect-distribution chart, the "缺陷分布窗口" page of the lower right pane: the map of
// a grid test drawn from the document's current profile at every paint (see DefectChart.h).
// It keeps no data of its own; clicks and mouse moves do nothing and it has no context menu.
// It repaints on every notice that changes what it shows: a load, the points' values, a
// recomputation, the point list.

#include <QWidget>

#include "ChangeNotice.h"

namespace vardex {

class CVardexDoc;

class CGraphView : public QWidget, private ChangeObserver {
    Q_OBJECT
public:
    // Subscribes to doc's notices until the chart goes; doc must outlive it.
    explicit CGraphView(CVardexDoc& doc, QWidget* parent = nullptr);
    ~CGraphView() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void changed(const ChangeNotice& notice) override;

    CVardexDoc& m_doc;
};

} // namespace vardex
