// Recordings started from the floating bar, end to end: the in-process application on the
// test's X server with its real recorders, pickers, HUD and preview card, a private sound
// server whose sine source is the microphone, xdotool input and the real ffmpeg. The camera is
// the generated one (no camera is attached here); the camera recorder and the bar's bubble
// share it, as they share the system's camera in the application. The source picker dialog
// is answered in code with the first camera on offer.
#include "app/shell/application_shell.h"
#include "app/capture_ui/camera_bubble_widget.h"
#include "app/capture_ui/capture_preview_card.h"
#include "app/capture_ui/display_selection_view.h"
#include "app/capture_ui/recording_bar_panel.h"
#include "app/capture_ui/recording_bar_widget.h"
#include "app/capture_ui/recording_hud_controls.h"
#include "app/capture_ui/region_selection_view.h"
#include "app/capture_ui/selection_action_button.h"
#include "app/editor_windows/editor_window.h"
#include "app/capture_flow/live_capture_services.h"
#include "app_model_test_support.h"
#include "capture/camera_source.h"
#include "capture/generated_camera_backend.h"
#include "capture_ui/capture_ui_test_support.h"
#include "recording_test_support.h"

#include "support/event_loop_waits.h"
#include "support/ffprobe_json.h"
#include "support/private_sound_server.h"
#include "support/temp_home.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QMenu>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

using recording_bar::SourceKind;

using test::centreOf;
using test::visibleTopLevel;

// The cameras on offer: the generated one.
class GeneratedCameraCatalog final : public MediaDeviceCatalog {
public:
    std::vector<MediaSourceOption> cameraOptions() override
    {
        const GeneratedCameraSettings camera;
        return {{camera.deviceID, camera.name}};
    }
};

class RecordingBarEndToEndTest : public test::TempHomeTest {
protected:
    void SetUp() override
    {
        if (!sound.isRunning())
            GTEST_SKIP() << "pulseaudio with a sine source could not be started";
        AppModelOptions options = test::modelOptions(std::make_shared<MemorySecretStore>());
        options.services.auth = [] { return std::make_unique<SilentAuthStateSource>(); };
        options.services.camera = [camera = camera] { return makeLiveCameraRecorder(camera); };
        options.services.mediaDevices = [] { return std::make_unique<GeneratedCameraCatalog>(); };
        options.dialogs = std::make_shared<test::FirstChoiceDialogs>();
        shell = std::make_unique<ApplicationShell>(std::move(options));
        AppModel& model = shell->model();
        test::signInForShortRecordings(model);
        model.preferences().setCapturePreference(&CapturePreferences::includeMicrophone, true);
        panel = dynamic_cast<RecordingBarPanel*>(&shell->recordingBar());
        ASSERT_NE(panel, nullptr);
        panel->setCameraSource(camera);
        shell->start();
        ASSERT_TRUE(test::waitFor([&] { return panel->isVisible() && panel->bar()->isVisible(); }))
            << logText();
    }
    void TearDown() override { shell.reset(); }

