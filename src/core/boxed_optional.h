#pragma once

// An optional value kept on the heap. A large member that many records carry (a clip's look)
// then costs its owner one pointer: lists of such records stay small to copy, sort and move,
// and a record copied without the member never touches its bytes. Copies are deep, like
// std::optional's, so every record owns its value; the interface is std::optional's.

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
    BoxedOptional(const T& value) : m_value(std::make_unique<T>(value)) {}
    BoxedOptional(T&& value) : m_value(std::make_unique<T>(std::move(value))) {}
    BoxedOptional(const std::optional<T>& value)
        : m_value(value ? std::make_unique<T>(*value) : nullptr)
    {
    }
    BoxedOptional(std::optional<T>&& value)
        : m_value(value ? std::make_unique<T>(std::move(*value)) : nullptr)
    {
    }
    BoxedOptional(const BoxedOptional& other)
        : m_value(other.m_value ? std::make_unique<T>(*other.m_value) : nullptr)
    {
    }
    BoxedOptional(BoxedOptional&&) noexcept = default;

    BoxedOptional& operator=(const BoxedOptional& other)
    {
        if (this != &other)
            assign(other.m_value.get());
        return *this;
    }
    BoxedOptional& operator=(BoxedOptional&&) noexcept = default;
    BoxedOptional& operator=(std::nullopt_t) noexcept
    {
        m_value.reset();
        return *this;
    }
    BoxedOptional& operator=(const T& value)
    {
        assign(&value);
        return *this;
    }
    BoxedOptional& operator=(T&& value)
    {
        if (m_value)
            *m_value = std::move(value);
        else
            m_value = std::make_unique<T>(std::move(value));
        return *this;
    }
    BoxedOptional& operator=(const std::optional<T>& value)
    {
        assign(value ? &*value : nullptr);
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
    T& operator*() & { return *m_value; }
    T&& operator*() && { return std::move(*m_value); }
    const T* operator->() const { return m_value.get(); }
    T* operator->() { return m_value.get(); }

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
        return *m_value;
    }
    template <class U>
    T value_or(U&& fallback) const
    {
        return m_value ? *m_value : static_cast<T>(std::forward<U>(fallback));
    }

    template <class... Args>
    T& emplace(Args&&... args)
    {
        m_value = std::make_unique<T>(std::forward<Args>(args)...);
        return *m_value;
    }
    void reset() noexcept { m_value.reset(); }

    // The value as a std::optional (a copy).
    std::optional<T> toOptional() const
    {
        return m_value ? std::optional<T>(*m_value) : std::nullopt;
    }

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
    void assign(const T* value)
    {
        if (!value)
            m_value.reset();
        else if (m_value)
            *m_value = *value;
        else
            m_value = std::make_unique<T>(*value);
    }

    std::unique_ptr<T> m_value;
};

} // namespace frambolt
