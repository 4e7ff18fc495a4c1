/*
 * Finds literal text and builds a new string, leaving the input as it was.
 */
#include "editor/model/code/code_mode_text_edits.h"

namespace frambolt {

std::optional<QString> replacingFirstOccurrence(const QString& text, const QString& query,
                                                const QString& replacement)
{
    if (query.isEmpty())
        return std::nullopt;
    const qsizetype at = text.indexOf(query, 0, Qt::CaseSensitive);
    if (at < 0)
        return std::nullopt;
    QString result = text;
    result.replace(at, query.size(), replacement);
    return result;
}

std::optional<CodeModeReplaceAllResult>
replacingAllOccurrences(const QString& text, const QString& query, const QString& replacement)
{
    // An empty query matches everywhere without advancing `from`, so the loop below would never
    // end.
    if (query.isEmpty())
        return std::nullopt;
    CodeModeReplaceAllResult result;
    qsizetype from = 0;
    for (qsizetype at = text.indexOf(query, 0, Qt::CaseSensitive); at >= 0;
         at = text.indexOf(query, from, Qt::CaseSensitive)) {
        result.text += QStringView(text).sliced(from, at - from);
        result.text += replacement;
        // Continues after the match in the source text, so inserted text is not searched again:
        // replacing "aa" by "b" in "aaa" gives "ba" with a count of 1.
        from = at + query.size();
        ++result.count;
    }
    if (result.count == 0)
        return std::nullopt;
    result.text += QStringView(text).sliced(from);
    return result;
}

} // namespace frambolt
