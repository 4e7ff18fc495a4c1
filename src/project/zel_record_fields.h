#pragma once

// Field rules for the stored records of the project document.
//
// Each record lists its fields once, in an X-macro table of (member type, name, rule).
// The same table declares the members (so the defaulted operator== compares exactly the
// listed fields in table order), reads them, writes them and hashes them, so decoding,
// encoding, defaults, clamps and equality cannot drift apart. The JSON key of a field is
// its member name. Fields are written in key order, the order the document lists them in.
//
// Rules:
//   required()                    key must be present and not null; always written
//   optional()                    std::optional member; missing or null reads as absent;
//                                 written only when present
//   optionalClamped(lo, hi)       as optional(), a present number is limited to lo…hi
//   defaulted(v)                  missing or null reads as v; always written
//   defaultedClamped(v, lo, hi)   as defaulted(v), then limited to lo…hi
//   defaultedAtLeast(v, lo)       as defaulted(v), then raised to lo when below it
//   defaulted(freshUuid())        missing or null reads as a newly generated UUID
//   defaulted(emptyValue())       missing or null reads as an empty value (array)
//
// Clamps apply only while reading; writing puts out every value as held.

#include "core/finite_number.h"
#include "core/json.h"

#include <QHashFunctions>
#include <QString>
#include <QUuid>

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>
#include <numeric>
#include <optional>
#include <string_view>
#include <type_traits>

namespace frambolt::zel_fields {

struct Required {};
struct Optional {};
struct OptionalClamped {
    double lo;
    double hi;
};
template <class D>
struct Defaulted {
    D value;
};
template <class D>
struct DefaultedClamped {
    D value;
    double lo;
    double hi;
};
struct FreshUuid {};
struct EmptyValue {};

constexpr Required required()
{
    return {};
}
constexpr Optional optional()
{
    return {};
}
constexpr OptionalClamped optionalClamped(double lo, double hi)
{
    return {lo, hi};
}
template <class D>
constexpr Defaulted<D> defaulted(D value)
{
    return {value};
}
constexpr DefaultedClamped<double> defaultedClamped(double value, double lo, double hi)
{
    return {value, lo, hi};
}
// As defaultedClamped with no upper bound.
constexpr DefaultedClamped<double> defaultedAtLeast(double value, double lo)
{
    return {value, lo, std::numeric_limits<double>::infinity()};
}
constexpr FreshUuid freshUuid()
{
    return {};
}
constexpr EmptyValue emptyValue()
{
    return {};
}

template <class T, class D>
T makeDefault(const D& value)
{
    if constexpr (std::is_same_v<D, FreshUuid>)
        return QUuid::createUuid();
    else if constexpr (std::is_same_v<D, EmptyValue>)
        return T{};
    else if constexpr (std::is_same_v<T, QString>)
        return QString::fromUtf8(value);
    else
        return T(value);
}

// The value a member holds in a record built in code, before any field is set:
// the read default where the field has one, else the type's empty value.
template <class T, class Rule>
T initialValue(const Rule&)
{
    return T{};
}
template <class T, class D>
T initialValue(const Defaulted<D>& rule)
{
    return makeDefault<T>(rule.value);
}
template <class T, class D>
T initialValue(const DefaultedClamped<D>& rule)
{
    return makeDefault<T>(rule.value);
}

template <class T>
void readField(const JsonObjectReader& in, std::string_view key, T& out, Required)
{
    out = in.required<T>(key);
}
template <class T>
void readField(const JsonObjectReader& in, std::string_view key, std::optional<T>& out, Optional)
{
    out = in.optional<T>(key);
}
inline void readField(const JsonObjectReader& in, std::string_view key, std::optional<double>& out,
                      OptionalClamped rule)
{
    out = in.optional<double>(key);
    if (out)
        *out = clampNumber(*out, rule.lo, rule.hi);
}
template <class T, class D>
void readField(const JsonObjectReader& in, std::string_view key, T& out, const Defaulted<D>& rule)
{
    auto value = in.optional<T>(key);
    out = value ? std::move(*value) : makeDefault<T>(rule.value);
}
template <class D>
void readField(const JsonObjectReader& in, std::string_view key, double& out,
               const DefaultedClamped<D>& rule)
{
    out = clampNumber(in.optional<double>(key).value_or(rule.value), rule.lo, rule.hi);
}

template <class T, class Rule>
void writeField(JsonObjectWriter& out, std::string_view key, const T& value, const Rule&)
{
    out.put(key, value);
}
template <class T, class Rule>
void writeField(JsonObjectWriter& out, std::string_view key, const std::optional<T>& value,
                const Rule&)
{
    out.putIfPresent(key, value);
}

// One field of a record's table as written: its key and how its value is put out.
template <class Record>
struct FieldWriter {
    std::string_view key;
    void (*write)(JsonObjectWriter& out, const Record& in);
};

// Positions of a table's fields sorted by key.
template <class Record, std::size_t N>
constexpr std::array<std::size_t, N> keyOrder(const FieldWriter<Record> (&fields)[N])
{
    std::array<std::size_t, N> order{};
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(),
              [&fields](std::size_t a, std::size_t b) { return fields[a].key < fields[b].key; });
    return order;
}

