#pragma once
// The section data table, the upper right pane of the main window: one row per measuring
// point of the current profile with its label, position, 测距, 声时, 幅值, 声速 and 频率,
// abnormal 幅值 and 声速 cells in red. 测距, 声时 and 幅值 are corrected in place; a left
// press selects the point; the context menu inserts and deletes points.
//
// The view holds no data: its model reads the document's current profile on every paint.

#include <QTableView>

class QMenu;

namespace vardex {

class CVardexDoc;
class CSectionDataModel;

class CSectionDataView : public QTableView {
    Q_OBJECT
public:
    static constexpr int kColumnWidth = 75;
    static constexpr int kRowHeight = 25;
    static constexpr int kCmdDeletePoint = 32800; // "删除测点"
    static constexpr int kCmdInsertPoint = 32801; // "插入测点"

    explicit CSectionDataView(CVardexDoc& doc, QWidget* parent = nullptr);

    CSectionDataModel* tableModel() const { return m_model; }

    // Size and label the rows for the current profile (50 numbered rows without one).
    void buildTable();
    // Show every row's values again.
    void fillTable();
    // buildTable, then fillTable.
    void rebuildTable();
    // Show the current point's row and its two neighbours again.
    void refreshCurrentRows();

    // The context menu (menu 153) with the enabled states of the current selection; the
    // caller owns it. Its actions carry their command numbers as data.
    QMenu* createContextMenu(QWidget* parent);
    // "删除测点" / "插入测点" at the current point, then the table is rebuilt.
    void deleteCurrentPoint();
    void insertAtCurrentPoint();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // After the table changed the point list: the other panes that show points.
    void afterPointListEdit();
    // The point of the top row of the selected cells; pointCount when none is selected.
    int selectedTopPoint() const;

    CVardexDoc& m_doc;
    CSectionDataModel* m_model = nullptr;
};

} // namespace vardex
