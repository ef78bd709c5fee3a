#include "DialogGroupBox.h"

#include <QPainter>

namespace vardex {

namespace {

// The title starts this far right of the frame's left edge, with this much face colour
// either side of its text.
constexpr int kTitleIndent = 6;
constexpr int kTitleGap = 2;

} // namespace

DialogGroupBox::DialogGroupBox(const QString& title, QWidget* parent) : QGroupBox(title, parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QRect DialogGroupBox::titleRect() const {
    if (title().isEmpty())
        return {};
    const QFontMetrics fm(font());
    return QRect(kTitleIndent, 0, fm.horizontalAdvance(title()) + 2 * kTitleGap, fm.height());
}

QRect DialogGroupBox::frameRect() const {
    const int top = title().isEmpty() ? 0 : QFontMetrics(font()).height() / 2;
    return QRect(0, top, width(), height() - top);
}

void DialogGroupBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette& pal = palette();
    // Etched: a dark line with a light one inside it, one pixel down and right.
    const QRect frame = frameRect().adjusted(0, 0, -2, -2);
    painter.setPen(pal.color(QPalette::Mid));
    painter.drawRect(frame);
    painter.setPen(pal.color(QPalette::Light));
    painter.drawRect(frame.translated(1, 1));

    const QRect caption = titleRect();
    if (caption.isEmpty())
        return;
    painter.fillRect(caption, pal.brush(QPalette::Window));
    painter.setPen(
        pal.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(caption.adjusted(kTitleGap, 0, -kTitleGap, 0),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextHideMnemonic, title());
}

} // namespace vardex
