#pragma once

#include <QString>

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

} // namespace frambolt
