#pragma once
// The window's own look of menu items: the toolbar image of a command beside its text,
// an embossed image and text when the item is greyed, the shortcut right-aligned after
// the tab, the check mark in the image square of checked items. Items are 24 pixels high
// with the 19-pixel toolbar images (image height + 5). Everything else is the base
// style's.

#include <QProxyStyle>

namespace vardex {

class CMenuStyle : public QProxyStyle {
    Q_OBJECT
public:
    static constexpr int kImageSize = 19;
    static constexpr int kItemHeight = kImageSize + 5;

    CMenuStyle();

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override;
};

} // namespace vardex
