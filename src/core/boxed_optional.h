#pragma once

// An optional value kept on the heap and shared between copies until one of them is written
// (copy on write). A large member that many records carry (a clip's look) then costs its
// owner one pointer: lists of such records stay small to copy, sort and move, snapshots and
// undo steps share the looks they did not change, and a record copied without the member
// never touches its bytes. Every copy still behaves as if it owned its value: writing through
// one (any non-const access) first gives it a value of its own. The interface is
// std::optional's.
//
// As with any copy-on-write type, a reference obtained through non-const access is only good
// until the box is copied: write through the box again after a copy, not through the old
// reference. Boxes may be copied on one thread and read on another; a box itself is used by
// one thread at a time.

#include <atomic>
#include <memory>
#include <optional>
#include <utility>

namespace frambolt {

template <class T>
class BoxedOptional {
public:
    using value_type = T;

    BoxedOptional() noexcept = default;
    BoxedOptional(std::nullopt_t) noexcept {}
    BoxedOptional(const T& value) : m_value(std::make_shared<T>(value)) {}
    BoxedOptional(T&& value) : m_value(std::make_shared<T>(std::move(value))) {}
    BoxedOptional(const std::optional<T>& value)
        : m_value(value ? std::make_shared<T>(*value) : nullptr)
    {
    }
    BoxedOptional(std::optional<T>&& value)
        : m_value(value ? std::make_shared<T>(std::move(*value)) : nullptr)
    {
    }
    BoxedOptional(const BoxedOptional&) noexcept = default;
    BoxedOptional(BoxedOptional&&) noexcept = default;

    BoxedOptional& operator=(const BoxedOptional&) noexcept = default;
    BoxedOptional& operator=(BoxedOptional&&) noexcept = default;
    BoxedOptional& operator=(std::nullopt_t) noexcept
    {
        m_value.reset();
        return *this;
    }
    BoxedOptional& operator=(const T& value)
    {
        if (isOwnedAlone())
            *m_value = value;
        else
            m_value = std::make_shared<T>(value);
        return *this;
    }
    BoxedOptional& operator=(T&& value)
    {
        if (isOwnedAlone())
            *m_value = std::move(value);
        else
            m_value = std::make_shared<T>(std::move(value));
        return *this;
    }
    BoxedOptional& operator=(const std::optional<T>& value)
    {
        if (value)
            *this = *value;
        else
            m_value.reset();
        return *this;
    }
    BoxedOptional& operator=(std::optional<T>&& value)
    {
        if (value)
            *this = std::move(*value);
        else
            m_value.reset();
        return *this;
    }

    bool has_value() const noexcept { return m_value != nullptr; }
    explicit operator bool() const noexcept { return has_value(); }

    const T& operator*() const& { return *m_value; }
    T& operator*() & { return *ownValue(); }
    T&& operator*() && { return std::move(*ownValue()); }
    const T* operator->() const { return m_value.get(); }
    T* operator->() { return ownValue(); }

    const T& value() const&
    {
        if (!m_value)
            throw std::bad_optional_access();
        return *m_value;
    }
    T& value() &
    {
        if (!m_value)
            throw std::bad_optional_access();
        return *ownValue();
    }
    template <class U>
    T value_or(U&& fallback) const
    {
        return m_value ? *m_value : static_cast<T>(std::forward<U>(fallback));
    }

    template <class... Args>
    T& emplace(Args&&... args)
    {
        m_value = std::make_shared<T>(std::forward<Args>(args)...);
        return *m_value;
    }
    void reset() noexcept { m_value.reset(); }

    // The value as a std::optional (a copy).
    std::optional<T> toOptional() const
    {
        return m_value ? std::optional<T>(*m_value) : std::nullopt;
    }

    // The value itself, shared; none when empty. It never changes while it is held: a box
    // written meanwhile writes to a copy of its own. So the object's address identifies the
    // value for as long as the pointer is kept (what caches of derived data key on).
    std::shared_ptr<const T> sharedValue() const noexcept { return m_value; }

    friend bool operator==(const BoxedOptional& a, const BoxedOptional& b)
    {
        if (a.m_value == b.m_value)
            return true;
        return a.m_value && b.m_value && *a.m_value == *b.m_value;
    }
    friend bool operator==(const BoxedOptional& a, std::nullopt_t) noexcept { return !a; }
    friend bool operator==(const BoxedOptional& a, const std::optional<T>& b)
    {
        return a.has_value() == b.has_value() && (!a || *a == *b);
    }
    friend bool operator==(const BoxedOptional& a, const T& b) { return a && *a == b; }

private:
    // Whether this box holds the only reference to its value, which it may then change in
    // place. Another thread that held the value and let it go has finished reading it: the
    // acquire fence pairs with the release of its reference.
    bool isOwnedAlone() const noexcept
    {
        if (!m_value || m_value.use_count() != 1)
            return false;
        std::atomic_thread_fence(std::memory_order_acquire);
        return true;
    }
    // The value, made this box's own first when it is shared.
    T* ownValue()
    {
        if (m_value && !isOwnedAlone())
            m_value = std::make_shared<T>(std::as_const(*m_value));
        return m_value.get();
    }

    std::shared_ptr<T> m_value;
};

} // namespace frambolt
