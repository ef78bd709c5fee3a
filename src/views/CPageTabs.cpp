/*
 * Turns the child widgets of a host into pages with a strip of tabs below them. The list from
 * pages() is worked out afresh at each use, and its order links labels, tab positions and pages by
 * index. Drawing and hit testing both go through tabPositions() with the same font and m_offset,
 * so a click meets the tab that is seen. Mouse and keys end in activate() or scrollTabs(), while
 * the host's events lead to a new layout.
 */
#include "CPageTabs.h"

#include <QChildEvent>
#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QPolygon>
#include <QStyle>

#include <algorithm>
#include <cstdlib>

namespace vardex {

// Widths 40 and 30 at offset 0 give x = 6 and 60, end = 104 and totalWidth = 98. The offset shifts
// x and end but leaves totalWidth alone, which is why the latter can serve as the scroll limit.
TabPositions tabPositions(const std::vector<int>& labelWidths, int offset) {
    TabPositions tabs;
    int x = offset + 6;
    for (int w : labelWidths) {
        tabs.x.push_back(x);
        tabs.width.push_back(w);
        x += w + 14;
        tabs.totalWidth += w + 14;
    }
    tabs.end = x;
    return tabs;
}

// Neighbouring ranges overlap by 6 pixels. With widths 40 and 30 at offset 0, tab 0 covers 1 to 60
// and tab 1 covers 55 to 104, so x = 57 goes to tab 0.
int tabAt(const TabPositions& tabs, int x) {
    for (std::size_t k = 0; k < tabs.x.size(); ++k)
        if (x > tabs.x[k] - 6 && x <= tabs.x[k] + tabs.width[k] + 14)
            return int(k);
    return -1;
}

// A total of 98 allows 0 down to -97, so steps of 16 reach -96 at the furthest. With a total of 0
// even offset 0 is refused.
bool tabOffsetAllowed(int offset, int totalWidth) {
    return offset <= 0 && std::abs(offset) < totalWidth;
}

namespace {

// left and right bound the label. Labels stand 14 apart, so neighbouring tabs overlap by 6 pixels
// at the top edge and leave 6 free at the bottom.
QPolygon tabShape(int left, int right, int h) {
    return QPolygon(
        {QPoint(left - 10, 0), QPoint(left - 4, h), QPoint(right + 4, h), QPoint(right + 10, 0)});
}

// A cosmetic pen stays one pixel wide under any scaling of the painter.
QPen thinPen(const QColor& colour, Qt::PenStyle style = Qt::SolidLine) {
    QPen pen(colour, 1, style, Qt::FlatCap);
    pen.setCosmetic(true);
    return pen;
}

void drawTab(QPainter& painter, int left, int right, int h, const QColor& fill,
             const QString& label) {
    painter.setBrush(fill);
    painter.setPen(thinPen(Qt::black));
    painter.drawPolygon(tabShape(left, right, h));
    painter.drawText(QRect(left - 4, 0, right - left + 8, h), Qt::AlignCenter | Qt::TextSingleLine,
                     label);
}

} // namespace

void drawPageTabs(QPainter& painter, const QSize& size, const QStringList& labels, int active,
                  int offset, const QColor& background, const QFont& font) {
    const int h = size.height();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(QRect(QPoint(0, 0), size), background);
    painter.setFont(font);
    const QFontMetrics metrics = painter.fontMetrics();
    std::vector<int> widths;
    for (const QString& label : labels)
        widths.push_back(metrics.horizontalAdvance(label));
    const TabPositions tabs = tabPositions(widths, offset);
    for (std::size_t k = 0; k < tabs.x.size(); ++k)
        drawTab(painter, tabs.x[k], tabs.x[k] + tabs.width[k], h, background, labels[int(k)]);

    // The raised mark after the last tab, H pixels long.
    const int mark = std::min(tabs.end, size.width());
    painter.setPen(thinPen(Qt::white));
    painter.drawLine(mark, 1, mark + h, 1);
    painter.drawLine(mark, 1, mark, 3);
    painter.setPen(thinPen(QColor(128, 128, 128)));
    painter.drawLine(mark, 3, mark + h, 3);
    painter.drawLine(mark + h, 1, mark + h, 4);

    // The active tab is drawn a second time, after all others, because its slanted sides overlap
    // its neighbours and must lie on top.
    if (active >= 0 && active < int(tabs.x.size())) {
        const int left = tabs.x[active];
        const int right = left + tabs.width[active];
        drawTab(painter, left, right, h, Qt::white, labels[active]);
        // The top edge joins the page above: white, dotted over in light grey.
        painter.setPen(thinPen(Qt::white));
        painter.drawLine(left - 10, 0, right + 10, 0);
        painter.setPen(thinPen(QColor(192, 192, 192), Qt::DotLine));
        painter.drawLine(left - 10, 0, right + 10, 0);
    }
    painter.restore();
}

// --- the strip ------------------------------------------------------------------------------

CPageTabs::CPageTabs(QWidget* host, const QColor& background)
    : QWidget(host), m_host(host), m_background(background) {
    setProperty("controlId", kControlId);
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_repeat.setInterval(100);
    connect(&m_repeat, &QTimer::timeout, this, [this] {
        if (m_pressedArrow)
            scrollTabs(m_pressedArrow < 0);
    });
    host->installEventFilter(this);
    m_totalWidth = measure().totalWidth;
    layoutHost();
    // A child added to a host that is already visible stays hidden until it is shown explicitly.
    show();
}

CPageTabs::~CPageTabs() {
    // m_host is a QPointer and may already be null when the host is going away.
    if (m_host)
        m_host->removeEventFilter(this);
}

QList<QWidget*> CPageTabs::pages() const {
    QList<QWidget*> result;
    if (!m_host)
        return result;
    for (QObject* child : m_host->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        // Dialogs parented to the host are its children too, but as windows of their own they are
        // not pages.
        if (!widget || widget == this || widget->isWindow())
            continue;
        bool hasId = false;
        // A child without the property, or with one that is no number, leaves hasId false and
        // counts as a page.
        const int id = widget->property("controlId").toInt(&hasId);
        if (hasId && (id == 1 || id == 2 || id == -1))
            continue;
        result.push_back(widget);
    }
    return result;
}

// isHidden() rather than isVisible() is asked, so the answer also holds while the host itself is
// not yet on screen.
QWidget* CPageTabs::activePage() const {
    for (QWidget* page : pages())
        if (!page->isHidden())
            return page;
    return nullptr;
}

QString CPageTabs::pageLabel(const QWidget* page) {
    const QString title = page ? page->windowTitle() : QString();
    return title.isEmpty() ? QStringLiteral("数据窗口") : title;
}

void CPageTabs::activate(QWidget* page) {
    QWidget* old = activePage();
    // A null page, the active page and a widget that is not among the pages are ignored without
    // any signal.
    if (!page || page == old || !pages().contains(page))
        return;
    // Receivers of aboutToSwitch still find the old page shown. The new page appears before the
    // old one goes, so the host is not left without a page in between.
    emit aboutToSwitch(old, page);
    page->show();
    if (old)
        old->hide();
    update();
    emit switched(page);
}

int CPageTabs::stripHeight() const {
    // The height of a scroll bar's thumb on this desktop, but never so low that the labels
    // become unreadable.
    return std::max(17, style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this));
}

