/*
 * Builds the model's services from the factories it was given, fills each gap with the interface's
 * default, and lists the result in creation order. The factories, the default makers and the
 * finished services share the index a type has in AppServiceList.
 */
#include "app/model/app_services.h"

#include <utility>

namespace frambolt {

namespace {

// The default of interface `T`: `T::InertDefault` where the interface is abstract and names
// one, `T` itself otherwise.
template <typename T>
std::unique_ptr<AppService> makeDefault()
{
    if constexpr (requires { typename T::InertDefault; })
        return std::make_unique<typename T::InertDefault>();
    else
        return std::make_unique<T>();
}

template <typename... Interfaces>
struct Defaults;

template <typename... Interfaces>
struct Defaults<AppServiceTypes<Interfaces...>> {
    // The pack expands in list order, so makers[i] builds the default for slot i.
    static constexpr std::array<std::unique_ptr<AppService> (*)(), sizeof...(Interfaces)> makers{
        &makeDefault<Interfaces>...};
};

} // namespace

std::vector<const AppService*> AppServices::inOrder() const
{
    std::vector<const AppService*> services;
    services.reserve(m_services.size());
    for (const auto& service : m_services)
        services.push_back(service.get());
    return services;
}

AppServices AppServiceFactories::create() const
{
    AppServices services;
    for (std::size_t index = 0; index < appServiceCount; ++index) {
        if (m_factories[index])
            services.m_services[index] = m_factories[index]();
        // Tests the slot, not the factory, so a factory that returned null also ends with the
        // default; get() dereferences the slot unchecked.
        if (!services.m_services[index])
            services.m_services[index] = Defaults<AppServiceList>::makers[index]();
    }
    return services;
}

} // namespace frambolt
