/*
 * Keeps the table and the document's current point in step, in both directions. A press or a
 * walking key first moves the table's own selection and then passes a point to the document;
 * notices come back through changed(), which refills rows, rebuilds them or moves the current row.
 * m_selecting breaks the circle: while the table itself selects a point, the notice must not move
 * its selection. Deleting and inserting go straight to the document, and the rows follow only
 * through its notices.
 */
#include "CSectionDataView.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <algorithm>

#include "CProfile.h"
#include "CSectionDataModel.h"
#include "CVardexDoc.h"
#include "Messages.h"

namespace vardex {

// The model is filled before the subscription, so the first notice already meets a table with its
// rows and columns in place.
CSectionDataView::CSectionDataView(CVardexDoc& doc, QWidget* parent)
    : QTableView(parent), m_doc(doc) {
    setObjectName(QStringLiteral("sectionDataTable"));
    m_model = new CSectionDataModel(doc, this);
    setModel(m_model);
    // Told once the editor has closed and the focus has settled.
    connect(
        m_model, &CSectionDataModel::entryRefused, this,
        [this](const QString& message) { showWarning(this, message); }, Qt::QueuedConnection);

    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setFocusPolicy(Qt::StrongFocus);

    // Rows keep one fixed height: the header's uniform section size serves 32 767 rows
    // without measuring any of them.
    QHeaderView* rows = verticalHeader();
    // With the minimum left to the style or font, a large font could force rows taller than
    // kRowHeight.
    rows->setMinimumSectionSize(0);
    rows->setDefaultSectionSize(kRowHeight);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->hide(); // column 0 carries the row numbers

    QHeaderView* columns = horizontalHeader();
    columns->setMinimumSectionSize(0);
    columns->setDefaultSectionSize(kColumnWidth);
    columns->setSectionResizeMode(QHeaderView::Interactive);
    columns->setDefaultAlignment(Qt::AlignCenter);
    // A clickable header would select a whole column on a press, bypassing mousePressEvent and
    // with it the choice of the current point.
    columns->setSectionsClickable(false);
    columns->setHighlightSections(false);

    rebuildTable();
    m_doc.subscribe(this);
}

// Unsubscribes while the view is still whole; the document would otherwise keep a pointer to a
// destroyed observer.
CSectionDataView::~CSectionDataView() {
    m_doc.unsubscribe(this);
}

// Column widths dragged by the user return to kColumnWidth here, so after a load and also after
// points are inserted or deleted. A changed row count resets the model, which drops the current
// index and the selection; changed() therefore calls showCurrentPoint() afterwards.
void CSectionDataView::rebuildTable() {
    m_model->buildTable();
    for (int c = 0; c < CSectionDataModel::kColumnCount; ++c)
        setColumnWidth(c, kColumnWidth);
}

void CSectionDataView::fillTable() {
    m_model->fillTable();
}

// A notice that replaces the current profile is handled before the profile numbers are compared,
// and it rebuilds everything. Of the rest, those about another profile are dropped, since the
// table shows the current one only.
void CSectionDataView::changed(const ChangeNotice& n) {
    if (n.replacesCurrent()) {
        rebuildTable();
        showCurrentPoint();
        return;
    }
    if (n.profile != m_doc.currentProfileId())
        return;
    switch (n.kind) {
    case ChangeKind::PointValues:
        m_model->refreshRows(n.first, n.last());
        break;
    case ChangeKind::Statistics:
        // Velocities and the abnormal marks of any row.
        m_model->fillTable();
        break;
    case ChangeKind::PointsInserted:
    case ChangeKind::PointsDeleted:
        // Velocities and statistics stay until the next recomputation; the rows follow the
        // new point list.
        rebuildTable();
        showCurrentPoint();
        break;
    case ChangeKind::Selection:
        showCurrentPoint();
        break;
    default:
        break;
    }
}

// A row that is already current keeps its selection, even one of several cells, and is only
// scrolled into view. Any other row becomes a selection of one cell in the column used last, or in
// column 1, the label, when there is no current index.
void CSectionDataView::showCurrentPoint() {
    if (m_selecting)
        return;
    QItemSelectionModel* selection = selectionModel();
    const CProfile* p = m_doc.currentProfile();
    if (!p || !p->currentPointOrNull()) {
        // clear() drops the current index along with the selection, so the next point shown starts
        // in column 1 again.
        if (p && selection->hasSelection())
            selection->clear();
        return;
    }
    const int row = p->currentPoint();
    QModelIndex current = currentIndex();
    if (!current.isValid() || current.row() != row) {
        const int column = current.isValid() ? current.column() : 1;
        current = m_model->index(row, column);
        selection->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect);
    }
    scrollTo(current);
}