int CPageTabs::tabAreaLeft() const {
    return 2 * stripHeight() + 2;
}

QFont CPageTabs::tabFont() const {
    QFont font(QStringLiteral("Arial"));
    font.setWeight(QFont::Light);
    // A strip 17 pixels high gives 17 * 8 / 10 = 13 pixels.
    font.setPixelSize(std::max(1, stripHeight() * 8 / 10));
    return font;
}

// Titles are read at each call, so a renamed page is measured correctly without a notice. The
// positions count from the tab area's left edge, not the strip's.
TabPositions CPageTabs::measure() const {
    const QFontMetrics metrics(tabFont());
    std::vector<int> widths;
    for (QWidget* page : pages())
        widths.push_back(metrics.horizontalAdvance(pageLabel(page)));
    return tabPositions(widths, m_offset);
}

// Hidden pages are sized as well, so they already fit when a switch shows them. A host lower than
// the strip gives the pages height 0, not a negative one.
void CPageTabs::layoutHost() {
    if (!m_host)
        return;
    const int h = stripHeight();
    const QRect client = m_host->rect();
    setGeometry(0, client.height() - h, client.width(), h);
    for (QWidget* page : pages())
        page->setGeometry(0, 0, client.width(), std::max(0, client.height() - h));
    raise();
}