    AppModel& model() { return shell->model(); }
    std::string logText() const { return shell->model().appLog().logs().join('\n').toStdString(); }
    // Waits until the running recording has lasted `seconds`.
    void recordFor(double seconds)
    {
        const QDateTime from = QDateTime::currentDateTimeUtc();
        ASSERT_TRUE(test::waitFor(
            [&] { return from.msecsTo(QDateTime::currentDateTimeUtc()) >= seconds * 1000; },
            int(seconds * 1000) + 5000));
    }
    // After a stop: the bar is back, and "Open in Editor" on the preview card opens the
    // recording in editor window number `count`.
    const EditorSession& openInEditor(std::size_t count)
    {
        EXPECT_TRUE(test::waitFor([&] { return panel->isVisible(); }, 30000)) << logText();
        CapturePreviewPanel& card = shell->navigator().capturePreviewPanel();
        EXPECT_TRUE(test::waitFor([&] { return card.card() && card.panel()->isVisible(); }, 30000))
            << logText();
        QAbstractButton* open = card.card()->button(QStringLiteral("Open in Editor"));
        EXPECT_NE(open, nullptr);
        test::clickAt(centreOf(*open));
        EXPECT_TRUE(test::waitFor(
            [&] { return shell->navigator().editorWindows().size() == count; }, 15000))
            << logText();
        auto* editor = qobject_cast<EditorWindow*>(shell->navigator().editorWindows().back());
        EXPECT_NE(editor, nullptr);
        return editor->session();
    }
    // The picker of that type once it is on screen and holds the keyboard, or null.
    template <typename Picker>
    Picker* openedPicker()
    {
        Picker* picker = nullptr;
        EXPECT_TRUE(test::waitFor([&] {
            picker = visibleTopLevel<Picker>();
            return picker && picker->holdsKeyboard();
        })) << logText();
        return picker;
    }
    static const TimelineTrack* track(const EditorSession& session, TimelineTrackKind kind)
    {
        for (const TimelineTrack& track : session.timeline.tracks)
            if (track.kind == kind)
                return &track;
        return nullptr;
    }

    test::PrivateSoundServer sound{test::PrivateSoundServer::nullSinkOnly() << QStringLiteral(
                                       "module-sine-source source_name=bar_e2e_mic rate=48000 "
                                       "frequency=900"),
                                   QStringLiteral("bar_e2e_mic")};
    std::shared_ptr<CameraSource> camera =
        std::make_shared<CameraSource>(generatedCameraLister(), generatedCameraOpener());
    std::unique_ptr<ApplicationShell> shell;
    RecordingBarPanel* panel = nullptr;
};

