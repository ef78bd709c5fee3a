#pragma once
// The group box of dialog layouts: an etched frame whose top line runs through the middle
// of the title, the title on the form's face in front of it, as the desktop the layouts
// were drawn for shows it. The layouts place a group's first row just below the title
// line; a frame that began below the title (as some widget styles draw it) would cut
// through that row.
//
// The box is only a frame: the controls it frames are the form's own children, above it,
// and it takes no mouse input.

#include <QGroupBox>

namespace vardex {

class DialogGroupBox : public QGroupBox {
    Q_OBJECT
public:
    explicit DialogGroupBox(const QString& title, QWidget* parent = nullptr);

    // The title's rectangle and the frame's outer rectangle, in the box's coordinates.
    QRect titleRect() const;
    QRect frameRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace vardex
