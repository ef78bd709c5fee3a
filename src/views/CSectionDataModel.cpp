/*
 * Presents the measuring points of the document's current profile as table rows and passes edited
 * cells back to the document. No cell value is kept here: data() reads and formats the point on
 * every call, and the only state of its own is m_rowCount, the number of rows the views have been
 * told of. That number can differ from the profile's point count until buildTable() runs, so the
 * accessors test against both. fillTable() and refreshRows() only announce that contents changed,
 * for all rows or for a range.
 */
#include "CSectionDataModel.h"

#include <QBrush>
#include <QColor>
#include <QGuiApplication>
#include <QPalette>
#include <algorithm>

#include "CProfile.h"
#include "CVardexDoc.h"
#include "LenientNumber.h"
#include "PointFields.h"
#include "ValueRanges.h"
#include "WaveTrain.h"

namespace vardex {

namespace {

const QColor kAbnormalRed(255, 0, 0);
const QColor kNormalWhite(255, 255, 255);

// The point field of each data column (column 0 holds the row number).
constexpr PointField kColumnFields[CSectionDataModel::kColumnCount] = {
    PointField::Label,     PointField::Label,     PointField::Position, PointField::Distance,
    PointField::SoundTime, PointField::Amplitude, PointField::Velocity, PointField::Frequency};

// Distance, sound time and amplitude. setData() picks a range for just these three, with amplitude
// as the fallback, so a column added here needs its own range there.
bool isEditableColumn(int column) {
    return column >= 3 && column <= 5;
}

} // namespace

// wantedRowCount() reads m_doc, so m_doc must be declared before m_rowCount in the class: members
// are initialised in the order of declaration.
CSectionDataModel::CSectionDataModel(CVardexDoc& doc, QObject* parent)
    : QAbstractTableModel(parent), m_doc(doc), m_rowCount(wantedRowCount()) {}

QString CSectionDataModel::headerText(int column) {
    static const char* const texts[kColumnCount] = {
        "测点数", "测点序号", "位置(m)", "测距mm", "声时(μs)", "幅值(dB)", "声速(km/s)", "频率KHz"};
    if (column < 0 || column >= kColumnCount)
        return {};
    return QString::fromUtf8(texts[column]);
}

// Without a current profile the table still has kEmptyRowCount rows, which data() leaves blank
// apart from the row number.
int CSectionDataModel::wantedRowCount() const {
    const CProfile* p = m_doc.currentProfile();
    return p ? p->pointCount() : kEmptyRowCount;
}

int CSectionDataModel::rowCount(const QModelIndex& parent) const {
    // A table has no child rows, so a valid parent gets 0.
    return parent.isValid() ? 0 : m_rowCount;
}

int CSectionDataModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant CSectionDataModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rowCount || index.column() >= kColumnCount)
        return {};
    const int row = index.row();
    const int column = index.column();

    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (column == 0) {
        // The fixed column: the row number on the header's face.
        if (role == Qt::DisplayRole)
            return row + 1;
        if (role == Qt::BackgroundRole)
            return QGuiApplication::palette().brush(QPalette::Button);
        return {};
    }

    // A row beyond the points (before a load, or between a change and the rebuild that
    // follows it) is empty.
    const CProfile* profile = m_doc.currentProfile();
    if (!profile || row >= profile->pointCount())
        return {};
    const MeasPoint& p = profile->points()[std::size_t(row)];

    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return QString::fromStdString(
            formatPointField(p, kColumnFields[column],
                             role == Qt::EditRole ? PointOutput::TableEditor : PointOutput::Table));
    if (role == Qt::BackgroundRole) {
        // An automatic pick the engineer should look at, or one that found no arrival.
        if (column == 1 && needsReview(p))
            return QBrush(pickReviewColour());
        // Amplitude and velocity cells get a brush in either case, white when normal; other cells
        // without a mark return nothing and keep the view's own background.
        if (column == 5)
            return QBrush(profile->isAmplitudeAbnormal(p) ? kAbnormalRed : kNormalWhite);
        if (column == 6)
            return QBrush(profile->isVelocityAbnormal(p) ? kAbnormalRed : kNormalWhite);
    }
    return {};
}

QVariant CSectionDataModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return headerText(section);
    return section + 1;
}

// A row can be edited only if the views know it and the current profile has a point for it, so
// blank rows can be selected but not typed into. setData() relies on this test before it uses the
// row.
Qt::ItemFlags CSectionDataModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    const CProfile* profile = m_doc.currentProfile();
    if (profile && isEditableColumn(index.column()) && index.row() < m_rowCount &&
        index.row() < profile->pointCount())
        f |= Qt::ItemIsEditable;
    return f;
}

bool CSectionDataModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    // The setters recompute the profile, and their notices refill the rows that show the
    // stored value in the column's format; the typed text itself is not kept.
    const QString typed = value.toString();
    // A named variable, because the string_view passed on the next line points into its bytes.
    const QByteArray text = typed.toUtf8();
    const float number = lenientToFloat(std::string_view(text.constData(), text.size()));
    const PointField field = kColumnFields[index.column()];
    const ValueRange& range = field == PointField::Distance    ? ranges::distance
                              : field == PointField::SoundTime ? ranges::soundTime
                                                               : ranges::amplitude;
    // A number outside the field's range never reaches the document. The signal carries the
    // permitted range and the text as typed, and the cell goes on showing the stored value.
    if (!range.contains(number)) {
        emit entryRefused(QStringLiteral("%1，输入的“%2”未被采用。")
                              .arg(QString::fromStdString(range.describe()), typed));
        return false;
    }
    m_doc.setPointValue(index.row(), field, number);
    return true;
}

void CSectionDataModel::buildTable() {
    const int wanted = wantedRowCount();
    // A reset makes views drop their selection and position, so it is used only when the size
    // differs: going from 120 points to 80 resets, from 120 to another 120 only announces new
    // contents. m_rowCount must change between the begin and end calls, so that views never see a
    // count they were not told of.
    if (wanted != m_rowCount) {
        beginResetModel();
        m_rowCount = wanted;
        endResetModel();
    } else if (m_rowCount > 0) {
        // Same size: the rows may now show another profile, or none.
        emit dataChanged(index(0, 1), index(m_rowCount - 1, kColumnCount - 1),
                         {Qt::DisplayRole, Qt::EditRole, Qt::BackgroundRole});
    }
}

void CSectionDataModel::fillTable() {
    if (m_rowCount == 0 || !m_doc.currentProfile())
        return;
    // Starts at column 1, because column 0 shows nothing but the row number, which no change of
    // the points affects.
    emit dataChanged(index(0, 1), index(m_rowCount - 1, kColumnCount - 1),
                     {Qt::DisplayRole, Qt::EditRole, Qt::BackgroundRole});
}

void CSectionDataModel::refreshRows(int first, int last) {
    const CProfile* profile = m_doc.currentProfile();
    if (!profile || m_rowCount == 0)
        return;
    first = std::max(0, first);
    // Clamped to the points and to the rows announced: with 100 points and 120 rows, a request for
    // -2 to 500 becomes 0 to 99. A range wholly past the end, or a profile without points, leaves
    // first above last, and nothing is emitted.
    last = std::min({last, profile->pointCount() - 1, m_rowCount - 1});
    if (first > last)
        return;
    emit dataChanged(index(first, 1), index(last, kColumnCount - 1),
                     {Qt::DisplayRole, Qt::EditRole, Qt::BackgroundRole});
}

} // namespace vardex
