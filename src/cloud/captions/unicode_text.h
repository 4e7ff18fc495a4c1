#pragma once

// Code-point and grapheme helpers of the caption text rules. Pure; any thread.

#include <QString>
#include <QStringList>

namespace frambolt::unicode_text {

// Letters, marks and digits (general categories L, M and N).
bool isAlphanumeric(char32_t codePoint);
bool isWhiteSpace(char32_t codePoint);

// The code points of a text; a lone surrogate counts as one code point of its own.
std::u32string codePoints(const QString& text);
QString fromCodePoints(const std::u32string& points);

// The user-perceived characters (grapheme clusters) of a text.
QStringList graphemes(const QString& text);

} // namespace frambolt::unicode_text
