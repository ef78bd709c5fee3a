// The page tabs: hit-testing and scroll limits, pages and labels, activation by click and by
// letter with the two notifications, the press signal after every press, the layout.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include "CPageTabs.h"

using namespace vardex;

TEST(PageTabs, HitTestingAndScrollLimits) {
    // Labels 50 and 80 wide: tabs at 6 and 70, advancing by w + 14.
    TabPositions t = tabPositions({50, 80}, 0);
    EXPECT_EQ(t.x, (std::vector<int>{6, 70}));
    // Each tab advances by its label width plus 14, 50 + 14 = 64 and 80 + 14 = 94, so the total is
    // 158; end is that total after the starting 6.
    EXPECT_EQ(t.totalWidth, 64 + 94);
    EXPECT_EQ(t.end, 164);
    struct Case {
        // A tab owns the x values above its left bound up to and including the next tab's x: 1 to
        // 70 is tab 0, 71 to 164 is tab 1. Outside them the answer is -1.
        int x, tab;
    } cases[] = {{0, -1}, {1, 0}, {64, 0}, {70, 0}, {71, 1}, {164, 1}, {165, -1}, {-5, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(tabAt(t, c.x), c.tab) << c.x;
    // The offset is added to the positions, so the bound between the tabs moves from 70 to 54.
    TabPositions scrolled = tabPositions({50, 80}, -16);
    EXPECT_EQ(tabAt(scrolled, 54), 0);
    EXPECT_EQ(tabAt(scrolled, 55), 1);

    EXPECT_TRUE(tabOffsetAllowed(0, 158));
    EXPECT_FALSE(tabOffsetAllowed(16, 158)) << "never right of the start";
    EXPECT_TRUE(tabOffsetAllowed(-157, 158));
    EXPECT_FALSE(tabOffsetAllowed(-158, 158)) << "the magnitude stays below the total width";
}

namespace {

// The host is the parent of the other widgets and deletes them, so the raw pointers are valid as
// long as the Pane. The tests expect the pages in the order they are created here.
struct Pane {
    QWidget host;
    QWidget* wave;
    QWidget* chart;
    QWidget* button; // control ID 1: not a page
    CPageTabs* tabs;

    Pane() {
        host.resize(600, 300);
        wave = new QWidget(&host);
        wave->setWindowTitle(QStringLiteral("波列窗口"));
        chart = new QWidget(&host);
        chart->setWindowTitle(QStringLiteral("缺陷分布窗口"));
        // Hiding the chart leaves the wave page as the only page not explicitly hidden, and the
        // tests expect that one to be active even before the host is shown.
        chart->hide();
        button = new QWidget(&host);
        button->setProperty("controlId", 1);
        tabs = new CPageTabs(&host, QColor(212, 208, 200));
    }
    // A strip x inside tab k, right of its label, where no other tab reaches.
    int insideTab(int k) {
        const QFontMetrics m(tabs->tabFont());
        std::vector<int> widths;
        for (QWidget* p : tabs->pages())
            widths.push_back(m.horizontalAdvance(CPageTabs::pageLabel(p)));
        // Positions are computed with the strip's own font and current scroll offset, then moved
        // by tabAreaLeft(), because tabPositions counts from the start of the tab area and not
        // from the strip's edge. With label widths 50 and 80, unscrolled, tab 0 gives 6 + 50 + 2 =
        // 58, inside its range of 1 to 70.
        const TabPositions t = tabPositions(widths, tabs->scrollOffset());
        return tabs->tabAreaLeft() + t.x[k] + t.width[k] + 2;
    }
    void click(int x) {
        QTest::mouseClick(tabs, Qt::LeftButton, {}, QPoint(x, tabs->height() / 2));
    }
};

} // namespace

TEST(PageTabs, PagesLabelsAndLayout) {
    Pane pane;
    EXPECT_EQ(pane.tabs->pages(), (QList<QWidget*>{pane.wave, pane.chart}));
    EXPECT_EQ(pane.tabs->activePage(), pane.wave);
    EXPECT_EQ(CPageTabs::pageLabel(pane.wave), QStringLiteral("波列窗口"));
    QWidget untitled;
    EXPECT_EQ(CPageTabs::pageLabel(&untitled), QStringLiteral("数据窗口"));
    EXPECT_EQ(pane.tabs->property("controlId").toInt(), CPageTabs::kControlId);

    pane.host.show();
    const int h = pane.tabs->stripHeight();
    EXPECT_EQ(pane.tabs->geometry(), QRect(0, 300 - h, 600, h));
    EXPECT_EQ(pane.wave->geometry(), QRect(0, 0, 600, 300 - h));
    pane.host.resize(400, 500);
    EXPECT_EQ(pane.tabs->geometry(), QRect(0, 500 - h, 400, h));
    // The chart page is still hidden here, so the layout must resize hidden pages too; otherwise a
    // page would appear with an old size after a switch.
    EXPECT_EQ(pane.chart->geometry(), QRect(0, 0, 400, 500 - h));
    // Two arrows, each as wide as the strip is high, come before the tabs, with 2 pixels between.
    EXPECT_EQ(pane.tabs->tabAreaLeft(), 2 * h + 2);

    // The active tab is white, the other one the strip's colour.
    const QImage strip = pane.tabs->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(strip.pixel(pane.insideTab(0), h / 2), qRgb(255, 255, 255));
    EXPECT_EQ(strip.pixel(pane.insideTab(1), h / 2), qRgb(212, 208, 200));
}

// A click on the other tab switches, with the notification before and after; a click on the
// active tab changes nothing; every press is announced (the host repaints the wave page).
TEST(PageTabs, ActivationByClick) {
    Pane pane;
    pane.host.show();
    QSignalSpy before(pane.tabs, &CPageTabs::aboutToSwitch);
    QSignalSpy after(pane.tabs, &CPageTabs::switched);
    QSignalSpy pressed(pane.tabs, &CPageTabs::tabsPressed);

    pane.click(pane.insideTab(1));
    EXPECT_EQ(pane.tabs->activePage(), pane.chart);
    EXPECT_TRUE(pane.wave->isHidden());
    ASSERT_EQ(before.size(), 1);
    // The first signal carries the page being left and then the one being entered; the second
    // carries only the new page.
    EXPECT_EQ(before[0][0].value<QWidget*>(), pane.wave);
    EXPECT_EQ(before[0][1].value<QWidget*>(), pane.chart);
    ASSERT_EQ(after.size(), 1);
    EXPECT_EQ(after[0][0].value<QWidget*>(), pane.chart);

    pane.click(pane.insideTab(1));
    pane.click(pane.tabs->width() - 2); // beyond the tabs
    EXPECT_EQ(pane.tabs->activePage(), pane.chart);
    EXPECT_EQ(before.size(), 1);
    // Three presses so far: the one that switched, the one on the active tab and the one beyond
    // the tabs. The switch signals stay at one each for the same clicks.
    EXPECT_EQ(pressed.size(), 3);

    // Null and a widget that is not a page are both ignored, so the active page stays.
    pane.tabs->activate(nullptr);
    pane.tabs->activate(pane.button);
    EXPECT_EQ(pane.tabs->activePage(), pane.chart);
    pane.click(pane.insideTab(0));
    EXPECT_EQ(pane.tabs->activePage(), pane.wave);
    EXPECT_TRUE(pane.chart->isHidden());
}

TEST(PageTabs, ScrollingTheTabs) {
    Pane pane;
    pane.host.show();
    QSignalSpy pressed(pane.tabs, &CPageTabs::tabsPressed);
    const int total = pane.tabs->totalTabWidth();
    // With more than 32 pixels of tabs at least two steps of 16 are allowed, so the single steps
    // back below do not meet the limit at the start.
    ASSERT_GT(total, 32);
    pane.tabs->scrollTabs(true); // left arrow at the start: stays
    EXPECT_EQ(pane.tabs->scrollOffset(), 0);
    int expected = 0;
    // The loop repeats the limit rule beside the real strip: a step counts only while the new
    // magnitude stays below the total. For a total of 158 and steps of 16 the offset stops at
    // -144, since -160 would be too far; further calls change nothing.
    for (int i = 0; i < 100; ++i) {
        pane.tabs->scrollTabs(false);
        if (total > std::abs(expected - CPageTabs::kScrollStep))
            expected -= CPageTabs::kScrollStep;
    }
    EXPECT_EQ(pane.tabs->scrollOffset(), expected);
    EXPECT_LT(std::abs(pane.tabs->scrollOffset()), total);
    // The strip must also not stop early: less than one full step may remain, or exactly one.
    EXPECT_GE(std::abs(pane.tabs->scrollOffset()), total - CPageTabs::kScrollStep);

    // The arrow keys and the scroll bar's arrows do the same.
    pane.tabs->setFocus();
    QTest::keyClick(pane.tabs, Qt::Key_Left);
    EXPECT_EQ(pane.tabs->scrollOffset(), expected + 16);
    // This x lies in the second arrow, which scrolls towards the end; x = 3 further down lies in
    // the first, which scrolls back towards the start.
    QTest::mouseClick(pane.tabs, Qt::LeftButton, {}, QPoint(pane.tabs->stripHeight() + 3, 5));
    EXPECT_EQ(pane.tabs->scrollOffset(), expected);
    QTest::mouseClick(pane.tabs, Qt::LeftButton, {}, QPoint(3, 5));
    EXPECT_EQ(pane.tabs->scrollOffset(), expected + 16);
    EXPECT_EQ(pressed.size(), 0) << "the scroll bar is not a press on the tabs";
}

TEST(PageTabs, ActivationByTypedLetter) {
    QWidget host;
    host.resize(500, 200);
    QWidget* a = new QWidget(&host);
    a->setWindowTitle("Alpha");
    QWidget* b = new QWidget(&host);
    b->setWindowTitle("beta");
    QWidget* c = new QWidget(&host);
    c->setWindowTitle("Bravo");
    b->hide();
    c->hide();
    // The strip is on the stack but a child of host. Being declared after host it is destroyed
    // first and leaves the host's child list, so host does not delete it again.
    CPageTabs tabs(&host, Qt::lightGray);
    host.show();
    tabs.setFocus();
    // The search ignores case and begins after the active page: from Alpha it finds beta, from
    // beta it goes on to Bravo, and from Bravo it passes the end and returns to beta. A letter
    // without a match changes nothing.
    QTest::keyClicks(&tabs, "B");
    EXPECT_EQ(tabs.activePage(), b);
    QTest::keyClicks(&tabs, "b");
    EXPECT_EQ(tabs.activePage(), c);
    QTest::keyClicks(&tabs, "b");
    EXPECT_EQ(tabs.activePage(), b) << "wraps around";
    QTest::keyClicks(&tabs, "z");
    EXPECT_EQ(tabs.activePage(), b);
    QTest::keyClicks(&tabs, "a");
    EXPECT_EQ(tabs.activePage(), a);
    EXPECT_EQ(tabs.scrollOffset(), 0) << "the first tab is already left of the middle";
}
