#pragma once

// Text measures of the assistant client. Character counts are user-perceived characters
// (extended grapheme clusters); "trimmed" removes white space and line breaks at both ends.
// Pure functions; any thread.

#include <QString>
#include <QStringView>

#include <vector>

namespace frambolt::chat_text {

// The text without white space and line breaks at both ends.
QStringView trimmed(QStringView text);

// User-perceived characters of the text; linear in its length.
qsizetype characterCount(QStringView text);

// The UTF-16 length of the first `characters` user-perceived characters (all of the text
// when it holds fewer).
qsizetype prefixLength(QStringView text, qsizetype characters);

// The first index of `needle` (not empty) in `text` at or after `from`, or -1, as
// QStringView::indexOf finds it. Case-sensitive searches go from one occurrence of the
// needle's first unit to the next, a vectorised scan that is quick when that unit is rare in
// the text (a backtick, a capital letter in JSON).
qsizetype indexOf(QStringView text, QStringView needle, qsizetype from,
                  Qt::CaseSensitivity cs = Qt::CaseSensitive);

// Keeps a running character count of a text that only grows at its end, without counting
// the whole text again: only the last few characters before an appended piece are looked
// at again, since an appended piece can only join the cluster it follows.
class GrowingCharacterCount {
public:
    void reset(QStringView text);
    // `before` is the text before `piece` was appended.
    void append(QStringView before, QStringView piece);
    qsizetype count() const { return m_count; }

private:
    qsizetype m_count = 0;
};

// First occurrences of short fixed strings in a text that only grows at its end, each search
// taking up where the same search stopped before: a search for a string not there yet costs
// what the text grew by, not its whole length. Searches are told apart by their string,
// letter-case rule and start. The caller hands in the text as it stands (its beginning
// unchanged since the last call) and calls reset() when it was replaced.
class GrowingTextSearch {
public:
    // The first index of `needle` in `text` at or after `from`, or -1.
    qsizetype indexOf(QStringView text, qsizetype from, QStringView needle,
                      Qt::CaseSensitivity cs = Qt::CaseSensitive);
    void reset() { m_searches.clear(); }

private:
    struct Search {
        QString needle;
        Qt::CaseSensitivity cs;
        qsizetype from;
        qsizetype found;      // -1 while not found
        qsizetype searchedTo; // the text's length at the last search
    };
    // A handful at a time; the longest unused goes first (a search whose start moved is not
    // asked for again).
    static constexpr size_t maximumSearches = 16;
    std::vector<Search> m_searches;
};

} // namespace frambolt::chat_text
