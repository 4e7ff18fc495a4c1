// A new user's first hour, end to end in one process: openbox without a tray on the test's X
// server, a private sound server whose sine source is the microphone, a moving picture on the
// screen and the identity service's local emulator. The user signs up, records the display
// for 8 s at 60 fps with the microphone, opens the recording in the editor, splits it twice
// and trims its end, quits; after a restart on the same home the project is opened again,
// played from the start to the end across every cut with its sound, and exported as MP4 with
// the default settings and at 1080p30. Everything is real: recorders, players, exporters,
// ffmpeg and ffprobe.
#include "app/support/button_test_support.h"
#include "app/windows/shell/application_shell.h"
#include "app/windows/capture/capture_preview_card.h"
#include "app/windows/capture/display_selection_view.h"
#include "app/windows/capture/recording_bar_panel.h"
#include "app/windows/capture/recording_bar_widget.h"
#include "app/windows/capture/selection_action_button.h"
#include "app/windows/editor/editor_window.h"
#include "app/windows/main_window/sign_in_widget.h"
#include "app/support/app_model_test_support.h"
#include "app/support/capture_ui_test_support.h"

#include "editor/export/export_controller.h"
#include "editor/shell/frambolt_editor_view.h"
#include "editor/preview/preview_controller.h"
#include "editor/preview/preview_playback.h"
#include "project/timeline_queries.h"

#include "support/auth_emulator.h"
#include "support/event_loop_waits.h"
#include "support/ffprobe_json.h"
#include "support/media_generator.h"
#include "support/playback_pace.h"
#include "support/private_sound_server.h"
#include "support/temp_home.h"
#include "support/tone_analysis.h"
#include "support/window_manager.h"
#include "editor/timeline/timeline_controller.h"
#include "editor/workspace/workspace_controller.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace frambolt {
// Named, not anonymous: the unity build compiles this file with other app tests.
namespace first_hour_journey {

using Outcome = ApplicationStartup::Outcome;
using test::centreOf;
using test::visibleTopLevel;

constexpr double kRecordSeconds = 8.0;
constexpr double kFirstCut = 1.99;
constexpr double kSecondCut = 6.0;
constexpr double kTrimmedEnd = 7.0;
constexpr int kMicrophoneHz = 900;

// The moving picture being recorded: ffplay showing a test pattern with a moving gradient and
// a running clock, in a process of its own (while it records the display the application
// hides its own windows, which a window of this process would be).
class MovingPicture {
public:
    MovingPicture()
    {
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start(QStringLiteral("ffplay"),
                        {"-loglevel", "error", "-an", "-window_title", "Moving picture", "-left",
                         "320", "-top", "240", "-f", "lavfi", "testsrc2=size=640x360:rate=25"});
    }
    ~MovingPicture()
    {
        m_process.terminate();
        m_process.waitForFinished(5000);
    }
    // Waits until its window is on the screen.
    bool isShown()
    {
        return m_process.waitForStarted(10'000) &&
               test::waitFor(
                   [] {
                       QProcess search;
                       search.start(QStringLiteral("xdotool"),
                                    {"search", "--onlyvisible", "--name", "Moving picture"});
                       search.waitForFinished(5000);
                       return !search.readAllStandardOutput().trimmed().isEmpty();
                   },
                   20000);
    }

private:
    QProcess m_process;
};

using test::clickButton;

// What ffprobe says of an export, and the output's sound as 48 kHz stereo samples.
struct ExportedFile {
    QJsonObject probe;
    QJsonObject video;
    QJsonObject audio;
    double duration = 0;
};

ExportedFile probeExport(const QString& path)
{
    ExportedFile file;
    file.probe = test::probeWithFfprobe(path);
    file.video = test::ffprobeStream(file.probe, "video");
    file.audio = test::ffprobeStream(file.probe, "audio");
    file.duration = file.probe["format"].toObject()["duration"].toString().toDouble();
    return file;
}

class FirstHourJourneyTest : public test::TempHomeTest {
protected:
    void SetUp() override
    {
        if (!QFileInfo(test::AuthEmulator::cliPath()).isExecutable())
            GTEST_SKIP() << "firebase-tools is not installed (scripts/setup installs it).";
        ASSERT_TRUE(sound.isRunning()) << "pulseaudio with a sine source could not be started";
        ASSERT_TRUE(manager.manages()) << "openbox could not be started";
        ASSERT_TRUE(emulator.start()) << emulator.error().toStdString();
        ASSERT_TRUE(picture.isShown()) << "ffplay did not show the moving picture";
    }
    void TearDown() override { shell.reset(); }

