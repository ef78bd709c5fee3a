#pragma once
// The defect-distribution chart of a grid test (结构缺陷分布): one cell per measuring point,
// coloured by whether the point's velocity, its amplitude, both or neither lie below their
// critical values, with a legend on the right. Drawn on any painter and size, so the page,
// a test image and an export are drawn by the same code.
//
// Geometry for a surface of W × H pixels, C columns and R rows: the lattice points lie evenly
// over x 30 .. W − 200 and y 40 .. H − 30; each cell is centred on its point and cut to that
// area, the outer cells to half their width or height. A grid of a single row draws its cells
// over the whole height.

#include <QColor>
#include <QRect>
#include <QSize>

class QFont;
class QPainter;

namespace vardex {

class CProfile;
struct MeasPoint;

// The four classes, in the legend's order.
enum class DefectClass { VelocityAbnormal, AmplitudeAbnormal, BothAbnormal, Normal };

QColor defectClassColour(DefectClass c);
// Strictly below the critical values of the profile's statistics; equal is normal.
DefectClass defectClassOf(const CProfile& profile, const MeasPoint& point);

// The cell of the point in row i, column j (fill includes left and top, excludes right and
// bottom); rows > 0, columns > 1.
QRect defectCellRect(const QSize& size, int columns, int rows, int i, int j);

// The whole chart on a white surface. Without a profile nothing is drawn; a single-column test
// shows only "数据类型为单列无缺陷分布!" in defaultFont.
void drawDefectChart(QPainter& painter, const QSize& size, const CProfile* profile,
                     const QFont& defaultFont);

} // namespace vardex
