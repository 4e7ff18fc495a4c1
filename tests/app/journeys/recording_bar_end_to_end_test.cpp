// Recordings started from the floating bar, end to end: the in-process application on the
// test's X server with its real recorders, pickers, HUD and preview card, a private sound
// server whose sine source is the microphone, xdotool input and the real ffmpeg. The camera is
// the generated one (no camera is attached here); the camera recorder and the bar's bubble
// share it, as they share the system's camera in the application. The source picker dialog
// is answered in code with the first camera on offer. No tray host runs here, as on a desktop
// without a tray: the bar is then the application's way back in, and its menu quits.
#include "app/windows/shell/application_quit.h"
#include "app/windows/shell/application_shell.h"
#include "app/services/live_media_device_catalog.h"
#include "app/windows/capture/camera_bubble_widget.h"
#include "app/windows/capture/capture_preview_card.h"
#include "app/windows/capture/display_selection_view.h"
#include "app/windows/capture/recording_bar_panel.h"
#include "app/windows/capture/recording_bar_widget.h"
#include "app/windows/capture/recording_hud_controls.h"
#include "app/windows/capture/region_selection_view.h"
#include "app/windows/capture/selection_action_button.h"
#include "app/windows/editor/editor_window.h"
#include "app/windows/shell/live_capture_services.h"
#include "app/windows/alerts/toast_service.h"
#include "app/support/app_model_test_support.h"
#include "capture/camera/camera_source.h"
#include "capture/camera/generated_camera_backend.h"
#include "app/support/capture_ui_test_support.h"
#include "core/log_file.h"
#include "editor/editor_settings.h"
#include "editor/export/export_controller.h"
#include "editor/shell/frambolt_editor_view.h"
#include "editor/workspace/workspace_controller.h"
#include "platform/file_trash.h"
#include "project/mouse_trace_zoom_service.h"
#include "app/support/menu_test_support.h"
#include "app/support/recording_test_support.h"

#include "support/event_loop_waits.h"
#include "support/ffprobe_json.h"
#include "support/media_generator.h"
#include "support/private_sound_server.h"
#include "support/temp_home.h"
#include "support/window_manager.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolTip>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

using test::centreOf;
using test::visibleTopLevel;

