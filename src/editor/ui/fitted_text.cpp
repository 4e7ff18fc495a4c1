/*
 * Tries the mildest change first: the text as it is, then smaller fonts, then fewer words, and
 * last a cut by the font metrics at the smallest size tried.
 */
#include "editor/ui/fitted_text.h"

#include <QFontMetricsF>
#include <QStringList>

#include <algorithm>

namespace frambolt {

FittedText fitTextToWidth(const QString& text, const QFont& font, double width, double minimumScale)
{
    FittedText fitted{font, text, true};
    const double natural = QFontMetricsF(font).horizontalAdvance(text);
    if (natural <= width || text.isEmpty())
        return fitted;
    // Widths do not scale quite linearly with the size (hinting): step down to the floor.
    const double floor = std::min(minimumScale, 1.0);
    // With a width of 90, a natural width of 100 and a floor of 0.85, this tries 0.9, 0.88, 0.86
    // and then 0.85, where it stops. A floor of 1 skips the loop and leaves the font alone.
    for (double scale = std::max(width / natural, floor); scale < 1; scale -= 0.02) {
        scale = std::max(scale, floor);
        if (font.pointSizeF() > 0)
            fitted.font.setPointSizeF(font.pointSizeF() * scale);
        else if (font.pixelSize() > 0)
            fitted.font.setPixelSize(std::max(1, int(font.pixelSize() * scale)));
        if (QFontMetricsF(fitted.font).horizontalAdvance(text) <= width)
            return fitted;
        if (scale <= floor)
            break;
    }
    const QFontMetricsF metrics(fitted.font);

    fitted.whole = false;
    const QString ellipsis(QChar(0x2026));
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // The whole text is already too wide, so the count starts one word short; a single word skips
    // the loop and is cut inside.
    for (qsizetype count = words.size() - 1; count > 0; --count) {
        const QString shorter = QStringList(words.mid(0, count)).join(QLatin1Char(' ')) + ellipsis;
        if (metrics.horizontalAdvance(shorter) <= width) {
            fitted.text = shorter;
            return fitted;
        }
    }
    fitted.text = metrics.elidedText(text, Qt::ElideRight, width);
    return fitted;
}

} // namespace frambolt
