#pragma once

// Finding the JSON inside a model's free text: the first complete top-level object, and the
// texts worth trying as a payload.
//
// Thread contract: pure functions, callable from any thread.

#include <QString>
#include <QStringList>

#include <optional>

namespace frambolt {

// The first balanced {...} of the text, trimmed, read one user-perceived character at a time.
// Braces inside JSON strings do not count; a double quote outside braces opens a string too.
// None when the text is empty or no object completes before its end.
std::optional<QString> projectChatFirstJSONObject(const QString& text);

// The trimmed text, then its first JSON object when that differs; empty for a blank text.
QStringList projectChatJSONPayloadCandidates(const QString& text);

} // namespace frambolt