// The cameras on offer: the generated one; the microphones and outputs are this machine's.
class GeneratedCameraCatalog final : public LiveMediaDeviceCatalog {
public:
    std::vector<MediaSourceOption> options(RecordingDevice device) override
    {
        if (device != RecordingDevice::camera)
            return LiveMediaDeviceCatalog::options(device);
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
        options.services.give<AuthStateSource>(
            [] { return std::make_unique<SilentAuthStateSource>(); });
        options.services.give<CameraRecorder>(
            [camera = camera] { return makeLiveCameraRecorder(camera); });
        options.services.give<MediaDeviceCatalog>(
            [] { return std::make_unique<GeneratedCameraCatalog>(); });
        options.dialogs = std::make_shared<test::FirstChoiceDialogs>();
        // The process log goes to a file, as the application's does.
        logFile = std::make_unique<LogFile>(logs.path());
        LogFile::installProcessLog(logFile.get());
        shell = std::make_unique<ApplicationShell>(std::move(options));
        // Quitting is counted; the test's process goes on.
        shell->applicationQuit().setQuitAction([this] { ++quits; });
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
    void TearDown() override
    {
        shell.reset();
        LogFile::installProcessLog(nullptr);
    }

    AppModel& model() { return shell->model(); }
    AppFlows& flows() { return shell->flows(); }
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
    // Records an area of the screen for `seconds` from the bar, stops it from the HUD and
    // waits for the preview card.
    void recordAnArea(double seconds)
    {
        test::clickAt(centreOf(panel->bar()->modeButton(CaptureMode::region)));
        RegionSelectionView* area = openedPicker<RegionSelectionView>();
        ASSERT_NE(area, nullptr);
        test::xdotool({"mousemove", "300", "260", "mousedown", "1"});
        ASSERT_TRUE(
            test::waitFor([] { return QGuiApplication::mouseButtons() == Qt::LeftButton; }));
        test::xdotool({"mousemove", "560", "440", "mousemove", "820", "620", "mouseup", "1"});
        ASSERT_TRUE(test::waitFor([] { return QGuiApplication::mouseButtons() == Qt::NoButton; }));
        test::clickAt(centreOf(area->recordButton()));
        ASSERT_TRUE(test::waitFor(
            [&] { return flows().captureFlow().recordingState().isRecording; }, 15000))
            << logText();
        RecordingHUDControls* hud = nullptr;
        ASSERT_TRUE(test::waitFor([&] { return (hud = visibleTopLevel<RecordingHUDControls>()); }));
        recordFor(seconds);
        test::clickAt(centreOf(hud->stopButton()));
        ASSERT_TRUE(test::waitFor(
            [&] { return !flows().captureFlow().recordingState().isRecording; }, 15000));
        CapturePreviewPanel& card = shell->navigator().capturePreviewPanel();
        ASSERT_TRUE(test::waitFor([&] { return card.card() && card.panel()->isVisible(); }, 30000))
            << logText();
    }
    // Opens a generated video of `seconds` in an editor window the way a file handed to the
    // application opens, and waits until the editor has started.
    EditorWindow* openGeneratedVideo(double seconds)
    {
        test::GeneratedVideo video;
        video.seconds = seconds;
        video.extraArguments = {"-preset", "ultrafast"};
        const QString path = media.filePath(QStringLiteral("take-%1.mp4").arg(seconds));
        EXPECT_TRUE(test::generateVideo(path, video));
        const std::size_t before = shell->navigator().editorWindows().size();
        shell->openFiles({path});
        EXPECT_TRUE(test::waitFor(
            [&] { return shell->navigator().editorWindows().size() == before + 1; }, 30000))
            << logText();
        auto* window = qobject_cast<EditorWindow*>(shell->navigator().editorWindows().back());
        EXPECT_NE(window, nullptr);
        EXPECT_TRUE(window && test::waitFor([&] { return window->editor().hasStarted(); }, 30000));
        return window;
    }
    // Starts a 720p30 video export of the window's project and waits until it runs.
    QString startExport(EditorWindow& window)
    {
        FramboltEditorView& editor = window.editor();
        editor.controllers().workspace().changeStoredSettings([](EditorSettings& settings) {
            settings.setExportTarget(EditorExportTarget::video);
            settings.setExportResolution(EditorExportResolution::p720);
            settings.setExportFPS(EditorExportFPS::fps30);
            settings.setExportVideoQuality(EditorExportQuality::low);
        });
        editor.controllers().exports().startExport(false);
        EXPECT_TRUE(editor.state().exportProgress.isExporting) << logText();
        const auto output = editor.state().exportProgress.exportSleepResumeOutputURL;
        EXPECT_TRUE(output.has_value());
        // The worker has begun once it reports frames (the job's own steps end at 0.06).
        EXPECT_TRUE(test::waitFor(
            [&] { return editor.state().exportProgress.exportProgress > 0.07; }, 60000))
            << logText();
        return output ? output->toLocalFile() : QString();
    }
    // Opens the application menu from the bar's menu button and chooses `title`.
    void chooseFromTheBarsMenu(const QString& title)
    {
        BarControl& button = panel->bar()->appMenuButton();
        ASSERT_TRUE(button.isVisible());
        test::clickAt(centreOf(button));
        QMenu& menu = shell->menu();
        ASSERT_TRUE(test::waitFor([&] { return menu.isVisible(); })) << logText();
        QAction* chosen = nullptr;
        for (QAction* action : menu.actions())
            if (action->text() == title)
                chosen = action;
        ASSERT_NE(chosen, nullptr) << test::menuTitles(menu).join('|').toStdString();
        test::clickAt(menu.mapToGlobal(menu.actionGeometry(chosen).center()));
        ASSERT_TRUE(test::waitFor([&] { return !menu.isVisible(); }));
    }
    // Clicks the button titled `title` of the quit question.
    void answerTheQuitQuestion(const QString& title)
    {
        QMessageBox* question = shell->applicationQuit().question();
        ASSERT_NE(question, nullptr);
        QAbstractButton* answer = nullptr;
        for (QAbstractButton* button : question->buttons())
            if (button->text() == title)
                answer = button;
        ASSERT_NE(answer, nullptr);
        test::clickAt(centreOf(*answer));
        ASSERT_TRUE(test::waitFor([&] { return !shell->applicationQuit().question(); }));
    }
    // The lines of the process log file written so far.
    QStringList logFileLines() const
    {
        QFile file(logFile->path());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    // The position of the first line containing `text`, -1 when none does.
    static qsizetype lineWith(const QStringList& lines, const QString& text)
    {
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (lines[i].contains(text))
                return i;
        return -1;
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
    QTemporaryDir media;
    QTemporaryDir logs;
    std::unique_ptr<LogFile> logFile;
    std::unique_ptr<ApplicationShell> shell;
    RecordingBarPanel* panel = nullptr;
    int quits = 0;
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
        test::waitFor([&] { return flows().captureFlow().recordingState().isRecording; }, 15000))
        << logText();
    EXPECT_FALSE(panel->isVisible());
    RecordingHUDControls* hud = nullptr;
    ASSERT_TRUE(test::waitFor([&] { return (hud = visibleTopLevel<RecordingHUDControls>()); }));
    recordFor(2.0);
    test::clickAt(centreOf(hud->stopButton()));
    ASSERT_TRUE(
        test::waitFor([&] { return !flows().captureFlow().recordingState().isRecording; }, 15000));

    const EditorSession& first = openInEditor(1);
    ASSERT_NE(track(first, TimelineTrackKind::screen), nullptr);
    ASSERT_EQ(track(first, TimelineTrackKind::screen)->clips.size(), 1u);
    EXPECT_TRUE(QFileInfo::exists(
        track(first, TimelineTrackKind::screen)->clips[0].sourceURL.toLocalFile()));
    EXPECT_TRUE(track(first, TimelineTrackKind::camera)->clips.empty());

    // The camera from the bar's toggle: the bubble shows the generated pictures.
    ASSERT_TRUE(test::waitFor([&] { return panel->isVisible(); })) << logText();
    test::clickAt(centreOf(bar.sourceToggle(RecordingDevice::camera)));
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
        test::waitFor([&] { return flows().captureFlow().recordingState().isRecording; }, 15000))
        << logText();
    EXPECT_FALSE(panel->bubble()->isVisible());
    recordFor(2.0);
    test::pressKeys(QStringLiteral("Escape"));
    ASSERT_TRUE(
        test::waitFor([&] { return !flows().captureFlow().recordingState().isRecording; }, 15000))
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
    EXPECT_FALSE(flows().captureFlow().recordingState().isCapturing);
}

// Without a tray the bar is what the user comes back to: it offers the application menu (the
// same one the main window's button offers), it comes back once every other window of the
// application has gone, and putting it away says how to bring it back.
TEST_F(RecordingBarEndToEndTest, WithoutATrayTheBarIsTheWayBackAndItsMenuQuits)
{
    ASSERT_FALSE(shell->hasTray());
    shell->mainWindow().close();
    ASSERT_TRUE(test::waitFor([&] { return !shell->mainWindow().isVisible(); }));
    BarControl& menuButton = panel->bar()->appMenuButton();
    ASSERT_TRUE(menuButton.isVisible());
    EXPECT_FALSE(menuButton.toolTip().isEmpty());
    test::clickAt(centreOf(menuButton));
    ASSERT_TRUE(test::waitFor([&] { return shell->menu().isVisible(); }));
    const QStringList titles = test::menuTitles(shell->menu());
    for (const char* title : {"New recording...", "Select display", "Show Logs", "Show settings",
                              "Open project...", "Quit app"})
        EXPECT_TRUE(titles.contains(QString::fromLatin1(title))) << title;
    // It opens above its button, inside the screen.
    const QRect menuFrame = shell->menu().frameGeometry();
    EXPECT_LT(menuFrame.bottom(), menuButton.mapToGlobal(QPoint(0, 0)).y());
    EXPECT_TRUE(menuButton.screen()->availableGeometry().contains(menuFrame))
        << menuFrame.x() << "," << menuFrame.y() << " " << menuFrame.width() << "x"
        << menuFrame.height();
    test::spinEventLoop(500); // drawn before the shot
    test::saveScreenshot(QStringLiteral("recbar-e2e-app-menu"));
    test::pressKeys(QStringLiteral("Escape"));
    ASSERT_TRUE(test::waitFor([&] { return !shell->menu().isVisible(); }));

    // "Show Logs" from an editor's Window menu puts the bar away; closing the logs and then
    // the editor leaves nothing else, so the bar comes back.
    EditorWindow* editor = openGeneratedVideo(2);
    ASSERT_NE(editor, nullptr);
    QMenu* windowMenu = test::submenuTitled(*editor->menuBar(), QStringLiteral("Window"));
    ASSERT_NE(windowMenu, nullptr);
    QAction* showLogs = nullptr;
    for (QAction* action : windowMenu->actions())
        if (action->text() == QStringLiteral("Show Logs"))
            showLogs = action;
    ASSERT_NE(showLogs, nullptr);
    showLogs->trigger();
    ASSERT_TRUE(test::waitFor([&] { return shell->mainWindow().isVisible(); }));
    EXPECT_FALSE(panel->isVisible());
    shell->mainWindow().close();
    test::settle();
    EXPECT_FALSE(panel->isVisible()) << "the editor is still there, with the bar in its menu";
    editor->close();
    ASSERT_TRUE(test::waitFor([&] { return panel->isVisible() && panel->bar()->isVisible(); }))
        << logText();

    // "Hide overlay" with nothing else on screen: a toast says how the bar comes back.
    ToastService& toast = shell->toasts();
    test::clickAt(centreOf(panel->bar()->closeButton()));
    ASSERT_TRUE(test::waitFor([&] { return !panel->isVisible(); }));
    ASSERT_TRUE(test::waitFor([&] { return toast.isShowing(); })) << logText();
    EXPECT_TRUE(toast.message().contains(QStringLiteral("starting Frambolt again")))
        << toast.message().toStdString();
    EXPECT_TRUE(toast.message().contains(QStringLiteral("Ctrl+Shift+")))
        << toast.message().toStdString();
    test::spinEventLoop(500); // drawn before the shot
    test::saveScreenshot(QStringLiteral("recbar-e2e-hidden-bar-toast"));
    // The display shortcut's command opens the picker; cancelled, the bar is back.
    emit shell->menu().aboutToShow();
    QAction* select = nullptr;
    for (QAction* action : shell->menu().actions())
        if (action->text() == QStringLiteral("Select display"))
            select = action;
    ASSERT_NE(select, nullptr);
    select->trigger();
    ASSERT_NE(openedPicker<DisplaySelectionView>(), nullptr);
    EXPECT_FALSE(panel->isVisible());
    test::pressKeys(QStringLiteral("Escape"));
    ASSERT_TRUE(test::waitFor([&] { return panel->isVisible(); }, 10000)) << logText();

    // With no export running, Quit from the bar's menu quits at once.
    chooseFromTheBarsMenu(QStringLiteral("Quit app"));
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(shell->applicationQuit().question(), nullptr);
}

// The same way back when the windows are closed by the window manager (Alt+F4 under openbox),
// in either order: the bar returns once the last of them has gone.
TEST_F(RecordingBarEndToEndTest, WindowsClosedByTheWindowManagerBringTheBarBack)
{
    const auto activeWindowID = [] {
        QProcess xdotool;
        xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")});
        xdotool.waitForFinished(5000);
        return WId(QString::fromLatin1(xdotool.readAllStandardOutput()).trimmed().toULongLong());
    };
    test::WindowManager manager;
    ASSERT_TRUE(manager.manages()) << "openbox could not be started";
    // Takes a guarded pointer: an editor window is deleted once closed, so a window that went
    // before its turn (a press that reached it instead of the one before) is not looked at.
    const auto closeThroughTheWindowManager = [&](const QPointer<QWidget>& alive) {
        ASSERT_TRUE(alive) << "the window was closed before its turn";
        ASSERT_TRUE(test::waitFor([&] { return alive && alive->isVisible(); }));
        // openbox closes the window it has focused, and on a busy machine a window that opened
        // just before may take the focus back after the check: Alt+F4 is only pressed while
        // this window is the active one, and again until it has gone.
        ASSERT_TRUE(alive);
        const WId id = alive->winId();
        const auto gone = [&] { return !alive || !alive->isVisible(); };
        ASSERT_TRUE(test::waitFor(
            [&] {
                if (gone())
                    return true;
                if (activeWindowID() != id) {
                    test::xdotool({QStringLiteral("windowactivate"), QString::number(id)});
                    return false;
                }
                test::pressKeys(QStringLiteral("alt+F4"));
                return test::waitFor(gone, 3000);
            },
            40000));
    };
    for (const bool logsFirst : {true, false}) {
        SCOPED_TRACE(logsFirst ? "logs closed first" : "editor closed first");
        if (shell->mainWindow().isVisible())
            closeThroughTheWindowManager(&shell->mainWindow());
        EditorWindow* editor = openGeneratedVideo(2);
        ASSERT_NE(editor, nullptr);
        const QPointer<EditorWindow> guard(editor);
        QMenu* windowMenu = test::submenuTitled(*editor->menuBar(), QStringLiteral("Window"));
        ASSERT_NE(windowMenu, nullptr);
        for (QAction* action : windowMenu->actions())
            if (action->text() == QStringLiteral("Show Logs"))
                action->trigger();
        ASSERT_TRUE(test::waitFor([&] { return shell->mainWindow().isVisible(); }));
        ASSERT_TRUE(test::waitFor([&] { return !panel->isVisible(); }));
        // The editor's own Code Mode window goes with it.
        editor->editor().controllers().workspace().setCodeModeWindowPresented(true);
        test::settle();
        const QPointer<QWidget> logs(&shell->mainWindow());
        const QPointer<QWidget> editorWindow(editor);
        const QPointer<QWidget> first = logsFirst ? logs : editorWindow;
        const QPointer<QWidget> last = logsFirst ? editorWindow : logs;
        closeThroughTheWindowManager(first);
        test::settle();
        EXPECT_FALSE(panel->isVisible()) << "another window is still open";
        closeThroughTheWindowManager(last);
        EXPECT_TRUE(
            test::waitFor([&] { return panel->isVisible() && panel->bar()->isVisible(); }, 20000))
            << logText();
        test::spinEventLoop(300);
        test::saveScreenshot(
            QStringLiteral("recbar-e2e-wm-closed-%1")
                .arg(logsFirst ? QStringLiteral("logs-first") : QStringLiteral("editor-first")));
        ASSERT_TRUE(test::waitFor([&] { return guard.isNull(); }));
    }
}

// Quit while an export runs asks first; kept, the export's progress stays on screen, the
// application quits once the file is complete, and the log file holds the whole export.
TEST_F(RecordingBarEndToEndTest, QuitDuringAnExportAsksAndCanKeepExportingToTheEnd)
{
    // Long enough that the export still runs when Quit is chosen from the menu: a 12 s video
    // exported in 5 s on two busy cores, before the menu had opened.
    constexpr double kSeconds = 40;
    EditorWindow* editor = openGeneratedVideo(kSeconds);
    ASSERT_NE(editor, nullptr);
    const QString output = startExport(*editor);
    ASSERT_FALSE(output.isEmpty());

    chooseFromTheBarsMenu(QStringLiteral("Quit app"));
    QMessageBox* question = shell->applicationQuit().question();
    ASSERT_NE(question, nullptr) << logText();
    ASSERT_TRUE(test::waitFor([&] { return question->isVisible(); }));
    EXPECT_EQ(quits, 0);
    QStringList answers;
    for (QAbstractButton* button : question->buttons())
        answers << button->text();
    EXPECT_TRUE(answers.contains(ApplicationQuit::stopExportTitle()));
    EXPECT_TRUE(answers.contains(ApplicationQuit::keepExportingTitle()));
    test::spinEventLoop(500); // drawn before the shot
    test::saveScreenshot(QStringLiteral("recbar-e2e-quit-question"));

    answerTheQuitQuestion(ApplicationQuit::keepExportingTitle());
    // The window and its progress stay while the export goes on; then the application quits.
    if (editor->editor().state().exportProgress.isExporting) {
        EXPECT_EQ(quits, 0);
        EXPECT_TRUE(editor->isVisible());
        EXPECT_TRUE(editor->editor().state().exportProgress.exportProgressSnapshot.has_value());
    }
    ASSERT_TRUE(test::waitFor([&] { return quits == 1; }, 180'000)) << logText();
    EXPECT_FALSE(editor->editor().state().exportProgress.isExporting);
    const QJsonObject probe = test::probeWithFfprobe(output);
    EXPECT_NEAR(probe["format"].toObject()["duration"].toString().toDouble(), kSeconds, 0.2)
        << output.toStdString();
    EXPECT_EQ(test::ffprobeStream(probe, "video")["height"].toInt(), 720);

    const QStringList lines = logFileLines();
    const qsizetype waiting =
        lineWith(lines, QStringLiteral("Quit: waiting for the running export"));
    const qsizetype complete = lineWith(lines, QStringLiteral("Editor: Export complete: "));
    const qsizetype quitting = lineWith(lines, QStringLiteral("Quitting Frambolt"));
    EXPECT_GE(complete, 0);
    // The application said it waited only for an export that was still running (on a loaded
    // machine the export may end while the question is open).
    if (waiting >= 0) {
        EXPECT_GT(complete, waiting);
    }
    EXPECT_GT(quitting, complete) << lines.join('\n').toStdString();
}

// Quit while an export runs, answered "Stop Export and Quit": the export is cancelled, its
// unfinished file removed, and the application quits once it has ended, the log told.
TEST_F(RecordingBarEndToEndTest, QuitDuringAnExportCanStopTheExport)
{
    EditorWindow* editor = openGeneratedVideo(60);
    ASSERT_NE(editor, nullptr);
    const QString output = startExport(*editor);
    ASSERT_FALSE(output.isEmpty());

    chooseFromTheBarsMenu(QStringLiteral("Quit app"));
    ASSERT_NE(shell->applicationQuit().question(), nullptr) << logText();
    answerTheQuitQuestion(ApplicationQuit::stopExportTitle());
    ASSERT_TRUE(test::waitFor([&] { return quits == 1; }, 60'000)) << logText();
    EXPECT_FALSE(editor->editor().state().exportProgress.isExporting);
    EXPECT_FALSE(QFileInfo::exists(output));
    const QStringList left = QFileInfo(output).dir().entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : left)
        EXPECT_FALSE(name.endsWith(QStringLiteral(".mp4")) ||
                     name.contains(QStringLiteral("partial")))
            << name.toStdString();

    const QStringList lines = logFileLines();
    const qsizetype stopping = lineWith(lines, QStringLiteral("Quit: stopping the running export"));
    const qsizetype failed = lineWith(lines, QStringLiteral("Editor: Export failed"));
    const qsizetype quitting = lineWith(lines, QStringLiteral("Quitting Frambolt"));
    EXPECT_GE(stopping, 0);
    EXPECT_GT(failed, stopping);
    EXPECT_GT(quitting, failed) << lines.join('\n').toStdString();
}

// The card's close control is its Discard: it says that it moves the recording to the Trash,
// it does so (restorable, with the trace beside it), and the card neither opens an editor on a
// right-click nor lacks a tip on any control.
TEST_F(RecordingBarEndToEndTest, TheCardsCloseButtonDiscardsTheRecording)
{
    recordAnArea(1.0);
    CapturePreviewPanel& card = shell->navigator().capturePreviewPanel();
    ASSERT_NE(card.card(), nullptr);
    const QUrl recording = flows().captureFlow().recordingState().latestCaptureURL.value_or(QUrl());
    ASSERT_TRUE(QFileInfo::exists(recording.toLocalFile())) << logText();
    QAbstractButton& close = card.card()->closeButton();
    EXPECT_EQ(close.toolTip(), QStringLiteral("Move to Trash"));
    EXPECT_EQ(close.accessibleName(), QStringLiteral("Move to Trash"));
    EXPECT_TRUE(card.panel()->testAttribute(Qt::WA_AlwaysShowToolTips));
    for (const QWidget* control : card.card()->findChildren<QWidget*>())
        if (qobject_cast<const QAbstractButton*>(control) ||
            qobject_cast<const CapturePreviewInteractionLayer*>(control)) {
            EXPECT_FALSE(control->toolTip().isEmpty()) << control->metaObject()->className();
        }
    test::spinEventLoop(500); // drawn before the shot
    test::saveScreenshot(QStringLiteral("recbar-e2e-capture-card"));

    // A right-click on the thumbnail opens nothing.
    const QPoint thumbnail = centreOf(card.card()->interactionLayer());
    test::movePointer(thumbnail);
    test::xdotool({"click", "3"});
    test::settle();
    EXPECT_TRUE(shell->navigator().editorWindows().empty());
    ASSERT_NE(card.card(), nullptr);

    // Pointed at, the × says what it does.
    test::movePointer(centreOf(close));
    ASSERT_TRUE(test::waitFor([] { return QToolTip::isVisible(); })) << logText();
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Move to Trash"));
    test::spinEventLoop(300);
    test::saveScreenshot(QStringLiteral("recbar-e2e-capture-card-trash-tip"));

    const auto sidecar = MouseTraceZoomService::exactSidecarURL(recording);
    test::clickAt(centreOf(close));
    ASSERT_TRUE(test::waitFor([&] { return !card.card(); })) << logText();
    const auto discarded = [&] {
        return model().appLog().logs().filter(QStringLiteral("Discarded capture preview: "));
    };
    ASSERT_TRUE(test::waitFor([&] { return discarded().size() == 1; })) << logText();
    EXPECT_TRUE(discarded().front().endsWith(
        QStringLiteral("Discarded capture preview: %1 (%2 removed)")
            .arg(recording.fileName(),
                 sidecar ? QStringLiteral("2 files") : QStringLiteral("1 file"))))
        << logText();
    EXPECT_FALSE(QFileInfo::exists(recording.toLocalFile()));
    EXPECT_TRUE(shell->navigator().editorWindows().empty());
    // In the Trash, with the record a file manager restores it from.
    const QString trash = FileTrash::homeTrashDirectory();
    EXPECT_TRUE(QFileInfo::exists(trash + "/files/" + recording.fileName())) << logText();
    QFile info(trash + "/info/" + recording.fileName() + ".trashinfo");
    ASSERT_TRUE(info.open(QIODevice::ReadOnly));
    EXPECT_TRUE(
        info.readAll().contains("Path=" + QUrl::toPercentEncoding(recording.toLocalFile(), "/")));
    if (sidecar) {
        EXPECT_TRUE(QFileInfo::exists(trash + "/files/" + sidecar->fileName())) << logText();
    }
}

} // namespace
} // namespace frambolt
