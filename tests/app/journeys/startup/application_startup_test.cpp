// The start-up decision: permission guide, recording bar or sign-in gate, taken once the
// first account state has settled. The account service is a stand-in that reports what the
// test tells it to; the permission probes are fixed per case.
#include "app/windows/shell/application_startup.h"

#include "app/flows/app_flows.h"
#include "app/model/app_model.h"
#include "app/windows/capture/capture_overlay_panel_manager.h"
#include "app/windows/menus/tray_menu.h"
#include "app/windows/shell/application_shell.h"

#include "app/support/app_model_test_support.h"
#include "app/support/model_and_flows.h"
#include "app/support/permission_shorthands.h"
#include "support/temp_home.h"

#include <QCoreApplication>
#include <QMenu>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

using Outcome = ApplicationStartup::Outcome;
using test::authorized;
using test::denied;
// Settings key that forces the permission guide. The tests write it to ask for the guide and read
// it back to see whether start-up asked for it.
const QString kForceShowKey = QStringLiteral("frambolt.permissions.setup.forceShow");

// Stands in for the recording bar, so a case can tell from a counter whether start-up showed it
// and how often.
class CountingOverlay final : public CaptureOverlayPanelManager {
public:
    void show() override { ++shows; }
    void hide() override {}
    // Follows the counter alone: hide() changes nothing, so the overlay counts as visible from the
    // first show() until a test sets shows back to 0.
    bool isVisible() const override { return shows > 0; }
    int shows = 0;
};

const FramboltAuthenticatedUser kUser{"uid-1", QStringLiteral("lee@example.test"), std::nullopt};

// Each case calls open() first, then plays account states through report() and reads the outcome
// and the counters.
class ApplicationStartupTest : public test::TempHomeTest {
protected:
    // Builds a fresh model and start-up and runs start-up as far as it gets without an account
    // state. May be called several times in one test, as the decision table does; decisions and
    // overlay.shows then carry over unless the test resets them.
    void open(PermissionSnapshot permissions = PermissionSnapshot::allAuthorized(),
              bool forceGuide = false)
    {
        AppModelOptions options =
            test::modelOptions(std::make_shared<MemorySecretStore>(), permissions);
        options.services.give<AuthStateSource>([this] {
            auto made = std::make_unique<SilentAuthStateSource>();
            // The raw pointer is taken before the move empties made. Ownership goes to the caller
            // of the factory, so source is usable only while that owner keeps the object.
            source = made.get();
            return std::unique_ptr<AuthStateSource>(std::move(made));
        });
        // Each case starts from settings of its own.
        options.storage.settings = SettingsStore::isolated();
        // Written before the options are moved into the model, so the flag is already there when
        // start-up looks.
        if (forceGuide)
            options.storage.settings->setValue(kForceShowKey, true);
        app = std::make_unique<test::ModelAndFlows>(std::move(options));
        model = &app->model();
        startup = std::make_unique<ApplicationStartup>(startupParts(app->model(), *app), overlay);
        // Connected before start-up runs, so that a decision taken at once is counted too.
        QObject::connect(startup.get(), &ApplicationStartup::decided, [this] { ++decisions; });
        mainWindowRequests = 0;
        QObject::connect(&app->accountGate(), &AccountGate::mainWindowRequested,
                         [this] { ++mainWindowRequests; });
        startup->performStartupIfNeeded();
        QCoreApplication::processEvents(); // the task starts on the next turn
    }
    // Needs open() first: source is null until the factory has run.
    void report(AuthStateUpdate update) { source->report(update); }

    std::unique_ptr<test::ModelAndFlows> app;

    AppModel* model = nullptr;
    std::unique_ptr<ApplicationStartup> startup;
    SilentAuthStateSource* source = nullptr;
    CountingOverlay overlay;
    int decisions = 0;
    int mainWindowRequests = 0;
};

TEST_F(ApplicationStartupTest, ForcedGuideOpensAtOnceWithoutWaitingForTheAccount)
{
    open(PermissionSnapshot::allAuthorized(), true);
    EXPECT_EQ(startup->outcome(), Outcome::permissionGuide);
    // Still loading, which shows that the guide did not wait for an account report.
    EXPECT_EQ(model->accountSession().authStatus().kind, FramboltAuthStatus::Kind::loading);
    EXPECT_TRUE(model->appLog().logs().first().endsWith("Showing permissions setup guide"));
    // The decision leaves the flag set; it does not use it up.
    EXPECT_TRUE(model->settingsStore().value(kForceShowKey).toBool());
    // The account settling later changes nothing.
    report({FramboltAuthStatus::signedIn(), kUser, FramboltUserProfile{}});
    EXPECT_EQ(decisions, 1);
    EXPECT_EQ(overlay.shows, 0);
}

