#pragma once
// The model of the section data table: 8 columns, one row per measuring point of the
// document's current profile (50 numbered empty rows while nothing is loaded). It holds
// no copy of the points: every cell is read from the profile when the view asks, so a
// refill of 30 000 rows is one change signal, not a rewrite of every cell.
//
// Column 0 (测点数) is the row number, 1 the label, 2 the position, 3 测距, 4 声时,
// 5 幅值, 6 声速, 7 频率. 测距, 声时 and 幅值 are editable in every data row; a commit
// converts the typed text by the lenient number rule and hands it to the document's
// setPointValue, whose setters recompute; the view refills the rows their notices name. A
// number outside its physical range (ValueRanges.h) is refused: the stored value stays, the
// cell shows it again and entryRefused says why.

#include <QAbstractTableModel>

namespace vardex {

class CVardexDoc;

class CSectionDataModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kColumnCount = 8;
    static constexpr int kEmptyRowCount = 50; // rows shown before a file is loaded

    explicit CSectionDataModel(CVardexDoc& doc, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // Size the rows for the current profile and show their values: a changed row count is
    // one model reset, an unchanged one a change signal over the rows.
    void buildTable();
    // Every data row shows fresh values (one dataChanged over the data columns).
    void fillTable();
    // Rows first .. last (point indexes, clipped to the rows) show fresh values.
    void refreshRows(int first, int last);

    static QString headerText(int column);

signals:
    // A committed entry was out of its column's range and not stored; message says so.
    void entryRefused(const QString& message);

private:
    // The number of rows the profile asks for now (50 without a profile).
    int wantedRowCount() const;

    CVardexDoc& m_doc;
    int m_rowCount = kEmptyRowCount; // changes only inside a reset
};

} // namespace vardex
