#pragma once

// Small rules the publish clients share. Pure functions; any thread.

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <optional>

namespace frambolt::publish {

// A credential trimmed of white space and line breaks; none when nothing is left.
inline std::optional<QString> trimmedToken(const QString& token)
{
    const QString trimmed = token.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

// The value of an optional string member: absent (or null) gives an empty text; a value of
// another type makes the record unreadable (none).
inline std::optional<QString> optionalString(const nlohmann::json& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return QString();
    if (!found->is_string())
        return std::nullopt;
    return QString::fromStdString(found->get<std::string>());
}

// The first message of an optional "errors" array whose items may each carry a "message",
// trimmed and not empty; an empty text when there is none; none when the array or an item
// has the wrong type.
inline std::optional<QString> firstItemMessage(const nlohmann::json& object)
{
    const auto errors = object.find("errors");
    if (errors == object.end() || errors->is_null())
        return QString();
    if (!errors->is_array())
        return std::nullopt;
    QString first;
    for (const auto& item : *errors) {
        if (!item.is_object())
            return std::nullopt;
        const auto message = optionalString(item, "message");
        if (!message)
            return std::nullopt;
        if (first.isEmpty())
            first = message->trimmed();
    }
    return first;
}

} // namespace frambolt::publish
