// The owner-drawn menu look: item size, the image beside a command, the embossed greyed
// item, the check mark, the right-aligned shortcut; and the toolbar pictures.

#include <QMenu>
#include <QPainter>
#include <QStyleOptionMenuItem>
#include <gtest/gtest.h>

#include "CMenuStyle.h"
#include "ToolbarImages.h"

using namespace vardex;

namespace {

// Checks a menu style by the pixels it paints rather than by its internals. The fixture builds a
// real menu of three commands and a separator, and its draw helper paints one command through the
// style onto a small picture, with the enabled and selected states set by the caller. The tests
// then sample single pixels, gather the colours of a rectangle or scan columns, and compare them
// with the menu's own palette. Item geometry is instead read from the shown menu, and the toolbar
// pictures are tested without the fixture.
class MenuStyle : public ::testing::Test {
protected:
    MenuStyle() {
        menu.setStyle(&style);
        // The tab splits the text: what follows it is the shortcut, which the style has to place
        // at the right.
        withImage = menu.addAction(QIcon(toolbarImage(0)), QStringLiteral("打开(&O)...\tCtrl+O"));
        plain = menu.addAction(QStringLiteral("计算器"));
        menu.addSeparator();
        checked = menu.addAction(QStringLiteral("工具栏(&T)"));
        checked->setCheckable(true);
        checked->setChecked(true);
    }

    // One item drawn alone on a 240 × 24 picture.
    QImage draw(QAction* action, bool enabled, bool selected) {
        QStyleOptionMenuItem opt;
        opt.initFrom(&menu);
        opt.rect = QRect(0, 0, 240, CMenuStyle::kItemHeight);
        opt.text = action->text();
        opt.icon = action->icon();
        opt.font = menu.font();
        opt.menuItemType = QStyleOptionMenuItem::Normal;
        opt.checkType = action->isCheckable() ? QStyleOptionMenuItem::NonExclusive
                                              : QStyleOptionMenuItem::NotCheckable;
        opt.checked = action->isChecked();
        // Drops the state flags initFrom took from the menu widget, so only the two arguments
        // decide how the item looks.
        opt.state = QStyle::State_None;
        // The enabled flag and the palette's colour group are separate parts of the option, so a
        // greyed item needs both changed.
        if (enabled)
            opt.state |= QStyle::State_Enabled;
        else
            opt.palette.setCurrentColorGroup(QPalette::Disabled);
        if (selected)
            opt.state |= QStyle::State_Selected;
        QImage image(opt.rect.size(), QImage::Format_RGB32);
        // A colour the menu does not use: any pixel the style leaves unpainted stays magenta and
        // fails the exact colour comparisons.
        image.fill(Qt::magenta);
        QPainter p(&image);
        style.drawControl(QStyle::CE_MenuItem, &opt, &p, &menu);
        return image;
    }
    // QRect's bottom and right are the last row and column inside it, hence the inclusive loops:
    // QRect(0, 22, 24, 2) reads rows 22 and 23.
    static std::set<QRgb> coloursIn(const QImage& image, QRect r) {
        std::set<QRgb> colours;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                colours.insert(image.pixel(x, y));
        return colours;
    }
    QRgb menuColour() const { return menu.palette().color(QPalette::Window).rgb(); }

    // Declared before the menu so that it is destroyed after it: setStyle does not take ownership.
    CMenuStyle style;
    QMenu menu;
    QAction* withImage = nullptr;
    QAction* plain = nullptr;
    QAction* checked = nullptr;
};

const QRect kSquare(0, 0, 24, 24);

} // namespace

TEST_F(MenuStyle, ItemsAre24PixelsHighWithTheToolbarImages) {
    menu.show();
    for (QAction* a : {withImage, plain, checked})
        EXPECT_EQ(menu.actionGeometry(a).height(), 24) << a->text().toStdString();
    // Wide enough for the text, the image square and the shortcut.
    const QFontMetrics fm(menu.font());
    EXPECT_GT(menu.actionGeometry(withImage).width(),
              24 + fm.horizontalAdvance(QStringLiteral("打开(O)...")) +
                  fm.horizontalAdvance(QStringLiteral("Ctrl+O")));
    menu.hide();
}

TEST_F(MenuStyle, ImageBesideACommandAndNoneWithout) {
    const QImage a = draw(withImage, true, false);
    EXPECT_GT(coloursIn(a, kSquare).size(), 3u);
    const QImage b = draw(plain, true, false);
    EXPECT_EQ(coloursIn(b, kSquare), std::set<QRgb>{menuColour()});
    // Selected: the highlight fills only the text area beside an image.
    const QImage s = draw(withImage, true, true);
    const QRgb highlight = menu.palette().color(QPalette::Highlight).rgb();
    // Row 2 is near the item's top edge, to keep the sample off the glyphs.
    EXPECT_EQ(s.pixel(100, 2), highlight);
    EXPECT_NE(s.pixel(12, 1), highlight);
    EXPECT_EQ(draw(plain, true, true).pixel(5, 5), highlight);
}

