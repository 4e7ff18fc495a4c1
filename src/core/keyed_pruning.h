#pragma once

// Pruning of caches keyed by identity: keep exactly the entries whose key the caller still
// wants (version previews by URL, gallery thumbnails by ID).
//
// Thread contract: pure; the caller owns the containers.

#include <algorithm>
#include <iterator>

namespace frambolt {

// A map or set with only the elements whose key is in `wanted` (any container with find()).
template <typename Container, typename Keys>
Container keepingKeys(const Container& container, const Keys& wanted)
{
    Container kept;
    for (const auto& element : container) {
        const auto& key = [&]() -> const auto&
        {
            if constexpr (requires { element.first; })
                return element.first;
            else
                return element;
        }
        ();
        if (wanted.find(key) != wanted.end())
            kept.insert(element);
    }
    return kept;
}

} // namespace frambolt
