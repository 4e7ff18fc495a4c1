#pragma once

// Recognising a plain request to set the caption text ("change the caption to "Hello""), so
// the editor can propose it on the spot without asking the model.
//
// Thread contract: pure functions, callable from any thread.

#include <QString>

#include <optional>

namespace frambolt {

inline constexpr int kCaptionReplacementMaximumCharacters = 500;

// The requested caption text, or none when the prompt is no such request or the text is
// empty or longer than 500 characters. The trigger and the text end the prompt on one line.
// "make the caption …" only counts with a quoted text: "make the caption bigger" is a wish
// about the caption, not its new wording.
std::optional<QString> projectChatDirectCaptionReplacementText(const QString& prompt);

// The captured text cleaned: cut at a "while preserving"-like marker, the first quoted part
// taken, outer quotes stripped, one final period dropped from an unquoted text.
std::optional<QString> projectChatCleanCaptionReplacementText(const QString& captured);

// The first non-empty quoted part, trying ", ' and ` in that order. A quote only opens at the
// start of a word and only closes at the end of one, so the apostrophe of "don't" is no quote.
std::optional<QString> projectChatFirstQuotedText(const QString& text);

// Trimmed; longer texts cut to `limit` user-perceived characters followed by "...".
QString projectChatSnippet(const QString& text, int limit);

} // namespace frambolt
