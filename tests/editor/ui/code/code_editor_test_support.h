#pragma once

// Reading the colours a code editor shows: the token colour of a character from its line's
// formats, and whether a search mark covers it.

#include <QColor>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>

#include <optional>

namespace frambolt::test {

// The foreground a line's formats give the character at `position`; none for plain text.
inline std::optional<QColor> tokenColorAt(const QTextDocument& document, int position)
{
    const QTextBlock block = document.findBlock(position);
    const int offset = position - block.position();
    std::optional<QColor> color;
    for (const QTextLayout::FormatRange& range : block.layout()->formats())
        if (offset >= range.start && offset < range.start + range.length &&
            range.format.hasProperty(QTextFormat::ForegroundBrush))
            color = range.format.foreground().color();
    return color;
}

inline bool sameColor(const std::optional<QColor>& a, const std::optional<QColor>& b)
{
    if (!a || !b)
        return a.has_value() == b.has_value();
    return a->rgba() == b->rgba();
}

} // namespace frambolt::test