TEST_F(MenuStyle, GreyedItemIsEmbossed) {
    const QImage image = draw(withImage, false, false);
    const QPalette& pal = menu.palette();
    // Leaves out the square's outermost pixels: columns and rows 1 to 22 remain.
    const std::set<QRgb> square = coloursIn(image, kSquare.adjusted(1, 1, -1, -1));
    // Only the button face and the two emboss colours: no colour of the image itself.
    const std::set<QRgb> allowed = {pal.color(QPalette::Button).rgb(),
                                    pal.color(QPalette::Light).rgb(),
                                    pal.color(QPalette::Dark).rgb()};
    int embossed = 0;
    // Works on distinct colours, not pixels, so the count below means two different palette
    // colours were found. Other colours pass only if they are pure greys.
    for (QRgb c : square) {
        if (allowed.count(c))
            ++embossed;
        else
            EXPECT_TRUE(qRed(c) == qGreen(c) && qGreen(c) == qBlue(c)) << std::hex << c;
    }
    EXPECT_GE(embossed, 2);
    // The text is drawn twice: light one pixel right and down, grey in place.
    EXPECT_TRUE(coloursIn(image, QRect(30, 0, 100, 24)).count(pal.color(QPalette::Light).rgb()));
}

TEST_F(MenuStyle, CheckMarkAndRightAlignedShortcut) {
    const QImage c = draw(checked, true, false);
    EXPECT_GT(coloursIn(c, kSquare).size(), 1u);
    EXPECT_EQ(coloursIn(draw(checked, true, false), QRect(0, 22, 24, 2)),
              std::set<QRgb>{menuColour()}); // the mark sits 2 pixels high

    // The shortcut ends 15 pixels before the right edge; the text starts just after the
    // image square.
    const QImage a = draw(withImage, true, false);
    auto inkAt = [&](int x) {
        for (int y = 0; y < a.height(); ++y)
            if (a.pixel(x, y) != menuColour())
                return true;
        return false;
    };
    // -1 means no ink yet; an item without any text would keep it and fail the bounds below.
    int rightmost = -1, leftmost = -1;
    for (int x = 25; x < a.width(); ++x)
        if (inkAt(x)) {
            rightmost = x;
            if (leftmost < 0)
                leftmost = x;
        }
    // With a width of 240 the last inked column must lie between 221 and 225; the slack allows for
    // blank space at the side of the last glyph.
    EXPECT_GE(rightmost, 240 - 15 - 4);
    EXPECT_LE(rightmost, 240 - 15);
    EXPECT_GE(leftmost, 27);
    EXPECT_LE(leftmost, 32);
}

TEST(ToolbarImages, EightImagesOnTransparentGrey) {
    const QImage strip = toolbarStrip();
    EXPECT_EQ(strip.size(), QSize(8 * 19, 19));
    EXPECT_EQ(QColor(strip.pixel(0, 18)), QColor(192, 192, 192));
    std::set<QByteArray> distinct;
    for (int k = 0; k < kToolbarImageCount; ++k) {
        // One fixed format of four bytes per pixel makes the alpha test valid and leaves no row
        // padding in the bytes compared below.
        const QImage image = toolbarImage(k).toImage().convertToFormat(QImage::Format_ARGB32);
        // Stops here on a wrong size, since the loops below read 19 × 19 pixels unconditionally.
        ASSERT_EQ(image.size(), QSize(19, 19));
        int opaque = 0, grey = 0;
        for (int y = 0; y < 19; ++y)
            for (int x = 0; x < 19; ++x) {
                const QRgb p = image.pixel(x, y);
                opaque += qAlpha(p) == 255;
                grey += qAlpha(p) == 255 && QColor(p) == QColor(192, 192, 192);
            }
        EXPECT_GT(opaque, 60) << k;
        EXPECT_LT(opaque, 19 * 19) << k; // the grey around it is see-through
        EXPECT_EQ(grey, 0) << k;
        // Equal pictures collapse into one entry, so a final size of 8 proves that no two are the
        // same.
        distinct.insert(
            QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()));
    }
    EXPECT_EQ(distinct.size(), 8u);
    // Valid indexes run from 0 to 7; one past the end gives a null pixmap.
    EXPECT_TRUE(toolbarImage(8).isNull());
}
