#pragma once

// Text measures of the assistant client. Character counts are user-perceived characters
// (extended grapheme clusters); "trimmed" removes white space and line breaks at both ends.
// Pure functions; any thread.

#include <QString>
#include <QStringView>

namespace frambolt::chat_text {

// The text without white space and line breaks at both ends.
QStringView trimmed(QStringView text);

// User-perceived characters of the text; linear in its length.
qsizetype characterCount(QStringView text);

// The UTF-16 length of the first `characters` user-perceived characters (all of the text
// when it holds fewer).
qsizetype prefixLength(QStringView text, qsizetype characters);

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

} // namespace frambolt::chat_text