bool CPageTabs::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_host) {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Move:
            layoutHost();
            break;
        // ChildAdded arrives while the new child may still be under construction, when it cannot
        // yet be recognised as a widget. The queued call runs later from the event loop, and is
        // dropped if the strip is destroyed first.
        case QEvent::ChildAdded:
        case QEvent::ChildRemoved:
            // A new page gets its place and its tab.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_totalWidth = measure().totalWidth;
                    layoutHost();
                    update();
                },
                Qt::QueuedConnection);
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// From offset 0 a step left would give +16 and is refused; a step right gives -16. A refused step
// changes nothing and repaints nothing.
void CPageTabs::scrollTabs(bool left) {
    const int offset = m_offset + (left ? kScrollStep : -kScrollStep);
    if (!tabOffsetAllowed(offset, m_totalWidth))
        return;
    m_offset = offset;
    update();
}

// The scroll bar, the gap beside it and the space after the last tab all give null, which
// activate() ignores.
QWidget* CPageTabs::pageAtStripX(int x) const {
    if (x < tabAreaLeft())
        return nullptr;
    const int k = tabAt(measure(), x - tabAreaLeft());
    const QList<QWidget*> all = pages();
    return k >= 0 && k < all.size() ? all[k] : nullptr;
}

void CPageTabs::drawScrollBar(QPainter& painter) const {
    const int h = stripHeight();
    for (int k = 0; k < 2; ++k) {
        const QRect box(k * h, 0, h, h);
        const bool pressed = m_pressedArrow == (k == 0 ? -1 : 1);
        painter.fillRect(box, m_background);
        // Swapping the light and dark edges makes a pressed button look sunken; its arrow moves by
        // one pixel to match.
        painter.setPen(thinPen(pressed ? QColor(128, 128, 128) : Qt::white));
        painter.drawLine(box.left(), box.top(), box.right(), box.top());
        painter.drawLine(box.left(), box.top(), box.left(), box.bottom());
        painter.setPen(thinPen(pressed ? Qt::white : QColor(64, 64, 64)));
        painter.drawLine(box.left(), box.bottom(), box.right(), box.bottom());
        painter.drawLine(box.right(), box.top(), box.right(), box.bottom());
        // A small black triangle pointing left or right.
        const QPoint c = box.center() + (pressed ? QPoint(1, 1) : QPoint(0, 0));
        // For h = 17, s is 3: the left arrow runs from 2 pixels left of the centre to 1 right of
        // it, and 3 up and down.
        const int s = std::max(2, h / 5);
        QPolygon arrow =
            k == 0
                ? QPolygon({c + QPoint(-s / 2 - 1, 0), c + QPoint(s / 2, -s), c + QPoint(s / 2, s)})
                : QPolygon(
                      {c + QPoint(s / 2 + 1, 0), c + QPoint(-s / 2, -s), c + QPoint(-s / 2, s)});
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawPolygon(arrow);
    }
}

