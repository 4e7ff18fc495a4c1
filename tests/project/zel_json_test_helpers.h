#pragma once

// Helpers shared by the stored-record tests: decode a record from JSON text and look at
// the JSON object a record encodes to.

#include "core/json.h"

#include <QByteArray>

#include <expected>
#include <set>
#include <string>

namespace frambolt::test {

template <class T>
std::expected<T, JsonCodecError> decodeText(const std::string& text)
{
    return decodeJsonRecord<T>(QByteArray::fromStdString(text));
}

template <class T>
Json encodedObject(const T& value)
{
    auto bytes = encodeJsonRecord(value);
    if (!bytes)
        return Json();
    return Json::parse(bytes->toStdString());
}

inline std::set<std::string> keysOf(const Json& object)
{
    std::set<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys.insert(it.key());
    return keys;
}

} // namespace frambolt::test
