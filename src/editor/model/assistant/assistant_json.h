#pragma once

// Loose JSON as the assistant's model writes it: parsed with the key order kept (the repair
// reads "the first alias present" in the reply's own order) and with a nesting limit, so a
// hostile reply cannot make copying or comparing a tree recurse without bound. Also the error
// value of the assistant's edit path and the character count used for its text limits.
//
// Thread contract: pure functions, callable from any thread.

#include <QString>
#include <QStringView>

#include <nlohmann/json.hpp>

#include <optional>

namespace frambolt {

using AssistantJson = nlohmann::ordered_json;

// Deepest nesting of arrays and objects a model reply may have.
inline constexpr int kAssistantJsonDepthLimit = 256;

// One JSON value of any type, or none when the text is not JSON, is not UTF-8 text or nests
// deeper than kAssistantJsonDepthLimit.
std::optional<AssistantJson> parseAssistantJson(const QString& text);
std::optional<AssistantJson> parseAssistantJson(const QByteArray& utf8);

// Compact JSON text of a value; invalid UTF-8 inside strings is replaced.
QString compactJsonText(const AssistantJson& value, bool sortedKeys = false);

// User-perceived characters (extended grapheme clusters).
qsizetype graphemeCount(QStringView text);
// The first `count` user-perceived characters of a text.
QString graphemePrefix(const QString& text, qsizetype count);

// A failure of the assistant's edit path: a numeric code and the fixed sentence shown to the
// user (domain "FramboltProjectChatOperations"). Codes 1–4 proposals, 5–7 captions, 2 and
// 12–18 repair, 19–21 layout adjustments; 0 stands for a failure passed on from a decoder.
struct ProjectChatOperationError {
    static constexpr const char* domain = "FramboltProjectChatOperations";
    int code = 0;
    QString message;

    bool operator==(const ProjectChatOperationError&) const = default;
};

} // namespace frambolt
