/*
 * Drives the publishing form from a prefilled draft to a stored release and checks what it shows,
 * with fake document and storage servers at the other end. The fixture builds a release tree and
 * wires model, publishing object and form together through callbacks that read its own members, so
 * a test changes the conditions by setting a member. The publishing tests seed the form, import a
 * key and then press the button. A publish that gets under way ends through the event loop, so its
 * outcome is checked after a wait.
 */
#include "app/model/app_model.h"
#include "app/windows/updates/publishing/release_publishing_form.h"
#include "app/windows/updates/updates_window.h"

#include "app/support/app_model_test_support.h"
#include "cloud/release/release_signing_key.h"
#include "cloud/release/release_assets.h"
#include "cloud/release_test_keys.h"
#include "support/event_loop_waits.h"
#include "support/fake_document_server.h"
#include "support/fake_upload_servers.h"
#include "support/temp_home.h"
#include "support/widget_screenshots.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

using test::modelOptions;

// Publishing signs and uploads on workers and answers through the event loop; the bound only
// keeps a hung publish from stalling the suite, so it is generous for a loaded machine.
bool waitForPublishing(const std::function<bool()>& done)
{
    return test::waitFor(done, 90'000);
}

// Calls back before fetchReleases returns, with whatever `next` holds at that moment. It starts as
// an empty list, so a test that expects a release to be listed must set it before publishing.
class PublishingReleaseList final : public ReleaseObservation {
public:
    void fetchReleases(int, std::function<void(ReleaseListResult)> done) override { done(next); }
    ReleaseListResult next = std::vector<FramboltAppRelease>{};
};

// The form against the loopback document and storage servers, with a release tree and a
// throwaway signing key made in the test.
class ReleasePublishingFormTest : public test::TempHomeTest {
protected:
    // Built from the used to the user: the publishing object takes references into the model, and
    // the form takes one to the publishing object. A fatal failure here skips the test body, but
    // TearDown still runs.
    void SetUp() override
    {
        test::TempHomeTest::SetUp();
        model = std::make_unique<AppModel>(modelOptions(secrets));
        // The folder name, the VERSION file and the suggested template all say 1.4.2 and 37, so
        // the prefilled draft agrees with the tree it points to.
        tree = scratch.filePath("Frambolt-1.4.2-b37");
        QDir().mkpath(tree + "/bin");
        QFile program(tree + "/bin/frambolt");
        ASSERT_TRUE(program.open(QIODevice::WriteOnly));
        program.write("#!/bin/sh\n");
        program.close();
        QFile version(tree + "/VERSION");
        ASSERT_TRUE(version.open(QIODevice::WriteOnly));
        version.write("1.4.2 37\n");
        version.close();
        // The lambdas capture the fixture and read `admin` at each call, so a test can withdraw
        // the rights later without building anything again.
        publishing = std::make_unique<ReleasePublishing>(ReleasePublishing::Collaborators{
            model->appUpdates(), releases, model->appLog(), *secrets, [this] { return admin; },
            [] {
                return std::optional(
                    FramboltAuthenticatedUser{"admin-1", "ada@example.test", "Ada"});
            },
            [this] { return &publisher; }, [this](const QString& message) { toasts << message; }});
        ReleasePublishingFormCommands commands;
        // A preferred tree path wins over the scratch tree; the other values are the same either
        // way.
        commands.suggest = [this](std::optional<QString> preferred) {
            return ReleasePublishingTemplate{"1.4.2",
                                             37,
                                             "Smoother zooms",
                                             "- Keep zoom when trimming.",
                                             preferred.value_or(tree),
                                             std::nullopt};
        };
        commands.isInstallingUpdate = [this] { return installing; };
        commands.chooseSigningKeyFile = [this]() -> std::optional<QString> { return keyFile; };
        form = std::make_unique<ReleasePublishingForm>(*publishing, commands);
        form->resize(560, 760);
        // Added to the form's own style sheet, since setting the card's rule alone would replace
        // the rules already there.
        form->setStyleSheet(
            form->styleSheet() +
            QStringLiteral(" QWidget#releasePublishingCard { background: #232326; }"));
        form->show();
    }
    // Takes things down in the reverse order of their references. Members are otherwise destroyed
    // only after TearDown, so without these resets the model would outlive the base class's
    // clean-up.
    void TearDown() override
    {
        form.reset();
        publishing.reset();
        model.reset();
        test::TempHomeTest::TearDown();
    }
    void seed()
    {
        bool seeded = false;
        // The form seeds itself again after every publish: the connection ends with this
        // frame, whose flag it writes.
        QObject scope;
        // Connected before seedDraft() is called, so a signal sent during that call is not missed
        // either.
        QObject::connect(form.get(), &ReleasePublishingForm::seeded, &scope,
                         [&seeded] { seeded = true; });
        form->seedDraft();
        ASSERT_TRUE(waitForPublishing([&seeded] { return seeded; }));
    }
    // Stands in for the file dialog: `keyFile` is what the chooseSigningKeyFile callback returns,
    // so the import reads the file written here.
    void importKey(const QByteArray& pem)
    {
        keyFile = scratch.filePath("release-key.pem");
        QFile file(keyFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pem);
        // Closing flushes the buffered bytes, which the import needs as it opens the file by its
        // path.
        file.close();
        form->importSigningKey();
    }
    template <class T>
    T* child(const char* name) const
    {
        // Gives null when no descendant has this type and object name, so the names used in the
        // tests must follow those in the form.
        return form->findChild<T*>(QString::fromLatin1(name));
    }
    void shoot(const char* name)
    {
        test::saveWidgetScreenshot(*form, QStringLiteral("release-%1").arg(QLatin1String(name)));
    }

    QTemporaryDir scratch;
    QString tree;
    QString keyFile;
    // One store is shared by the model, the publishing object and the tests, which look into it to
    // see whether a key was kept.
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    std::unique_ptr<AppModel> model;
    PublishingReleaseList releases;
    test::ReleaseTestKey key;
    // Declaration order matters from here: members are built from top to bottom, the clients take
    // the addresses of the servers above them, and the publisher takes the clients.
    test::FakeDocumentServer documents;
    test::FakeStorageServer storage;
    HttpClient http;
    DocumentClient documentClient{http, "demo-frambolt", documents.host()};
    StorageClient storageClient{http, "demo-frambolt", "bucket", storage.host(),
                                UploadRetryPolicy{{0}}};
    // The publisher gets the public half of the key whose private half the tests import, so the
    // two must come from the same `key`.
    ReleasePublisher publisher{
        {documentClient, storageClient, "bucket", QUrl(storage.baseUrl()), {}, {key.publicKey()}}};
    std::unique_ptr<ReleasePublishing> publishing;
    std::unique_ptr<ReleasePublishingForm> form;
    QStringList toasts;
    bool admin = true;
    bool installing = false;
};

TEST_F(ReleasePublishingFormTest, PublishesThePrefilledReleaseAndShowsTheOutcome)
{
    seed();
    EXPECT_EQ(child<QLineEdit>("releaseVersionField")->text(), "1.4.2");
    EXPECT_EQ(child<QLineEdit>("releaseBuildField")->text(), "37");
    EXPECT_EQ(child<QPlainTextEdit>("releaseChangelogEditor")->toPlainText(),
              "- Keep zoom when trimming.");
    EXPECT_TRUE(child<QPushButton>("resetDraftButton")->isVisibleTo(form.get()));
    EXPECT_EQ(child<QLabel>("signingKeyState")->text(), "Signing key: not imported yet");

    // A file that is no key is refused; the throwaway key is kept in the keyring.
    importKey("not a key");
    EXPECT_TRUE(form->statusIsError());
    EXPECT_FALSE(secrets->read(releaseSigningKeySecretName));
    importKey(key.privatePem());
    EXPECT_FALSE(form->statusIsError());
    EXPECT_EQ(child<QLabel>("signingKeyState")->text(), "Signing key: in the keyring");
    shoot("prefilled");

    // An update being installed holds the button.
    installing = true;
    // `installing` is a plain flag that sends no signal; the edit is what makes the form look at
    // it again. The added line also ends up in the published changelog.
    child<QPlainTextEdit>("releaseChangelogEditor")->appendPlainText("- Faster export.");
    EXPECT_FALSE(child<QPushButton>("publishReleaseButton")->isEnabled());
    installing = false;
    auto* editor = child<QPlainTextEdit>("releaseChangelogEditor");
    // Sets the text to itself: the content stays the same, but the editor reports a change and the
    // form works out the button's state anew.
    editor->setPlainText(editor->toPlainText());
    EXPECT_TRUE(child<QPushButton>("publishReleaseButton")->isEnabled());

    // Set before the click because the release list is answered from here and not from the
    // document server; it supplies the one recent release checked below.
    releases.next = std::vector<FramboltAppRelease>{
        FramboltAppRelease{"linux-1-4-2", "1.4.2", 37, "- Keep zoom when trimming."}};
    child<QPushButton>("publishReleaseButton")->click();
    // The click returns with the publish still running, so the busy state can be seen before the
    // event loop turns again.
    EXPECT_EQ(child<QPushButton>("publishReleaseButton")->text(), "Publishing...");
    EXPECT_FALSE(child<QPushButton>("publishReleaseButton")->isEnabled());
    shoot("publishing");
    ASSERT_TRUE(waitForPublishing([this] { return !publishing->isPublishing(); }));
    EXPECT_EQ(form->statusMessage(), "Published Frambolt v1.4.2 (37).");
    EXPECT_FALSE(form->statusIsError());
    EXPECT_EQ(toasts, QStringList{"Published v1.4.2 (37)"});
    EXPECT_EQ(model->appUpdates().recentAppReleases().size(), 1u);
    const auto stored = documents.fields("appReleases/linux-1-4-2");
    ASSERT_TRUE(stored);
    // The prefilled line plus the one appended above: what is stored comes from the editor, not
    // from the suggestion.
    EXPECT_EQ((*stored)["changelog"]["stringValue"],
              "- Keep zoom when trimming.\n- Faster export.");
    ASSERT_TRUE(waitForPublishing([this] { return !form->isSeeding(); }));
    shoot("success");
}

TEST_F(ReleasePublishingFormTest, RefusalsShowTheErrorBannerAndStoreNothing)
{
    seed();
    importKey(key.privatePem());
    // An empty build field reaches the command, which refuses it before anything is sent.
    child<QLineEdit>("releaseBuildField")->clear();
    child<QPushButton>("publishReleaseButton")->click();
    EXPECT_EQ(form->statusMessage(), "Enter a numeric build number greater than zero.");
    EXPECT_TRUE(form->statusIsError());
    EXPECT_TRUE(documents.requests().empty());

    child<QLineEdit>("releaseBuildField")->setText("37");
    documents.failNextCommits(1, 403, "PERMISSION_DENIED");
    child<QPushButton>("publishReleaseButton")->click();
    ASSERT_TRUE(waitForPublishing([this] { return !publishing->isPublishing(); }));
    EXPECT_TRUE(form->statusIsError());
    EXPECT_TRUE(form->statusMessage().startsWith("Firebase blocked Frambolt from publishing"))
        << form->statusMessage().toStdString();
    // A refused commit must leave neither a release document nor an uploaded object behind, while
    // the draft stays in the fields for another try.
    EXPECT_FALSE(documents.fields("appReleases/linux-1-4-2"));
    EXPECT_TRUE(storage.objectNames().empty());
    EXPECT_EQ(child<QLineEdit>("releaseVersionField")->text(), "1.4.2");
    EXPECT_TRUE(toasts.isEmpty());
    shoot("error");

    // Without administrator rights the command refuses too.
    admin = false;
    // Key, version and build are all filled in by now, so the missing rights are the only new
    // reason to refuse.
    child<QPushButton>("publishReleaseButton")->click();
    EXPECT_EQ(form->statusMessage(), "Only Frambolt admins can publish app releases.");
}

TEST_F(ReleasePublishingFormTest, TheUpdatesWindowShowsTheSectionOnlyToAdministrators)
{
    SilentAuthStateSource auth;
    UpdateCheck check({model->appUpdates(), releases, auth, model->appLog(), {}}, false);
    UpdatesWindowCommands commands;
    commands.hasAdminAccess = [this] { return admin; };
    UpdatesWindow window(model->appUpdates(), check, commands);
    auto* section = new QWidget;
    window.setPublishingSection(section);
    window.show();
    EXPECT_TRUE(section->isVisibleTo(&window));
    admin = false;
    // Changing `admin` notifies nobody; refresh() makes the window ask hasAdminAccess again.
    window.refresh();
    // The same pointer is used again below, so losing the rights may hide the section but must not
    // delete it.
    EXPECT_FALSE(section->isVisibleTo(&window));
    // The section survives rebuilds with what was typed in it.
    admin = true;
    window.refresh();
    EXPECT_TRUE(section->isVisibleTo(&window));
}

} // namespace
} // namespace frambolt
