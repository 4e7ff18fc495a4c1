// How the app model applies the account service's reports, releases the callers that wait
// for the first settled state, and runs the action that the sign-in gate interrupted.
#include "app/flows/app_flows.h"
#include "app/model/app_model.h"
#include "app/windows/capture/capture_overlay_panel_manager.h"

#include "app/support/app_model_test_support.h"
#include "app/support/model_and_flows.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace frambolt {
namespace {

using AuthKind = FramboltAuthStatus::Kind;

// Counts the recording bar's appearances.
class ShowCountingOverlay final : public CaptureOverlayPanelManager {
public:
    // Counts each call even when the bar is already visible, so a test can tell a repeated show
    // from a single one. Hiding leaves the count alone.
    void show() override
    {
        ++shows;
        m_visible = true;
    }
    void hide() override { m_visible = false; }
    bool isVisible() const override { return m_visible; }
    int shows = 0;

private:
    bool m_visible = false;
};

// The e-mail address is what the log shows for this user, and the id is what the usage observation
// is started with.
const FramboltAuthenticatedUser kAda{"uid-7", QStringLiteral("ada@example.test"), std::nullopt};

// Names a user although the session is not settled yet, so the tests can show that a known user
// alone does not count as signed in.
AuthStateUpdate loading()
{
    return {FramboltAuthStatus::loading(), kAda, std::nullopt};
}
AuthStateUpdate signedOut()
{
    return {FramboltAuthStatus::signedOut(), std::nullopt, std::nullopt};
}
// The step between signing in and having the profile. The model still treats it as unsettled:
// waiters stay waiting and the usage observation is not started.
AuthStateUpdate signedInWithoutProfile()
{
    return {FramboltAuthStatus::signedIn(), kAda, std::nullopt};
}
// A default profile is enough to complete the sign-in; what matters is that one is present, not
// what it contains.
AuthStateUpdate signedIn()
{
    return {FramboltAuthStatus::signedIn(), kAda, FramboltUserProfile{}};
}
AuthStateUpdate configurationError(const QString& message)
{
    return {FramboltAuthStatus::configurationError(message), std::nullopt, std::nullopt};
}

// The captures the gate resumed, in the order it asked for them.
struct ResumedCaptures {
    // Kept as a list so that a test can check both how often a selection was asked for and with
    // which mode.
    std::vector<CaptureMode> selections;
    int recordings = 0;
    int screenshots = 0;
};

// Connects to the gate's signals before the test triggers anything. Each connection holds its own
// share of the counters, so they stay valid for as long as the gate can still emit, whatever
// happens to the caller's copy.
std::shared_ptr<ResumedCaptures> countResumedCaptures(AccountGate& gate)
{
    auto counted = std::make_shared<ResumedCaptures>();
    QObject::connect(&gate, &AccountGate::captureSelectionRequested,
                     [counted](CaptureMode mode) { counted->selections.push_back(mode); });
    QObject::connect(&gate, &AccountGate::recordingRequested, [counted] { ++counted->recordings; });
    QObject::connect(&gate, &AccountGate::screenshotRequested,
                     [counted] { ++counted->screenshots; });
    return counted;
}

class AppModelAuthStateTest : public test::TempHomeTest {
protected:
    // Builds a model whose account reports come from the test. The factory hands ownership to the
    // model and keeps a plain pointer in `source`, so the test can send reports through it.
    test::ModelAndFlows start()
    {
        AppModelOptions options = test::modelOptions(std::make_shared<MemorySecretStore>());
        options.services.give<AuthStateSource>([this] {
            auto made = std::make_unique<SilentAuthStateSource>();
            source = made.get();
            return std::unique_ptr<AuthStateSource>(std::move(made));
        });
        return test::ModelAndFlows(std::move(options));
    }
    // The object that the model itself uses, so its counters show what the model did and values
    // delivered through it reach the model.
    AIUsageObservation& usage(AppModel& model)
    {
        return model.services().get<AIUsageObservation>();
    }
    ReleaseObservation& releases(AppModel& model)
    {
        return model.services().get<ReleaseObservation>();
    }
    // The sign-in window's success, with the counting overlay as the recording bar.
    void signInSucceeded(AppFlows& flows)
    {
        // The callback is the fallback: the gate calls it when no other action is remembered, or
        // when the remembered action is to show the bar.
        flows.accountGate().handleSuccessfulAuthentication([&] { overlay.show(); });
    }

