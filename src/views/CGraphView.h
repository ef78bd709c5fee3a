#pragma once
// The defect-distribution chart, the "缺陷分布窗口" page of the lower right pane.
// (Placeholder: the chart's issue draws it.)

#include <QWidget>

namespace vardex {

class CVardexDoc;

class CGraphView : public QWidget {
    Q_OBJECT
public:
    explicit CGraphView(CVardexDoc& doc, QWidget* parent = nullptr);

private:
    CVardexDoc& m_doc;
};

} // namespace vardex
