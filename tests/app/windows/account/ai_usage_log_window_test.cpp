// The AI usage window and its row texts. The window reads the signed-in user's events through
// the model's cloud usage service from tests/support/fake_document_server (the document
// database has no emulator that runs offline here).
#include "app/windows/account/account_window_host.h"
#include "app/windows/account/ai_usage_log_feed.h"
#include "app/windows/account/ai_usage_log_rows.h"
#include "app/windows/account/ai_usage_log_window.h"
#include "app/model/app_model.h"
#include "app/services/cloud_ai_usage_observation.h"
#include "app/windows/shell/window_navigator.h"
#include "cloud/document_client.h"

#include "app/support/app_model_test_support.h"
#include "support/event_loop_waits.h"
#include "support/fake_document_server.h"
#include "support/temp_home.h"
#include "support/widget_screenshots.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QPushButton>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

namespace dv = docvalue;

// putEvent writes below Usage/uid-log, so this id and that path must change together.
const FramboltAuthenticatedUser kLogUser{"uid-log", QStringLiteral("log@example.test"),
                                         std::nullopt};

// Leaves the label, provider, model and reset date at their defaults. Without a label a usage
// increment is titled "AI usage", as the negative case shows.
FramboltAIUsageLogEntry entry(FramboltAIUsageLogKind kind, std::int64_t tokens, std::int64_t before,
                              std::int64_t after)
{
    FramboltAIUsageLogEntry e;
    e.kind = kind;
    e.tokenCount = tokens;
    e.totalTokensBefore = before;
    e.totalTokensAfter = after;
    return e;
}

class AIUsageLogRowsTest : public ::testing::Test {
protected:
    // The expected texts hold "1,200" and "Mar 1, 2026", which depend on the default locale; a
    // German one would group as 1.200.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    // The default locale belongs to the whole process, so it is put back for tests that run later.
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

TEST_F(AIUsageLogRowsTest, TextsAndColoursPerKind)
{
    using K = FramboltAIUsageLogKind;
    FramboltAIUsageLogEntry usage = entry(K::usageIncrement, 250, 1200, 1450);
    usage.bucketLabel = QStringLiteral("Captions");
    usage.provider = QStringLiteral("gemini");
    usage.model = QStringLiteral("flash");
    FramboltAIUsageLogEntry negative = entry(K::usageIncrement, -40, -5, -1);
    // An unknown kind still gets a row: the general title, the total after the event, and the
    // token count without a plus sign.
    FramboltAIUsageLogEntry withReset = entry(K::unknown, 2'500'000, 0, 12);
    // Noon UTC keeps the date at Mar 1 in time zones less than 12 hours away, should the date be
    // shown in local time.
    withReset.cycleNextResetAt = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);

    const QColor green = QColor::fromRgbF(0.55f, 0.88f, 0.70f);
    const QColor lightBlue = QColor::fromRgbF(0.72f, 0.82f, 1.0f);
    const QColor dim = QColor::fromRgbF(1, 1, 1, 0.72f);
    // The delta does not come from tokenCount alone. The monthly reset has a count of 0 and shows
    // "-48k", taken from its total before of 48,000; the cycle migration shows "0" although its
    // totals go from 900 to 1,200. Green marks usage, light blue a reset, and the dim white the
    // other two kinds.
    struct Case {
        FramboltAIUsageLogEntry entry;
        QString title, subtitle, delta;
        QColor colour;
    } cases[] = {
        {usage, "Captions", "1,200 to 1,450 tokens / gemini / flash", "+250", green},
        {entry(K::monthlyReset, 0, 48000, 0), "Monthly reset", "48,000 tokens reset to 0", "-48k",
         lightBlue},
        {entry(K::cycleMigration, 0, 900, 1200), "Cycle updated", "Usage preserved at 1,200 tokens",
         "0", dim},
        {withReset, "AI usage", "12 tokens / next reset Mar 1, 2026", "2.5M", dim},
        // Negative counts show as 0, in the full counts and in the compact delta.
        {negative, "AI usage", "0 to 0 tokens", "+0", green},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        EXPECT_EQ(AIUsageLogRows::title(c.entry), c.title);
        EXPECT_EQ(AIUsageLogRows::subtitle(c.entry), c.subtitle);
        EXPECT_EQ(AIUsageLogRows::tokenDeltaText(c.entry), c.delta);
        EXPECT_EQ(AIUsageLogRows::tokenDeltaColor(c.entry), c.colour);
    }
}

