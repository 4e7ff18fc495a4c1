#pragma once

// One line of text fitted into a width: first the font shrinks, down to `minimumScale` of its
// size; when even that is too wide the text ends after the last whole word that fits, with an
// ellipsis, and only a first word that does not fit alone is cut inside. A text that is not
// shown whole gives its whole self as the tooltip of whatever shows it.
//
// Thread contract: any thread (fonts and metrics only).

#include <QFont>
#include <QString>

namespace frambolt {

struct FittedText {
    QFont font;
    QString text;
    bool whole = true; // every letter shown, at `font`'s size
};

FittedText fitTextToWidth(const QString& text, const QFont& font, double width,
                          double minimumScale = 1);

} // namespace frambolt
