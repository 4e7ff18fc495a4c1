#pragma once

// Every case of an enumeration, in declaration order, for lists, pickers and tables. The
// module that owns an enumeration lists its cases by specialising EnumCases<E> with a member
// `values` that converts to std::span<const E>.

#include <span>

namespace frambolt {

template <class E> struct EnumCases;

template <class E> constexpr std::span<const E> allCases()
{
    return std::span<const E>(EnumCases<E>::values);
}

} // namespace frambolt
