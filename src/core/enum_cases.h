#pragma once

// Enumerations, their cases and the texts they are stored as, one mechanism for every module.
//
// Every case of an enumeration, in declaration order, for lists, pickers and tables:
// `allCases<E>()`. The module that owns an enumeration lists its cases by specialising
// EnumCases<E> with a member `values` that converts to std::span<const E>; an enumeration
// with a raw value table gets that for free.
//
// The text each case is stored as (in project files, settings, identities) is written once,
// in one table per enumeration, and read back exactly (no trimming, case-sensitive; any other
// text gives no value):
// - a raw value table, `FRAMBOLT_ENUM_RAW_VALUES(E, "first", "second", …)`, one text per case
//   in declaration order: `rawValue(e)`, `enumFromRawValue<E>(text)`;
// - a table of (case, text) rows, `EnumTextTable<E, N>`, where only some cases are stored or
//   the rows keep an order of their own: `enumText(table, e)` (empty for a case without a
//   row), `enumFromText(table, text)`, `enumCasesOf(table)`.

#include <QLatin1StringView>
#include <QString>
#include <QStringView>

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

namespace frambolt {

template <class E>
struct EnumCases;

template <class E>
constexpr std::span<const E> allCases()
{
    return std::span<const E>(EnumCases<E>::values);
}

namespace detail {

inline bool isStoredText(QStringView text, std::string_view stored)
{
    return text == QLatin1StringView(stored.data(), static_cast<qsizetype>(stored.size()));
}

} // namespace detail

// Raw value tables, one text per case in declaration order.
template <class E>
struct EnumRawValues;

#define FRAMBOLT_ENUM_RAW_VALUES(Enum, ...)                                                        \
    template <>                                                                                    \
    struct EnumRawValues<Enum> {                                                                   \
        static constexpr auto values = std::to_array<std::string_view>({__VA_ARGS__});             \
    };

template <class E>
concept HasRawValueTable = requires
{
    EnumRawValues<E>::values;
};

// An enumeration with a raw value table has its cases in declaration order.
template <HasRawValueTable E>
struct EnumCases<E> {
    static constexpr auto values = []<std::size_t... I>(std::index_sequence<I...>)
    {
        return std::array<E, sizeof...(I)>{static_cast<E>(I)...};
    }
    (std::make_index_sequence<EnumRawValues<E>::values.size()>{});
};

template <class E>
constexpr std::size_t caseIndex(E value)
{
    return static_cast<std::size_t>(value);
}

// The stored form of a case; also its identity.
template <HasRawValueTable E>
QString rawValue(E value)
{
    const auto raw = EnumRawValues<E>::values[caseIndex(value)];
    return QString::fromLatin1(raw.data(), static_cast<qsizetype>(raw.size()));
}

template <HasRawValueTable E>
std::optional<E> enumFromRawValue(QStringView text)
{
    const auto& values = EnumRawValues<E>::values;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (detail::isStoredText(text, values[i]))
            return static_cast<E>(i);
    }
    return std::nullopt;
}

template <HasRawValueTable E>
std::optional<E> enumFromRawValue(const std::optional<QString>& text)
{
    return text ? enumFromRawValue<E>(QStringView(*text)) : std::nullopt;
}

// Tables of (case, text) rows.
template <class E, std::size_t N>
using EnumTextTable = std::array<std::pair<E, const char*>, N>;

template <class E, std::size_t N>
QString enumText(const EnumTextTable<E, N>& table, E value)
{
    for (const auto& [item, text] : table) {
        if (item == value)
            return QString::fromLatin1(text);
    }
    return {};
}

template <class E, std::size_t N>
std::optional<E> enumFromText(const EnumTextTable<E, N>& table, QStringView text)
{
    for (const auto& [item, stored] : table) {
        if (detail::isStoredText(text, stored))
            return item;
    }
    return std::nullopt;
}

template <class E, std::size_t N>
constexpr std::array<E, N> enumCasesOf(const EnumTextTable<E, N>& table)
{
    std::array<E, N> cases{};
    for (std::size_t i = 0; i < N; ++i)
        cases[i] = table[i].first;
    return cases;
}

} // namespace frambolt