TEST_F(ApplicationStartupTest, DecisionTable)
{
    struct Case {
        const char* name;
        PermissionSnapshot permissions;
        AuthStateUpdate settled;
        Outcome outcome;
    };
    // Signed in with a profile, which is what settles a signed-in account; without the profile the
    // decision stays pending.
    const AuthStateUpdate signedIn{FramboltAuthStatus::signedIn(), kUser, FramboltUserProfile{}};
    const AuthStateUpdate signedOut{FramboltAuthStatus::signedOut(), std::nullopt, std::nullopt};
    const AuthStateUpdate brokenConfiguration{
        FramboltAuthStatus::configurationError(
            "Firebase auth is not configured. Missing: API key."),
        std::nullopt, std::nullopt};
    // The permissions are given by position: here the second is denied, in noScreen the first.
    const PermissionSnapshot noAccessibility{authorized, denied, authorized, authorized};
    const PermissionSnapshot noScreen{denied, authorized, authorized, authorized};
    // The first two rows pair a missing permission with both account states, so the guide has to
    // win over either. The others grant everything, leaving the account to decide; a configuration
    // error leads to the gate just as signing out does.
    const std::vector<Case> cases = {
        {"missing accessibility, signed in", noAccessibility, signedIn, Outcome::permissionGuide},
        {"missing screen, signed out", noScreen, signedOut, Outcome::permissionGuide},
        {"signed in", PermissionSnapshot::allAuthorized(), signedIn, Outcome::recordingBar},
        {"signed out", PermissionSnapshot::allAuthorized(), signedOut, Outcome::signInGate},
        {"configuration error", PermissionSnapshot::allAuthorized(), brokenConfiguration,
         Outcome::signInGate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // open() does not reset these two, so without this the second row would start with one
        // decision already counted.
        overlay.shows = 0;
        decisions = 0;
        open(c.permissions);
        // Nothing is decided before the account settles, whatever the permissions.
        report({FramboltAuthStatus::loading(), std::nullopt, std::nullopt});
        EXPECT_EQ(startup->outcome(), Outcome::pending);
        EXPECT_EQ(mainWindowRequests, 0);

        report(c.settled);
        EXPECT_EQ(startup->outcome(), c.outcome);
        EXPECT_EQ(decisions, 1);
        // Exactly one show for the recording bar; for the guide and the gate the overlay must stay
        // untouched.
        EXPECT_EQ(overlay.shows, c.outcome == Outcome::recordingBar ? 1 : 0);
        EXPECT_EQ(app->accountGate().isAuthenticationGatePresented(),
                  c.outcome == Outcome::signInGate);
        EXPECT_FALSE(app->accountGate().pendingUsageIntent());
        // The settings started without the flag, so a true value here was written by start-up
        // itself when it chose the guide.
        EXPECT_EQ(model->settingsStore().value(kForceShowKey).toBool(),
                  c.outcome == Outcome::permissionGuide);
        // The guide and the gate each ask for the main window once, while the recording bar does
        // without it.
        EXPECT_EQ(mainWindowRequests, c.outcome == Outcome::recordingBar ? 0 : 1);
    }
}

TEST_F(ApplicationStartupTest, UnsettledAccountShowsNothingWhileMenusWork)
{
    open();
    report({FramboltAuthStatus::loading(), kUser, std::nullopt});
    report({FramboltAuthStatus::signedIn(), kUser, std::nullopt}); // profile never arrives
    // Several turns, so that a decision wrongly queued by either report would have run before the
    // checks.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(startup->outcome(), Outcome::pending);
    EXPECT_EQ(overlay.shows, 0);
    EXPECT_FALSE(app->accountGate().isAuthenticationGatePresented());
    EXPECT_EQ(mainWindowRequests, 0);

    // The menu still answers: "Show Logs" brings the logs panel.
    QMenu menu;
    MenuCommands commands;
    commands.showLogs = [this] { app->accountGate().showLogsWindow(); };
    buildTrayMenu(menu, menuState(app->model(), *app), commands);
    // Found by its visible text; the assertion below stops the test before a missing entry is
    // dereferenced.
    QAction* logs = nullptr;
    for (QAction* action : menu.actions())
        if (action->text() == "Show Logs")
            logs = action;
    ASSERT_NE(logs, nullptr);
    logs->trigger();
    EXPECT_TRUE(app->accountGate().isLogsWindowPresented());
    EXPECT_EQ(startup->outcome(), Outcome::pending);

    // Running start-up again does nothing more.
    startup->performStartupIfNeeded();
    // Gives a task queued by the second call its turn before the account settles, so a doubled
    // start-up would show up in the counts.
    QCoreApplication::processEvents();
    report({FramboltAuthStatus::signedIn(), kUser, FramboltUserProfile{}});
    // Nothing had been decided until the profile arrived, so the one decision and the one show
    // both come from this last report.
    EXPECT_EQ(decisions, 1);
    EXPECT_EQ(overlay.shows, 1);
}

} // namespace
} // namespace frambolt
