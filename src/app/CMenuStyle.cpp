#include "CMenuStyle.h"

#include <QApplication>
#include <QBitmap>
#include <QMenu>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

#include "ToolbarImages.h"

namespace vardex {

namespace {

// An item is drawn by us when it is a command or a submenu entry with text; separators
// and the rest stay the base style's.
bool isOwnItem(const QStyleOptionMenuItem* item) {
    if (!item)
        return false;
    if (item->menuItemType == QStyleOptionMenuItem::Normal ||
        item->menuItemType == QStyleOptionMenuItem::DefaultItem)
        return true;
    return item->menuItemType == QStyleOptionMenuItem::SubMenu && !item->text.isEmpty();
}

// The command's text and its shortcut, split at the tab.
std::pair<QString, QString> splitAtTab(const QString& text) {
    const qsizetype tab = text.indexOf(QLatin1Char('\t'));
    if (tab < 0)
        return {text, {}};
    return {text.left(tab), text.mid(tab + 1)};
}

// The image's shape in one colour.
QPixmap shapeIn(const QPixmap& image, const QColor& colour) {
    QPixmap shape(image.size());
    shape.setDevicePixelRatio(image.devicePixelRatio());
    shape.fill(Qt::transparent);
    QPainter p(&shape);
    p.drawPixmap(0, 0, image);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(shape.rect(), colour);
    p.end();
    return shape;
}

} // namespace

namespace {

// A fresh instance of the application's own style (a proxy owns its base), else Fusion.
QStyle* freshApplicationStyle() {
    QStyle* base = nullptr;
    if (QStyle* app = QApplication::style())
        base = QStyleFactory::create(app->name());
    return base ? base : QStyleFactory::create(QStringLiteral("Fusion"));
}

} // namespace

CMenuStyle::CMenuStyle() : QProxyStyle(freshApplicationStyle()) {}

int CMenuStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                            const QWidget* widget) const {
    // Menus show the toolbar's images at their own size.
    if (metric == PM_SmallIconSize && qobject_cast<const QMenu*>(widget))
        return kImageSize;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

QSize CMenuStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                   const QWidget* widget) const {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (type != CT_MenuItem || !isOwnItem(item))
        return QProxyStyle::sizeFromContents(type, option, size, widget);

    const auto [label, shortcut] = splitAtTab(item->text);
    if (label.isEmpty())
        return {100, kItemHeight};
    const QFontMetrics fm(item->font);
    const int textWidth = fm.horizontalAdvance(QString(label).remove(QLatin1Char('&')));
    // image + text + 2, and what the drawing adds around them: the image square is the
    // item's height wide with one pixel after it, the text area loses 2 pixels on the left
    // and 15 on the right. The menu itself adds the widest shortcut after this width;
    // the tab before a shortcut opens the gap of four average characters.
    int width = kImageSize + textWidth + 2;
    width += (kItemHeight - kImageSize) + 1 + 2 + 15;
    if (!shortcut.isEmpty() || item->reservedShortcutWidth > 0)
        width += 4 * fm.averageCharWidth();
    if (item->menuItemType == QStyleOptionMenuItem::SubMenu)
        width += kImageSize; // the arrow
    return {width, kItemHeight};
}

void CMenuStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (element != CE_MenuItem || !isOwnItem(item)) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }

    const QPalette& pal = item->palette;
    const QRect r = item->rect;
    const bool selected = item->state & State_Selected;
    const bool enabled = item->state & State_Enabled;
    const bool checked = item->checkType != QStyleOptionMenuItem::NotCheckable && item->checked;
    const QPixmap image = item->icon.isNull()
                              ? QPixmap()
                              : item->icon.pixmap(QSize(kImageSize, kImageSize), QIcon::Normal);
    const bool hasImage = !image.isNull();

    const QColor menu = pal.color(QPalette::Window);
    const QColor highlight = pal.color(QPalette::Highlight);
    const QColor buttonFace = pal.color(QPalette::Button);
    const QColor light = pal.color(QPalette::Light);
    const QColor shadow = pal.color(QPalette::Dark);

    const QRect square(r.left(), r.top(), r.height(), r.height());
    const QRect textArea(square.right() + 2, r.top(), r.right() - square.right() - 1, r.height());

    painter->save();
    // Background: the whole item, or only the text area when the square holds a picture.
    painter->fillRect(r, menu);
    painter->fillRect((hasImage || checked) ? textArea : r, selected ? highlight : menu);

    if (hasImage) {
        const QRect imageRect(square.left() + (square.width() - kImageSize) / 2,
                              square.top() + (square.height() - kImageSize) / 2, kImageSize,
                              kImageSize);
        if (enabled) {
            if (selected) {
                // A raised edge around the square.
                painter->setPen(light);
                painter->drawLine(square.topLeft(), square.topRight());
                painter->drawLine(square.topLeft(), square.bottomLeft());
                painter->setPen(shadow);
                painter->drawLine(square.bottomLeft(), square.bottomRight());
                painter->drawLine(square.topRight(), square.bottomRight());
            }
            painter->drawPixmap(imageRect.topLeft(), image);
        } else {
            // Embossed: the shape in the highlight colour one pixel right and down, then in
            // the shadow colour in place, on the button face.
            painter->fillRect(square, buttonFace);
            painter->drawPixmap(imageRect.topLeft() + QPoint(1, 1), shapeIn(image, light));
            painter->drawPixmap(imageRect.topLeft(), shapeIn(image, shadow));
        }
    } else if (checked) {
        const QColor markColour = enabled ? pal.color(QPalette::WindowText)
                                          : pal.color(QPalette::Disabled, QPalette::Text);
        const QPixmap mark = checkMarkImage(markColour);
        painter->drawPixmap(square.left() + (square.width() - mark.width()) / 2,
                            square.top() + (square.height() - mark.height()) / 2 - 2, mark);
    }

    const auto [label, shortcut] = splitAtTab(item->text);
    const QRect textRect = textArea.adjusted(2, 0, -15, 0);
    const int flags = Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic;
    auto drawTexts = [&](const QRect& at, const QColor& colour) {
        painter->setPen(colour);
        painter->drawText(at, flags | Qt::AlignLeft, label);
        if (!shortcut.isEmpty())
            painter->drawText(at, flags | Qt::AlignRight, shortcut);
    };
    painter->setFont(item->font);
    if (enabled) {
        drawTexts(textRect, selected ? pal.color(QPalette::HighlightedText)
                                     : pal.color(QPalette::WindowText));
    } else if (!selected) {
        drawTexts(textRect.translated(1, 1), light);
        drawTexts(textRect, pal.color(QPalette::Disabled, QPalette::WindowText));
    } else {
        drawTexts(textRect, menu);
    }

    if (item->menuItemType == QStyleOptionMenuItem::SubMenu) {
        QStyleOption arrow = *option;
        arrow.rect = QRect(r.right() - kImageSize, r.top(), kImageSize, r.height());
        arrow.palette.setColor(QPalette::ButtonText, selected ? pal.color(QPalette::HighlightedText)
                                                              : pal.color(QPalette::WindowText));
        proxy()->drawPrimitive(PE_IndicatorArrowRight, &arrow, painter, widget);
    }
    painter->restore();
}

} // namespace vardex
