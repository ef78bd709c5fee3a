/*
 * Registers ordered lists of replacement families with QFont for five face names. Qt tries them in
 * turn when the named face is missing, so an earlier family is preferred to a later one.
 */
#include "FontFaces.h"

#include <QFont>
#include <QStringList>

namespace vardex {

void installFontSubstitutions() {
    const QStringList song = {"AR PL UMing CN",    "AR PL UMing TW",    "AR PL UMing HK",
                              "WenQuanYi Zen Hei", "Noto Serif CJK SC", "DejaVu Sans"};
    const QStringList hei = {"WenQuanYi Zen Hei", "Noto Sans CJK SC", "AR PL UMing CN",
                             "DejaVu Sans"};
    const QStringList arial = {"Liberation Sans", "DejaVu Sans", "WenQuanYi Zen Hei"};
    QFont::insertSubstitutions(QStringLiteral("宋体"), song);
    // Substitutions are looked up by the requested name, so both spellings need an entry.
    QFont::insertSubstitutions(QStringLiteral("SimSun"), song);
    QFont::insertSubstitutions(QStringLiteral("黑体"), hei);
    QFont::insertSubstitutions(QStringLiteral("SimHei"), hei);
    QFont::insertSubstitutions(QStringLiteral("Arial"), arial);
}

} // namespace vardex
