// AI captions through the application's own editor window under Xvfb: an account created on
// the identity service's emulator, the transcription function on the loopback AI server
// (words found by the energy of espeak-ng speech), the app's own caption services and the
// inspector's audio pane. "Generate Captions" on a recording with speech puts word-timed
// captions on the timeline; a recording appended to the open project with automatic captions
// asked for gets them without a press.
#include "app/flows/account/account_controller.h"
#include "app/flows/app_flows.h"
#include "app/model/app_model.h"
#include "app/services/cloud_auth_state_source.h"
#include "app/services/system_sleep_monitor.h"
#include "app/model/editor_session_builder.h"
#include "app/windows/editor/editor_window.h"
#include "app/windows/shell/application_shell.h"
#include "app/support/app_model_test_support.h"
#include "app/support/model_and_flows.h"

#include "editor/captions/caption_layers.h"
#include "editor/shell/frambolt_editor_view.h"
#include "editor/ui/shell/editor_workspace.h"
#include "editor/ui/inspector/audio/audio_clip_pane.h"
#include "editor/model/workspace/editor_window_action_hooks.h"
#include "editor/workspace/workspace_controller.h"
#include "project/timeline_queries.h"

#include "support/auth_emulator.h"
#include "support/event_loop_waits.h"
#include "support/fake_ai_server.h"
#include "support/fake_document_server.h"
#include "support/media_generator.h"
#include "support/temp_home.h"
#include "support/widget_screenshots.h"

#include <QFileInfo>
#include <QPushButton>
#include <QSettings>
#include <QWindow>

#include <gtest/gtest.h>

namespace frambolt {
// Named, not anonymous: the unity build compiles this file with other app tests.
namespace caption_window {

constexpr int kRunTimeoutMs = 90'000;

class CaptionWindowTest : public test::TempHomeTest {
protected:
    void SetUp() override
    {
        if (!QFileInfo(test::AuthEmulator::cliPath()).isExecutable())
            GTEST_SKIP() << "firebase-tools is not installed (scripts/setup installs it).";
        if (!test::hasSpeechSynthesizer())
            GTEST_SKIP() << "espeak-ng is not installed (scripts/setup installs it).";
        ASSERT_TRUE(emulator.start()) << emulator.error().toStdString();
        server.setTranscribesByEnergy(true);
        AppModelOptions options = test::modelOptions(secrets);
        options.environment = emulator.applicationEnvironment();
        options.environment.insert(QStringLiteral("FRAMBOLT_FIREBASE_FUNCTIONS_URL"),
                                   server.functionsBaseURL());
        options.environment.insert(QStringLiteral("FIRESTORE_EMULATOR_HOST"), documents.host());
        // The cloud account service, as the application shell gives it to the model.
        CloudEnvironment cloud;
        for (const QString& name : options.environment.keys())
            cloud[name] = options.environment.value(name);
        options.services.give<AuthStateSource>([cloud, secrets = secrets] {
            return std::unique_ptr<AuthStateSource>(std::make_unique<CloudAuthStateSource>(
                CloudInfoDictionary::object(), cloud, secrets));
        });
        app = std::make_unique<test::ModelAndFlows>(std::move(options));
        model = &app->model();
    }
    void TearDown() override
    {
        window.reset();
        app.reset();
    }

    // A new account on the emulator, signed in the way the sign-in window signs in.
    bool signUp()
    {
        auto* source =
            dynamic_cast<CloudAuthStateSource*>(&model->services().get<AuthStateSource>());
        if (!source)
            return false;
        if (!test::waitFor(
                [&] {
                    return model->accountSession().authStatus().kind ==
                           FramboltAuthStatus::Kind::signedOut;
                },
                kRunTimeoutMs))
            return false;
        AccountController accounts(
            test::accountParts(*model, app->accountGate(), source->authService()));
        std::optional<bool> result;
        accounts.signUp(QStringLiteral("captions@example.test"), QStringLiteral("caption-pass-7"),
                        [&](auto signedIn) { result = signedIn.has_value(); });
        return test::waitFor([&] { return result.has_value(); }, kRunTimeoutMs) && *result &&
               test::waitFor([&] { return model->accountSession().canUseFramboltAIBackend(); });
    }

    std::vector<EditorAnnotation> captionsOf(const QUuid& clipID)
    {
        return captionAnnotations(window->editor().timelineContext(), clipID, clipID);
    }

    QPushButton* visibleButton(const QString& text)
    {
        for (QPushButton* button : window->findChildren<QPushButton*>())
            if (button->isVisible() && button->text() == text)
                return button;
        return nullptr;
    }

