// The publish panel's operations in a real editor against loopback servers speaking the real
// protocols: the AI backend and Gemini (support/fake_ai_server), the YouTube upload API and
// the storage with the share function (support/fake_upload_servers), and X's post endpoint.
// The share copy itself is the export module's work; here a stand-in preparer copies the file.

#include "cloud/ai/ai_backend_client.h"
#include "cloud/ai/gemini_publish_client.h"
#include "cloud/share/frambolt_share_service.h"
#include "editor/model/publish/publish_generation_context.h"

#include "editor/support/editor_view_test_support.h"
#include "support/event_loop_waits.h"
#include "support/fake_ai_server.h"
#include "support/fake_upload_servers.h"
#include "support/media_generator.h"
#include "editor/publish/project_publish_controller.h"
#include "editor/export/export_controller.h"
#include "editor/workspace/workspace_controller.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QTimer>

namespace frambolt {
namespace {

using namespace frambolt::test;

// Runs the publish controller inside a real editor view, with the real clients pointed at loopback
// servers. The fixture's openEditor() hands the controller services that read the fixture's flags
// and tokens when they are called, so a test can change sign-in, budget or replies between two
// operations. A test starts an operation, pumps the event loop until a panel flag falls or a
// callback answers, then compares the panel, the form, the saved project and the requests the
// servers recorded. What the project contains has to be put in session before openEditor().
constexpr int kWaitMs = 20'000;

class ProjectPublishControllerTest : public EditorViewTest {
protected:
    // The routes record the request before they answer, so a test can count calls and read bodies
    // afterwards. The share route has a reply from the start, because shareReply("s-1") runs
    // before a test can submit anything.
    ProjectPublishControllerTest()
    {
        x.server().Post("/2/tweets", [this](const httplib::Request& req, httplib::Response& res) {
            x.record(req, req.body.size(), req.body);
            res.set_content(R"({"data":{"id":"post-7","text":"t"}})", "application/json");
        });
        storage.server().Post("/demo-frambolt/us-central1/framboltCreateShare",
                              [this](const httplib::Request& req, httplib::Response& res) {
                                  storage.record(req, req.body.size(), req.body);
                                  std::lock_guard lock(m_shareMutex);
                                  res.set_content(m_shareReply, "application/json");
                              });
        shareReply("s-1");
    }
    // The editor's services write to logs, toasts and recorded, which are declared after it and
    // would be destroyed before it. Dropping the editor here means those members are still alive
    // while it shuts down.
    void TearDown() override { editor.reset(); }

    // Sets what the share function answers from now on, until the next call. The ID goes into the
    // JSON unescaped, so it must hold no quotes or backslashes; "s-2" gives shareId "s-2" and a
    // public URL ending in /s/s-2.
    void shareReply(const std::string& id)
    {
        std::lock_guard lock(m_shareMutex);
        m_shareReply = R"({"shareId":")" + id + R"(","publicURL":"https://frambolt.app/s/)" + id +
                       R"(","maxViews":100,"expiresAt":1900000000000,"fileSize":2000})";
    }

    // This runs in the initialiser of share, while later members do not exist yet. The returned
    // function touches only home, which the base class has already built.
    ShareVideoPreparer preparer()
    {
        return [this](const QString& source, const QString& shareID, auto done) {
            const QString copy =
                home.filePath(QStringLiteral("frambolt-share-%1.mp4").arg(shareID));
            QFile::copy(source, copy);
            // The answer comes from the event loop after the preparer has returned, so a caller
            // has to cope with a late reply, and a test has to keep the loop running. The size is
            // read from the copy; the figures after it are fixed.
            QTimer::singleShot(0, [copy, done = std::move(done)] {
                done(PreparedShareVideo{copy, QFileInfo(copy).size(), 2, 320, 240});
            });
        };
    }