// Ranges come in no row order, so the smallest top wins: ranges over rows 7 to 9 and 3 to 4 give
// 3. Without a profile the result is 0.
int CSectionDataView::selectedTopPoint() const {
    const CProfile* p = m_doc.currentProfile();
    const int none = p ? p->pointCount() : 0;
    int top = -1;
    if (const QItemSelectionModel* sel = selectionModel()) {
        for (const QItemSelectionRange& range : sel->selection())
            if (range.isValid() && (top < 0 || range.top() < top))
                top = range.top();
    }
    return top < 0 ? none : top;
}

// The flag covers the notice sent during the call. Without it showCurrentPoint() could reduce a
// selection of several cells to a single one.
void CSectionDataView::selectPoint(int index) {
    m_selecting = true;
    m_doc.selectPoint(index);
    m_selecting = false;
}

void CSectionDataView::mousePressEvent(QMouseEvent* event) {
    // A right press opens the context menu and leaves the selection as it is.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    // The base class goes first because selectedTopPoint() reads the selection this press has just
    // made. With row 3 selected, a Ctrl press on row 8 leaves both selected and point 3 becomes
    // current, not 8.
    QTableView::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    // A press beside the cells selects none (the item view would clear only on release).
    if (!indexAt(event->position().toPoint()).isValid())
        clearSelection();
    // No selected cell gives pointCount: the profile then has no current point.
    if (m_doc.currentProfile())
        selectPoint(selectedTopPoint());
}

QModelIndex CSectionDataView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    // Home and End walk to the first and the last point (the column stays), as PageUp and
    // PageDown walk by a page of points.
    if (action == MoveHome || action == MoveEnd) {
        const int rows = m_model->rowCount();
        // An invalid index leaves the cursor where it is.
        if (rows == 0)
            return {};
        const QModelIndex current = currentIndex();
        const int column = current.isValid() ? current.column() : 1;
        return m_model->index(action == MoveHome ? 0 : rows - 1, column);
    }
    return QTableView::moveCursor(action, modifiers);
}

void CSectionDataView::keyPressEvent(QKeyEvent* event) {
    // The base class moves the current index, by way of moveCursor() for the walking keys, so it
    // must run before the index is read. Unlike a press, a key selects the point of the current
    // row, not the top one: Shift+Down from row 3 makes point 4 current.
    QTableView::keyPressEvent(event);
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        break;
    default:
        return;
    }
    const QModelIndex current = currentIndex();
    const CProfile* p = m_doc.currentProfile();
    // Numbered rows without a point behind them can be walked through but select nothing.
    if (p && current.isValid() && current.row() < p->pointCount())
        selectPoint(current.row());
}

QMenu* CSectionDataView::createContextMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    QAction* del = menu->addAction(QStringLiteral("删除测点"));
    del->setData(kCmdDeletePoint);
    QAction* ins = menu->addAction(QStringLiteral("插入测点"));
    ins->setData(kCmdInsertPoint);
    if (const CProfile* p = m_doc.currentProfile()) {
        del->setEnabled(p->hasCurrentPoint() != 0);
        // The format holds no more points than kMaxPoints.
        ins->setEnabled(p->currentIsEndPoint() != 0 && p->pointCount() < kMaxPoints);
    }
    connect(del, &QAction::triggered, this, &CSectionDataView::deleteCurrentPoint);
    connect(ins, &QAction::triggered, this, &CSectionDataView::insertAtCurrentPoint);
    return menu;
}

void CSectionDataView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createContextMenu(this);
    // The menu is a child of the view and would otherwise stay alive until the view goes, one more
    // for each right click.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->exec(event->globalPos());
    event->accept();
}

std::vector<int> CSectionDataView::selectedPoints() const {
    std::vector<int> rows;
    const CProfile* p = m_doc.currentProfile();
    const QItemSelectionModel* sel = selectionModel();
    if (!p || !sel)
        return rows;
    const int n = p->pointCount();
    for (const QItemSelectionRange& range : sel->selection()) {
        if (!range.isValid())
            continue;
        // Rows past the last point are cut off. One row can lie in several ranges, for example
        // when separate columns are selected: rows 2 to 4 and 3 to 5 collect 2, 3, 4, 3, 4, 5,
        // which sorting and unique turn into 2, 3, 4, 5.
        for (int r = range.top(); r <= range.bottom() && r < n; ++r)
            rows.push_back(r);
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

// Closing the editor without a commit keeps setData() from being called. NoHint also stops the
// view from opening an editor in a neighbouring cell.
void CSectionDataView::cancelEditing() {
    if (state() != EditingState)
        return;
    if (QWidget* editor = indexWidget(currentIndex()))
        closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void CSectionDataView::deleteCurrentPoint() {
    m_doc.deletePoint();
}

void CSectionDataView::insertAtCurrentPoint() {
    m_doc.insertPoint();
}

} // namespace vardex
