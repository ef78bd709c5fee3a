#pragma once
// The section data table, the upper right pane of the main window: one row per measuring
// point of the current profile with its label, position, 测距, 声时, 幅值, 声速 and 频率,
// abnormal 幅值 and 声速 cells in red. 测距, 声时 and 幅值 are corrected in place; a left
// press or the keyboard (Up/Down, PageUp/PageDown, Home/End) selects the point; the context
// menu inserts and deletes points.
//
// The view holds no data: its model reads the document's current profile on every paint.
// It listens to the document's change notices: a load rebuilds the rows once, an edit
// refills the rows it names (a recomputation all of them), a new current point becomes the
// table's current row, scrolled into view.

#include <QTableView>
#include <vector>

#include "ChangeNotice.h"

class QMenu;

namespace vardex {

class CVardexDoc;
class CSectionDataModel;

class CSectionDataView : public QTableView, private ChangeObserver {
    Q_OBJECT
public:
    static constexpr int kColumnWidth = 75;
    static constexpr int kRowHeight = 25;
    static constexpr int kCmdDeletePoint = 32800; // "删除测点"
    static constexpr int kCmdInsertPoint = 32801; // "插入测点"

    // Subscribes to doc's notices until the view goes; doc must outlive the view.
    explicit CSectionDataView(CVardexDoc& doc, QWidget* parent = nullptr);
    ~CSectionDataView() override;

    CSectionDataModel* tableModel() const { return m_model; }

    // Size and label the rows for the current profile and show their values (50 numbered
    // rows without one).
    void rebuildTable();
    // Show every row's values again.
    void fillTable();

    // The context menu (menu 153) with the enabled states of the current selection; the
    // caller owns it. Its actions carry their command numbers as data.
    QMenu* createContextMenu(QWidget* parent);
    // "删除测点" / "插入测点" at the current point, through the document.
    void deleteCurrentPoint();
    void insertAtCurrentPoint();

    // The points of the rows that have a selected cell, ascending, each once.
    std::vector<int> selectedPoints() const;
    // A cell being typed in closes without storing its text.
    void cancelEditing();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void changed(const ChangeNotice& notice) override;
    // The table's current row follows the profile's current point (none: no selection).
    void showCurrentPoint();
    // The point of the top row of the selected cells; pointCount when none is selected.
    int selectedTopPoint() const;
    void selectPoint(int index);

    CVardexDoc& m_doc;
    CSectionDataModel* m_model = nullptr;
    // Set while the table itself makes a point current: its own selection stays as it is.
    bool m_selecting = false;
};

} // namespace vardex
