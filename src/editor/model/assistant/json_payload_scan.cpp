/*
 * Cuts a balanced JSON object out of surrounding prose with a small state machine that tracks
 * brace depth, strings and escapes. Nothing is parsed, so a returned candidate may still turn out
 * to be invalid JSON.
 */
#include "editor/model/assistant/json_payload_scan.h"

#include <QTextBoundaryFinder>

namespace frambolt {

std::optional<QString> projectChatFirstJSONObject(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    // In the text ok {"a":"}"} end, the brace inside the string is skipped and the result is
    // {"a":"}"}.
    int depth = 0;
    qsizetype start = -1;
    bool inString = false;
    bool escaped = false;
    qsizetype position = 0;
    while (position < text.size()) {
        qsizetype next = finder.toNextBoundary();
        // The finder reports -1 once no boundary is left; moving to the end of the text then ends
        // the loop.
        if (next == -1)
            next = text.size();
        // A cluster is one of the structural characters only when it is that character alone.
        const QChar c = next - position == 1 ? text.at(position) : QChar(0xFFFF);
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == QLatin1Char('\\'))
                escaped = true;
            else if (c == QLatin1Char('"'))
                inString = false;
        } else if (c == QLatin1Char('"')) {
            inString = true;
        } else if (c == QLatin1Char('{')) {
            if (depth == 0)
                start = position;
            ++depth;
        } else if (c == QLatin1Char('}') && depth > 0) {
            // The depth test above ignores a stray closing brace, so depth never drops below zero.
            --depth;
            if (depth == 0)
                return text.mid(start, next - start).trimmed();
        }
        position = next;
    }
    return std::nullopt;
}

QStringList projectChatJSONPayloadCandidates(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    QStringList candidates{trimmed};
    if (const auto object = projectChatFirstJSONObject(trimmed); object && *object != trimmed)
        candidates.append(*object);
    return candidates;
}

} // namespace frambolt