void CPageTabs::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), m_background);
    drawScrollBar(painter);
    const QList<QWidget*> all = pages();
    QStringList labels;
    for (QWidget* page : all)
        labels.push_back(pageLabel(page));
    const int left = tabAreaLeft();
    const QSize area(std::max(0, width() - left), height());
    // Drawn off screen, then copied into the tab area in one piece.
    QImage picture(area.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    {
        // This painter must end before the picture is copied, hence the block. With no page shown
        // indexOf() gives -1, and no tab is drawn as active.
        QPainter off(&picture);
        drawPageTabs(off, area, labels, int(all.indexOf(activePage())), m_offset, m_background,
                     tabFont());
    }
    painter.drawImage(left, 0, picture, 0, 0, area.width(), area.height());
    // Refreshes the scroll limit, so changed titles count from the next paint on.
    m_totalWidth = measure().totalWidth;
}

void CPageTabs::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton)
        return;
    const int x = int(event->position().x());
    // At strip height 17, x 0 to 16 is the left arrow and 17 to 33 the right one. A press at 34 or
    // 35 hits the gap: it switches nothing but still emits tabsPressed.
    if (x < 2 * stripHeight()) {
        // The scroll bar: its arrows scroll, held down they repeat.
        m_pressedArrow = x < stripHeight() ? -1 : 1;
        scrollTabs(m_pressedArrow < 0);
        m_repeat.start(400);
        update();
        return;
    }
    if (x >= tabAreaLeft())
        activate(pageAtStripX(x));
    emit tabsPressed();
}

void CPageTabs::mouseReleaseEvent(QMouseEvent* event) {
    if (m_pressedArrow) {
        m_pressedArrow = 0;
        m_repeat.stop();
        m_repeat.setInterval(100);
        update();
    }
    QWidget::mouseReleaseEvent(event);
}

void CPageTabs::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
        scrollTabs(event->key() == Qt::Key_Left);
        return;
    }
    // Letters are not acted on while an arrow is held down.
    if (!event->text().isEmpty() && event->text().at(0).isPrint() && !m_pressedArrow) {
        activateByLetter(event->text().left(1));
        return;
    }
    QWidget::keyPressEvent(event);
}

void CPageTabs::activateByLetter(const QString& letter) {
    const QList<QWidget*> all = pages();
    if (all.isEmpty())
        return;
    const int start = int(all.indexOf(activePage()));
    // The search starts after the active page and wraps round, testing the active page last, so
    // repeated presses cycle through pages with the same initial. With labels A, B, A and the
    // first active, "a" takes the third. When no page is shown start is -1 and the search begins
    // at page 0.
    for (int step = 1; step <= all.size(); ++step) {
        const int k = (start + step) % int(all.size());
        if (pageLabel(all[k]).left(1).compare(letter, Qt::CaseInsensitive) != 0)
            continue;
        activate(all[k]);
        // Bring the tab's centre toward the middle of the tab area, 16 pixels at a time.
        const int middle = (width() - tabAreaLeft()) / 2;
        // Positions depend on m_offset, so each pass measures again. It stops within 8 pixels of
        // the middle: a centre at 300 with the middle at 200 moves in six steps to 204. It also
        // stops when the next offset is not allowed, as for the first tabs, which would need a
        // positive one.
        for (int guard = 0; guard < 10000; ++guard) {
            const TabPositions tabs = measure();
            m_totalWidth = tabs.totalWidth;
            const int centre = tabs.x[k] + tabs.width[k] / 2;
            const int offset = centre > middle + kScrollStep / 2   ? m_offset - kScrollStep
                               : centre < middle - kScrollStep / 2 ? m_offset + kScrollStep
                                                                   : m_offset;
            if (offset == m_offset || !tabOffsetAllowed(offset, m_totalWidth))
                break;
            m_offset = offset;
        }
        update();
        return;
    }
}

} // namespace vardex
