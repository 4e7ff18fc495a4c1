#pragma once

// A bounded key-value cache that evicts the least recently used entries once it holds more
// than `countLimit` entries or a total cost above `costLimit` (0: no limit of that kind).
//
// Thread contract: every member takes m_mutex; values are handed out as copies (share large
// values through std::shared_ptr), so a caller never holds a reference into the cache.

#include <cstddef>
#include <list>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

namespace frambolt {

template <class Key, class Value, class Hash = std::hash<Key>>
class LruCache {
public:
    explicit LruCache(std::size_t countLimit, std::size_t costLimit = 0)
        : m_countLimit(countLimit), m_costLimit(costLimit)
    {
    }

    std::optional<Value> object(const Key& key)
    {
        std::lock_guard lock(m_mutex);
        auto it = m_index.find(key);
        if (it == m_index.end())
            return std::nullopt;
        m_entries.splice(m_entries.begin(), m_entries, it->second);
        return it->second->value;
    }

    void setObject(const Key& key, Value value, std::size_t cost = 0)
    {
        std::lock_guard lock(m_mutex);
        if (auto it = m_index.find(key); it != m_index.end()) {
            m_totalCost -= it->second->cost;
            m_entries.erase(it->second);
            m_index.erase(it);
        }
        m_entries.push_front(Entry{key, std::move(value), cost});
        m_index.emplace(key, m_entries.begin());
        m_totalCost += cost;
        evict();
    }

    void removeAll()
    {
        std::lock_guard lock(m_mutex);
        m_entries.clear();
        m_index.clear();
        m_totalCost = 0;
    }

    std::size_t count() const
    {
        std::lock_guard lock(m_mutex);
        return m_entries.size();
    }

    std::size_t totalCost() const
    {
        std::lock_guard lock(m_mutex);
        return m_totalCost;
    }

private:
    struct Entry {
        Key key;
        Value value;
        std::size_t cost = 0;
    };

    // Keeps the newest entry even when it alone exceeds the cost limit.
    void evict()
    {
        while (m_entries.size() > 1 && ((m_countLimit > 0 && m_entries.size() > m_countLimit) ||
                                        (m_costLimit > 0 && m_totalCost > m_costLimit))) {
            const Entry& oldest = m_entries.back();
            m_totalCost -= oldest.cost;
            m_index.erase(oldest.key);
            m_entries.pop_back();
        }
    }

    mutable std::mutex m_mutex;
    std::size_t m_countLimit;
    std::size_t m_costLimit;
    std::size_t m_totalCost = 0; // guarded by m_mutex
    std::list<Entry> m_entries;  // guarded by m_mutex; most recent first
    std::unordered_map<Key, typename std::list<Entry>::iterator, Hash> m_index;
};

} // namespace frambolt
