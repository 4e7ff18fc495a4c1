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
// so no exception leaves a module.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace frambolt {

using Json = nlohmann::json;

struct JsonDecodeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
struct JsonEncodeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Scalar conversions of the conventions. Each throws JsonDecodeError on a bad value.
bool jsonToBool(const Json& v);
std::int64_t jsonToInt(const Json& v);
double jsonToDouble(const Json& v);
QString jsonToString(const Json& v);
QUuid jsonToUuid(const Json& v);
QUrl jsonToUrl(const Json& v);
QDateTime jsonToDate(const Json& v);

Json uuidToJson(const QUuid& id);
Json urlToJson(const QUrl& url);
Json dateToJson(const QDateTime& date);
Json doubleToJson(double value); // throws JsonEncodeError for NaN and infinities
Json stringToJson(const QString& s);

QString uuidString(const QUuid& id); // canonical upper-case form
std::optional<QUuid> parseUuid(const QString& text);
std::optional<QDateTime> parseInternetDate(const QString& text);
QString internetDateString(const QDateTime& date);

class JsonObjectReader;
class JsonObjectWriter;

namespace json_detail {
template <class T> struct IsOptional : std::false_type {};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {};
template <class T> struct IsVector : std::false_type {};
template <class T> struct IsVector<std::vector<T>> : std::true_type {};
template <class T> struct IsStringMap : std::false_type {};
template <class T> struct IsStringMap<std::map<QString, T>> : std::true_type {};
} // namespace json_detail

// Reads any supported value type from a JSON value.
template <class T> T fromJson(const Json& v);
// Writes any supported value type as a JSON value.
template <class T> Json toJson(const T& value);

// Read access to one JSON object; keys are looked up by name, unknown keys are ignored.
class JsonObjectReader {
public:
    explicit JsonObjectReader(const Json& object);

    const Json& object() const { return m_object; }
    bool has(std::string_view key) const; // present and not null

    // Present and not null, else JsonDecodeError.
    template <class T> T required(std::string_view key) const
    {
        const Json* v = find(key);
        if (!v)
            throw JsonDecodeError("missing key " + std::string(key));
        return fromJsonAt<T>(*v, key);
    }
    // Absent and null read as nullopt.
    template <class T> std::optional<T> optional(std::string_view key) const
    {
        const Json* v = find(key);
        if (!v)
            return std::nullopt;
        return fromJsonAt<T>(*v, key);
    }
    template <class T> T valueOr(std::string_view key, T fallback) const
    {
        auto v = optional<T>(key);
        return v ? std::move(*v) : std::move(fallback);
    }

private:
    const Json* find(std::string_view key) const;
    template <class T> T fromJsonAt(const Json& v, std::string_view key) const
    {
        try {
            return fromJson<T>(v);
        } catch (const JsonDecodeError& e) {
            throw JsonDecodeError(std::string(key) + ": " + e.what());
        }
    }
    const Json& m_object;
};

// Builds one JSON object; nlohmann's default object keeps keys sorted.
class JsonObjectWriter {
public:
    template <class T> void put(std::string_view key, const T& value)
    {
        m_object[std::string(key)] = toJson(value);
    }
    template <class T> void putIfPresent(std::string_view key, const std::optional<T>& value)
    {
        if (value)
            put(key, *value);
    }
    void putJson(std::string_view key, Json value) { m_object[std::string(key)] = std::move(value); }
    Json take() { return std::move(m_object); }

private:
    Json m_object = Json::object();
};

template <class T> T fromJson(const Json& v)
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
            out.emplace(QString::fromStdString(it.key()), fromJson<typename T::mapped_type>(it.value()));
        return out;
    } else {
        if (!v.is_object())
            throw JsonDecodeError("expected an object");
        T out{};
        readJson(JsonObjectReader(v), out);
        return out;
    }
}

template <class T> Json toJson(const T& value)
{
    using namespace json_detail;
    if constexpr (std::is_same_v<T, bool>) {
        return Json(value);
    } else if constexpr (std::is_integral_v<T>) {
        return Json(static_cast<std::int64_t>(value));
    } else if constexpr (std::is_floating_point_v<T>) {
        return doubleToJson(static_cast<double>(value));
    } else if constexpr (std::is_same_v<T, QString>) {
        return stringToJson(value);
    } else if constexpr (std::is_same_v<T, QUuid>) {
        return uuidToJson(value);
    } else if constexpr (std::is_same_v<T, QUrl>) {
        return urlToJson(value);
    } else if constexpr (std::is_same_v<T, QDateTime>) {
        return dateToJson(value);
    } else if constexpr (std::is_same_v<T, Json>) {
        return value;
    } else if constexpr (IsVector<T>::value) {
        Json out = Json::array();
        for (const auto& item : value)
            out.push_back(toJson(item));
        return out;
    } else if constexpr (IsStringMap<T>::value) {
        Json out = Json::object();
        for (const auto& [key, item] : value)
            out[key.toStdString()] = toJson(item);
        return out;
    } else {
        JsonObjectWriter writer;
        writeJson(writer, value);
        return writer.take();
    }
}

enum class JsonCodecError { invalidData, failedToEncode };

// Parses bytes and reads a record; any failure is reported as invalidData.
std::expected<Json, JsonCodecError> parseJsonBytes(const QByteArray& bytes);
// Sorted, pretty-printed bytes; equal values always give identical bytes.
QByteArray dumpJsonBytes(const Json& value);

template <class T> std::expected<T, JsonCodecError> decodeJsonValue(const Json& v)
{
    try {
        return fromJson<T>(v);
    } catch (const std::exception&) {
        return std::unexpected(JsonCodecError::invalidData);
    }
}

template <class T> std::expected<T, JsonCodecError> decodeJsonRecord(const QByteArray& bytes)
{
    auto parsed = parseJsonBytes(bytes);
    if (!parsed)
        return std::unexpected(parsed.error());
    return decodeJsonValue<T>(*parsed);
}

template <class T> std::expected<Json, JsonCodecError> encodeJsonValue(const T& value)
{
    try {
        return toJson(value);
    } catch (const std::exception&) {
        return std::unexpected(JsonCodecError::failedToEncode);
    }
}

template <class T> std::expected<QByteArray, JsonCodecError> encodeJsonRecord(const T& value)
{
    auto json = encodeJsonValue(value);
    if (!json)
        return std::unexpected(json.error());
    return dumpJsonBytes(*json);
}

} // namespace frambolt
