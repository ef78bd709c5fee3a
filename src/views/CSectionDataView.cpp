#include "CSectionDataView.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>

#include "CProfile.h"
#include "CSectionDataModel.h"
#include "CVardexDoc.h"
#include "Messages.h"
#include "ViewRefresher.h"

namespace vardex {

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
    rows->setMinimumSectionSize(0);
    rows->setDefaultSectionSize(kRowHeight);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->hide(); // column 0 carries the row numbers

    QHeaderView* columns = horizontalHeader();
    columns->setMinimumSectionSize(0);
    columns->setDefaultSectionSize(kColumnWidth);
    columns->setSectionResizeMode(QHeaderView::Interactive);
    columns->setDefaultAlignment(Qt::AlignCenter);
    columns->setSectionsClickable(false);
    columns->setHighlightSections(false);

    rebuildTable();
}

void CSectionDataView::buildTable() {
    m_model->buildTable();
    for (int c = 0; c < CSectionDataModel::kColumnCount; ++c)
        setColumnWidth(c, kColumnWidth);
}

void CSectionDataView::fillTable() {
    m_model->fillTable();
}

void CSectionDataView::rebuildTable() {
    buildTable();
    fillTable();
}

void CSectionDataView::refreshCurrentRows() {
    m_model->refreshCurrentRows();
}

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

void CSectionDataView::mousePressEvent(QMouseEvent* event) {
    // A right press opens the context menu and leaves the selection as it is.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    // A press beside the cells selects none (the item view would clear only on release).
    if (!indexAt(event->position().toPoint()).isValid())
        clearSelection();
    CProfile* p = m_doc.currentProfile();
    if (!p)
        return;
    // No selected cell gives pointCount: the profile then has no current point.
    p->selectPoint(selectedTopPoint());
    m_doc.notifyPointSelected();
}

QMenu* CSectionDataView::createContextMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    QAction* del = menu->addAction(QStringLiteral("删除测点"));
    del->setData(kCmdDeletePoint);
    QAction* ins = menu->addAction(QStringLiteral("插入测点"));
    ins->setData(kCmdInsertPoint);
    if (const CProfile* p = m_doc.currentProfile()) {
        del->setEnabled(p->hasCurrentPoint() != 0);
        ins->setEnabled(p->currentIsEndPoint() != 0);
    }
    connect(del, &QAction::triggered, this, &CSectionDataView::deleteCurrentPoint);
    connect(ins, &QAction::triggered, this, &CSectionDataView::insertAtCurrentPoint);
    return menu;
}

void CSectionDataView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createContextMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->exec(event->globalPos());
    event->accept();
}

void CSectionDataView::deleteCurrentPoint() {
    CProfile* p = m_doc.currentProfile();
    if (!p)
        return;
    p->deletePoint();
    afterPointListEdit();
}

void CSectionDataView::insertAtCurrentPoint() {
    CProfile* p = m_doc.currentProfile();
    if (!p)
        return;
    p->insertPoint();
    afterPointListEdit();
}

void CSectionDataView::afterPointListEdit() {
    buildTable();
    fillTable();
    // The points moved under the other panes: the current point's read-outs and wave, and
    // the wave train. Velocities and statistics stay until the next recomputation.
    ViewRefresher& views = m_doc.views();
    views.refreshCurrentPoint();
    views.redrawSingleWave();
    views.repaintWavePage();
}

} // namespace vardex