    // The editor, wired to the servers as the editor window wires it to the app.
    void openEditor()
    {
        // A test that needs a particular project fills session before this point.
        editor = open();
        editor->startEditorOnAppear({});
        configuration.projectID = "demo-frambolt";
        configuration.storageBucket = "demo-frambolt.appspot.com";
        // Project and region must match the route registered in the constructor, otherwise the
        // share call finds no handler.
        configuration.functionsBaseURL = QUrl(storage.baseUrl() + "/demo-frambolt/us-central1/");
        // This goes into the environment handed to the share service, not into the process
        // environment, and steers its storage traffic to the loopback server.
        cloudEnvironment["FIREBASE_STORAGE_EMULATOR_HOST"] = storage.host();
        ProjectPublishServices s;
        s.appendLog = [this](const QString& line) { logs << line; };
        s.showToast = [this](const QString& message, double) { toasts << message; };
        // Sign-in is asked for in several ways: the user, the AI user ID, the session check and
        // the backend check. They read the same flag, so clearing signedIn changes them together
        // and no service is left with an older answer.
        s.authenticatedUser = [this]() -> std::optional<FramboltAuthenticatedUser> {
            if (!signedIn)
                return std::nullopt;
            return FramboltAuthenticatedUser{QStringLiteral("user-1"), std::nullopt, std::nullopt};
        };
        s.ai.authenticatedUserID = [this]() -> std::optional<QString> {
            return signedIn ? std::optional(QStringLiteral("user-1")) : std::nullopt;
        };
        // Clearing configured removes this URL and turns canUseFramboltAIBackend off, while the
        // share service's own configuration stays filled in. The refusal for an unconfigured build
        // therefore has to come from the controller, before the share service is called.
        s.ai.functionsBaseURL = [this]() -> std::optional<QUrl> {
            return configured ? std::optional(QUrl(ai.functionsBaseURL())) : std::nullopt;
        };
        s.ai.canUseFramboltAIBackend = [this] { return signedIn && configured; };
        // The flag stays down even when the budget is used up, so a refusal in these tests comes
        // from comparing the estimate with the figures refreshAIUsageSummary delivers.
        s.ai.isAITokenLimitReached = [] { return false; };
        s.hasAuthenticatedSession = [this] { return signedIn; };
        s.accountAIUsageDisplay = [] { return QStringLiteral("0 / 50k"); };
        // A missing name gives nullopt, but a blank value is passed on as it is. Trimming and
        // falling back to a stored token are thus the controller's work, which the YouTube test
        // checks.
        s.environmentValue = [this](const QString& name) -> std::optional<QString> {
            const auto found = environment.find(name);
            return found == environment.end() ? std::nullopt : std::optional(found->second);
        };
        s.storedGeminiAPIKey = [this] { return storedGeminiKey; };
        s.storedYouTubeAccessToken = [] { return std::optional(QStringLiteral("stored-yt")); };
        s.storedXAccessToken = [this] { return storedXToken; };
        // The figures are delivered before this call returns, so the controller must be ready for
        // its callback at once. They are read at that moment, and a new value of used counts for
        // the next run.
        s.ai.refreshAIUsageSummary = [this](auto done) { done(used, limit); };
        s.recordMetadataUsage = [this](std::int64_t tokens) { recorded.push_back(tokens); };
        // The request is taken by value, so the token can be added here without touching the
        // caller's copy.
        s.generateMetadata = [this](PublishMetadataRequest request, auto done) {
            request.caller.idToken = QStringLiteral("id-token-1"); // the app's part
            metadata.generatePublishMetadata(request, std::move(done));
        };
        s.createShare = [this](const QString& path, const QString& title,
                               const FramboltAuthenticatedUser& user, auto status, auto done) {
            share.createShare(path, title, user, QStringLiteral("id-token-1"), configuration,
                              cloudEnvironment, status, [done](auto result) {
                                  // The controller gets either the share or a plain text. The
                                  // service's error is reduced to its description here, so its
                                  // type does not reach the controller.
                                  if (result)
                                      done(*result);
                                  else
                                      done(std::unexpected(result.error().description()));
                              });
        };
        s.uploadYouTube = [this](YouTubeUploadRequest r, auto done) {
            youtubeService.uploadVideo(r.videoPath, r.title, r.description, r.keywords,
                                       r.thumbnailPath, r.accessToken, {}, std::move(done));
        };
        s.createXPost = [this](const QString& text, const QString& token, auto done) {
            xService.createPost(text, token, std::move(done));
        };
        publish().setServices(std::move(s));
    }

