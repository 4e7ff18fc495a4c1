// The user administration window on the real application model, reading 340 accounts from
// tests/support/fake_document_server (the document database has no emulator that runs offline
// here). The server refuses the administrator's bearer token when a test says so, as the
// database's rules refuse a caller without the rights.
#include "app/windows/account/manage_users_detail_pane.h"
#include "app/windows/account/manage_users_session.h"
#include "app/windows/account/manage_users_window.h"
#include "app/windows/account/segmented_picker.h"
#include "app/model/app_model.h"
#include "app/services/cloud_ai_usage_observation.h"
#include "app/windows/shell/window_navigator.h"
#include "cloud/document_client.h"

#include "app/support/app_model_test_support.h"
#include "support/event_loop_waits.h"
#include "support/fake_document_server.h"
#include "support/temp_home.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkReply>
#include <QListView>
#include <QPushButton>
#include <QKeyEvent>
#include <QToolButton>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

namespace dv = docvalue;

// Turns the event loop even when no folder is set, so a test takes the same course with and
// without pictures.
void saveManageUsersShot(QWidget& widget, const QString& name)
{
    const QString dir = qEnvironmentVariable("FRAMBOLT_SCREENSHOT_DIR");
    // Layouts settle on the event loop, nested ones over several turns; the picture shows
    // them settled.
    for (int turn = 0; turn < 4; ++turn)
        QCoreApplication::processEvents();
    if (!dir.isEmpty())
        widget.grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

// Types into the field as the keyboard does, then presses Return.
void typeAndReturn(QLineEdit& field, const QString& text)
{
    for (const QChar c : text) {
        // The field inserts the event's text, so a key code of 0 is enough and capitals need no
        // Shift. sendEvent returns after the event is handled, which allows an event on the stack.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(&field, &press);
    }
    QKeyEvent ret(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&field, &ret);
}

QString userID(int i)
{
    // Pads to three digits, so 7 gives "user-007" and the order of the ids is the order of the
    // numbers.
    return QStringLiteral("user-%1").arg(i, 3, 10, QLatin1Char('0'));
}

QStringList shownIDs(const std::vector<FramboltManagedUser>& users)
{
    QStringList out;
    for (const auto& u : users)
        out << u.id;
    return out;
}

// Holds the fake server, its clients and the navigator for one test, and makes a model that reads
// through them. The usual course is seed(), start(), signIn(), open(), then waiting until the
// session has settled, since the window's reads finish on the event loop.
class ManageUsersWindowTest : public test::TempHomeTest {
protected:
    // The lookup returns the fixture's own client or, with configured false, null. The model must
    // therefore be gone before the fixture is.
    std::unique_ptr<AppModel> start(bool configured = true)
    {
        AppModelOptions options = test::modelOptions(std::make_shared<MemorySecretStore>());
        options.services.give<AuthStateSource>([this] {
            auto made = std::make_unique<SilentAuthStateSource>();
            // Kept as a plain pointer for signIn(); the model's options pass on the ownership. A
            // later start() makes it point to the newer source.
            source = made.get();
            return std::unique_ptr<AuthStateSource>(std::move(made));
        });
        options.services.give<AIUsageObservation>([this, configured] {
            return std::unique_ptr<AIUsageObservation>(std::make_unique<CloudAIUsageObservation>(
                [this, configured] { return configured ? &documents : nullptr; }));
        });
        return std::make_unique<AppModel>(std::move(options));
    }
    // Call it after start(), which sets source. The id "uid-staff" is not among the seeded
    // accounts, so this user's own requests can be told apart by their path.
    void signIn(bool admin)
    {
        FramboltUserProfile profile;
        profile.isAdminFlag = admin;
        source->report(
            {FramboltAuthStatus::signedIn(),
             FramboltAuthenticatedUser{"uid-staff", QStringLiteral("staff@x.org"), std::nullopt},
             profile});
    }
    // 340 accounts, one an hour, the newest (user-339) 61 hours old. Pro: the 12 accounts
    // 290-301 among the newest 50 and 18 old ones; Pro+: 100-109; the rest free.
    void seed()
    {
        // Account i is 61 + (339 - i) hours old. The newest 50 therefore reach back to user-290 at
        // 110 hours: within a week of 168 hours, but none from today.
        const QDateTime newest = QDateTime::currentDateTimeUtc().addSecs(-61 * 3600);
        for (int i = 0; i < 340; ++i) {
            QString plan = QStringLiteral("free");
            // The 12 accounts from 290 to 301 and the 18 below 18 make 30 Pro; with 10 Pro+ that
            // leaves 300 free.
            if ((i >= 290 && i < 302) || i < 18)
                plan = QStringLiteral("pro");
            else if (i >= 100 && i < 110)
                plan = QStringLiteral("pro_plus");
            nlohmann::json fields{{"email", dv::text(userID(i) + QStringLiteral("@example.org"))},
                                  {"displayName", dv::text(QStringLiteral("Member %1").arg(i))},
                                  {"createdAt", dv::timestamp(newest.addSecs(-3600 * (339 - i)))},
                                  {"subscriptionPlan", dv::text(plan)}};
            // This account has both the administrator flag and another role text, to show which
            // one the detail pane prefers.
            if (i == 338) {
                fields["isAdmin"] = dv::boolean(true);
                fields["role"] = dv::text(QStringLiteral("editor"));
            }
            server.put(("users/" + userID(i)).toStdString(), fields);
        }
    }
    // The token count is derived from the two totals, so an event cannot contradict itself: 1200
    // and 1450 give 250. Events share nearly the same time, so tests should not rely on their
    // order.
    void putEvent(const QString& user, const std::string& id, std::int64_t before,
                  std::int64_t after)
    {
        server.put("Usage/" + user.toStdString() + "/events/" + id,
                   {{"kind", dv::text(QStringLiteral("usage_increment"))},
                    {"bucketLabel", dv::text(QStringLiteral("Captions"))},
                    {"tokenCount", dv::integer(after - before)},
                    {"totalTokensBefore", dv::integer(before)},
                    {"totalTokensAfter", dv::integer(after)},
                    {"createdAt", dv::timestamp(QDateTime::currentDateTimeUtc().addSecs(-60))}});
    }
    // Keeps the window in the fixture for the pictures. The result is null if the window holds no
    // such view.
    FramboltManageUsersWindowView* open(AppModel& model)
    {
        window = navigator.openManageUsersWindow(model);
        return window->findChild<FramboltManageUsersWindowView*>();
    }
    // Covers the account list, a plan being saved and the usage log, but not the plan totals. A
    // test that needs those waits for totalPlanCounts() as well.
    static bool settled(const ManageUsersSession& s)
    {
        return !s.isLoading() && !s.isSavingPlan() && !s.isUsageLogLoading();
    }
    template <class T>
    static T* child(QWidget& root, const char* name)
    {
        return root.findChild<T*>(QString::fromLatin1(name));
    }
    // Gives an empty string for a missing or hidden label, so comparing with a text also checks
    // that the label can be seen.
    static QString shownText(QWidget& root, const char* name)
    {
        QLabel* label = child<QLabel>(root, name);
        return label && label->isVisible() ? label->text() : QString();
    }
    // Counts since the server started and matches any part of the path. Compare with an earlier
    // count to judge a single step.
    int requestsMatching(const std::string& method, const std::string& part) const
    {
        int n = 0;
        for (const auto& r : server.requests())
            n += r.method == method && r.path.find(part) != std::string::npos ? 1 : 0;
        return n;
    }

    // The document client uses the server's host and the HTTP client, so these two come first.
    test::FakeDocumentServer server;
    HttpClient http;
    // Hands out a fixed token at once. The refusal test passes the same text to denyBearer, so the
    // two must stay equal.
    DocumentClient documents{http, "demo-frambolt", server.host(),
                             [](auto use) { use(QStringLiteral("admin-token")); }};
    SilentAuthStateSource* source = nullptr;
    WindowNavigator navigator{[](const EditorSession&) { return nullptr; }};
    QWidget* window = nullptr;
};

TEST_F(ManageUsersWindowTest, AnAdministratorFiltersCountsAndChangesAPlan)
{
    seed();
    putEvent(userID(338), "e1", 1200, 1450);
    auto model = start();
    signIn(true);
    auto* view = open(*model);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(window->size(), QSize(960, 680));
    ManageUsersSession& s = view->session();
    // The totals arrive on their own, so a settled session alone would not guarantee them here.
    ASSERT_TRUE(test::waitFor([&] { return settled(s) && s.totalPlanCounts(); }, 20'000));
    ASSERT_FALSE(s.errorMessage()) << s.errorMessage()->toStdString();

    // The newest 50, the newest selected, the totals on the plan segments.
    auto* users = child<QListView>(*view, "users");
    EXPECT_EQ(users->model()->rowCount(), 50);
    EXPECT_EQ(s.selectedUser()->id, userID(339));
    // The fields are total, free, Pro and Pro+, in that order.
    EXPECT_EQ(*s.totalPlanCounts(), (FramboltManagedUserPlanCounts{340, 300, 30, 10}));
    auto* planFilter = child<SegmentedPicker>(*view, "planFilter");
    EXPECT_EQ(planFilter->titles(), QStringList({"All 340", "Free 300", "Pro 30", "Pro+ 10"}));
    EXPECT_EQ(shownText(*view, "userCount"), "50 / 340");
    saveManageUsersShot(*window, QStringLiteral("admin-manage-users"));

    // "Pro" keeps the page's 12 and moves the selection to the first of them; "n / total" only
    // for all-time accounts.
    emit planFilter->chosen(2);
    // The signal carries the segment's index counted from 0, so 2 is "Pro" in All, Free, Pro,
    // Pro+.
    EXPECT_EQ(users->model()->rowCount(), 12);
    // The Pro accounts on the page are 290 to 301, and the newest has the highest number.
    EXPECT_EQ(s.selectedUser()->id, userID(301));
    EXPECT_EQ(shownText(*view, "userCount"), "12 / 30");
    // The 12 accounts are at most 110 hours old, so the week keeps them; what changes is that the
    // total is no longer shown.
    emit child<SegmentedPicker>(*view, "dateFilter")->chosen(1); // Week
    EXPECT_EQ(shownText(*view, "userCount"), "12");
    emit child<SegmentedPicker>(*view, "dateFilter")->chosen(3);
    ASSERT_TRUE(test::waitFor([&] { return settled(s); }, 20'000));

    // Pro+ for the newest free account while "Free" shows: it leaves the list, the next one is
    // selected, the banner names it, the totals follow.
    emit planFilter->chosen(1);
    // The steps below build on user-339 being selected, so another selection ends the test.
    ASSERT_EQ(s.selectedUser()->id, userID(339));
    auto* save = child<QPushButton>(*view, "savePlan");
    EXPECT_FALSE(save->isEnabled()); // the plan it already has
    // This picker has no "All" segment, so its indexes are one lower than the filter's: 0 is Free,
    // 1 Pro, 2 Pro+.
    emit child<SegmentedPicker>(*view, "planPicker")->chosen(2);
    ASSERT_TRUE(save->isEnabled());
    save->click();
    // Read before the event loop turns again, while the save is still under way.
    EXPECT_EQ(save->text(), "Saving Plan");
    ASSERT_TRUE(test::waitFor([&] { return settled(s); }, 20'000));
    // user-338 is free too, so it is the next row under the "Free" filter.
    EXPECT_EQ(s.selectedUser()->id, userID(338));
    EXPECT_FALSE(shownIDs(s.filteredUsers()).contains(userID(339)));
    EXPECT_EQ(shownText(*view, "banner"), "Updated user-339@example.org to Pro+.");
    // One account moved: free goes from 300 to 299 and Pro+ from 10 to 11, while the total and Pro
    // stay.
    EXPECT_EQ(*s.totalPlanCounts(), (FramboltManagedUserPlanCounts{340, 299, 30, 11}));
    // The draft belongs to the new selection, not to the plan that was just saved.
    EXPECT_EQ(s.planDraft(), FramboltSubscriptionPlanOption::free);

    // The detail pane shows the selected administrator's role and events.
    ASSERT_TRUE(test::waitFor([&] { return settled(s); }, 20'000));
    // The administrator flag wins over the stored role "editor".
    EXPECT_EQ(shownText(*view, "Role"), "Admin");
    EXPECT_EQ(child<QListView>(*view, "usageLog")->model()->rowCount(), 1);
    saveManageUsersShot(*window, QStringLiteral("admin-manage-users-saved"));

    // The database refuses this caller from now on: the banner shows the refusal and nothing
    // is written.
    server.denyBearer("admin-token");
    // Both the number of commits and the stored fields are kept, so a write would show up even if
    // it left the plan unchanged.
    const auto commitsBefore = server.commits().size();
    const auto stored = server.fields("users/" + userID(338).toStdString());
    // Pro differs from the stored plan, which enables the button; click() does nothing on a
    // disabled one.
    emit child<SegmentedPicker>(*view, "planPicker")->chosen(1);
    save->click();
    ASSERT_TRUE(test::waitFor([&] { return settled(s); }, 20'000));
    // Stops the test before the missing message would be dereferenced.
    ASSERT_TRUE(s.errorMessage());
    EXPECT_EQ(shownText(*view, "banner"), *s.errorMessage());
    EXPECT_EQ(server.commits().size(), commitsBefore);
    EXPECT_EQ(server.fields("users/" + userID(338).toStdString()), stored);
    EXPECT_EQ(s.planDraft(), FramboltSubscriptionPlanOption::pro); // kept for a retry
    saveManageUsersShot(*window, QStringLiteral("admin-manage-users-refused"));
}

TEST_F(ManageUsersWindowTest, SearchAndClearSearch)
{
    seed();
    // At 300 days this account is older than the seeded ones, whose oldest is 400 hours old. It is
    // not on the first page and has to be found by the search.
    server.put("users/alice-id",
               {{"email", dv::text(QStringLiteral("alice@x.org"))},
                {"createdAt", dv::timestamp(QDateTime::currentDateTimeUtc().addDays(-300))}});
    auto model = start();
    signIn(true);
    auto* view = open(*model);
    ManageUsersSession& s = view->session();
    ASSERT_TRUE(test::waitFor([&] { return settled(s) && s.totalPlanCounts(); }, 20'000));
    // Taken after the totals have arrived, so the count includes the queries made for them.
    const int countQueries = requestsMatching("POST", ":runAggregationQuery");

    // Return searches; capitals find the lower-case address by its prefix.
    auto* search = child<QLineEdit>(*view, "search");
    typeAndReturn(*search, QStringLiteral("ALICE@"));
    ASSERT_TRUE(test::waitFor([&] { return settled(s); }, 20'000));
    EXPECT_EQ(shownIDs(s.filteredUsers()), QStringList{"alice-id"});
    // With a search text the total is left out, even for all plans and dates.
    EXPECT_EQ(shownText(*view, "userCount"), "1");

    // Text that cannot be one document ID is never read as a path; nothing matches.
    search->clear();
    // The keys insert at the cursor, so the earlier search text had to be cleared first.
    typeAndReturn(*search, QStringLiteral("a/../b"));
    ASSERT_TRUE(test::waitFor([&] { return settled(s); }, 20'000));
    // This counts from the start of the test, and "/users/a" also matches a longer id that begins
    // with a. The first search must therefore not have made such a read either.
    EXPECT_EQ(requestsMatching("GET", "/users/a"), 0);
    EXPECT_TRUE(child<QWidget>(*view, "emptyUsers")->isVisible());
    // An empty list leaves no selection, not the previous user.
    EXPECT_EQ(s.selectedUser(), std::nullopt);

    // The clear button loads the newest accounts again without counting anew.
    child<QToolButton>(*view, "clearSearch")->click();
    ASSERT_TRUE(test::waitFor([&] { return settled(s); }, 20'000));
    EXPECT_EQ(s.filteredUsers().size(), 50u);
    EXPECT_TRUE(search->text().isEmpty());
    // An equal count shows that the totals were kept through both searches and the reload.
    EXPECT_EQ(requestsMatching("POST", ":runAggregationQuery"), countQueries);
}

TEST_F(ManageUsersWindowTest, OnlyTheNewestSelectionsEventsAreShown)
{
    seed();
    // The ids start with "a" for user-339 and "b" for user-338, so an entry shown later tells
    // whose events it came from.
    putEvent(userID(339), "a1", 0, 10);
    putEvent(userID(338), "b1", 0, 20);
    putEvent(userID(338), "b2", 20, 30);
    auto model = start();
    signIn(true);
    auto* view = open(*model);
    ManageUsersSession& s = view->session();
    ASSERT_TRUE(test::waitFor([&] { return settled(s); }, 20'000));

    // A's events are held on the way; B is selected meanwhile and its answer comes first.
    s.select(userID(337));
    // user-339 is selected at first as the newest. Moving to user-337 and letting it finish makes
    // the later choice of user-339 a real change with a query of its own.
    ASSERT_TRUE(test::waitFor([&] { return settled(s); }, 20'000));
    const std::string queryA = "Usage/" + userID(339).toStdString() + ":runQuery";
    const int queriesA = requestsMatching("POST", queryA);
    // Set before the selection that sends the query, or the answer could get through undelayed.
    server.delayNextAnswerTo(queryA);
    s.select(userID(339));
    // Waits until the server has the query. Selecting user-338 earlier could mean that no answer
    // for user-339 is under way at all.
    ASSERT_TRUE(test::waitFor([&] { return requestsMatching("POST", queryA) > queriesA; }, 20'000));
    s.select(userID(338));
    // The held answer must not keep the log loading for the new selection.
    ASSERT_TRUE(test::waitFor([&] { return !s.isUsageLogLoading(); }, 20'000));
    ASSERT_EQ(s.usageLogEntries().size(), 2u);

    // A's answer arrives late and is dropped.
    server.releaseDelayedGetAnswer();
    // The late answer has to be in before the checks, or they would pass merely because nothing
    // had happened yet. Replies that are already deleted are not in the list, and an empty list
    // counts as finished.
    ASSERT_TRUE(test::waitFor(
        [&] {
            const auto replies = http.findChildren<QNetworkReply*>();
            return std::all_of(replies.begin(), replies.end(),
                               [](QNetworkReply* r) { return r->isFinished(); });
        },
        20'000));
    // Lets handlers that were queued when the reply finished run before the state is read.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(s.selectedUser()->id, userID(338));
    EXPECT_FALSE(s.isUsageLogLoading());
    ASSERT_EQ(s.usageLogEntries().size(), 2u);
    // The count alone would not prove it, so the ids show that none of the entries belongs to
    // user-339.
    for (const auto& entry : s.usageLogEntries())
        EXPECT_TRUE(entry.id.startsWith('b')) << entry.id.toStdString();
    EXPECT_EQ(child<QListView>(*view, "usageLog")->model()->rowCount(), 2);
}

TEST_F(ManageUsersWindowTest, NonAdministratorsAndUnconfiguredBuildsReadNothing)
{
    for (const bool configured : {true, false}) {
        SCOPED_TRACE(configured ? "member" : "unconfigured");
        // Fills the server so that a read made by mistake would have something to find.
        seed();
        // The signed-in user's own usage counter reads Usage/uid-staff; the window reads none.
        const auto windowReads = [this] {
            int n = 0;
            for (const auto& r : server.requests())
                n += r.path.find("uid-staff") == std::string::npos ? 1 : 0;
            return n;
        };
        // The server and its record are shared by both passes, so the second starts from what the
        // first left.
        const int before = windowReads();
        auto model = start(configured);
        // The configured pass signs in an ordinary member, the other one an administrator. That
        // leaves a single reason in each pass why the window must not read.
        signIn(!configured);
        // Gives each pass a window bound to its own model. Declared after the model, the navigator
        // is destroyed first.
        WindowNavigator ownNavigator([](const EditorSession&) { return nullptr; });
        window = ownNavigator.openManageUsersWindow(*model);
        auto* view = window->findChild<FramboltManageUsersWindowView*>();
        // A turn of the event loop lets a wrongly started request reach the server before the
        // final count.
        QCoreApplication::processEvents();
        EXPECT_FALSE(child<QPushButton>(*view, "refresh")->isEnabled());
        if (configured) {
            // The label is found by its words and must be visible, so a hidden one does not
            // satisfy the check.
            bool refusedShown = false;
            for (QLabel* label : view->findChildren<QLabel*>())
                refusedShown |= label->isVisible() && label->text() == "Admin access required";
            EXPECT_TRUE(refusedShown);
        } else {
            EXPECT_EQ(shownText(*view, "unconfigured"),
                      "AI usage needs a configured Frambolt cloud project.");
            saveManageUsersShot(*window, QStringLiteral("admin-manage-users-unconfigured"));
        }
        EXPECT_EQ(windowReads(), before);
    }
}

} // namespace
} // namespace frambolt