// Hashing of member values for records that are hashable; absent optionals hash a 0 marker,
// present ones a 1 marker followed by the value.
template <class T>
size_t hashValue(const T& value, size_t seed)
{
    return qHash(value, seed);
}
template <class T>
size_t hashValue(const std::optional<T>& value, size_t seed)
{
    if (!value)
        return qHash(0, seed);
    return hashValue(*value, qHash(1, seed));
}

} // namespace frambolt::zel_fields

// Evaluates a table's rule expression with the rule helpers in scope.
#define FRAMBOLT_ZEL_RULE(rule)                                                                    \
    ([] {                                                                                          \
        using namespace ::frambolt::zel_fields;                                                    \
        return rule;                                                                               \
    }())

// Expansions of a field table X(Type, name, rule).
#define FRAMBOLT_ZEL_DECLARE_FIELD(Type, name, rule)                                               \
    Type name = ::frambolt::zel_fields::initialValue<Type>(FRAMBOLT_ZEL_RULE(rule));
#define FRAMBOLT_ZEL_READ_FIELD(Type, name, rule)                                                  \
    ::frambolt::zel_fields::readField(in, #name, out.name, FRAMBOLT_ZEL_RULE(rule));
#define FRAMBOLT_ZEL_FIELD_WRITER(Type, name, rule)                                                \
    {std::string_view(#name), [](::frambolt::JsonObjectWriter& out, const Record& in) {            \
         ::frambolt::zel_fields::writeField(out, #name, in.name, FRAMBOLT_ZEL_RULE(rule));         \
     }},
#define FRAMBOLT_ZEL_HASH_FIELD(Type, name, rule)                                                  \
    seed = ::frambolt::zel_fields::hashValue(value.name, seed);
#define FRAMBOLT_ZEL_KEY_OF_FIELD(Type, name, rule) std::string_view(#name),

// Body of writeJson(JsonObjectWriter& out, const RecordType& in): every field of the table,
// in key order, so the text writer never has to rearrange the record's members.
#define FRAMBOLT_ZEL_WRITE_FIELDS(RecordType, TABLE)                                               \
    do {                                                                                           \
        using Record = RecordType;                                                                 \
        static constexpr ::frambolt::zel_fields::FieldWriter<Record> fields[] = {                  \
            TABLE(FRAMBOLT_ZEL_FIELD_WRITER)};                                                     \
        static constexpr auto order = ::frambolt::zel_fields::keyOrder(fields);                    \
        for (std::size_t i : order)                                                                \
            fields[i].write(out, in);                                                              \
    } while (false)
