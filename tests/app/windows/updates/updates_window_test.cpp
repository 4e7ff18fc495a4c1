/*
 * Drives a real UpdatesWindow over a real AppModel and UpdateCheck, with the release feed, the
 * auth source and the window's commands supplied by the test. A test puts a list in service.next
 * and clicks the check button; the click runs through the commands into UpdateCheck, and the
 * window's labels and buttons are then read back by text and object name. The command callbacks
 * read the fixture's installed, installing and packageManaged fields when they are called, so a
 * changed field shows after window->refresh() or another check. The last test needs no window and
 * checks the text helpers against a fixed time.
 */
#include "app/model/app_model.h"
#include "app/windows/updates/updates_window.h"

#include "app/support/app_model_test_support.h"
#include "support/temp_home.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

using test::modelOptions;

// Answers every read with the release list of the test (the feed itself runs against a
// loopback storage server in the cloud tests).
class ListedReleases final : public ReleaseObservation {
public:
    // Calls done before it returns, so the read is over when click() returns and a test can assert
    // straight away without waiting. The integer argument is ignored: the list is handed over
    // whole.
    void fetchReleases(int, std::function<void(ReleaseListResult)> done) override
    {
        ++reads;
        done(next);
    }
    // Copied into each answer, so the same list is repeated until a test assigns another one.
    ReleaseListResult next = std::vector<FramboltAppRelease>{};
    int reads = 0;
};

// The id joins version and build, so ("0.2.4", 12) gives "linux-0.2.4-12" and two releases in one
// list stay distinct as long as either part differs. Title, size, publisher and publish time keep
// their defaults; a test that needs them sets them on the result.
FramboltAppRelease publishedRelease(const char* version, qint64 build, const char* changelog = "")
{
    FramboltAppRelease r;
    r.id = QStringLiteral("linux-%1-%2").arg(version).arg(build);
    r.version = version;
    r.buildNumber = build;
    r.changelog = changelog;
    return r;
}

// Returns whole label texts, so contains() on the result matches a complete label and not a part
// of one. Labels hidden inside the window are left out, which lets a test tell a hidden line from
// a shown one.
QStringList labelTexts(const QWidget& window)
{
    QCoreApplication::processEvents(); // a rebuilt content shows on the next turn
    QStringList texts;
    for (const QLabel* l : window.findChildren<QLabel*>())
        if (l->isVisibleTo(&window))
            texts << l->text();
    return texts;
}

class UpdatesWindowTest : public test::TempHomeTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first so that the temporary home is in place before the model
        // opens its stores.
        test::TempHomeTest::SetUp();
        AppModelOptions options = modelOptions(secrets);
        // These two values are the version of the running copy, shown as "v0.2.4 (12)". They stay
        // fixed for the whole test, while `installed` can move on.
        options.infoDictionary = {{"CFBundleShortVersionString", "0.2.4"},
                                  {"CFBundleVersion", "12"}};
        model = std::make_unique<AppModel>(options);
        check = std::make_unique<UpdateCheck>(
            UpdateCheck::Collaborators{model->appUpdates(), service, auth, model->appLog(), {}},
            false);
        UpdatesWindowCommands commands;
        commands.checkForUpdates = [this] {
            check->checkForUpdates(true, FramboltAuthStatus::signedOut());
        };
        // Only counts the request. Nothing changes `installing` as a result, so a test sets that
        // itself.
        commands.installAvailableUpdate = [this] { ++installRequests; };
        commands.isInstallingUpdate = [this] { return installing; };
        commands.installedVersion = [this] { return installed; };
        commands.isPackageManaged = [this] { return packageManaged; };
        window = std::make_unique<UpdatesWindow>(model->appUpdates(), *check, commands);
        window->show();
    }
    void TearDown() override
    {
        // Reverse order of creation: the window was built on the check and the model's updates,
        // and the check on parts of the model. All three go before the base class ends the
        // temporary home.
        window.reset();
        check.reset();
        model.reset();
        test::TempHomeTest::TearDown();
    }
    // Looked up anew on each call because the window rebuilds its content, so a pointer kept from
    // before a check or refresh may be stale. Null means that the window has no such button, which
    // is how the tests see that no update is offered.
    QPushButton* button(const char* name) const
    {
        return window->findChild<QPushButton*>(QString::fromLatin1(name));
    }
    // Saves a picture of the window under FRAMBOLT_SCREENSHOT_DIR (a temporary folder when
    // unset) and checks that something was drawn.
    void shoot(const QString& name)
    {
        // The rebuilt content is shown, laid out and then sized by the scroll area, one turn
        // of the event loop each.
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents();
        const QImage picture = window->grab().toImage();
        // A failed ASSERT leaves only this helper; the calling test goes on. The size is in device
        // pixels, so the expected 600 by 600 holds at a scale factor of 1.
        ASSERT_EQ(picture.size(), QSize(600, 600));
        // The folder named by the variable must exist already, since saving an image does not
        // create it.
        const QString dir = qEnvironmentVariableIsSet("FRAMBOLT_SCREENSHOT_DIR")
                                ? qEnvironmentVariable("FRAMBOLT_SCREENSHOT_DIR")
                                : m_scratch.path();
        EXPECT_TRUE(picture.save(QDir(dir).filePath(name)));
    }

    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    ListedReleases service;
    SilentAuthStateSource auth;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<UpdateCheck> check;
    std::unique_ptr<UpdatesWindow> window;
    int installRequests = 0;
    bool installing = false;
    // Empty stands for installed files whose version cannot be read.
    std::optional<FramboltAppVersion> installed;
    bool packageManaged = false;