    ProjectPublishController& publish() { return editor->controllers().publish(); }
    ProjectPublishForm& form() { return editor->publishForm(); }
    const ProjectPublishPanelState& panel() { return publish().panel(); }
    // One call both opens and closes the panel. A test has to keep track of which of the two its
    // next call does.
    void togglePanel() { editor->controllers().workspace().togglePanel(EditorSidePanel::publish); }
    // A request counts once the server has received it, even while its reply is held back. The
    // tests that act during a run use this to know that the run is under way.
    size_t backendCalls() const { return ai.requests("framboltGeneratePublishPost").size(); }
    size_t geminiCalls() const { return ai.requests("generateContent").size(); }
    // Returns true at once when no run is going on. It is therefore meaningful only after a call
    // that raises isGeneratingMetadata before it returns.
    bool waitForGeneration()
    {
        return waitFor([&] { return !panel().isGeneratingMetadata; }, kWaitMs);
    }
    // Writes 2,000 filler bytes, the fileSize the share reply names, and replaces the file if it
    // exists. It is not a playable video, which is enough where the content is only copied or
    // uploaded. Its base name, "Demo export", turns up as the title of a share.
    QUrl exportFile()
    {
        const QString path = home.filePath(QStringLiteral("Demo export.mp4"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray(2000, 'v'));
        return QUrl::fromLocalFile(path);
    }

    // The order of these members matters. The servers come first because the clients below take
    // their addresses while being built, and http, backend and gemini come before the services
    // that are built from them.
    FakeAIServer ai;
    FakeStorageServer storage;
    FakeYouTubeServer youtube;
    LoopbackHttpServer x;
    HttpClient http;
    AIBackendClient backend{http};
    GeminiService gemini{backend, QUrl(ai.geminiBaseURL()), CloudEnvironment{}};
    FramboltPublishMetadataService metadata{backend, gemini};
    FramboltShareService share{http, preparer(), UploadRetryPolicy{{0}}};
    YouTubePublishService youtubeService{http, QUrl(youtube.baseUrl()), UploadRetryPolicy{{0}}};
    XPublishService xService{http, QUrl(x.baseUrl())};
    FramboltFirebaseConfiguration configuration;
    CloudEnvironment cloudEnvironment;
    std::map<QString, QString> environment;
    // Empty by default, so a run cannot go to Gemini until a test supplies a key here or in
    // environment. The X token below is present by default, and a test has to remove it to see the
    // refusal.
    std::optional<QString> storedGeminiKey;
    std::optional<QString> storedXToken = QStringLiteral("stored-x");
    std::unique_ptr<FramboltEditorView> editor;
    QStringList logs;
    QStringList toasts;
    std::vector<std::int64_t> recorded;
    // With nothing used, an ordinary run fits the budget and goes to the backend. Raising used is
    // how a test brings a run to the limit.
    std::int64_t used = 0;
    std::int64_t limit = 50'000;
    bool signedIn = true;
    bool configured = true;

private:
    // Guards m_shareReply, since httplib runs the handler on a thread of its own while the test
    // may be setting the next reply.
    std::mutex m_shareMutex;
    std::string m_shareReply;
};

// The first opening starts the automatic run without a further call. The last opening in the same
// window must not start a second one, even though the form has been edited and saved in between.
TEST_F(ProjectPublishControllerTest, OpeningThePanelGeneratesOncePerWindowAndClosingSaves)
{
    openEditor();
    togglePanel();
    ASSERT_TRUE(waitForGeneration());
    EXPECT_EQ(backendCalls(), 1u);
    EXPECT_EQ(form().title, QStringLiteral("Build a caption workflow"));
    EXPECT_EQ(form().keywordsText, QStringLiteral("captions, workflow"));
    EXPECT_EQ(panel().statusMessage,
              QStringLiteral("Generated default post metadata, cover text, and X copy from the "
                             "first frame and captions."));
    // The request carried the five-line summary and the caption excerpt.
    const nlohmann::json body = ai.requests("framboltGeneratePublishPost")[0].body;
    EXPECT_EQ(body["auth"], "user-1");
    // The project has no captions, so the fixed text for that case is sent instead of an empty
    // string.
    EXPECT_EQ(body["captionsSummary"], kNoCaptionTextSummary);
    EXPECT_TRUE(QString::fromStdString(body["contextSummary"]).startsWith("Project title: "));

    // A prompt page that is open when the panel closes is gone when it opens again.
    publish().setMetadataPromptPresented(true);
    publish().setCoverMediaPickerPresented(true);
    // The prompt page was opened first, yet the cover picker is the one shown.
    EXPECT_EQ(projectPublishPage(panel()), ProjectPublishPage::coverMediaPicker);
    form().keywordsText = QStringLiteral("tool, ui\nTool,, ui");
    togglePanel(); // closes and saves
    EXPECT_EQ(projectPublishPage(panel()), ProjectPublishPage::form);
    const ZelProjectFile file = saved(*editor);
    ASSERT_TRUE(file.projectPublish);
    // Commas and line breaks both separate, blanks are trimmed, empty parts vanish and repeats are
    // dropped with case respected. The five parts tool, ui, Tool, an empty one and ui leave tool,
    // ui, Tool.
    EXPECT_EQ(file.projectPublish->keywords, (std::vector<QString>{"tool", "ui", "Tool"}));
    EXPECT_EQ(file.projectPublish->youtubeTitle, QStringLiteral("Build a caption workflow"));

    togglePanel();
    // There is no event to wait for when nothing should happen, so the loop is given time to bring
    // out an unwanted run before the calls are counted.
    settle();
    EXPECT_EQ(backendCalls(), 1u);
}

TEST_F(ProjectPublishControllerTest, AProjectWithGeneratedCopyStartsNoAutomaticRun)
{
    ZelProjectPublishState stored;
    // One stored chapter is enough to count as generated copy, although the title and the other
    // texts are still empty.
    stored.chapters = {{0, QStringLiteral("Intro")}};
    session.restoredProjectPublish = stored;
    openEditor();
    togglePanel();
    settle();
    EXPECT_EQ(backendCalls(), 0u);
    EXPECT_FALSE(panel().isGeneratingMetadata);
}

TEST_F(ProjectPublishControllerTest, WithoutBackendOrKeyAManualRunExplainsAndAnAutomaticOneIsSilent)
{
    // Has to come before the panel is opened, because opening is what starts the automatic run.
    signedIn = false;
    openEditor();
    togglePanel();
    settle();
    EXPECT_EQ(panel().statusMessage, std::nullopt);
    // The argument false marks a run the user asked for. Its refusal is in the panel when the call
    // returns, so no wait is needed.
    publish().generateProjectPublishPackage(false);
    EXPECT_EQ(panel().statusMessage,
              QStringLiteral("Sign in to Frambolt to generate post metadata with Frambolt AI, or "
                             "enter a Gemini API key to generate it locally."));
    EXPECT_TRUE(panel().statusIsError);
    EXPECT_FALSE(panel().isGeneratingMetadata);
    EXPECT_TRUE(ai.requests().empty());
}

TEST_F(ProjectPublishControllerTest, BudgetDecidesBetweenBackendGeminiAndRefusal)
{
    openEditor();
    // Without a preview frame the request holds text only, which keeps it small.
    publish().setPreviewFrameReader([](const QUrl&, double) { return std::nullopt; });
    // 49,500 of 50,000 used: the run's estimate (at least 1,800) does not fit.
    used = 49'500;
    publish().generateProjectPublishPackage(false);
    ASSERT_TRUE(waitForGeneration());
    // 49,500 + 1,800 = 51,300, which is more than 50,000. The message gives the amounts in
    // thousands, hence 49.5k for 49,500.
    EXPECT_EQ(panel().statusMessage,
              QStringLiteral("Monthly Frambolt AI token limit reached (49.5k / 50k). Metadata "
                             "generation uses ~1.8k tokens."));
    EXPECT_TRUE(panel().statusIsError);
    // The budget is checked before anything is sent, so neither the backend nor Gemini has seen a
    // request.
    EXPECT_TRUE(ai.requests().empty());

    // With a Gemini key the copy is made locally and nothing is recorded.
    environment[QStringLiteral("FRAMBOLT_GEMINI_API_KEY")] = QStringLiteral("key-1");
    // The budget is still exceeded here. The key alone turns the refusal into a local run.
    publish().generateProjectPublishPackage(false);
    ASSERT_TRUE(waitForGeneration());
    EXPECT_EQ(backendCalls(), 0u);
    EXPECT_EQ(geminiCalls(), 1u);
    EXPECT_EQ(ai.requests("generateContent")[0].apiKeyHeader, "key-1");
    EXPECT_TRUE(recorded.empty());
    EXPECT_EQ(panel().statusMessage,
              QStringLiteral("Generated YouTube copy, timestamps, keywords, cover text, and X "
                             "post."));

    // Exactly at the limit the backend is used.
    used = limit - 1'800;
    publish().generateProjectPublishPackage(false);
    ASSERT_TRUE(waitForGeneration());
    EXPECT_EQ(backendCalls(), 1u);
}

TEST_F(ProjectPublishControllerTest, BackendUsageIsRecordedWhenTheBackendDidNotCountIt)
{
    openEditor();
    publish().setPreviewFrameReader([](const QUrl&, double) { return std::nullopt; });
    nlohmann::json reply = {{"youtubeTitle", "T"},
                            {"youtubeDescription", std::string(2000, 'd')},
                            {"keywords", nlohmann::json::array()},
                            {"chapters", nlohmann::json::array()},
                            {"xPostText", ""},
                            {"coverText", ""},
                            {"usageRecorded", false}};
    ai.setReply("framboltGeneratePublishPost", {200, reply.dump()});
    publish().generateProjectPublishPackage(false);
    ASSERT_TRUE(waitForGeneration());
    // The request is under 4,000 characters: 1,000 input tokens; the copy's 2,001 characters
    // give 501 output tokens, raised to 800.
    EXPECT_EQ(recorded, (std::vector<std::int64_t>{1800}));
    EXPECT_EQ(form().keywordsText, QString());

    // A missing function (404) with a Gemini key goes on locally.
    ai.setReply("framboltGeneratePublishPost", {404, R"({"error":"Not found"})"});
    storedGeminiKey = QStringLiteral(" key-2 ");
    // The backend is still asked first. Its 404 does not end the run: Gemini answers in its place
    // and the panel shows no error.
    publish().generateProjectPublishPackage(false);
    ASSERT_TRUE(waitForGeneration());
    EXPECT_EQ(geminiCalls(), 1u);
    EXPECT_FALSE(panel().statusIsError);
}

TEST_F(ProjectPublishControllerTest, ATitleTypedDuringARunKeepsTheUsersText)
{
    openEditor();
    // Holding the reply opens a gap between request and answer in which the form can be edited.
    ai.hold("framboltGeneratePublishPost");
    publish().generateProjectPublishPackage(false);
    // The edit must come after the run has started. Typed earlier, the title would simply be part
    // of what the run began with.
    ASSERT_TRUE(waitFor([&] { return backendCalls() == 1; }, kWaitMs));
    publish().editForm([](ProjectPublishForm& f) { f.title = QStringLiteral("Mine"); });
    ai.release("framboltGeneratePublishPost");
    ASSERT_TRUE(waitForGeneration());
    EXPECT_EQ(form().title, QStringLiteral("Mine"));
    // The merge goes field by field: the title the user touched stays, while the untouched cover
    // text is taken from the reply.
    EXPECT_EQ(form().coverText, QStringLiteral("Captions fast"));
    EXPECT_EQ(saved(*editor).projectPublish->youtubeTitle, QStringLiteral("Mine"));
}

TEST_F(ProjectPublishControllerTest, ARunAnsweredAfterTheWindowClosedSavesNothing)
{
    openEditor();
    ai.hold("framboltGeneratePublishPost");
    publish().generateProjectPublishPackage(false);
    ASSERT_TRUE(waitFor([&] { return backendCalls() == 1; }, kWaitMs));
    // The window closes while the reply is still held back, so the answer arrives at a controller
    // that has nothing left to fill in.
    editor->tearDownPlayers();
    ai.release("framboltGeneratePublishPost");
    settle();
    EXPECT_EQ(form().title, QString());
    // The flag must fall even though the answer is thrown away, or the run would look unfinished
    // for good.
    EXPECT_FALSE(panel().isGeneratingMetadata);
    const auto stored = saved(*editor).projectPublish;
    // Either no publish state was saved or one without a title; both mean that the late copy was
    // not stored.
    EXPECT_TRUE(!stored || stored->youtubeTitle.isEmpty());
}

TEST_F(ProjectPublishControllerTest, ShareUploadsRecordsCopiesTheLinkAndSaves)
{
    openEditor();
    const QUrl video = exportFile();
    std::optional<ZelProjectPublishFramboltShare> made;
    publish().submitProjectPublishToFramboltShare(video, false, [&](auto share) { made = share; });
    ASSERT_TRUE(waitFor([&] { return made.has_value(); }, kWaitMs));
    // The form has no title here, so the file's name without its extension is used.
    EXPECT_EQ(made->title, QStringLiteral("Demo export"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("https://frambolt.app/s/s-1"));
    EXPECT_EQ(panel().statusMessage,
              QStringLiteral("Video uploaded and link copied to clipboard."));
    EXPECT_EQ(publish().shareStatus().message,
              QStringLiteral("Shared on frambolt.app. Link copied: https://frambolt.app/s/s-1"));
    EXPECT_EQ(toasts, QStringList{QStringLiteral("Video uploaded and link copied to clipboard")});
    EXPECT_TRUE(logs.contains(
        QStringLiteral("Editor: Frambolt share created: https://frambolt.app/s/s-1")));

    // The same ID again: one entry, at the front.
    shareReply("s-2");
    // Without the reset the next wait would end at once on the previous share.
    made.reset();
    publish().submitProjectPublishToFramboltShare(video, false, [&](auto share) { made = share; });
    ASSERT_TRUE(waitFor([&] { return made.has_value(); }, kWaitMs));
    shareReply("s-1");
    made.reset();
    publish().submitProjectPublishToFramboltShare(video, false, [&](auto share) { made = share; });
    ASSERT_TRUE(waitFor([&] { return made.has_value(); }, kWaitMs));
    const auto history = saved(*editor).projectPublish->framboltShareHistory;
    // The shares came in as s-1, s-2, s-1. The repeated ID moves to the front instead of being
    // added again, which leaves s-1, s-2.
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0].shareID, QStringLiteral("s-1"));
    EXPECT_EQ(history[1].shareID, QStringLiteral("s-2"));
    EXPECT_EQ(form().lastFramboltShareSubmission->remoteID, QStringLiteral("s-1"));
}

