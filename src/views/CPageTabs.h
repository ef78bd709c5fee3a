#pragma once
// Sheet tabs along the bottom of a host window: the strip treats the host's other child
// widgets as its pages, lays them out above itself, shows one page at a time and draws one tab
// per page labelled with the page's window title ("数据窗口" when it has none). The tabs are
// four-cornered, wide at the top edge and narrow at the bottom; the active one is white with
// a dotted top edge. A small two-arrow scroll bar at the left end scrolls the tabs in steps of
// 16 pixels, as do the arrow keys; a typed letter activates the next page whose label begins
// with it. Every press on the tabs (not on the scroll bar) ends with tabsPressed, on which
// the host repaints the waveform page when it is the active one.
//
// The strip is a child of its host and lives as long as it; it watches the host's resizes and
// new children through an event filter.

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <vector>

class QPainter;

namespace vardex {

// Where the tabs of the given label widths stand in the tab area: tab k's label starts at
// x[k] = offset + 6 + the advances (w + 14) of the tabs before it.
struct TabPositions {
    std::vector<int> x;
    std::vector<int> width;
    int end = 0;        // x after the last tab, where the raised mark stands
    int totalWidth = 0; // the sum of the advances
};
TabPositions tabPositions(const std::vector<int>& labelWidths, int offset);
// The tab under x of the tab area: the tab at x[k] covers x[k] − 6 (exclusive) to
// x[k] + w + 14 (inclusive); the first one found. -1 for none.
int tabAt(const TabPositions& tabs, int x);
// A new scroll offset is taken only when it is at most 0 and its magnitude is smaller than the
// total tab width.
bool tabOffsetAllowed(int offset, int totalWidth);

// The tab area (size.width() wide, size.height() high, its own coordinates) with the tabs of
// labels, the active one (or -1) on top.
void drawPageTabs(QPainter& painter, const QSize& size, const QStringList& labels, int active,
                  int offset, const QColor& background, const QFont& font);

class CPageTabs : public QWidget {
    Q_OBJECT
public:
    static constexpr int kControlId = 12562;
    static constexpr int kScrollStep = 16;

    // Attaches a strip of the background colour to host (which becomes its parent). Attach
    // after the pages exist; later children become pages too.
    CPageTabs(QWidget* host, const QColor& background);
    ~CPageTabs() override;

    // The host's child widgets except the strip and those whose "controlId" property is 1, 2
    // or -1, in child order.
    QList<QWidget*> pages() const;
    // The first page not hidden, or null.
    QWidget* activePage() const;
    static QString pageLabel(const QWidget* page);
    // Shows page and hides the active one; nothing when page is null or already active.
    void activate(QWidget* page);

    int stripHeight() const;
    // x where the tab area begins: after the scroll bar (twice the strip height) and 2 pixels.
    int tabAreaLeft() const;
    int scrollOffset() const { return m_offset; }
    // The total width of all tabs, measured at the last drawing (or layout).
    int totalTabWidth() const { return m_totalWidth; }
    QFont tabFont() const;
    // One step of the scroll bar: left (the tabs move 16 pixels right) or right.
    void scrollTabs(bool left);
    // The page whose tab lies under x of the strip, or null.
    QWidget* pageAtStripX(int x) const;
    // The strip over the bottom of the host, the pages above it.
    void layoutHost();

signals:
    // Before a switch (from may be null) and after it.
    void aboutToSwitch(QWidget* from, QWidget* to);
    void switched(QWidget* to);
    // After every left press on the strip beside its scroll bar, whether it switched or not.
    void tabsPressed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    TabPositions measure() const;
    void activateByLetter(const QString& letter);
    void drawScrollBar(QPainter& painter) const;

    QPointer<QWidget> m_host;
    QColor m_background;
    int m_offset = 0;
    int m_totalWidth = 0;
    int m_pressedArrow = 0; // -1 left, +1 right while an arrow is held
    QTimer m_repeat;
};

} // namespace vardex