private:
    // Removed together with the fixture, so pictures outlast the run only when the variable names
    // another folder.
    QTemporaryDir m_scratch;
};

TEST_F(UpdatesWindowTest, FollowsTheCheckFromNoReleaseToAnOfferedOneBeingInstalled)
{
    // Nothing published, nothing checked.
    QStringList texts = labelTexts(*window);
    EXPECT_TRUE(texts.contains("No releases yet"));
    EXPECT_TRUE(texts.contains("Not checked yet"));
    EXPECT_TRUE(texts.contains("v0.2.4 (12)"));
    EXPECT_TRUE(texts.contains("No Frambolt releases have been published yet."));
    EXPECT_FALSE(button("updateNowButton"));
    shoot("84-updates-no-release.png");

    // The same build published: up to date, with the check's own line.
    service.next =
        std::vector<FramboltAppRelease>{publishedRelease("0.2.4", 12, "- First public build")};
    button("checkForUpdatesButton")->click();
    EXPECT_EQ(service.reads, 1);
    texts = labelTexts(*window);
    EXPECT_TRUE(texts.contains("Frambolt is already on the latest published release."));
    EXPECT_FALSE(texts.contains("Frambolt v0.2.5 (13) is ready to install."));
    EXPECT_TRUE(texts.contains("Frambolt is already up to date."));
    EXPECT_TRUE(texts.contains("just now"));
    EXPECT_FALSE(button("updateNowButton"));
    shoot("84-updates-up-to-date.png");

    // A newer build with six notes: the highlight shows the first four, and a skipped
    // release is still offered here.
    FramboltAppRelease offered = publishedRelease(
        "0.3.0", 20,
        "- Faster export\n- Captions follow trims\n\n* Camera presets\n• Smaller installs\n"
        "- Fifth change\n- Sixth change");
    offered.title = QStringLiteral("Spring release");
    offered.fileSizeBytes = 48'200'000;
    offered.publishedByName = QStringLiteral("Release Bot");
    // Build 20 is above the running build 12, so it is the one offered; 0.2.4 stays in the list as
    // an older entry without notes.
    service.next = std::vector<FramboltAppRelease>{offered, publishedRelease("0.2.4", 12)};
    button("checkForUpdatesButton")->click();
    // The skip has to follow the check, because only then does the model hold a release that can
    // be skipped.
    model->appUpdates().skipVisibleUpdateRelease();
    texts = labelTexts(*window);
    EXPECT_TRUE(texts.contains("Update available"));
    EXPECT_TRUE(texts.contains("Frambolt v0.3.0 (20) is published and ready to install."));
    // The changelog mixes "-", "*" and "•" marks and has a blank line. The expected labels are the
    // bare texts, so marks are stripped and the blank line does not use up one of the four places.
    for (const char* line :
         {"Faster export", "Captions follow trims", "Camera presets", "Smaller installs"})
        EXPECT_TRUE(texts.contains(line)) << line;
    EXPECT_FALSE(texts.contains("Fifth change"));
    // This line belongs to 0.2.4, whose changelog is empty; the offered release has notes.
    EXPECT_TRUE(texts.contains("No changelog notes were published for this release."));
    // Sizes use decimal units: 48,200,000 bytes divided by 1,000,000 is 48.2 MB, where binary
    // units would give about 46.
    EXPECT_TRUE(texts.contains(QStringLiteral("Release Bot • 48.2 MB")));
    // Fatal on purpose, since the next lines dereference the button.
    ASSERT_TRUE(button("updateNowButton"));
    EXPECT_EQ(button("updateNowButton")->text(), "Update now");
    shoot("84-updates-offered.png");
    button("updateNowButton")->click();
    EXPECT_EQ(installRequests, 1);

    // While installing both buttons wait.
    installing = true;
    // Assigning the field tells the window nothing; refresh() makes it ask isInstallingUpdate
    // again.
    window->refresh();
    EXPECT_EQ(button("updateNowButton")->text(), "Installing...");
    EXPECT_FALSE(button("updateNowButton")->isEnabled());
    EXPECT_FALSE(button("checkForUpdatesButton")->isEnabled());
    shoot("84-updates-installing.png");
}