TEST_F(ProjectPublishControllerTest, ShareRefusalsSayWhyAndSendNothing)
{
    openEditor();
    const QUrl video = exportFile();
    bool answered = false;
    // A refusal still has to call back, with an empty share, so that a caller waiting for the end
    // of the submission is not left hanging.
    auto done = [&](auto share) {
        EXPECT_FALSE(share);
        answered = true;
    };
    // A vanished file: silent when automatic, an error on the button.
    publish().submitProjectPublishToFramboltShare(
        QUrl::fromLocalFile(home.filePath(QStringLiteral("gone.mp4"))), true, done);
    // The event loop has not run since the call, so the refusal was answered before the call
    // returned.
    EXPECT_TRUE(answered);
    EXPECT_EQ(panel().statusMessage, std::nullopt);
    publish().submitProjectPublishToFramboltShare(std::nullopt, false, done);
    EXPECT_EQ(panel().statusMessage,
              QStringLiteral("Export a video first, or choose one manually."));

    signedIn = false;
    publish().submitProjectPublishToFramboltShare(video, true, done);
    const QString signedOut =
        QStringLiteral("Exported locally. Sign in to Frambolt to create a share link.");
    EXPECT_EQ(panel().statusMessage, signedOut);
    EXPECT_EQ(publish().shareStatus().message, signedOut);
    // After an export the file is in place: no link is news, not an error; asked for, it is.
    EXPECT_FALSE(publish().shareStatus().messageIsError);
    EXPECT_FALSE(panel().statusIsError);
    publish().submitProjectPublishToFramboltShare(video, false, done);
    EXPECT_TRUE(publish().shareStatus().messageIsError);
    EXPECT_TRUE(panel().statusIsError);

    signedIn = true;
    // Sign-in is restored first, so that the missing configuration is the one reason left to
    // refuse.
    configured = false;
    publish().submitProjectPublishToFramboltShare(video, true, done);
    // Said with what to do about it, as the YouTube and X posts are.
    const QString unconfigured = QStringLiteral(
        "Exported locally. Frambolt sharing is not configured for this build. It needs a cloud "
        "project: set one up as \u201cAccounts and the cloud\u201d in the README describes, "
        "then start Frambolt again.");
    EXPECT_EQ(panel().statusMessage, unconfigured);
    EXPECT_EQ(publish().shareStatus().message, unconfigured);
    EXPECT_FALSE(publish().shareStatus().messageIsError);
    EXPECT_FALSE(panel().statusIsError);
    publish().submitProjectPublishToFramboltShare(video, false, done);
    EXPECT_TRUE(publish().shareStatus().messageIsError);
    // Covers the submissions above together: the missing file, no file, signed out twice and
    // unconfigured twice.
    EXPECT_TRUE(storage.requests().empty());

    publish().copyProjectPublishFramboltShareLink();
    EXPECT_EQ(panel().statusMessage, QStringLiteral("Create a Frambolt share link first."));
}

