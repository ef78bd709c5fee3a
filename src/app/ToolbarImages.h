#pragma once
// The pictures of the window, drawn by our own code: the toolbar strip of eight 19 × 19
// button images (open, save, Excel, Word, print parameters, print preview, print, about)
// on light grey (192, 192, 192), the colour that becomes transparent, the menu's check
// mark and the program icon.

#include <QIcon>
#include <QImage>
#include <QPixmap>

namespace vardex {

constexpr int kToolbarImageSize = 19;
constexpr int kToolbarImageCount = 8;
// The strip's background, transparent in every button image.
inline QColor toolbarTransparentColour() {
    return QColor(192, 192, 192);
}

// The buttons added beside the strip's, drawn the same way (19 × 19, the light grey
// transparent): 撤销, 重做 and 自动判读首波.
enum class ExtraToolbarImage { Undo, Redo, AutoPick };
QPixmap extraToolbarImage(ExtraToolbarImage which);
// The same before the grey is made transparent (as the strip is).
QImage extraToolbarImageOnGrey(ExtraToolbarImage which);

// The strip as drawn: kToolbarImageCount images side by side on the light grey.
QImage toolbarStrip();
// Button image index of the strip with its light grey made transparent.
QPixmap toolbarImage(int index);
// The check mark of checked menu items, 19 × 19, transparent around the mark.
QPixmap checkMarkImage(const QColor& colour);
// The program icon in the usual sizes.
QIcon programIcon();
// The program icon drawn at size × size pixels (the desktop's icon theme gets these).
QImage programIconImage(int size);

} // namespace vardex
