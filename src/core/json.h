#pragma once

// Stored-record JSON conventions shared by every record of the project document:
// sorted keys, pretty output, UUIDs upper case (read in either case), absolute URLs
// (file URLs percent-encoded), ISO 8601 dates written in UTC with whole seconds,
// finite numbers only, and null read as absent.
//
// Records implement two free functions found by argument-dependent lookup:
//     void readJson(const JsonObjectReader& in, Record& out);   // throws JsonDecodeError
//     void writeJson(JsonObjectWriter& out, const Record& in);  // throws JsonEncodeError
// and the entry points decodeJsonRecord / encodeJsonRecord turn exceptions into values,
// so no exception leaves a module. Reading goes through an nlohmann JSON tree; writing
// puts text out directly (core/json_text_writer.h), with no tree in between.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUrl>
#include <QUuid>

#include "core/json_scalars.h"
#include "core/json_text_writer.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace frambolt {

class JsonObjectReader;
class JsonObjectWriter;

namespace json_detail {
template <class T>
struct IsOptional : std::false_type {
};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {
};
template <class T>
struct IsVector : std::false_type {
};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {
};
template <class T>
struct IsStringMap : std::false_type {
};
template <class T>
struct IsStringMap<std::map<QString, T>> : std::true_type {
};
} // namespace json_detail

// Reads any supported value type from a JSON value.
template <class T>
T fromJson(const Json& v);
// Writes any supported value type as JSON text; throws JsonEncodeError.
template <class T>
void writeJsonValue(JsonTextWriter& out, const T& value);
// The JSON tree of a value, as its text reads back; for inspecting what is written.
template <class T>
Json toJson(const T& value);

// Read access to one JSON object; keys are looked up by name, unknown keys are ignored.
class JsonObjectReader {
public:
    explicit JsonObjectReader(const Json& object);

    const Json& object() const { return m_object; }
    bool has(std::string_view key) const; // present and not null

    // Present and not null, else JsonDecodeError.
    template <class T>
    T required(std::string_view key) const
    {
        const Json* v = find(key);
        if (!v)
            throw JsonDecodeError("missing key " + std::string(key));
        return fromJsonAt<T>(*v, key);
    }
    // Absent and null read as nullopt.
    template <class T>
    std::optional<T> optional(std::string_view key) const
    {
        const Json* v = find(key);
        if (!v)
            return std::nullopt;
        return fromJsonAt<T>(*v, key);
    }
    template <class T>
    T valueOr(std::string_view key, T fallback) const
    {
        auto v = optional<T>(key);
        return v ? std::move(*v) : std::move(fallback);
    }

private:
    const Json* find(std::string_view key) const;
    template <class T>
    T fromJsonAt(const Json& v, std::string_view key) const
    {
        try {
            return fromJson<T>(v);
        } catch (const JsonDecodeError& e) {
            throw JsonDecodeError(std::string(key) + ": " + e.what());
        }
    }
    const Json& m_object;
};

// Writes the members of one JSON object, in any order: the text lists them by key.
class JsonObjectWriter {
public:
    explicit JsonObjectWriter(JsonTextWriter& text) : m_text(text) {}
    template <class T>
    void put(std::string_view key, const T& value)
    {
        m_text.key(key);
        writeJsonValue(m_text, value);
    }
    template <class T>
    void putIfPresent(std::string_view key, const std::optional<T>& value)
    {
        if (value)
            put(key, *value);
    }
    // A value that never changes while shared (a BoxedOptional's), when there is one: with a
    // cache, encoded once for as long as documents keep using the same object.
    template <class T>
    void putSharedIfPresent(std::string_view key, const std::shared_ptr<const T>& value)
    {
        if (!value)
            return;
        m_text.key(key);
        m_text.writeShared(value, [&] { writeJsonValue(m_text, *value); });
    }
    void putJson(std::string_view key, const Json& value)
    {
        m_text.key(key);
        m_text.writeTree(value);
    }

private:
    JsonTextWriter& m_text;
};