// Runs the window on an AppModel with two services replaced: a sign-in source that the test drives
// by hand, and a usage observation that reads from the fake document server. The factories capture
// the fixture, so a model made here must not outlive it; the tests keep it in a local variable,
// which goes first.
class AIUsageLogWindowTest : public test::TempHomeTest {
protected:
    // With configured false the client lookup yields null, which is how a build without a cloud
    // project is imitated.
    std::unique_ptr<AppModel> start(bool configured = true)
    {
        AppModelOptions options = test::modelOptions(std::make_shared<MemorySecretStore>());
        options.services.give<AuthStateSource>([this] {
            auto made = std::make_unique<SilentAuthStateSource>();
            // The raw pointer is taken before ownership moves on with the return value. It is good
            // for as long as the new owner keeps the source.
            source = made.get();
            return std::unique_ptr<AuthStateSource>(std::move(made));
        });
        options.services.give<AIUsageObservation>([this, configured] {
            return std::unique_ptr<AIUsageObservation>(std::make_unique<CloudAIUsageObservation>(
                [this, configured] { return configured ? &documents : nullptr; }));
        });
        return std::make_unique<AppModel>(std::move(options));
    }
    // Needs start() first, since source is null until the factory has run.
    void signIn()
    {
        source->report({FramboltAuthStatus::signedIn(), kLogUser, FramboltUserProfile{}});
    }
    // The kind is the stored spelling, such as "usage_increment", not the enum's name. The
    // creation time decides the order the window shows.
    void putEvent(const std::string& id, const char* kind, std::int64_t tokens, std::int64_t before,
                  std::int64_t after, const QDateTime& created)
    {
        server.put("Usage/uid-log/events/" + id,
                   {{"kind", dv::text(QString::fromLatin1(kind))},
                    {"bucketLabel", dv::text(QStringLiteral("Captions"))},
                    {"tokenCount", dv::integer(tokens)},
                    {"totalTokensBefore", dv::integer(before)},
                    {"totalTokensAfter", dv::integer(after)},
                    {"createdAt", dv::timestamp(created)}});
    }
    // Looks up by object name and type, and gives null when either does not match.
    template <class T>
    static T* child(QWidget& root, const char* name)
    {
        return root.findChild<T*>(QString::fromLatin1(name));
    }

    // The order matters: the document client is built from the HTTP client and the server's host,
    // so both must exist before it and are destroyed after it.
    test::FakeDocumentServer server;
    HttpClient http;
    DocumentClient documents{http, "demo-frambolt", server.host()};
    SilentAuthStateSource* source = nullptr;
};