TEST_F(ProjectPublishControllerTest, YouTubeUsesTheEnvironmentTokenAndRecordsAVideoWithoutThumbnail)
{
    openEditor();
    form().attachedVideoURL = exportFile();
    form().title = QStringLiteral("Title");
    form().description = QStringLiteral("Description");
    form().keywordsText = QStringLiteral("a, a ,b");
    // This path names no file. A cover that has vanished must not stop the upload; the thumbnail
    // step is skipped, as the loop over the request paths checks.
    form().coverImageURL = QUrl::fromLocalFile(home.filePath(QStringLiteral("deleted.png")));
    // The blanks around the token are trimmed, otherwise the header checked below would not read
    // "Bearer env-yt".
    environment[QStringLiteral("FRAMBOLT_YOUTUBE_ACCESS_TOKEN")] = QStringLiteral(" env-yt ");
    EXPECT_TRUE(publish().projectPublishHasYouTubeSubmissionPayload());
    publish().submitProjectPublishToYouTube();
    // The flag is up as soon as the call returns, so the wait below cannot end before the upload
    // has started.
    EXPECT_TRUE(panel().isSubmittingYouTube);
    EXPECT_TRUE(publish().isSubmittingAny());
    ASSERT_TRUE(waitFor([&] { return !panel().isSubmittingYouTube; }, kWaitMs));
    EXPECT_EQ(panel().statusMessage, QStringLiteral("Published to YouTube as Unlisted."));
    // A copy of the requests so far. Its size later serves as the index of the first request of
    // the second upload.
    const auto requests = youtube.requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].headers.at("authorization"), "Bearer env-yt");
    EXPECT_NE(requests[0].body.find(R"("tags":["a","b"])"), std::string::npos);
    for (const auto& request : requests)
        EXPECT_EQ(request.path.find("thumbnails"), std::string::npos);
    EXPECT_EQ(saved(*editor).projectPublish->lastYouTubeSubmission->remoteID,
              QStringLiteral("vid123"));

    // A blank environment token gives way to the stored one; a refused thumbnail still
    // records the video and says what went wrong.
    environment[QStringLiteral("FRAMBOLT_YOUTUBE_ACCESS_TOKEN")] = QStringLiteral("  ");
    QImage cover(32, 18, QImage::Format_RGB32);
    cover.fill(Qt::red);
    cover.save(home.filePath(QStringLiteral("cover.png")));
    form().coverImageURL = QUrl::fromLocalFile(home.filePath(QStringLiteral("cover.png")));
    // Cleared so that the check at the end can only be met by a record of the second upload.
    form().lastYouTubeSubmission.reset();
    youtube.setVideoID("vid456");
    youtube.setThumbnailReply(403, R"({"error":{"message":"Thumbnails are not allowed."}})");
    publish().submitProjectPublishToYouTube();
    ASSERT_TRUE(waitFor([&] { return !panel().isSubmittingYouTube; }, kWaitMs));
    EXPECT_EQ(youtube.requests()[requests.size()].headers.at("authorization"), "Bearer stored-yt");
    EXPECT_TRUE(panel().statusMessage->startsWith(
        QStringLiteral("Uploaded to YouTube as Unlisted, but the thumbnail could not be set: ")));
    EXPECT_EQ(form().lastYouTubeSubmission->remoteID, QStringLiteral("vid456"));
}

