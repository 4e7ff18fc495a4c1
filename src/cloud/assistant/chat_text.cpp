#include "cloud/assistant/chat_text.h"

#include <QTextBoundaryFinder>

#include <algorithm>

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

qsizetype indexOf(QStringView text, QStringView needle, qsizetype from, Qt::CaseSensitivity cs)
{
    if (cs != Qt::CaseSensitive || needle.isEmpty())
        return text.indexOf(needle, from, cs);
    const qsizetype last = text.size() - needle.size();
    for (qsizetype at = text.indexOf(needle.front(), from); at >= 0 && at <= last;
         at = text.indexOf(needle.front(), at + 1)) {
        if (text.sliced(at, needle.size()) == needle)
            return at;
    }
    return -1;
}

qsizetype GrowingTextSearch::indexOf(QStringView text, qsizetype from, QStringView needle,
                                     Qt::CaseSensitivity cs)
{
    auto search = std::find_if(m_searches.begin(), m_searches.end(), [&](const Search& s) {
        return s.from == from && s.cs == cs && s.needle == needle;
    });
    if (search == m_searches.end()) {
        if (m_searches.size() >= maximumSearches)
            m_searches.erase(m_searches.begin());
        m_searches.push_back({needle.toString(), cs, from, -1, from});
    } else {
        // The last used goes last, so the one dropped is the longest unused.
        std::rotate(search, std::next(search), m_searches.end());
    }
    search = std::prev(m_searches.end());
    if (text.size() < search->searchedTo) {
        // A shorter text than last time is not this text grown: search it whole.
        return chat_text::indexOf(text, needle, from, cs);
    }
    if (search->found >= 0)
        return search->found;
    // An occurrence that began before the old end and ran past it starts at most
    // needle.size() - 1 units back.
    const qsizetype resume = std::max(from, search->searchedTo - needle.size() + 1);
    search->found = resume < text.size() ? chat_text::indexOf(text, needle, resume, cs) : -1;
    search->searchedTo = text.size();
    return search->found;
}

} // namespace frambolt::chat_text
