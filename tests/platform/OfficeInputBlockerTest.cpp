// The input-blocking guard the sheet export holds while it fills the cells: keys and mouse
// clicks sent to the program are swallowed while it lives, other events pass, and the
// block and the busy cursor are lifted on every way out, an exception included.

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointingDevice>
#include <gtest/gtest.h>
#include <stdexcept>

#include "InputBlocker.h"

using vardex::InputBlocker;

namespace {

class Counter : public QObject {
public:
    int input = 0, other = 0;
    bool event(QEvent* e) override {
        (InputBlocker::isUserInput(e->type()) ? input : other)++;
        return true;
    }
};

// Sends a key press, a mouse click and a plain event; how many of each kind arrived.
std::pair<int, int> deliver(Counter& target) {
    target.input = target.other = 0;
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QEvent plain(QEvent::User);
    QCoreApplication::sendEvent(&target, &key);
    QCoreApplication::sendEvent(&target, &click);
    QCoreApplication::sendEvent(&target, &plain);
    return {target.input, target.other};
}

} // namespace

TEST(OfficeInputBlocker, SwallowsInputOnlyWhileItLives) {
    Counter target;
    EXPECT_EQ(deliver(target), std::make_pair(2, 1));
    {
        InputBlocker block;
        EXPECT_TRUE(InputBlocker::isBlocking());
        EXPECT_EQ(deliver(target), std::make_pair(0, 1));
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        { InputBlocker inner; }
        EXPECT_TRUE(InputBlocker::isBlocking()); // the outer guard still holds
        EXPECT_EQ(deliver(target), std::make_pair(0, 1));
    }
    EXPECT_FALSE(InputBlocker::isBlocking());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(deliver(target), std::make_pair(2, 1));
}

TEST(OfficeInputBlocker, AnExceptionLiftsTheBlock) {
    Counter target;
    try {
        InputBlocker block;
        throw std::runtime_error("the office program failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(InputBlocker::isBlocking());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(deliver(target), std::make_pair(2, 1));
}
