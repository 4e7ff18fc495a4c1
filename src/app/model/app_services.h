#pragma once

// The long-lived services the app model owns, and the factories that make them. Each service is
// a small interface in a header of its own (services/) with an inert default, listed once in
// `AppServiceList` (services/app_service_list.h); the model holds one of each, reached by its
// interface: `services.get<CameraRecorder>()`. The application gives its real services by
// interface too, `factories.giveUnlessGiven<CameraRecorder>(...)`, from its installation list
// (useLiveCaptureServicesUnlessGiven in windows/shell/live_capture_services.cpp); a test gives
// its stand-ins first, with `give`, and the installation list leaves them in place.

#include "app/model/services/app_model_dialogs.h"
#include "app/model/services/app_service.h"
#include "app/model/services/app_service_list.h"

#include <array>
#include <concepts>
#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

namespace frambolt {

// The place of `T` in the list; a type the list does not hold does not compile.
template <typename T, typename List>
struct AppServiceIndex;

template <typename T, typename... Interfaces>
struct AppServiceIndex<T, AppServiceTypes<Interfaces...>> {
    static constexpr std::array<bool, sizeof...(Interfaces)> matches{
        std::is_same_v<T, Interfaces>...};
    static constexpr std::size_t count = (std::size_t{0} + ... + (std::is_same_v<T, Interfaces>));
    static_assert(count == 1, "not a service of AppServiceList");
    static constexpr std::size_t value = [] {
        std::size_t index = 0;
        while (!matches[index])
            ++index;
        return index;
    }();
};

template <typename List>
struct AppServiceCount;

template <typename... Interfaces>
struct AppServiceCount<AppServiceTypes<Interfaces...>> {
    static constexpr std::size_t value = sizeof...(Interfaces);
};

inline constexpr std::size_t appServiceCount = AppServiceCount<AppServiceList>::value;

template <typename T>
inline constexpr std::size_t appServiceIndex = AppServiceIndex<T, AppServiceList>::value;

// The services, one per interface of the list, created in its order by the model's constructor.
// A service is shared by the model's parts that use it; the model owns it.
class AppServices {
public:
    // The service behind interface `T`: the one given, or the inert default.
    template <typename T>
    T& get() const
    {
        return static_cast<T&>(*m_services[appServiceIndex<T>]);
    }
    // Every service in its creation order.
    std::vector<const AppService*> inOrder() const;

private:
    friend class AppServiceFactories;
    std::array<std::unique_ptr<AppService>, appServiceCount> m_services;
};

// What the application gives in place of the inert defaults, by interface. A service nobody
// gives, or whose factory makes none, is its interface's default (the probe of this machine for
// permissions, inert stand-ins otherwise). The model calls the factories in the list's order.
class AppServiceFactories {
public:
    // Gives `make`'s service for interface `T`, in place of any given before.
    template <typename T, typename Make>
    requires std::convertible_to<std::invoke_result_t<Make&>, std::unique_ptr<T>>
    void give(Make make)
    {
        m_factories[appServiceIndex<T>] = [make = std::move(make)]() mutable {
            std::unique_ptr<T> made = make();
            return std::unique_ptr<AppService>(std::move(made));
        };
    }
    // Gives `make`'s service for `T` unless one was given already (a test's stand-in wins).
    template <typename T, typename Make>
    void giveUnlessGiven(Make make)
    {
        if (!has<T>())
            give<T>(std::move(make));
    }
    template <typename T>
    bool has() const
    {
        return static_cast<bool>(m_factories[appServiceIndex<T>]);
    }

    // The model's modal dialogs where its options give none (not one of the services);
    // without either, UnansweredAppModelDialogs.
    std::function<std::shared_ptr<AppModelDialogs>()> dialogs;

    AppServices create() const;

private:
    std::array<std::function<std::unique_ptr<AppService>()>, appServiceCount> m_factories;
};

} // namespace frambolt
