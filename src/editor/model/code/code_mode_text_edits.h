#pragma once

// The literal search and replace of the project-JSON window: case-sensitive, no patterns, no
// search position (every press starts again from the beginning of the text).

#include <QString>

#include <optional>

namespace frambolt {

// The text with the first occurrence of `query` replaced; none when the query is empty or
// does not occur.
std::optional<QString> replacingFirstOccurrence(const QString& text, const QString& query,
                                                const QString& replacement);

struct CodeModeReplaceAllResult {
    QString text;
    int count = 0; // occurrences replaced, left to right, not overlapping
};
// Every occurrence of `query` replaced; none when the query is empty or does not occur.
std::optional<CodeModeReplaceAllResult>
replacingAllOccurrences(const QString& text, const QString& query, const QString& replacement);

} // namespace frambolt