TEST_F(RecordingBarEndToEndTest, AnAreaThenADisplayWithTheCameraOpenInTheEditor)
{
    // Area: the bar steps aside for the picker and stays away while recording.
    RecordingBarWidget& bar = *panel->bar();
    test::clickAt(centreOf(bar.modeButton(CaptureMode::region)));
    RegionSelectionView* area = openedPicker<RegionSelectionView>();
    ASSERT_NE(area, nullptr);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(bar.isVisible());
    // Pressed, then moved and released; each step waits until the application has seen it.
    test::xdotool({"mousemove", "300", "260", "mousedown", "1"});
    ASSERT_TRUE(test::waitFor([] { return QGuiApplication::mouseButtons() == Qt::LeftButton; }));
    test::xdotool({"mousemove", "560", "440", "mousemove", "820", "620", "mouseup", "1"});
    ASSERT_TRUE(test::waitFor([] { return QGuiApplication::mouseButtons() == Qt::NoButton; }));
    ASSERT_FALSE(area->recordButton().isHidden());
    test::clickAt(centreOf(area->recordButton()));
    ASSERT_TRUE(
        test::waitFor([&] { return model().captureFlow().recordingState().isRecording; }, 15000))
        << logText();
    EXPECT_FALSE(panel->isVisible());
    RecordingHUDControls* hud = nullptr;
    ASSERT_TRUE(test::waitFor([&] { return (hud = visibleTopLevel<RecordingHUDControls>()); }));
    recordFor(2.0);
    test::clickAt(centreOf(hud->stopButton()));
    ASSERT_TRUE(
        test::waitFor([&] { return !model().captureFlow().recordingState().isRecording; }, 15000));

    const EditorSession& first = openInEditor(1);
    ASSERT_NE(track(first, TimelineTrackKind::screen), nullptr);
    ASSERT_EQ(track(first, TimelineTrackKind::screen)->clips.size(), 1u);
    EXPECT_TRUE(QFileInfo::exists(
        track(first, TimelineTrackKind::screen)->clips[0].sourceURL.toLocalFile()));
    EXPECT_TRUE(track(first, TimelineTrackKind::camera)->clips.empty());

    // The camera from the bar's toggle: the bubble shows the generated pictures.
    ASSERT_TRUE(test::waitFor([&] { return panel->isVisible(); })) << logText();
    test::clickAt(centreOf(bar.sourceToggle(SourceKind::camera)));
    ASSERT_TRUE(test::waitFor([&] {
        return model().preferences().capturePreferences().includeCamera;
    })) << logText();
    ASSERT_TRUE(test::waitFor([&] {
        return panel->bubble()->isVisible() && panel->bubble()->paintedFrames() > 2;
    })) << logText();
    test::saveScreenshot(QStringLiteral("recbar-e2e-camera-on"));

    // Display, RECORD, and Escape stops the recording.
    test::clickAt(centreOf(bar.modeButton(CaptureMode::display)));
    DisplaySelectionView* display = openedPicker<DisplaySelectionView>();
    ASSERT_NE(display, nullptr);
    EXPECT_FALSE(panel->isVisible());
    test::clickAt(centreOf(display->recordButton()));
    ASSERT_TRUE(
        test::waitFor([&] { return model().captureFlow().recordingState().isRecording; }, 15000))
        << logText();
    EXPECT_FALSE(panel->bubble()->isVisible());
    recordFor(2.0);
    test::pressKeys(QStringLiteral("Escape"));
    ASSERT_TRUE(
        test::waitFor([&] { return !model().captureFlow().recordingState().isRecording; }, 15000))
        << logText();

    const EditorSession& second = openInEditor(2);
    const TimelineTrack* screen = track(second, TimelineTrackKind::screen);
    const TimelineTrack* cameraTrack = track(second, TimelineTrackKind::camera);
    const TimelineTrack* audio = track(second, TimelineTrackKind::audio);
    ASSERT_TRUE(screen && cameraTrack && audio);
    ASSERT_EQ(screen->clips.size(), 1u);
    ASSERT_EQ(cameraTrack->clips.size(), 1u) << logText();
    ASSERT_EQ(audio->clips.size(), 1u);
    const TimelineClip& cameraClip = cameraTrack->clips[0];
    const TimelineClip& microphone = audio->clips[0];
    EXPECT_NE(screen->clips[0].sourceURL, first.timeline.tracks[0].clips[0].sourceURL);
    EXPECT_EQ(microphone.sourceURL, cameraClip.sourceURL);
    EXPECT_TRUE(microphone.linkedClipID == cameraClip.id ||
                cameraClip.linkedClipID == microphone.id);

    // The camera file holds the generated pictures and the microphone as AAC.
    const QJsonArray streams =
        test::probeWithFfprobe(cameraClip.sourceURL.toLocalFile()).value("streams").toArray();
    QStringList codecs;
    for (const auto& stream : streams)
        codecs << stream.toObject().value("codec_type").toString() + ":" +
                      stream.toObject().value("codec_name").toString();
    ASSERT_EQ(codecs.size(), 2) << codecs.join(' ').toStdString();
    EXPECT_TRUE(codecs[0].startsWith("video:")) << codecs.join(' ').toStdString();
    EXPECT_EQ(codecs[1], "audio:aac");
}

// The menu's (and the shortcuts') selection commands take the same way as the bar's buttons:
// the bar steps aside while the picker runs and comes back when it is cancelled.
TEST_F(RecordingBarEndToEndTest, TheMenusSelectionStepsTheBarAsideUntilItIsCancelled)
{
    QAction* select = nullptr;
    emit shell->menu().aboutToShow();
    for (QAction* action : shell->menu().actions())
        if (action->text() == QStringLiteral("Select display"))
            select = action;
    ASSERT_NE(select, nullptr);
    select->trigger();
    DisplaySelectionView* display = openedPicker<DisplaySelectionView>();
    ASSERT_NE(display, nullptr);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(panel->bar()->isVisible());

    test::pressKeys(QStringLiteral("Escape"));
    ASSERT_TRUE(test::waitFor([&] { return panel->isVisible(); }, 10000)) << logText();
    EXPECT_EQ(visibleTopLevel<DisplaySelectionView>(), nullptr);
    EXPECT_FALSE(model().captureFlow().recordingState().isCapturing);
}

} // namespace
} // namespace frambolt