TEST_F(UpdatesWindowTest, APackageInstalledWhileThisCopyRunsAsksForARestart)
{
    packageManaged = true;
    installed = FramboltAppVersion{"0.2.4", 12}; // the running build's own files
    window->refresh();
    QStringList texts = labelTexts(*window);
    EXPECT_TRUE(texts.contains("Your package manager keeps this computer in step with the latest "
                               "published release."));
    EXPECT_FALSE(window->findChild<QLabel*>("restartHint"));

    // apt installed build 13 under the running copy.
    installed = FramboltAppVersion{"0.2.5", 13};
    // The running copy is still build 12 while the installed and published builds are both 13. The
    // offer is measured against the installed build: 13 is not above 13, so there is no button,
    // although 13 is above the running 12.
    service.next = std::vector<FramboltAppRelease>{publishedRelease("0.2.5", 13)};
    button("checkForUpdatesButton")->click();
    texts = labelTexts(*window);
    EXPECT_TRUE(texts.contains("v0.2.4 (12)"));
    EXPECT_TRUE(texts.contains("Running until a restart"));
    const auto* hint = window->findChild<QLabel*>("restartHint");
    ASSERT_TRUE(hint);
    EXPECT_TRUE(hint->isVisibleTo(window.get()));
    EXPECT_EQ(hint->text(), "Frambolt v0.2.5 (13) has been installed since this copy started: "
                            "restart Frambolt to use build 13.");
    // The published build is the installed one: nothing is left to update.
    EXPECT_FALSE(button("updateNowButton"));
    EXPECT_TRUE(texts.contains("Frambolt is already on the latest published release."));
    shoot("84-updates-restart-hint.png");

    // A newer release than the installed one is still offered.
    service.next = std::vector<FramboltAppRelease>{publishedRelease("0.2.6", 14),
                                                   publishedRelease("0.2.5", 13)};
    button("checkForUpdatesButton")->click();
    // Called for its turn of the event loop, which brings in the rebuilt content; the texts are
    // not needed.
    labelTexts(*window);
    EXPECT_TRUE(window->findChild<QLabel*>("restartHint"));
    EXPECT_TRUE(button("updateNowButton"));

    // Files that cannot be read, or the same build again: no hint.
    for (const std::optional<FramboltAppVersion>& files :
         {std::optional<FramboltAppVersion>{}, std::optional(FramboltAppVersion{"0.2.4", 12})}) {
        // The second value equals the running build, so there is no newer copy to restart into.
        // Both rounds follow one that did show the hint, so this also proves that an old hint is
        // taken away.
        installed = files;
        window->refresh();
        labelTexts(*window);
        EXPECT_FALSE(window->findChild<QLabel*>("restartHint"));
    }
}

TEST(UpdatesWindowTexts, FooterAndRelativeTimes)
{
    FramboltAppRelease r = publishedRelease("1.0.0", 1);
    // With neither a publisher nor a size the footer is empty, without a stray separator.
    EXPECT_EQ(releaseFooter(r), "");
    r.fileSizeBytes = 2'500'000'000;
    EXPECT_EQ(releaseFooter(r), "2.5 GB");
    // The email stands in because publishedByName is empty.
    r.publishedByEmail = QStringLiteral("ops@example.com");
    EXPECT_EQ(releaseFooter(r), QStringLiteral("ops@example.com • 2.5 GB"));

    // A fixed time passed to the helpers keeps the expected texts independent of the clock.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    EXPECT_EQ(latestReleaseDetail(std::nullopt, now), "Waiting for first publish");
    // The release exists but has no publish time yet, which reads differently from having no
    // release at all.
    EXPECT_EQ(latestReleaseDetail(r, now), "Release metadata synced");
    r.publishedAt = now.addSecs(-3 * 3600);
    EXPECT_EQ(latestReleaseDetail(r, now), "3 hr ago");
    EXPECT_EQ(lastUpdateCheckValue(now.addSecs(-20), now), "just now");
    // A time ahead of now is worded as future: 300 seconds is 5 minutes.
    EXPECT_EQ(lastUpdateCheckValue(now.addSecs(300), now), "in 5 min");
    EXPECT_EQ(lastUpdateCheckValue(std::nullopt, now), "Not checked yet");
}

} // namespace
} // namespace frambolt
