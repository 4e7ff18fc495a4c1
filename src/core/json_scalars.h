#pragma once

// The scalar values of the stored-record JSON conventions (core/json.h): the conversions
// from a JSON value, each throwing JsonDecodeError on a bad one, and the text forms of
// UUIDs, URLs and dates that records are written with.

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <stdexcept>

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

QString uuidString(const QUuid& id); // canonical upper-case form
std::optional<QUuid> parseUuid(const QString& text);
std::optional<QDateTime> parseInternetDate(const QString& text);
// A URL read strictly and kept as it is written back (fully encoded), so that one spelt
// loosely (a bare "#" inside its fragment, say) equals the same URL read again after a save;
// nullopt for empty or invalid text.
std::optional<QUrl> parseUrlAsWritten(const QString& text);
QString internetDateString(const QDateTime& date);
QString internetUrlString(const QUrl& url); // fully encoded

} // namespace frambolt