    // A start of the application on this home, as scripts/run starts it without a cloud
    // project. Its dialogs never block (no dialog is part of this journey).
    void launch()
    {
        AppModelOptions options = test::modelOptions(secrets);
        options.environment = emulator.applicationEnvironment();
        options.dialogs = std::make_shared<test::FirstChoiceDialogs>();
        shell = std::make_unique<ApplicationShell>(std::move(options));
        ASSERT_FALSE(shell->hasTray());
        shell->start();
        ASSERT_TRUE(
            test::waitFor([&] { return shell->startup().outcome() != Outcome::pending; }, 60000))
            << logText();
    }

    AppModel& model() { return shell->model(); }
    AppFlows& flows() { return shell->flows(); }
    std::string logText() const
    {
        return shell ? shell->model().appLog().logs().join('\n').toStdString() : std::string();
    }
    RecordingBarPanel& bar() { return dynamic_cast<RecordingBarPanel&>(shell->recordingBar()); }
    EditorWindow* onlyEditorWindow()
    {
        const auto windows = shell->navigator().editorWindows();
        return windows.size() == 1 ? qobject_cast<EditorWindow*>(windows.front()) : nullptr;
    }
    // A screenshot of the whole screen once what the step shows has been drawn.
    void screenshot(const QString& step)
    {
        test::spinEventLoop(300);
        test::saveScreenshot(QStringLiteral("journey-") + step);
    }