TEST_F(AIUsageLogWindowTest, ShowsTheNewestEventsAndARefusalAsABanner)
{
    auto model = start();
    signIn();
    // The events lie an hour apart with e1 the newest, so e1 has to come first in the feed.
    const QDateTime base = QDateTime::currentDateTimeUtc().addDays(-1);
    putEvent("e1", "usage_increment", 250, 1200, 1450, base);
    putEvent("e2", "monthly_reset", 0, 48000, 0, base.addSecs(-3600));
    putEvent("e3", "cycle_migration", 0, 0, 1200, base.addSecs(-7200));

    // The editor factory may return null because this test opens no editor. The navigator is
    // declared after the model and so is destroyed before it.
    WindowNavigator navigator([](const EditorSession&) { return nullptr; });
    QWidget* window = navigator.openAIUsageLogWindow(*model);
    auto* view = qobject_cast<FramboltAIUsageLogWindowView*>(
        window->findChild<FramboltAIUsageLogWindowView*>());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(window->size(), QSize(680, 620));
    // The first load shows no empty text while it runs.
    ASSERT_TRUE(view->feed().isLoading());
    auto* list = view->findChild<QListView*>();
    EXPECT_TRUE(list->isVisible());
    // The empty text is looked for by its words among the labels, so the check also holds if no
    // such label exists yet.
    for (QLabel* label : view->findChildren<QLabel*>())
        EXPECT_FALSE(label->isVisible() && label->text() == QStringLiteral("No AI usage yet."));
    // These checks come before waitFor turns the event loop, while the first read is still under
    // way.
    auto* refresh = child<QPushButton>(*view, "refresh");
    EXPECT_EQ(refresh->text(), QStringLiteral("Refreshing"));
    EXPECT_FALSE(refresh->isEnabled());

    ASSERT_TRUE(test::waitFor([&] { return !view->feed().isLoading(); }, 15'000));
    // Stops the test on a wrong count, because front() needs an entry.
    ASSERT_EQ(view->feed().entries().size(), 3u);
    EXPECT_EQ(view->feed().entries().front().id, QStringLiteral("e1"));
    EXPECT_EQ(list->model()->rowCount(), 3);
    EXPECT_TRUE(refresh->isEnabled());
    test::saveWidgetScreenshot(*window, QStringLiteral("admin-usage-log"));

    // A refused read shows the service's text in the banner and no rows.
    server.setDenyAll(true);
    refresh->click();
    // The click must have started the load by the time it returns; otherwise this wait would end
    // at once on the state of the first load, and the error check after it would fail.
    ASSERT_TRUE(test::waitFor([&] { return !view->feed().isLoading(); }, 15'000));
    ASSERT_TRUE(view->feed().errorMessage());
    EXPECT_FALSE(list->isVisible());
    bool bannerShown = false;
    for (QLabel* label : view->findChildren<QLabel*>())
        bannerShown |= label->isVisible() && label->text() == *view->feed().errorMessage();
    EXPECT_TRUE(bannerShown);
    test::saveWidgetScreenshot(*window, QStringLiteral("admin-usage-log-refused"));

    // Each opening is a fresh view in the same window, and it reads again.
    server.setDenyAll(false);
    // The server's record keeps growing, so the reopening is judged by the difference.
    const auto requestsBefore = server.requests().size();
    // The old view may be deleted by the reopening, at once or later. The QPointer turns null
    // then, while the plain pointer is from here on compared and no longer followed.
    QPointer<QWidget> first(view);
    EXPECT_EQ(navigator.openAIUsageLogWindow(*model), window);
    // Asks the host for its content instead of searching the children, where an old view waiting
    // for deletion could still turn up.
    auto* reopened = qobject_cast<FramboltAIUsageLogWindowView*>(
        static_cast<AccountWindowHost*>(window)->content());
    ASSERT_NE(reopened, nullptr);
    EXPECT_NE(reopened, view);
    // Both outcomes are accepted: already deleted, or merely hidden.
    EXPECT_TRUE(first.isNull() || !first->isVisible());
    ASSERT_TRUE(test::waitFor([&] { return !reopened->feed().isLoading(); }, 15'000));
    EXPECT_GT(server.requests().size(), requestsBefore);
    EXPECT_FALSE(reopened->feed().errorMessage());
}

TEST_F(AIUsageLogWindowTest, WithoutACloudProjectItSaysSoAndReadsNothing)
{
    // The user is signed in all the same, so the missing project is the reason for the text.
    auto model = start(false);
    signIn();
    WindowNavigator navigator([](const EditorSession&) { return nullptr; });
    QWidget* window = navigator.openAIUsageLogWindow(*model);
    auto* view = window->findChild<FramboltAIUsageLogWindowView*>();
    auto* text = child<QLabel>(*view, "unconfigured");
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->isVisible());
    EXPECT_EQ(text->text(), QStringLiteral("AI usage needs a configured Frambolt cloud project."));
    EXPECT_FALSE(view->findChild<QListView*>()->isVisible());
    EXPECT_FALSE(child<QPushButton>(*view, "refresh")->isEnabled());
    // Gives a read that was started by mistake a turn to go out before the requests are counted.
    QCoreApplication::processEvents();
    EXPECT_TRUE(server.requests().empty());
    test::saveWidgetScreenshot(*window, QStringLiteral("admin-usage-unconfigured"));
}

} // namespace
} // namespace frambolt
