#pragma once

// A project from generated media for the cover tests: a screen recording, a camera
// recording on the camera track and two shipped styles in a temporary home; generation goes
// to the loopback stand-in for the backend functions and Gemini.

#include "cloud/ai/ai_backend_client.h"
#include "cloud/ai/gemini_image_client.h"
#include "cloud/ai/publish_cover_client.h"
#include "cloud/http_client.h"
#include "editor/shell/frambolt_editor_view.h"
#include "editor/support/editor_test_support.h"
#include "project/timeline_queries.h"
#include "support/event_loop_waits.h"
#include "support/fake_ai_server.h"
#include "support/media_generator.h"
#include "support/temp_home.h"
#include "editor/publish/cover/publish_cover_controller.h"

#include <QDir>
#include <QImage>
#include <QSettings>

#include <gtest/gtest.h>

namespace frambolt::test {

// A project from generated media: a screen recording, a camera recording on the camera
// track, two shipped styles, in a temporary home; generation against the loopback stand-in
// for the backend functions and Gemini.
class CoverProjectTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        screen = home.filePath("media/screen.mp4");
        camera = home.filePath("media/camera.mp4");
        QDir().mkpath(home.filePath("media"));
        ASSERT_TRUE(
            generateVideo(screen, {.width = 320, .height = 180, .seconds = 2, .withAudio = false}));
        ASSERT_TRUE(
            generateVideo(camera, {.width = 160, .height = 120, .seconds = 2, .withAudio = false}));
        QDir().mkpath(home.filePath("styles"));
        for (const char* name : {"b-style.png", "a-style.png"})
            ASSERT_TRUE(picture(Qt::magenta).save(home.filePath(QStringLiteral("styles/") + name)));
    }

    static QImage picture(QColor colour, QSize size = {64, 36})
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        return image;
    }

    // `openFile`: the project gets its file first, so its title stem (and the names of the
    // cover files) stays put; otherwise the first save renames an untitled project.
    std::unique_ptr<FramboltEditorView> makeEditor(bool openFile = true)
    {
        EditorSession session;
        session.projectID = QUuid::createUuid();
        session.sourceURL = QUrl::fromLocalFile(screen);
        session.timelineDuration = 2;
        session.timeline = TimelineProject::empty(QStringLiteral("Take"));
        TimelineClip clip = screenClip(0, 2);
        clip.sourceURL = QUrl::fromLocalFile(screen);
        session.timeline.tracks.front().clips.push_back(clip);
        TimelineClip cameraClip = screenClip(0, 2);
        cameraClip.sourceURL = QUrl::fromLocalFile(camera);
        firstTrack(session.timeline, TimelineTrackKind::camera)->clips.push_back(cameraClip);
        FramboltEditorView::Options options;
        options.projectsDirectory = [this]() -> std::expected<QUrl, QString> {
            return QUrl::fromLocalFile(home.filePath("projects"));
        };
        QDir().mkpath(home.filePath("projects"));
        auto editor = std::make_unique<FramboltEditorView>(session, settings, options);
        if (openFile)
            editor->openProjectFileOnAppear();
        else
            editor->document().setEditableProjectTitle(QStringLiteral("Untitled"));
        editor->controllers().publishCover().setServices(services());
        return editor;
    }

    // The account as `caller` says: signed in with a user and a token, in budget.
    AIAccess access()
    {
        AIAccess a;
        a.authenticatedUserID = [this]() -> std::optional<QString> {
            return caller.userID.isEmpty() ? std::nullopt : std::optional(caller.userID);
        };
        a.functionsBaseURL = [this] { return caller.functionsBaseURL; };
        a.canUseFramboltAIBackend = [this] { return caller.isSignedIn(); };
        a.isAITokenLimitReached = [] { return false; };
        a.refreshAIUsageSummary = [this](AIAccess::UsageSummaryDone done) {
            ++usageRefreshes;
            done(usage.totalTokensUsed, usage.tokenLimit);
        };
        a.currentIDToken = [this](AIAccess::IDTokenDone done) { done(caller.idToken); };
        return a;
    }

    PublishCoverController::Services services()
    {
        PublishCoverController::Services s;
        s.styleFolders = [this] {
            return QList<QUrl>{QUrl::fromLocalFile(home.filePath("styles"))};
        };
        s.generate = [this](PublishCoverRequest request,
                            AICallback<FramboltPublishCoverResult> done) {
            coverService.generatePublishCover(request, std::move(done));
        };
        s.ai = access();
        s.geminiAPIKey = [this] { return key; };
        s.recordImageGenerationUsage = [this](std::int64_t tokens) { recorded.push_back(tokens); };
        s.openWithDefaultApplication = [this](const QUrl& url) { opened.push_back(url); };
        s.chooseReferenceImages = [this](const QString&) { return chosenFiles; };
        return s;
    }

    static void settle(PublishCoverController& cover)
    {
        ASSERT_TRUE(
            waitFor([&] { return !cover.isBusy() && !cover.state().isGenerating; }, 60'000));
    }

    static std::vector<CoverAttachmentKind> kinds(const CoverAttachments& list)
    {
        std::vector<CoverAttachmentKind> out;
        for (const auto& a : list)
            out.push_back(a.kind);
        return out;
    }

    QString screen;
    QString camera;
    QSettings settings{home.filePath("editor.ini"), QSettings::IniFormat};
    FakeAIServer server;
    HttpClient http;
    AIBackendClient backend{http, access()};
    NanoBananaService nanoBanana{backend, QUrl(server.geminiBaseURL()), CloudEnvironment{}};
    FramboltPublishCoverService coverService{backend, nanoBanana};
    FramboltAIBackendCaller caller;
    std::optional<QString> key;
    FramboltAIUsageSummary usage{0, 1'000'000};
    int usageRefreshes = 0;
    std::vector<std::int64_t> recorded;
    std::vector<QUrl> opened;
    std::vector<QUrl> chosenFiles;
};

} // namespace frambolt::test