    // Exports the open project as a video with the stored settings and waits for the file.
    QString exportVideo(FramboltEditorView& editor)
    {
        editor.controllers().exports().startExport(false);
        EXPECT_TRUE(editor.state().exportProgress.isExporting) << logText();
        EXPECT_TRUE(
            test::waitFor([&] { return !editor.state().exportProgress.isExporting; }, 10 * 60'000))
            << logText();
        const auto output = editor.controllers().exports().lastExportOutputURL();
        EXPECT_TRUE(output) << logText();
        return output ? output->toLocalFile() : QString();
    }

    test::PrivateSoundServer sound{
        test::PrivateSoundServer::nullSinkOnly()
            << QStringLiteral("module-sine-source source_name=journey_mic rate=48000 "
                              "frequency=%1")
                   .arg(kMicrophoneHz),
        QStringLiteral("journey_mic")};
    test::WindowManager manager;
    test::AuthEmulator emulator;
    MovingPicture picture;
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    std::unique_ptr<ApplicationShell> shell;
};

// One run costs about 4.5 minutes of processor time, most of it the default 4K 60 fps HEVC
// export; the schedule starts it first (tests/test_schedule.cmake).
TEST_F(FirstHourJourneyTest, RecordEditRestartPlayAcrossTheCutsAndExport)
{
    // Sign up: a first start meets the sign-in window; a new account brings up the bar.
    launch();
    ASSERT_EQ(shell->startup().outcome(), Outcome::signInGate);
    auto* dialog = shell->mainWindow().findChild<SignInDialog*>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(test::waitFor([&] { return shell->mainWindow().isVisible(); }));
    clickButton(*dialog, QStringLiteral("Don't have an account? Sign Up"));
    dialog->findChild<QLineEdit*>(QStringLiteral("signInEmail"))
        ->setText(QStringLiteral("first.hour@example.test"));
    dialog->findChild<QLineEdit*>(QStringLiteral("signInPassword"))
        ->setText(QStringLiteral("first-hour-7"));
    screenshot(QStringLiteral("01-sign-up"));
    clickButton(*dialog, QStringLiteral("Create Account"));
    ASSERT_TRUE(
        test::waitFor([&] { return bool(model().accountSession().authenticatedUser()); }, 60000))
        << logText();
    ASSERT_TRUE(test::waitFor([&] { return bar().isVisible() && bar().bar()->isVisible(); }, 20000))
        << logText();

    // Record the display with the microphone, 60 fps (the default). The media library's
    // shrunk copy is not made: it would double the encoding this journey costs.
    model().preferences().setCapturePreference(&CapturePreferences::frameRate,
                                               RecordingFrameRate::fps60);
    model().preferences().setCapturePreference(&CapturePreferences::includeMicrophone, true);
    model().preferences().setCapturePreference(&CapturePreferences::optimizeVideoAfterRecording,
                                               false);
    screenshot(QStringLiteral("02-recording-bar"));

    test::clickAt(centreOf(bar().bar()->modeButton(CaptureMode::display)));
    DisplaySelectionView* display = nullptr;
    ASSERT_TRUE(test::waitFor([&] {
        display = visibleTopLevel<DisplaySelectionView>();
        return display && display->holdsKeyboard();
    })) << logText();
    screenshot(QStringLiteral("03-display-picker"));
    test::clickAt(centreOf(display->recordButton()));
    ASSERT_TRUE(
        test::waitFor([&] { return flows().captureFlow().recordingState().isRecording; }, 20000))
        << logText();
    const QDateTime started = QDateTime::currentDateTimeUtc();
    ASSERT_TRUE(test::waitFor(
        [&] { return started.msecsTo(QDateTime::currentDateTimeUtc()) >= kRecordSeconds * 1000; },
        int(kRecordSeconds * 1000) + 5000));
    screenshot(QStringLiteral("04-recording"));
    // A display recording shows no controls over what it records: Escape stops it.
    test::pressKeys(QStringLiteral("Escape"));
    ASSERT_TRUE(
        test::waitFor([&] { return !flows().captureFlow().recordingState().isRecording; }, 30000))
        << logText();

    // Open in the editor from the card.
    CapturePreviewPanel& card = shell->navigator().capturePreviewPanel();
    ASSERT_TRUE(test::waitFor([&] { return card.card() && card.panel()->isVisible(); }, 60000))
        << logText();
    screenshot(QStringLiteral("05-preview-card"));
    QAbstractButton* open = card.card()->button(QStringLiteral("Open in Editor"));
    ASSERT_NE(open, nullptr);
    test::clickAt(centreOf(*open));
    EditorWindow* window = nullptr;
    ASSERT_TRUE(test::waitFor([&] { return (window = onlyEditorWindow()); }, 30000)) << logText();
    ASSERT_TRUE(test::waitFor([&] { return window->isVisible(); }));
    FramboltEditorView& editor = window->editor();
    const TimelineTrack* screen =
        firstTrack(editor.state().editorTimeline, TimelineTrackKind::screen);
    ASSERT_TRUE(screen);
    ASSERT_EQ(screen->clips.size(), 1u);
    const TimelineClip recorded = screen->clips[0];
    EXPECT_GE(recorded.duration, kTrimmedEnd + 0.3) << "the recording is about 8 s long";
    const QJsonObject source = test::probeWithFfprobe(recorded.sourceURL.toLocalFile());
    const QJsonObject sourceVideo = test::ffprobeStream(source, "video");
    EXPECT_EQ(sourceVideo["width"].toInt(), 1920);
    EXPECT_EQ(sourceVideo["height"].toInt(), 1080);
    EXPECT_EQ(sourceVideo["r_frame_rate"].toString(), "60/1");
    EXPECT_FALSE(test::ffprobeStream(source, "audio").isEmpty()) << "the microphone was recorded";
    screenshot(QStringLiteral("06-editor"));

    // Split at 1.99 s and 6 s, trim the last piece's end to 7 s.
    editor.selectTimelineClip(selection::Screen{recorded.id}, false);
    for (const double cut : {kFirstCut, kSecondCut}) {
        editor.setPlaybackTime(cut, true);
        ASSERT_TRUE(editor.controllers().timeline().edits().splitSelectedTimelineClipAtPlayhead())
            << cut;
    }
    editor.setPlaybackTime(kTrimmedEnd, true);
    ASSERT_TRUE(editor.controllers().timeline().edits().trimSelectedTimelineClipRightToPlayhead());
    EXPECT_NEAR(editor.controllers().timeline().view().timelineDuration(), kTrimmedEnd, 0.02);
    screenshot(QStringLiteral("07-split-and-trimmed"));

    // Quit: the window saves as it closes; then the whole application goes.
    const auto projectFile = window->projectFileURL();
    ASSERT_TRUE(projectFile) << logText();
    window->close();
    ASSERT_TRUE(test::waitFor([&] { return shell->navigator().editorWindows().empty(); }, 30000));
    shell.reset();
    ASSERT_TRUE(QFileInfo::exists(projectFile->toLocalFile()));

    // Restart on the same home: signed in, the bar; then the project opened again.
    launch();
    ASSERT_EQ(shell->startup().outcome(), Outcome::recordingBar) << logText();
    ASSERT_TRUE(test::waitFor([&] { return bar().isVisible(); }, 20000)) << logText();
    shell->openFiles({projectFile->toLocalFile()});
    ASSERT_TRUE(test::waitFor([&] { return (window = onlyEditorWindow()); }, 30000)) << logText();
    ASSERT_TRUE(test::waitFor([&] { return window->isVisible(); }));
    FramboltEditorView& reopened = window->editor();
    screen = firstTrack(reopened.state().editorTimeline, TimelineTrackKind::screen);
    ASSERT_TRUE(screen);
    ASSERT_EQ(screen->clips.size(), 3u);
    const double end = reopened.controllers().timeline().view().timelineDuration();
    EXPECT_NEAR(end, kTrimmedEnd, 0.02);
    screenshot(QStringLiteral("08-reopened"));

    // Play from 0 to the end. Every presented frame and playhead move is timed; the sound
    // server is asked after each cut whether the recording's sound still plays. Asking it and
    // taking the screenshot start processes, which holds up a loaded machine: both happen
    // outside the quarter seconds around the cuts and the cut-free places measured below.
    PreviewPlayback& playback = reopened.controllers().preview().playback();
    QElapsedTimer wall;
    std::vector<test::PlayheadSample> moves;
    std::vector<test::PlayheadSample> frames;
    QObject::connect(&playback, &PreviewPlayback::playheadMoved, window, [&] {
        moves.push_back({wall.nsecsElapsed() / 1e9, reopened.state().playbackTime});
    });
    QObject::connect(&playback, &PreviewPlayback::previewFrameChanged, window, [&] {
        frames.push_back({wall.nsecsElapsed() / 1e9, reopened.state().playbackTime});
    });
    reopened.setPlaybackTime(0, true);
    wall.start();
    reopened.controllers().preview().togglePlayback();
    ASSERT_TRUE(reopened.state().playback.isPlaybackActive);
    int streamsBetweenCuts = -2;
    int streamsAfterCuts = -2;
    bool shotWhilePlaying = false;
    ASSERT_TRUE(test::waitFor(
        [&] {
            const double at = reopened.state().playbackTime;
            if (streamsBetweenCuts == -2 && at > kFirstCut + 0.45)
                streamsBetweenCuts = test::playingSoundStreams();
            if (!shotWhilePlaying && at > kFirstCut + 2.0) {
                shotWhilePlaying = true;
                test::saveScreenshot(QStringLiteral("journey-09-playing"));
            }
            if (streamsAfterCuts == -2 && at > kSecondCut + 0.4)
                streamsAfterCuts = test::playingSoundStreams();
            return !reopened.state().playback.isPlaybackActive;
        },
        60000))
        << "the playhead stopped at " << reopened.state().playbackTime;
    EXPECT_NEAR(reopened.state().playbackTime, end, 0.02);
    EXPECT_EQ(streamsBetweenCuts, 1) << "the recording's sound plays after the first cut";
    EXPECT_EQ(streamsAfterCuts, 1) << "the recording's sound plays after the second cut";

    // Across each cut neither the playhead nor the presented frames stand still for longer
    // than two frame intervals more than in the same play's cut-free stretches, and never more
    // than three intervals in all where those kept perfect time. The cut-free stretches are
    // measured in four places: a loaded machine holds up any stretch by a frame or two, and a
    // recording made on one misses frames of its own (the recorder drops what it cannot
    // keep up with), which the presented frames show wherever they fall.
    const double interval = 1.0 / 60;
    for (const auto* samples : {&moves, &frames}) {
        const char* what = samples == &moves ? "playhead" : "frames";
        double calmStall = 0;
        double calmLag = 0;
        for (const double calmAt : {0.5, 1.3, 3.0, 4.8}) {
            const test::Pace calm = test::paceAround(*samples, calmAt);
            ASSERT_TRUE(calm.measured) << what << " at " << calmAt;
            calmStall = std::max(calmStall, calm.stall);
            calmLag = std::max(calmLag, calm.lag);
        }
        // A cut may cost what the cut-free stretches cost plus two frames, and never less than
        // a tenth of a second: the faults this guards against (a key-frame seek, a new sound
        // stream) stand the picture still for hundreds of milliseconds.
        const double least = std::max(3 * interval, 0.1);
        for (const double cut : {kFirstCut, kSecondCut}) {
            const test::Pace atCut = test::paceAround(*samples, cut);
            ASSERT_TRUE(atCut.measured) << what << " at " << cut;
            std::printf("%s at the cut %.2f: longest stall %.3f s, lag %.3f s (cut-free: %.3f s, "
                        "%.3f s); %zu samples\n",
                        what, cut, atCut.stall, atCut.lag, calmStall, calmLag, samples->size());
            EXPECT_LE(atCut.stall, std::max(least, calmStall + 2 * interval))
                << what << " at the cut " << cut;
            EXPECT_LE(atCut.lag, std::max(least, calmLag + 2 * interval))
                << what << " at the cut " << cut;
        }
    }
    // Frames kept coming the whole way: at least one for every two intervals of a 30 fps
    // display, on a loaded machine too.
    EXPECT_GE(double(frames.size()), end * 15) << frames.size() << " frames presented";

    // Export with the defaults: a 4K 60 fps HEVC MP4 tagged hvc1, the cut project's length,
    // the microphone's sound on it.
    reopened.controllers().workspace().changeStoredSettings(
        [](EditorSettings& settings) { settings.setExportTarget(EditorExportTarget::video); });
    const QString byDefault = exportVideo(reopened);
    ASSERT_TRUE(QFileInfo::exists(byDefault)) << logText();
    screenshot(QStringLiteral("10-exported"));
    const ExportedFile first = probeExport(byDefault);
    EXPECT_TRUE(byDefault.endsWith(QStringLiteral(".mp4"))) << byDefault.toStdString();
    EXPECT_EQ(first.video["codec_name"].toString(), "hevc");
    EXPECT_EQ(first.video["codec_tag_string"].toString(), "hvc1");
    EXPECT_EQ(first.video["width"].toInt(), 3840);
    EXPECT_EQ(first.video["height"].toInt(), 2160);
    EXPECT_EQ(first.video["r_frame_rate"].toString(), "60/1");
    EXPECT_NEAR(first.duration, end, 0.1);
    EXPECT_EQ(first.audio["codec_name"].toString(), "aac");
    EXPECT_NEAR(first.audio["duration"].toString().toDouble(), end, 0.1);
    const QString wav = home.filePath(QStringLiteral("exported.wav"));
    ASSERT_TRUE(
        test::runFfmpeg({"-i", byDefault, "-map", "0:a:0", "-ac", "2", "-ar", "48000", wav}));
    const auto samples = test::decodeStereo48k(wav);
    // One place in each piece. The first lies a second in: on a heavily loaded machine the
    // sound server was seen to start the microphone's stream more than half a second after
    // the picture, and the recording keeps that start silent.
    for (const double at : {1.0, kFirstCut + 0.5, kSecondCut + 0.3})
        EXPECT_GT(test::toneAmplitude(samples, at, 0.4, kMicrophoneHz), 0.01)
            << "the microphone is heard at " << at << " s";

    // And at 1080p30: H.264 unless HEVC was chosen, the same length and sound.
    reopened.controllers().workspace().changeStoredSettings([](EditorSettings& settings) {
        settings.setExportResolution(EditorExportResolution::p1080);
        settings.setExportFPS(EditorExportFPS::fps30);
    });
    const QString fullHD = exportVideo(reopened);
    ASSERT_TRUE(QFileInfo::exists(fullHD)) << logText();
    EXPECT_NE(fullHD, byDefault);
    const ExportedFile second = probeExport(fullHD);
    const QString codec = second.video["codec_name"].toString();
    EXPECT_TRUE(codec == "h264" || codec == "hevc") << codec.toStdString();
    if (codec == "hevc") {
        EXPECT_EQ(second.video["codec_tag_string"].toString(), "hvc1");
    }
    EXPECT_EQ(second.video["width"].toInt(), 1920);
    EXPECT_EQ(second.video["height"].toInt(), 1080);
    EXPECT_EQ(second.video["r_frame_rate"].toString(), "30/1");
    EXPECT_NEAR(second.duration, end, 0.1);
    EXPECT_EQ(second.audio["codec_name"].toString(), "aac");
    EXPECT_NEAR(second.audio["duration"].toString().toDouble(), end, 0.1);
    screenshot(QStringLiteral("11-exported-1080p30"));
}

} // namespace first_hour_journey
} // namespace frambolt