    test::AuthEmulator emulator;
    test::FakeDocumentServer documents;
    test::FakeAIServer server;
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    QSettings settings{home.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat};
    SystemSleepMonitor sleepMonitor;
    std::unique_ptr<test::ModelAndFlows> app;
    AppModel* model = nullptr;
    std::unique_ptr<EditorWindow> window;
};

TEST_F(CaptionWindowTest, GenerateCaptionsInThePaneAndForAnAppendedRecording)
{
    ASSERT_TRUE(signUp()) << model->appLog().logs().join('\n').toStdString();
    // Speech from 1 s of a 4 s recording.
    const QString talk = home.filePath(QStringLiteral("Talk.mp4"));
    ASSERT_TRUE(
        test::generateVideoWithSpeech(talk, QStringLiteral("Captions come from speech."), 1.0, 4));
    const EditorWindowParts parts = editorWindowParts(app->model(), *app);
    window = std::make_unique<EditorWindow>(buildEditorSession(QUrl::fromLocalFile(talk), 4),
                                            &parts, model->editorWindowNotices(), MenuCommands{},
                                            settings, sleepMonitor);
    window->show();
    ASSERT_TRUE(test::waitFor(
        [&] { return window->windowHandle() && window->windowHandle()->isExposed(); }));
    FramboltEditorView& editor = window->editor();
    const TimelineClip take = screenSegments(editor.state().editorTimeline).at(0);

    // The clip's Audio tab, its "Generate Captions".
    editor.selectTimelineClip(selection::Screen{take.id}, false);
    editor.controllers().workspace().selectedScreenInspectorTabBinding().set(
        ScreenLayerInspectorTab::audio);
    QPushButton* generate = nullptr;
    ASSERT_TRUE(test::waitFor([&] {
        generate = visibleButton(QStringLiteral("Generate Captions"));
        return generate && generate->isEnabled();
    })) << "the audio tab offers no enabled \"Generate Captions\"";
    generate->click();
    ASSERT_TRUE(test::waitFor([&] { return !captionsOf(take.id).empty(); }, kRunTimeoutMs))
        << editor.state()
               .captionTasks.captionGenerationErrorMessage.value_or(QString())
               .toStdString();
    const auto uploads = server.requests("transcribeAudio");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_TRUE(uploads[0].authorization.starts_with("Bearer ")); // the account's own token
    const std::vector<EditorAnnotation> captions = captionsOf(take.id);
    EXPECT_NEAR(*captions.front().startTime, 1.0, 0.15); // where the speech begins
    EXPECT_EQ(captions.front().animationTimingRawValue, QStringLiteral("wordByWord"));
    EXPECT_TRUE(test::waitFor(
        [&] { return visibleButton(QStringLiteral("Regenerate Captions")) != nullptr; }));
    // The pane fits the inspector's slot at the window's first size: nothing is cut off.
    QWidget* slot = window->workspace().slotWidget(WorkspaceSlot::inspector);
    for (QWidget* child : slot->findChildren<QWidget*>())
        if (auto* pane = dynamic_cast<AudioClipPane*>(child); pane && pane->isVisible()) {
            EXPECT_LE(pane->mapTo(slot, QPoint(pane->width(), 0)).x(), slot->width());
        }
    test::settle();
    test::saveWidgetScreenshot(*window, QStringLiteral("captions-window"));

    // A second recording appended to the open project, automatic captions asked for.
    const QString more = home.filePath(QStringLiteral("More.mp4"));
    ASSERT_TRUE(test::generateVideoWithSpeech(more, QStringLiteral("And more speech."), 0.5, 3));
    EditorSession appended = buildEditorSession(QUrl::fromLocalFile(more), 3);
    const QUuid moreID = firstTrack(appended.timeline, TimelineTrackKind::screen)->clips.at(0).id;
    appended.autoCaptionSourceClipIDs = {moreID};
    editor.windowActionHooks().appendCapturedSessionToTimeline(appended);
    ASSERT_TRUE(test::waitFor([&] { return !captionsOf(moreID).empty(); }, kRunTimeoutMs))
        << editor.state()
               .captionTasks.captionGenerationErrorMessage.value_or(QString())
               .toStdString();
    EXPECT_EQ(server.requests("transcribeAudio").size(), 2u);
    // On the appended clip, which starts where the first one ends.
    EXPECT_NEAR(*captionsOf(moreID).front().startTime, 4.5, 0.15);
}

} // namespace caption_window
} // namespace frambolt
