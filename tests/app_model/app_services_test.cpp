// The services by interface: what a caller gives replaces the default, a factory that makes
// nothing leaves the default, and the installation list's giveUnlessGiven never replaces a
// stand-in given before it.
#include "app/model/app_services.h"

#include <gtest/gtest.h>

#include <memory>

namespace frambolt {
namespace {

// Tests how registered factories become the services a caller later looks up by interface. A toast
// presenter with a tag acts as the probe: the tag tells which factory supplied it, and its
// isInert() of false sets it apart from the default. Both tests register on the factories first,
// call create() next, and only then fetch the service and cast it back to the probe type. A null
// cast means the default is in place.
class CountingToasts final : public ToastPresenter {
public:
    explicit CountingToasts(int tag) : tag(tag) {}
    bool isInert() const override { return false; }
    int tag;
};

TEST(AppServicesTest, AGivenServiceIsMadeOnceAndReachedByItsInterface)
{
    AppServiceFactories factories;
    int made = 0;
    factories.give<ToastPresenter>([&made] {
        ++made;
        return std::make_unique<CountingToasts>(1);
    });
    const AppServices services = factories.create();
    // Checked before the first get, so the count shows that create() itself runs the factory, not
    // a later lookup.
    EXPECT_EQ(made, 1);
    auto* toasts = dynamic_cast<CountingToasts*>(&services.get<ToastPresenter>());
    ASSERT_NE(toasts, nullptr);
    EXPECT_EQ(&services.get<ToastPresenter>(), toasts);
    // The ones nobody gave are their interfaces' defaults.
    EXPECT_TRUE(services.get<CameraRecorder>().isInert());
    EXPECT_TRUE(services.get<AuthStateSource>().isInert());
    EXPECT_FALSE(services.get<PermissionsProbe>().isInert()); // this machine's probes
}

TEST(AppServicesTest, WhatIsGivenFirstOrLastWinsAsTheCallSays)
{
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas in the table capture nothing; one
        // with a capture would not convert.
        void (*give)(AppServiceFactories&);
        int tag; // of the service made; 0: the inert default
    };
    const Case cases[] = {
        {"a later give replaces",
         [](AppServiceFactories& f) {
             f.give<ToastPresenter>([] { return std::make_unique<CountingToasts>(1); });
             f.give<ToastPresenter>([] { return std::make_unique<CountingToasts>(2); });
         },
         2},
        {"giveUnlessGiven keeps a stand-in",
         [](AppServiceFactories& f) {
             f.give<ToastPresenter>([] { return std::make_unique<CountingToasts>(1); });
             f.giveUnlessGiven<ToastPresenter>([] { return std::make_unique<CountingToasts>(2); });
         },
         1},
        {"giveUnlessGiven gives where none was",
         [](AppServiceFactories& f) {
             f.giveUnlessGiven<ToastPresenter>([] { return std::make_unique<CountingToasts>(2); });
         },
         2},
        {"a factory that makes none leaves the default",
         [](AppServiceFactories& f) {
             f.give<ToastPresenter>([] { return std::unique_ptr<CountingToasts>(); });
         },
         0},
    };
    for (const Case& c : cases) {
        AppServiceFactories factories;
        c.give(factories);
        // Holds for the factory that makes none as well: has tells that a factory was given, not
        // that it yields a service.
        EXPECT_TRUE(factories.has<ToastPresenter>()) << c.name;
        EXPECT_FALSE(factories.has<CameraRecorder>()) << c.name;
        const AppServices services = factories.create();
        auto* toasts = dynamic_cast<CountingToasts*>(&services.get<ToastPresenter>());
        // A failed cast reads as 0, a tag no factory here uses, so 0 can only mean the default.
        EXPECT_EQ(toasts ? toasts->tag : 0, c.tag) << c.name;
        if (!toasts) {
            EXPECT_TRUE(services.get<ToastPresenter>().isInert()) << c.name;
        }
    }
}

} // namespace
} // namespace frambolt