TEST_F(ProjectPublishControllerTest, XPostsWithoutAVideoAndNeedsAToken)
{
    openEditor();
    form().xPostText = QStringLiteral("  Hook\n\nDepth\n\nWatch  ");
    publish().submitProjectPublishToX();
    ASSERT_TRUE(waitFor([&] { return !panel().isSubmittingX; }, kWaitMs));
    EXPECT_EQ(panel().statusMessage, QStringLiteral("Posted to X."));
    ASSERT_EQ(x.requests().size(), 1u);
    // Blanks are trimmed at both ends only; the empty lines between the paragraphs are part of the
    // post.
    EXPECT_EQ(nlohmann::json::parse(x.requests()[0].body)["text"], "Hook\n\nDepth\n\nWatch");
    EXPECT_EQ(form().lastXSubmission->remoteID, QStringLiteral("post-7"));

    // The token is asked for at each submission, so removing it now affects the next post. The
    // refusal is immediate, and the request count stays at one.
    storedXToken.reset();
    publish().submitProjectPublishToX();
    EXPECT_EQ(panel().statusMessage,
              QStringLiteral("Frambolt's X post token is not configured for this build. Set "
                             "FRAMBOLT_X_ACCESS_TOKEN to an access token in Frambolt's "
                             "environment, then start Frambolt again."));
    EXPECT_EQ(x.requests().size(), 1u);
}

