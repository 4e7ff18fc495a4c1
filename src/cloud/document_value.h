#pragma once

// Values of the document database in their REST wire form: a JSON object with exactly one
// member naming the type ("stringValue", "integerValue" (decimal text), "doubleValue",
// "booleanValue", "timestampValue" (RFC 3339 text), "nullValue", "mapValue" {"fields"},
// "arrayValue" {"values"}, …). A document's fields are a JSON object of such values.
// Helpers to build and read them; pure, any thread.

#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <vector>

namespace frambolt::docvalue {

using Value = nlohmann::json;
using Fields = nlohmann::json; // object: field name -> Value

Value text(const QString& s);
Value integer(std::int64_t n);
Value number(double d);
Value boolean(bool b);
Value timestamp(const QDateTime& date);
Value null();
Value map(Fields fields);
Value array(std::vector<Value> values);

std::optional<QString> asText(const Value& v);
std::optional<bool> asBool(const Value& v);
// integerValue or doubleValue as a double.
std::optional<double> asNumber(const Value& v);
std::optional<QDateTime> asTimestamp(const Value& v);
// The fields of a mapValue (an empty object for a map without fields).
std::optional<Fields> asMap(const Value& v);
// The values of an arrayValue (empty for an array without values).
std::optional<std::vector<Value>> asArray(const Value& v);
bool isNull(const Value& v);

} // namespace frambolt::docvalue
