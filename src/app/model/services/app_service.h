#pragma once

#include <QString>

#include <algorithm>
#include <cstddef>
#include <utility>

namespace frambolt {

// One owned service. `isInert()` is true for a stand-in that does nothing.
class AppService {
public:
    virtual ~AppService() = default;
    virtual QString name() const = 0;
    virtual bool isInert() const { return false; }
};

// A stand-in for a service that a later part of the application provides.
class InertAppService : public AppService {
public:
    explicit InertAppService(QString name) : m_name(std::move(name)) {}
    QString name() const override { return m_name; }
    bool isInert() const override { return true; }

private:
    QString m_name;
};

// The name of a planned service, as a template argument.
template <std::size_t N>
struct AppServiceName {
    constexpr AppServiceName(const char (&text)[N]) { std::copy_n(text, N, chars); }
    char chars[N];
};

// A service the application lists but does not provide yet: inert, known by its name only.
template <AppServiceName Name>
class PlannedAppService final : public AppService {
public:
    QString name() const override { return QString::fromLatin1(Name.chars); }
    bool isInert() const override { return true; }
};

} // namespace frambolt
