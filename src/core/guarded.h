#pragma once

// A value that lives behind a mutex of its own: the only way to it is a lock held for as long as
// the access lasts, so "guarded by its mutex" is a type rather than a comment on each field.
//
//     Guarded<Counts> m_counts;
//     ++m_counts.lock()->saves;                  // locked for the statement
//     {
//         auto counts = m_counts.lock();         // locked to the closing brace
//         counts->saves = 0;
//         counts->failures = 0;
//     }
//
// The mutex is a std::mutex, whose order ThreadSanitizer sees.
//
// Thread contract: any thread; every access is under the mutex.

#include <mutex>
#include <utility>

namespace frambolt {

template <typename T>
class Guarded {
public:
    // The value, locked while this lives.
    template <typename Value>
    class Locked {
    public:
        Value& operator*() const { return *m_value; }
        Value* operator->() const { return m_value; }

    private:
        friend class Guarded;
        Locked(std::mutex& mutex, Value& value) : m_lock(mutex), m_value(&value) {}

        std::unique_lock<std::mutex> m_lock;
        Value* m_value;
    };

    Guarded() = default;
    explicit Guarded(T value) : m_value(std::move(value)) {}
    Guarded(const Guarded&) = delete;
    Guarded& operator=(const Guarded&) = delete;

    Locked<T> lock() { return Locked<T>(m_mutex, m_value); }
    Locked<const T> lock() const { return Locked<const T>(m_mutex, m_value); }

private:
    mutable std::mutex m_mutex;
    T m_value;
};

} // namespace frambolt
