/*
 * Builds and reads Firestore's typed JSON values, in which an object's single member names the
 * type and holds the content. The builders wrap native values; the as-functions look up their tag
 * through member and return nullopt when the tag is absent or its content has the wrong form. No
 * state is kept between calls.
 */
#include "cloud/document_value.h"

#include "core/json.h"

#include <limits>

namespace frambolt::docvalue {

namespace {

// The pointer refers into v and is valid only while v lives unchanged. A member holding JSON null
// still gives a non-null pointer, which isNull relies on.
const Value* member(const Value& v, const char* name)
{
    if (!v.is_object())
        return nullptr;
    auto it = v.find(name);
    return it == v.end() ? nullptr : &*it;
}

} // namespace

Value text(const QString& s)
{
    return Value{{"stringValue", s.toStdString()}};
}

// Sent as text because a JSON number read as a double is exact only up to 2^53: 9007199254740993
// would become 9007199254740992.
Value integer(std::int64_t n)
{
    return Value{{"integerValue", std::to_string(n)}};
}

Value number(double d)
{
    return Value{{"doubleValue", d}};
}

Value boolean(bool b)
{
    return Value{{"booleanValue", b}};
}

// The Z is literal text, so the conversion to UTC must come first: 14:30 at +02:00 is written as
// 12:30:00.000Z.
Value timestamp(const QDateTime& date)
{
    return Value{
        {"timestampValue",
         date.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'")).toStdString()}};
}

Value null()
{
    return Value{{"nullValue", nullptr}};
}

Value map(Fields fields)
{
    if (!fields.is_object())
        fields = Fields::object();
    return Value{{"mapValue", Value{{"fields", std::move(fields)}}}};
}

Value array(std::vector<Value> values)
{
    // Starting from an explicit array makes an empty input [] instead of null.
    Value list = Value::array();
    for (auto& v : values)
        list.push_back(std::move(v));
    return Value{{"arrayValue", Value{{"values", std::move(list)}}}};
}

std::optional<QString> asText(const Value& v)
{
    const Value* m = member(v, "stringValue");
    if (!m || !m->is_string())
        return std::nullopt;
    return QString::fromStdString(m->get<std::string>());
}

std::optional<bool> asBool(const Value& v)
{
    const Value* m = member(v, "booleanValue");
    if (!m || !m->is_boolean())
        return std::nullopt;
    return m->get<bool>();
}

// Accepts both numeric tags. Whole numbers beyond 2^53 may be rounded by the conversion to double,
// and an unreadable integerValue ends the search without trying doubleValue.
std::optional<double> asNumber(const Value& v)
{
    if (const Value* m = member(v, "integerValue")) {
        if (m->is_string()) {
            bool ok = false;
            const qlonglong n = QString::fromStdString(m->get<std::string>()).toLongLong(&ok);
            return ok ? std::optional<double>(static_cast<double>(n)) : std::nullopt;
        }
        if (m->is_number_integer())
            return m->get<double>();
        return std::nullopt;
    }
    if (const Value* m = member(v, "doubleValue")) {
        if (m->is_number())
            return m->get<double>();
        // Non-finite doubles travel as the texts "NaN", "Infinity", "-Infinity".
        if (m->is_string()) {
            const std::string s = m->get<std::string>();
            if (s == "NaN")
                return std::numeric_limits<double>::quiet_NaN();
            if (s == "Infinity")
                return std::numeric_limits<double>::infinity();
            if (s == "-Infinity")
                return -std::numeric_limits<double>::infinity();
        }
    }
    return std::nullopt;
}

std::optional<QDateTime> asTimestamp(const Value& v)
{
    const Value* m = member(v, "timestampValue");
    if (!m || !m->is_string())
        return std::nullopt;
    return parseInternetDate(QString::fromStdString(m->get<std::string>()));
}

// Firestore may omit 'fields' for an empty map, so that gives an empty object; nullopt means the
// value is not a map.
std::optional<Fields> asMap(const Value& v)
{
    const Value* m = member(v, "mapValue");
    if (!m || !m->is_object())
        return std::nullopt;
    auto it = m->find("fields");
    if (it == m->end() || !it->is_object())
        return Fields::object();
    return *it;
}

// Likewise, an array without 'values' is empty, not absent.
std::optional<std::vector<Value>> asArray(const Value& v)
{
    const Value* m = member(v, "arrayValue");
    if (!m || !m->is_object())
        return std::nullopt;
    std::vector<Value> out;
    auto it = m->find("values");
    if (it != m->end() && it->is_array()) {
        for (const auto& item : *it)
            out.push_back(item);
    }
    return out;
}

bool isNull(const Value& v)
{
    return member(v, "nullValue") != nullptr;
}

} // namespace frambolt::docvalue
