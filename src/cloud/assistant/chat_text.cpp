#include "cloud/assistant/chat_text.h"

#include <QTextBoundaryFinder>

namespace frambolt::chat_text {

namespace {

// Whether every unit is ASCII; then each unit is one character except that a CR before a
// LF joins it. Qt's check is vectorised.
bool isAscii(QStringView text)
{
    return QtPrivate::isAscii(text);
}

// Code units looked at again before an appended piece.
constexpr qsizetype joinWindow = 64;

} // namespace

QStringView trimmed(QStringView text)
{
    return text.trimmed();
}

qsizetype characterCount(QStringView text)
{
    if (text.isEmpty())
        return 0;
    if (isAscii(text)) {
        qsizetype count = text.size();
        for (qsizetype i = text.indexOf(u'\r'); i >= 0 && i + 1 < text.size();
             i = text.indexOf(u'\r', i + 1)) {
            if (text[i + 1] == u'\n')
                --count;
        }
        return count;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

qsizetype prefixLength(QStringView text, qsizetype characters)
{
    if (characters <= 0)
        return 0;
    if (isAscii(text)) {
        qsizetype position = 0;
        for (qsizetype n = 0; n < characters && position < text.size(); ++n) {
            if (text[position] == u'\r' && position + 1 < text.size() &&
                text[position + 1] == u'\n')
                position += 2;
            else
                position += 1;
        }
        return position;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype position = 0;
    for (qsizetype n = 0; n < characters; ++n) {
        const qsizetype next = finder.toNextBoundary();
        if (next == -1)
            return text.size();
        position = next;
    }
    return position;
}

void GrowingCharacterCount::reset(QStringView text)
{
    m_count = characterCount(text);
}

void GrowingCharacterCount::append(QStringView before, QStringView piece)
{
    if (piece.isEmpty())
        return;
    // ASCII after ASCII joins only as CR LF.
    if (!before.isEmpty() && before.back().unicode() < 0x80 && isAscii(piece) &&
        !(before.back() == u'\r' && piece.front() == u'\n')) {
        m_count += characterCount(piece);
        return;
    }
    qsizetype start = std::max<qsizetype>(0, before.size() - joinWindow);
    if (start > 0 && before[start].isLowSurrogate())
        --start;
    const QStringView window = before.mid(start);
    QString joined;
    joined.reserve(window.size() + piece.size());
    joined.append(window);
    joined.append(piece);
    m_count += characterCount(joined) - characterCount(window);
}

} // namespace frambolt::chat_text