    // Not owned. It points into the model made by the latest start() and is valid only while that
    // model lives.
    SilentAuthStateSource* source = nullptr;
    ShowCountingOverlay overlay;
};

TEST_F(AppModelAuthStateTest, WaitersResumeInOrderOnlyOnTheFirstSettledState)
{
    const std::vector<std::pair<const char*, AuthStateUpdate>> settled = {
        {"signed out", signedOut()},
        {"configuration error", configurationError("Firebase auth is not configured.")},
        {"signed in with profile", signedIn()},
    };
    for (const auto& [name, state] : settled) {
        SCOPED_TRACE(name);
        // A new model for each state, because the first settled state can be reached only once per
        // model. The assignment in start() also moves `source` to the new model.
        auto model = start();
        std::vector<int> resumed;
        model->accountSession().waitForInitialAuthStateResolution([&] { resumed.push_back(1); });
        model->accountSession().waitForInitialAuthStateResolution([&] { resumed.push_back(2); });

        // Neither report settles the session: one is still loading, and the other has a user but
        // lacks the profile.
        source->report(loading());
        source->report(signedInWithoutProfile());
        EXPECT_TRUE(resumed.empty());
        EXPECT_FALSE(model->accountSession().hasResolvedInitialAuthState());

        source->report(state);
        // Both callbacks have run by the time report() returns, in the order in which they were
        // registered.
        EXPECT_EQ(resumed, (std::vector<int>{1, 2}));

        // Later reports never make anyone wait again; late callers return at once.
        source->report(loading());
        // The session is loading again at this point, yet the callback runs inside the call,
        // because the first settled state has already been seen.
        model->accountSession().waitForInitialAuthStateResolution([&] { resumed.push_back(3); });
        EXPECT_EQ(resumed, (std::vector<int>{1, 2, 3}));
    }
}

TEST_F(AppModelAuthStateTest, EachReportLogsItsLineOnce)
{
    auto model = start();
    // Remembers the log's length so that lines written while the model was starting are left out.
    const qsizetype before = model->appLog().logs().size();
    const auto newLines = [&] {
        // New lines stand at the front of the log. With 3 lines before and 5 now, the first 2 are
        // taken, the part up to "] " is cut from each, and the list is reversed so that it reads
        // from oldest to newest.
        QStringList lines = model->appLog().logs().mid(0, model->appLog().logs().size() - before);
        for (QString& line : lines)
            line = line.mid(line.indexOf("] ") + 2);
        std::reverse(lines.begin(), lines.end());
        return lines;
    };

    source->report(loading()); // the first report, already loading: nothing
    source->report(signedOut());
    source->report(signedOut()); // repeated: once
    source->report(signedInWithoutProfile());
    source->report(signedIn());
    source->report(loading());
    source->report(loading()); // repeated: once
    source->report(configurationError("Missing: API key."));
    // A user without an e-mail address is named by the id instead.
    source->report({FramboltAuthStatus::signedIn(),
                    FramboltAuthenticatedUser{"uid-9", std::nullopt, std::nullopt},
                    FramboltUserProfile{}});
    // Nine reports give six lines: the opening loading report and the two repeats add nothing.
    EXPECT_EQ(newLines(),
              (QStringList{"Frambolt account signed out", "Loading Frambolt account plan",
                           "Frambolt account ready: ada@example.test",
                           "Resolving Frambolt account session",
                           "Authentication configuration issue: Missing: API key.",
                           "Frambolt account ready: uid-9"}));
}

TEST_F(AppModelAuthStateTest, ReportsStartAndStopTheUsageAndReleaseObservations)
{
    auto model = start();
    // The gate is opened first so that the test can see which report closes it.
    model.flows().accountGate().presentAuthenticationGate(std::nullopt);

    source->report(signedInWithoutProfile());
    // Without a profile the model asks for a stop even though nothing has been started yet, and
    // the gate stays open.
    EXPECT_EQ(usage(*model).stops, 1);
    EXPECT_EQ(usage(*model).starts, 0);
    EXPECT_TRUE(model.flows().accountGate().isAuthenticationGatePresented());

    source->report(signedIn());
    // The profile completes the sign-in: usage is observed for this user's id, the release list
    // with a limit of 12, and the gate closes by itself.
    EXPECT_EQ(usage(*model).observedUserID, "uid-7");
    EXPECT_EQ(releases(*model).observedLimit, 12);
    EXPECT_FALSE(model.flows().accountGate().isAuthenticationGatePresented());

    usage(*model).deliver({1200, 50'000});
    EXPECT_EQ(model->accountSession().aiUsageSummary(), (FramboltAIUsageSummary{1200, 50'000}));
    releases(*model).deliver({{"r2", "1.2.0", 12}, {"r1", "1.1.0", 11}});
    EXPECT_EQ(model->appUpdates().recentAppReleases().size(), 2u);
    // The first entry of the delivered list, which also has the higher number of the two, 12
    // against 11.
    EXPECT_EQ(model->appUpdates().latestPublishedRelease()->id, "r2");

    // Signed out by the service: the published usage goes, the observations stay.
    source->report(signedOut());
    EXPECT_FALSE(model->accountSession().aiUsageSummary());
    EXPECT_TRUE(usage(*model).observedUserID);
    EXPECT_TRUE(releases(*model).observedLimit);

    // A configuration problem stops the release list.
    source->report(configurationError("Missing: App ID."));
    // An empty value means that the observation was stopped. The releases already published are
    // cleared with it, so no old list stays on show.
    EXPECT_FALSE(releases(*model).observedLimit);
    EXPECT_TRUE(model->appUpdates().recentAppReleases().empty());
    EXPECT_FALSE(model->appUpdates().latestPublishedRelease());
}

TEST_F(AppModelAuthStateTest, PreviewConfigurationIssueStopsTheReleaseObservationWhenSignedIn)
{
    AppModelOptions options = test::modelOptions(std::make_shared<MemorySecretStore>());
    // This model does not go through start(), so `source` is not set here and the sign-in is
    // applied directly to the account session.
    options.previewMode = true;
    options.previewAuthConfigurationIssue = QStringLiteral("Preview configuration issue");
    test::ModelAndFlows preview(std::move(options));
    preview->accountSession().applyAuthenticatedResult(kAda, FramboltUserProfile{});
    EXPECT_EQ(preview->accountSession().authStatus().kind, AuthKind::signedIn);
    // The issue holds back only the release list: a stop is asked for in place of a start, while
    // usage is observed as for any signed-in user.
    EXPECT_EQ(releases(*preview).starts, 0);
    EXPECT_EQ(releases(*preview).stops, 1);
    EXPECT_EQ(usage(*preview).observedUserID, "uid-7");
}

TEST_F(AppModelAuthStateTest, AppliedSignInPublishesWithoutClosingTheGateOrLogging)
{
    auto model = start();
    source->report(signedOut());
    model.flows().accountGate().presentAuthenticationGate(std::nullopt);
    // Taken after the gate is opened, so that only lines added by the applied sign-in would change
    // the count.
    const qsizetype lines = model->appLog().logs().size();
    // Applied without a profile and still enough to start the usage observation, unlike a report
    // from the service with a user but no profile, which stops it.
    model->accountSession().applyAuthenticatedResult(kAda, std::nullopt);
    EXPECT_TRUE(model->accountSession().hasAuthenticatedSession());
    EXPECT_TRUE(model.flows().accountGate().isAuthenticationGatePresented());
    EXPECT_EQ(model->appLog().logs().size(), lines);
    EXPECT_EQ(usage(*model).observedUserID, "uid-7");
}

TEST_F(AppModelAuthStateTest, GateRunsTheRememberedActionExactlyOnceAfterSignIn)
{
    auto model = start();
    source->report(signedOut());
    const auto resumed = countResumedCaptures(model.flows().accountGate());
    // Looks for the recording flow's own log line. This checks that the flow acted on the gate's
    // signal, while the counters above only show that the signal was sent.
    const auto selectionsStarted = [&] {
        return model->appLog().logs().filter("Selecting region capture target").size();
    };

    model.flows().accountGate().presentAuthenticationGate(
        PendingUsageIntent{PendingUsageIntent::OpenLastProject{}});
    // A later gate with an action replaces it; one without keeps it.
    model.flows().accountGate().presentAuthenticationGate(
        PendingUsageIntent{PendingUsageIntent::SelectCaptureMode{CaptureMode::region}});
    // Three gates in a row leave one remembered action, the region selection: the second replaced
    // the first, and this one, having none, changes nothing.
    model.flows().accountGate().presentAuthenticationGate(std::nullopt);

    // Still signed out: the gate comes back and the action waits.
    signInSucceeded(model.flows());
    // Success from the sign-in window is not enough while the session is signed out. Keeping the
    // action here is what lets the next attempt run it.
    EXPECT_TRUE(model.flows().accountGate().isAuthenticationGatePresented());
    EXPECT_TRUE(model.flows().accountGate().pendingUsageIntent());
    EXPECT_TRUE(resumed->selections.empty());

    source->report(signedIn());
    signInSucceeded(model.flows());
    EXPECT_EQ(resumed->selections, (std::vector<CaptureMode>{CaptureMode::region}));
    // The recording flow starts the selection it was asked for.
    EXPECT_EQ(selectionsStarted(), 1);
    // The resumed action takes the place of the recording bar, so the fallback was not called.
    EXPECT_EQ(overlay.shows, 0);
    EXPECT_FALSE(model.flows().accountGate().isAuthenticationGatePresented());

    // Once only: the next success shows the recording bar.
    signInSucceeded(model.flows());
    EXPECT_EQ(resumed->selections.size(), 1u);
    EXPECT_EQ(selectionsStarted(), 1);
    EXPECT_EQ(overlay.shows, 1);
}

TEST_F(AppModelAuthStateTest, DismissingTheGateDropsTheRememberedAction)
{
    auto model = start();
    source->report(signedOut());
    const auto resumed = countResumedCaptures(model.flows().accountGate());
    // The logs window is opened first because presenting the gate has to close it, which is
    // checked right after.
    model.flows().accountGate().showLogsWindow();
    model.flows().accountGate().presentAuthenticationGate(
        PendingUsageIntent{PendingUsageIntent::CaptureScreenshot{}});
    EXPECT_FALSE(model.flows().accountGate().isLogsWindowPresented());
    model.flows().accountGate().dismissAuthenticationGate();
    EXPECT_FALSE(model.flows().accountGate().pendingUsageIntent());

    source->report(signedIn());
    signInSucceeded(model.flows());
    EXPECT_EQ(resumed->screenshots, 0);
    // With the action forgotten, this sign-in is an ordinary one and ends in showing the recording
    // bar.
    EXPECT_EQ(overlay.shows, 1);
}

TEST_F(AppModelAuthStateTest, EachRememberedActionResumesItsOwnWay)
{
    auto model = start();
    // Signed in from the start, so each success below goes straight to its action and the gate
    // does not come back.
    source->report(signedIn());
    const auto resumed = countResumedCaptures(model.flows().accountGate());
    QList<QUrl> opened;
    int panels = 0, lastProjects = 0;
    QObject::connect(&model.flows().accountGate(), &AccountGate::openExternalRequested,
                     [&](const QList<QUrl>& urls) { opened = urls; });
    QObject::connect(&model.flows().accountGate(), &AccountGate::openProjectPanelRequested,
                     [&] { ++panels; });
    QObject::connect(&model.flows().accountGate(), &AccountGate::openLastProjectRequested,
                     [&] { ++lastProjects; });
    // One full round for one action: the gate remembers it, and the success that follows runs it
    // and leaves the gate empty for the next round.
    const auto resume = [&](PendingUsageIntent intent) {
        model.flows().accountGate().presentAuthenticationGate(intent);
        signInSucceeded(model.flows());
    };

    resume({PendingUsageIntent::StartRecording{CaptureMode::display}});
    // The mode travels through the preferences: the recording signal carries none, so it has to be
    // stored there for the recording to use it.
    EXPECT_EQ(model->preferences().capturePreferences().captureMode, CaptureMode::display);
    EXPECT_EQ(resumed->recordings, 1);
    resume({PendingUsageIntent::CaptureScreenshot{}});
    EXPECT_EQ(resumed->screenshots, 1);
    const QUrl file = QUrl::fromLocalFile("/tmp/a.zel");
    resume({PendingUsageIntent::OpenExternal{{file}}});
    EXPECT_EQ(opened, QList<QUrl>{file});
    resume({PendingUsageIntent::OpenProjectPanel{}});
    resume({PendingUsageIntent::OpenLastProject{}});
    EXPECT_EQ(panels, 1);
    EXPECT_EQ(lastProjects, 1);
    resume({PendingUsageIntent::ShowOverlay{}});
    // Showing the bar uses the same callback as a success with nothing remembered. The total of 1
    // also proves that the five actions before it did not show the bar.
    EXPECT_EQ(overlay.shows, 1);
}

TEST_F(AppModelAuthStateTest, CodeAndUserAdministrationWindowsExplainWhyTheyCannotOpen)
{
    auto model = start();
    // The function passed in answers whether a project is open. With false the window is replaced
    // by an alert.
    model->showCodeWindow([] { return false; });
    ASSERT_TRUE(model->activeAlert());
    EXPECT_EQ(model->activeAlert()->title, "No Project Open");
    EXPECT_EQ(model->activeAlert()->message,
              "Open a Frambolt project before showing its source code.");
    // Cleared by hand, so that an alert found after the next call could only come from that call.
    model->setActiveAlert(std::nullopt);
    model->showCodeWindow([] { return true; });
    EXPECT_FALSE(model->activeAlert());

    int opened = 0;
    source->report(signedIn());
    model.flows().accountGate().showManageUsersWindow([&] { ++opened; });
    // A signed-in user with a default profile has no admin role, so the callback that would open
    // the window is not run.
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(model->activeAlert()->title, "Admin Access Required");
    EXPECT_EQ(model->activeAlert()->message,
              "Sign in with an admin account to manage Frambolt users.");
    FramboltUserProfile admin;
    // The blanks and the capital letter are deliberate: the role is compared without them, and an
    // owner counts as an admin.
    admin.role = QStringLiteral(" Owner ");
    source->report({FramboltAuthStatus::signedIn(), kAda, admin});
    model.flows().accountGate().showManageUsersWindow([&] { ++opened; });
    EXPECT_EQ(opened, 1);
}

} // namespace
} // namespace frambolt