// Runs a real export of a generated video and lets the follow-up share the result, with no call to
// the share method from the test.
TEST_F(ProjectPublishControllerTest, AVideoExportSharesItselfOnceAndItsToastStandsAlone)
{
    const QString source = home.filePath(QStringLiteral("Demo.mov"));
    ASSERT_TRUE(generateVideo(source, {320, 180, 24, 2, true}));
    session.sourceURL = QUrl::fromLocalFile(source);
    // Must agree with the clip appended below, which covers 0 to 2 of the source.
    session.timelineDuration = 2;
    session.timeline = TimelineProject::empty(QStringLiteral("Demo"));
    session.timeline.append(clipOf(session.sourceURL, 0, 2), TimelineTrackKind::screen);
    openEditor();
    // Target, size, rate and quality are set here, so the export does not depend on the default
    // settings.
    editor->controllers().workspace().changeStoredSettings([](EditorSettings& s) {
        s.setExportTarget(EditorExportTarget::video);
        s.setExportResolution(EditorExportResolution::p720);
        s.setExportFPS(EditorExportFPS::fps24);
        s.setExportVideoQuality(EditorExportQuality::low);
    });
    const QString folder = home.filePath(QStringLiteral("Exports"));
    QDir().mkpath(folder);
    editor->controllers().exports().setExportDirectory(QUrl::fromLocalFile(folder));
    ExportController::ExportJobServices job;
    job.showToast = [this](const QString& message, double) { toasts << message; };
    // Reports success without opening a file manager on the machine that runs the test.
    job.reveal = [](const QUrl&, auto done) { done(true); };
    // This ties the export to the publish controller: when the file is done, the follow-up
    // attaches and shares it.
    job.publishFollowUp = publish().exportFollowUp();
    editor->controllers().exports().setExportJobServices(job);

    editor->controllers().exports().startExport(false);
    // Encoding is real work, hence a longer limit than kWaitMs. The checks that follow do not wait
    // again, so isExporting has to stay up until the share has been answered.
    ASSERT_TRUE(waitFor([&] { return !editor->state().exportProgress.isExporting; }, 120'000));
    std::size_t shares = 0;
    // The storage server also records the upload itself, so the calls are told apart by the end of
    // their path.
    for (const auto& request : storage.requests())
        shares += request.path.ends_with("/framboltCreateShare");
    EXPECT_EQ(shares, 1u);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("https://frambolt.app/s/s-1"));
    // The export's toasts and the publish panel's go into the same list. Exactly one entry means
    // that the export added no message of its own beside the share's.
    EXPECT_EQ(toasts, QStringList{QStringLiteral("Video uploaded and link copied to clipboard")});
    EXPECT_EQ(editor->controllers().exports().framboltShareStatus().message,
              QStringLiteral("Shared on frambolt.app. Link copied: https://frambolt.app/s/s-1"));
    EXPECT_FALSE(editor->controllers().exports().framboltShareStatus().isSubmitting);
    const auto stored = saved(*editor).projectPublish;
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->framboltShareHistory.size(), 1u);
    ASSERT_TRUE(stored->attachedVideoURL);
    // The attached video is the file the export wrote, not the source recording.
    EXPECT_TRUE(stored->attachedVideoURL->toLocalFile().startsWith(folder));
}

} // namespace
} // namespace frambolt
