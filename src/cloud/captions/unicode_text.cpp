/*
 * Classifies code points by Unicode category and converts text between UTF-16, code points and
 * grapheme clusters. QString stores UTF-16, so codePoints joins surrogate pairs before a caller
 * tests characters, and fromCodePoints splits them again. The functions share no state.
 */
#include "cloud/captions/unicode_text.h"

#include <QChar>
#include <QTextBoundaryFinder>

namespace frambolt::unicode_text {

// Marks count too, so an accent stored apart from its letter is kept: 'e' followed by U+0301 gives
// true twice.
bool isAlphanumeric(char32_t codePoint)
{
    switch (QChar::category(codePoint)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other: return true;
    default: return false;
    }
}

bool isWhiteSpace(char32_t codePoint)
{
    return QChar::isSpace(codePoint);
}

std::u32string codePoints(const QString& text)
{
    std::u32string points;
    points.reserve(std::size_t(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A pair becomes one entry, D83D DE00 giving U+1F600, and the extra step of i skips its
        // low half. An unpaired half falls to the else branch unchanged.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            points.push_back(QChar::surrogateToUcs4(c, text.at(i + 1)));
            ++i;
        } else {
            points.push_back(c.unicode());
        }
    }
    return points;
}

QString fromCodePoints(const std::u32string& points)
{
    QString text;
    text.reserve(qsizetype(points.size()));
    for (char32_t point : points) {
        if (QChar::requiresSurrogates(point)) {
            text.append(QChar(QChar::highSurrogate(point)));
            text.append(QChar(QChar::lowSurrogate(point)));
        } else {
            text.append(QChar(char16_t(point)));
        }
    }
    return text;
}

QStringList graphemes(const QString& text)
{
    QStringList pieces;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    // The finder starts at 0 and also stops at the text's end, so the last cluster needs no extra
    // step. Positions count UTF-16 units, as mid expects.
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        if (end > start)
            pieces << text.mid(start, end - start);
        start = end;
    }
    return pieces;
}

} // namespace frambolt::unicode_text
