#pragma once
// The waveform view, the "波列窗口" page of the lower right pane: the wave train of every
// point of the current test, one 20-pixel row each, scrolled vertically. The row under the
// mouse is drawn in blue, the current point's row in red; a click makes a row's point the
// current one. Its context menu switches the fills and the delay normalisation, inserts and
// deletes points, copies one point's wave into another, and saves the current wave as a
// picture or a text file and the whole train as a picture.
//
// The view keeps only its display state; it reads the document's current profile at every
// paint and command (none: a white page, commands change no data). It listens to the
// document's change notices: a load or a change of the point list resets the extent, a new
// current point is scrolled into view, every change of what the rows show repaints them.
// Up/Down, PageUp/PageDown and Home/End walk the current point.

#include <QAbstractScrollArea>
#include <QColor>
#include <QString>

#include <functional>
#include <optional>

#include "ChangeNotice.h"
#include "MeasPoint.h"
#include "PictureFile.h"
#include "WaveTrain.h"

class QMenu;

namespace vardex {

class CVardexDoc;
class CProfile;

// The questions and file choices of the save commands; the defaults show the desktop's
// dialogs, tests install their own answers.
struct WaveViewDialogs {
    // The path chosen in a save dialog, empty when cancelled. filter: the dialog's name
    // filters, ";;" between them; defaultSuffix: the suffix of the first; proposed: the folder
    // and name the dialog starts with.
    std::function<QString(QWidget* parent, const QString& filter, const QString& defaultSuffix,
                          const QString& proposed)>
        saveFileName;
    // True for 是 (Yes).
    std::function<bool(QWidget* parent, const QString& question)> askYesNo;
};

class CWSView : public QAbstractScrollArea, private ChangeObserver {
    Q_OBJECT
public:
    // Subscribes to doc's notices until the view goes; doc must outlive it.
    explicit CWSView(CVardexDoc& doc, QWidget* parent = nullptr);
    ~CWSView() override;

    // All rows (shifted: minus the vertical scroll position, else from y = 0) with the
    // painter's pen; only rows that can reach area get a trace.
    void drawWaveRows(QPainter& painter, bool shifted, const QRect& area) const;
    // One row in the given colours, two pixels wide; an index of no point draws nothing.
    void drawWaveRow(QPainter& painter, int index, const QColor& textColour,
                     const QColor& penColour, bool shifted) const;

    WaveRowStyle rowStyle() const;
    int delayNormalise() const { return m_delayNormalise; }
    int fillSide() const { return m_fillSide; }
    int fillEnabled() const { return m_fillEnabled; }
    int clipboardFull() const { return m_clipboardFull; }
    // The row under the mouse, -1 when none is highlighted.
    int hoverRow() const { return m_hoverRow; }

    // Sets the scroll extent to the current profile (20 pixels a point, wide enough for the
    // whole trace) and its page and line steps; the position is kept where it still fits.
    void resetExtent();
    // The context menu as it pops up now, with every item and its enabled state. Owned by the
    // caller.
    QMenu* createContextMenu(QWidget* parent);

    void setDialogs(WaveViewDialogs dialogs);

    // The menu commands.
    void fillNegative();
    void fillPositive();
    void fillNone();
    void toggleDelayNormalise();
    void insertPointCommand();
    void deletePointCommand();
    void copyWave();
    void pasteWave();
    void saveWavePicture();
    void saveWaveData();
    void saveWaveTrainPicture();

    // Copy and paste carry exactly the fields of vardex::copyWaveFields (MeasPoint.h).
    static void copyWaveFields(const MeasPoint& from, MeasPoint& to) {
        vardex::copyWaveFields(from, to);
    }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void changed(const ChangeNotice& notice) override;
    int rowAt(int viewportY) const;
    void syncExtent();
    // Scrolls so that row index lies wholly in the window, when it does not.
    void ensureRowVisible(int index);
    void applyStepAction(int action, bool vertical);
    bool confirmOverwrite(const QString& path);
    // Where a save dialog starts: the raw file's folder, its name (with the current point's
    // label, "demo-pile_099.bmp", for forCurrentPoint) and suffix; empty before a load.
    QString proposedSavePath(const QString& suffix, bool forCurrentPoint) const;
    std::optional<PictureFormat> chosenPictureFormat(const QString& path);

    CVardexDoc& m_doc;
    int m_delayNormalise = 0;
    int m_fillSide = 0;
    int m_fillEnabled = 1;
    int m_clipboardFull = 0;
    MeasPoint m_waveClipboard{};
    int m_hoverRow = -1;
    int m_wheelRemainder = 0;
    // What the scroll extent was last set for (the profile by its load generation), so a
    // load or an edit elsewhere resets it.
    ProfileId m_extentProfile = kNoProfile;
    int m_extentPoints = -1;
    // Set while a click here makes a point current: the row clicked is in view already.
    bool m_selecting = false;
    int m_pageStepV = 0;
    int m_lineStepV = 0;
    int m_pageStepH = 0;
    int m_lineStepH = 0;
    WaveViewDialogs m_dialogs;
};

} // namespace vardex