template <class T>
T fromJson(const Json& v)
{
    using namespace json_detail;
    if constexpr (std::is_same_v<T, bool>) {
        return jsonToBool(v);
    } else if constexpr (std::is_integral_v<T>) {
        return static_cast<T>(jsonToInt(v));
    } else if constexpr (std::is_floating_point_v<T>) {
        return static_cast<T>(jsonToDouble(v));
    } else if constexpr (std::is_same_v<T, QString>) {
        return jsonToString(v);
    } else if constexpr (std::is_same_v<T, QUuid>) {
        return jsonToUuid(v);
    } else if constexpr (std::is_same_v<T, QUrl>) {
        return jsonToUrl(v);
    } else if constexpr (std::is_same_v<T, QDateTime>) {
        return jsonToDate(v);
    } else if constexpr (std::is_same_v<T, Json>) {
        return v;
    } else if constexpr (IsVector<T>::value) {
        if (!v.is_array())
            throw JsonDecodeError("expected an array");
        T out;
        out.reserve(v.size());
        for (std::size_t i = 0; i < v.size(); ++i) {
            try {
                out.push_back(fromJson<typename T::value_type>(v[i]));
            } catch (const JsonDecodeError& e) {
                throw JsonDecodeError("[" + std::to_string(i) + "]: " + e.what());
            }
        }
        return out;
    } else if constexpr (IsStringMap<T>::value) {
        if (!v.is_object())
            throw JsonDecodeError("expected an object");
        T out;
        for (auto it = v.begin(); it != v.end(); ++it)
            out.emplace(QString::fromStdString(it.key()),
                        fromJson<typename T::mapped_type>(it.value()));
        return out;
    } else {
        if (!v.is_object())
            throw JsonDecodeError("expected an object");
        T out{};
        readJson(JsonObjectReader(v), out);
        return out;
    }
}

void writeInternetDate(JsonTextWriter& out, const QDateTime& date); // throws for invalid dates

template <class T>
void writeJsonValue(JsonTextWriter& out, const T& value)
{
    using namespace json_detail;
    if constexpr (std::is_same_v<T, bool>) {
        out.writeBool(value);
    } else if constexpr (std::is_integral_v<T>) {
        out.writeInteger(static_cast<std::int64_t>(value));
    } else if constexpr (std::is_floating_point_v<T>) {
        out.writeDouble(static_cast<double>(value));
    } else if constexpr (std::is_same_v<T, QString>) {
        out.writeString(value);
    } else if constexpr (std::is_same_v<T, QUuid>) {
        out.writeUuid(value);
    } else if constexpr (std::is_same_v<T, QUrl>) {
        out.writeString(internetUrlString(value));
    } else if constexpr (std::is_same_v<T, QDateTime>) {
        writeInternetDate(out, value);
    } else if constexpr (std::is_same_v<T, Json>) {
        out.writeTree(value);
    } else if constexpr (IsVector<T>::value) {
        out.beginArray();
        for (const auto& item : value)
            writeJsonValue(out, item);
        out.endArray();
    } else if constexpr (IsStringMap<T>::value) {
        out.beginObject();
        for (const auto& [key, item] : value) {
            const QByteArray utf8 = key.toUtf8();
            out.key(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
            writeJsonValue(out, item);
        }
        out.endObject();
    } else {
        out.beginObject();
        JsonObjectWriter writer(out);
        writeJson(writer, value);
        out.endObject();
    }
}

template <class T>
Json toJson(const T& value)
{
    JsonTextWriter out;
    writeJsonValue(out, value);
    const QByteArray text = out.take();
    return Json::parse(text.begin(), text.end());
}

enum class JsonCodecError { invalidData, failedToEncode };

// Parses bytes and reads a record; any failure is reported as invalidData.
std::expected<Json, JsonCodecError> parseJsonBytes(const QByteArray& bytes);

template <class T>
std::expected<T, JsonCodecError> decodeJsonValue(const Json& v)
{
    try {
        return fromJson<T>(v);
    } catch (const std::exception&) {
        return std::unexpected(JsonCodecError::invalidData);
    }
}

template <class T>
std::expected<T, JsonCodecError> decodeJsonRecord(const QByteArray& bytes)
{
    auto parsed = parseJsonBytes(bytes);
    if (!parsed)
        return std::unexpected(parsed.error());
    return decodeJsonValue<T>(*parsed);
}

// Sorted, pretty-printed bytes; equal values always give identical bytes, with or without a
// cache of shared values. Any failure is reported as failedToEncode, with no bytes.
template <class T>
std::expected<QByteArray, JsonCodecError> encodeJsonRecord(const T& value,
                                                           JsonValueCache* cache = nullptr)
{
    try {
        JsonTextWriter out(cache);
        writeJsonValue(out, value);
        return out.take();
    } catch (const std::exception&) {
        return std::unexpected(JsonCodecError::failedToEncode);
    }
}

} // namespace frambolt
