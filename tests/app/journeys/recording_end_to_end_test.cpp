// A recording and a screenshot from the user's keys to the editor, with the real recorder,
// pickers, HUD and preview card on the test's X server, a private sound server (a null sink
// playing 440 Hz, a 900 Hz microphone), xdotool input and the real ffmpeg.
#include "app/windows/shell/application_shell.h"
#include "app/windows/capture/capture_preview_card.h"
#include "app/windows/capture/recording_bar_panel.h"
#include "app/windows/capture/recording_bar_widget.h"
#include "app/windows/capture/recording_hud_controls.h"
#include "app/windows/capture/region_selection_view.h"
#include "app/windows/capture/selection_action_button.h"
#include "app/windows/capture/window_selection_view.h"
#include "app/windows/editor/editor_window.h"
#include "app/flows/recording/recording_orchestrator.h"
#include "app/support/app_model_test_support.h"
#include "app/support/capture_ui_test_support.h"
#include "app/support/recording_test_support.h"

#include "project/file_system.h"
#include "support/event_loop_waits.h"
#include "support/ffprobe_json.h"
#include "support/media_generator.h"
#include "support/private_sound_server.h"
#include "support/temp_home.h"
#include "support/tone_analysis.h"
#include "support/tone_player.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QRegularExpression>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

// A window showing colour bars, the thing being recorded.
class PatternWindow final : public QWidget {
public:
    // The window covers x 200 to 839 and y 200 to 679 on the screen. The fixed pointer positions
    // in the tests below depend on this geometry, so the two must change together.
    PatternWindow()
    {
        setWindowTitle(QStringLiteral("Pattern"));
        setGeometry(200, 200, 640, 480);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QColor bars[] = {Qt::white,   Qt::yellow, Qt::cyan, Qt::green,
                               Qt::magenta, Qt::red,    Qt::blue, Qt::black};
        // Each bar is painted one pixel wider than its share, so integer division leaves no gap
        // between neighbours; the next bar then covers the extra column. At 640 pixels wide, bar 6
        // (blue) starts at 480 and black starts at 560.
        for (int i = 0; i < 8; ++i)
            painter.fillRect(QRect(i * width() / 8, 0, width() / 8 + 1, height()), bars[i]);
    }
};

using test::centreOf;
using test::visibleTopLevel;

// Runs each test against a whole application shell, already signed in and started, with the
// pattern window on the same screen. Tests act through synthetic keys and pointer moves, then read
// the outcome from the shell's flows, navigator and log.
class RecordingEndToEndTest : public test::TempHomeTest {
protected:
    void SetUp() override
    {
        // The secret store is in memory and the auth source is a silent one. Both have to be in
        // the options before these are moved into the shell, and the sign-in comes before start().
        AppModelOptions options = test::modelOptions(std::make_shared<MemorySecretStore>());
        options.services.give<AuthStateSource>(
            [] { return std::make_unique<SilentAuthStateSource>(); });
        shell = std::make_unique<ApplicationShell>(std::move(options));
        test::signInForShortRecordings(shell->model());
        shell->start();
        pattern.show();
        ASSERT_TRUE(test::waitFor([&] { return pattern.isVisible(); }));
        test::spinEventLoop(200); // first paint
    }
    // Destroys the shell while the pattern window and the base fixture still exist. Left to the
    // destructor, the members would go in reverse order, the window first.
    void TearDown() override { shell.reset(); }

    AppModel& model() { return shell->model(); }
    AppFlows& flows() { return shell->flows(); }
    // Tells whether some log line has this text after its first 11 characters, which are skipped
    // as a prefix. The whole log is searched, so a match may come from an earlier step of the same
    // test.
    bool logged(const QString& start) const
    {
        for (const QString& line : shell->model().appLog().logs())
            if (line.mid(11).startsWith(start))
                return true;
        return false;
    }
    // Waits until the running recording has lasted `seconds` since it started or resumed.
    void recordFor(double seconds)
    {
        // The count starts at this call, so a caller must first have seen the recording start or
        // resume. The wait gives up 5 s after the goal: recordFor(2.0) has 7000 ms. A failed
        // assertion here leaves only this helper, not the test that called it.
        const QDateTime from = QDateTime::currentDateTimeUtc();
        ASSERT_TRUE(test::waitFor(
            [&] { return from.msecsTo(QDateTime::currentDateTimeUtc()) >= seconds * 1000; },
            int(seconds * 1000) + 5000));
    }
    // Streamed after assertions, where gtest evaluates it only on failure, so the text includes
    // what was logged during the wait that failed.
    std::string logText() const { return shell->model().appLog().logs().join('\n').toStdString(); }

    std::unique_ptr<ApplicationShell> shell;
    PatternWindow pattern;
};

TEST_F(RecordingEndToEndTest, AnAreaRecordingOpensInTheEditorWithBothSounds)
{
    // Declared before the player that is given its path, so the folder outlives it. The extracted
    // sound tracks are written here too.
    QTemporaryDir folder;
    // The microphone hums at 900 Hz and the sink will play 440 Hz, so each recorded track can be
    // told by its pitch.
    test::PrivateSoundServer sound(
        test::PrivateSoundServer::nullSinkOnly()
            << QStringLiteral("module-sine-source source_name=e2e_mic rate=48000 frequency=900"),
        QStringLiteral("e2e_mic"));
    if (!sound.isRunning())
        GTEST_SKIP() << "pulseaudio with a sine source could not be started";
    model().preferences().setCapturePreference(&CapturePreferences::includeMicrophone, true);
    model().preferences().setCapturePreference(&CapturePreferences::includeSystemAudio, true);
    // Started before the recording and stopped only once the editor is open, so the sink already
    // has sound when the system track begins.
    test::TonePlayer player(folder.path(), 30.0, 440);
    ASSERT_TRUE(player.isPlaying());

    test::pressKeys(QStringLiteral("ctrl+shift+2"));
    RegionSelectionView* picker = nullptr;
    // Being visible is not enough: the picker must also hold the keyboard before the test goes on.
    // The pointer is looked up afresh on each poll and is non-null once the wait succeeds.
    ASSERT_TRUE(test::waitFor([&] {
        picker = visibleTopLevel<RegionSelectionView>();
        return picker && picker->holdsKeyboard();
    })) << logText();
    // Selects about 520 by 360 pixels, wholly inside the pattern window.
    test::dragPointer({260, 260}, {780, 620});
    // The record button stays hidden until there is a selection. The extra 100 ms of event loop
    // come before its position is read for the click.
    ASSERT_TRUE(test::waitFor([&] { return !picker->recordButton().isHidden(); }));
    test::spinEventLoop(100);
    test::saveScreenshot(QStringLiteral("recflow-region-picker"));
    QElapsedTimer wall; // from the press of RECORD: the recording cannot be longer
    wall.start();
    test::clickAt(centreOf(picker->recordButton()));

    ASSERT_TRUE(
        test::waitFor([&] { return flows().captureFlow().recordingState().isRecording; }, 15000))
        << logText();
    QElapsedTimer running; // how long the recorder was asked to record, pause left out
    running.start();

    RecordingHUDControls* hud = nullptr;
    ASSERT_TRUE(test::waitFor([&] { return (hud = visibleTopLevel<RecordingHUDControls>()); }));
    test::saveScreenshot(QStringLiteral("recflow-hud"));
    recordFor(2.0);
    // The same button pauses and resumes; its label turns to RESUME in between.
    test::clickAt(centreOf(hud->pauseButton()));
    ASSERT_TRUE(
        test::waitFor([&] { return flows().captureFlow().recordingState().isRecordingPaused; }));
    // Read as soon as the pause is seen, because this timer keeps running through the pause.
    const qint64 firstSegmentMs = running.elapsed();
    EXPECT_EQ(hud->pauseButton().text(), "RESUME");
    recordFor(1.0);
    test::clickAt(centreOf(hud->pauseButton()));
    ASSERT_TRUE(
        test::waitFor([&] { return !flows().captureFlow().recordingState().isRecordingPaused; }));
    // Restarting drops the paused second from the count. With 2300 ms before the pause and 2200 ms
    // after it, recordedSeconds comes to 4.5, while the wall clock also holds the pause.
    running.restart();
    recordFor(2.0);
    test::clickAt(centreOf(hud->stopButton()));
    ASSERT_TRUE(test::waitFor([&] { return !flows().captureFlow().recordingState().isRecording; }));
    const double recordedSeconds = (firstSegmentMs + running.elapsed()) / 1000.0;
    const double wallSeconds = wall.elapsed() / 1000.0;

    CapturePreviewPanel& card = shell->navigator().capturePreviewPanel();
    // card() can be null until a card exists, so it is tested before the panel's visibility.
    ASSERT_TRUE(test::waitFor([&] { return card.card() && card.panel()->isVisible(); }, 30000))
        << logText();
    EXPECT_TRUE(card.card()->showsPlayBadge());
    test::spinEventLoop(200);
    test::saveScreenshot(QStringLiteral("recflow-card"));
    QAbstractButton* open = card.card()->button(QStringLiteral("Open in Editor"));
    ASSERT_NE(open, nullptr);
    test::clickAt(centreOf(*open));

    ASSERT_TRUE(
        test::waitFor([&] { return shell->navigator().editorWindows().size() == 1; }, 15000))
        << logText();
    auto* editor = qobject_cast<EditorWindow*>(shell->navigator().editorWindows().front());
    ASSERT_NE(editor, nullptr);
    test::spinEventLoop(500);
    test::saveScreenshot(QStringLiteral("recflow-editor"));
    player.stop();

    const EditorSession& session = editor->session();
    // Has to be an assertion that ends the test, since the next line takes a reference to the
    // first clip. Exactly one clip also means the pause did not split the recording on the
    // timeline.
    ASSERT_EQ(session.timeline.tracks[0].clips.size(), 1u);
    const TimelineClip& clip = session.timeline.tracks[0].clips[0];
    // The clip holds the recorded spans (about 4 s) and never outlasts the recording.
    EXPECT_GE(clip.duration, recordedSeconds - 0.8);
    // The lower bound allows 0.8 s to be lost around start, pause and stop: 4.5 s of asked
    // recording needs a clip of at least 3.7 s.
    EXPECT_LE(clip.duration, wallSeconds);
    const QString videos =
        FileSystem::framboltMediaDirectory(FramboltMediaFolder::videos)->toLocalFile();
    EXPECT_EQ(QFileInfo(clip.sourceURL.toLocalFile()).absolutePath(), videos);
    // The trace shares the recording's name up to the last dot: "take.1.mp4" would go with
    // "take.1.mouse-trace.json".
    const QString trace =
        FileSystem::framboltMediaDirectory(FramboltMediaFolder::json)->toLocalFile() + "/" +
        QFileInfo(clip.sourceURL.toLocalFile()).completeBaseName() + ".mouse-trace.json";
    EXPECT_TRUE(QFileInfo::exists(trace)) << logText();

    // One video stream and two named sound tracks: what the sink played and the microphone.
    const QString file = clip.sourceURL.toLocalFile();
    const QJsonArray streams = test::probeWithFfprobe(file).value("streams").toArray();
    QStringList kinds;
    QStringList titles;
    for (const auto& stream : streams) {
        kinds << stream.toObject().value("codec_type").toString();
        if (kinds.back() == "audio")
            titles << stream.toObject().value("tags").toObject().value("handler_name").toString();
    }
    // List equality also checks order. The loop below relies on it, taking track 0 as the system
    // audio and track 1 as the microphone.
    EXPECT_EQ(kinds, (QStringList{"video", "audio", "audio"}));
    EXPECT_EQ(titles, (QStringList{"System Audio", "Microphone"}));
    for (int track = 0; track < 2; ++track) {
        const QString wav = folder.filePath(QStringLiteral("track%1.wav").arg(track));
        // "0:a:N" picks the Nth audio stream, so the two sounds are never mixed. The output is
        // made stereo at 48 kHz, the form the decoder's name calls for.
        ASSERT_TRUE(test::runFfmpeg({"-i", file, "-map", QStringLiteral("0:a:%1").arg(track), "-ac",
                                     "2", "-ar", "48000", wav}));
        const auto samples = test::decodeStereo48k(wav);
        // The window starts at 0.5 s and lasts 2 s, which fits in the roughly 4 s recorded.
        const double expected = test::toneAmplitude(samples, 0.5, 2.0, track == 0 ? 440 : 900);
        const double other = test::toneAmplitude(samples, 0.5, 2.0, track == 0 ? 900 : 440);
        // Two conditions are needed. The floor rules out a near-silent track whose ratio happens
        // to be good, and the ratio rules out a mix: a tone at 0.05 needs the other below 0.005.
        EXPECT_GT(expected, 0.01) << "track " << track;
        EXPECT_GT(expected, 10 * other) << "track " << track;
    }
}

// The chosen microphone's module is unloaded mid-recording while another source has sound:
// the HUD says so within a second, the recording goes on and its microphone track lasts as
// long as the picture and is silent from then on, the card says from when, the bar marks the
// microphone missing, and the next start asks before recording without it.
TEST_F(RecordingEndToEndTest, ALostMicrophoneIsSaidAndNeverReplacedByAnotherSource)
{
    // The second source hums at 1500 Hz, a pitch that nothing else here makes, so any trace of it
    // in the file would show that it stood in for the chosen one.
    test::PrivateSoundServer sound(
        test::PrivateSoundServer::nullSinkOnly()
            << QStringLiteral("module-sine-source source_name=e2e_mic rate=48000 frequency=900")
            << QStringLiteral("module-sine-source source_name=e2e_other rate=48000 frequency=1500"),
        QStringLiteral("e2e_other"));
    if (!sound.isRunning())
        GTEST_SKIP() << "pulseaudio with sine sources could not be started";
    AppPreferences& preferences = model().preferences();
    preferences.setCapturePreference(&CapturePreferences::includeMicrophone, true);
    // The choice is stored as an id and a display name. The id matches the module unloaded later;
    // the name is what the bar and the question show once the device is gone.
    preferences.setCapturePreference(&CapturePreferences::selectedMicrophoneDeviceID,
                                     std::optional(QStringLiteral("e2e_mic")));
    preferences.setCapturePreference(&CapturePreferences::selectedMicrophoneDisplayName,
                                     QStringLiteral("TestMic"));
    // Used for both starts, so it ends at the click and does not wait for a recording: the second
    // start is meant not to produce one. An assertion failing inside returns from the lambda only.
    const auto pickAreaAndRecord = [&] {
        test::pressKeys(QStringLiteral("ctrl+shift+2"));
        RegionSelectionView* picker = nullptr;
        ASSERT_TRUE(test::waitFor([&] {
            picker = visibleTopLevel<RegionSelectionView>();
            return picker && picker->holdsKeyboard();
        })) << logText();
        test::dragPointer({260, 260}, {780, 620});
        ASSERT_TRUE(test::waitFor([&] { return !picker->recordButton().isHidden(); }));
        test::spinEventLoop(100);
        test::clickAt(centreOf(picker->recordButton()));
    };
    pickAreaAndRecord();
    ASSERT_TRUE(
        test::waitFor([&] { return flows().captureFlow().recordingState().isRecording; }, 15000))
        << logText();
    RecordingHUDControls* hud = nullptr;
    ASSERT_TRUE(test::waitFor([&] { return (hud = visibleTopLevel<RecordingHUDControls>()); }));
    // Leaves enough sound before the unload for the 900 Hz check, which reads from 0.5 to 1.5 s.
    recordFor(2.0);

    ASSERT_TRUE(sound.unloadModuleWith(QStringLiteral("source_name=e2e_mic")));
    QElapsedTimer sinceUnload;
    sinceUnload.start();
    QLabel* notice = nullptr;
    // The text is compared as well as the type, since another top-level label could be on screen.
    // The time measured below runs from the end of the unload call to the poll that sees the
    // notice.
    ASSERT_TRUE(test::waitFor([&] {
        notice = visibleTopLevel<QLabel>();
        return notice && notice->text() == QStringLiteral("Microphone disconnected");
    })) << logText();
    EXPECT_LT(sinceUnload.elapsed(), 1000);
    test::saveScreenshot(QStringLiteral("recflow-microphone-lost"));
    // Recording on after the loss provides the stretch that must be silent.
    recordFor(2.0);
    test::clickAt(centreOf(hud->stopButton()));
    ASSERT_TRUE(test::waitFor([&] { return !flows().captureFlow().recordingState().isRecording; }));

    CapturePreviewPanel& card = shell->navigator().capturePreviewPanel();
    ASSERT_TRUE(test::waitFor([&] { return card.card() && card.panel()->isVisible(); }, 30000))
        << logText();
    // The unload comes about 2 s in, so 0:01 to 0:04 is accepted to absorb delays. "0:02 to the
    // end" passes and "0:05 to the end" does not.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Microphone lost from 0:0[1-4] to the end$"))
                    .match(card.card()->notice())
                    .hasMatch())
        << card.card()->notice().toStdString();
    test::spinEventLoop(200);
    test::saveScreenshot(QStringLiteral("recflow-card-microphone-lost"));

    const QString file = flows().captureFlow().recordingState().latestCaptureURL->toLocalFile();
    const QJsonObject probe = test::probeWithFfprobe(file);
    // ffprobe gives durations as JSON strings, hence the conversion through text.
    const double video =
        test::ffprobeStream(probe, "video").value("duration").toString().toDouble();
    const double audio =
        test::ffprobeStream(probe, "audio").value("duration").toString().toDouble();
    // The tolerance is 21.3 ms plus 2 ms, about 23 ms. A track that stopped at the unload would
    // fall short by some 2 s.
    EXPECT_NEAR(audio, video, 1024.0 / 48000 + 0.002);
    const auto samples = test::decodeStereo48k(file);
    EXPECT_GT(test::toneAmplitude(samples, 0.5, 1.0, 900), 0.01) << "the chosen microphone";
    const double gapFrom = 2.0 + 1.0; // the unload, and the server's last buffered sound
    // The window ends 0.05 s before the picture does: with 4.3 s of video it starts at 3.0 s and
    // lasts 1.25 s. The level check catches sound of any pitch; the next one names the other
    // source as the cause.
    EXPECT_LT(test::rmsLevel(samples, gapFrom, video - gapFrom - 0.05), 1e-4);
    EXPECT_LT(test::toneAmplitude(samples, gapFrom, video - gapFrom - 0.05, 1500), 1e-4)
        << "the other source was recorded in the microphone's place";

    // The bar shows the microphone missing, and the next start asks first (declined here).
    auto* panel = dynamic_cast<RecordingBarPanel*>(&shell->recordingBar());
    ASSERT_TRUE(panel && panel->bar());
    // Polled because the bar may take a moment to reflect the lost device.
    ASSERT_TRUE(test::waitFor([&] {
        return panel->bar()->sourceToggle(RecordingDevice::microphone).text() ==
               QStringLiteral("Missing: TestMic");
    })) << panel->bar()->sourceToggle(RecordingDevice::microphone).text().toStdString();
    // Declared before the timer, whose callback writes to it by reference, so the timer is
    // destroyed first.
    QString asked;
    QTimer answer;
    // The question is answered from a timer because a modal box can run its own event loop, in
    // which timers still fire while the code that opened it waits. Every 50 ms a visible message
    // box has its text saved and is rejected. The timer must be running before the second start.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible()) {
                asked = box->text() + QLatin1Char('\n') + box->informativeText();
                box->reject();
            }
    });
    answer.start(50);
    card.dismissCapturePreview(false);
    pickAreaAndRecord();
    // isRecording is also false before the start has been decided, so the cancellation has to be
    // seen in the log before checking it means anything.
    ASSERT_TRUE(test::waitFor([&] { return logged("Recording start cancelled: device"); }))
        << logText();
    // Only the beginning is compared; whatever the informative text says after the first sentence
    // is left open.
    EXPECT_TRUE(asked.startsWith(QStringLiteral(
        "Microphone Not Connected\nThe microphone \u201cTestMic\u201d is not connected.")))
        << asked.toStdString();
    EXPECT_FALSE(flows().captureFlow().recordingState().isRecording);
}

// Follows one window capture to its three results, the card, the log and the clipboard, and checks
// that they agree on the picture's size.
TEST_F(RecordingEndToEndTest, AWindowScreenshotReachesTheClipboardAndTheCard)
{
    test::pressKeys(QStringLiteral("ctrl+shift+1"));
    WindowSelectionView* picker = nullptr;
    ASSERT_TRUE(test::waitFor([&] { return (picker = visibleTopLevel<WindowSelectionView>()); }))
        << logText();
    // The exact centre of the pattern window: 200 + 640 / 2 and 200 + 480 / 2.
    test::movePointer({520, 440}); // over the pattern window
    ASSERT_TRUE(test::waitFor([&] { return !picker->captureButton().isHidden(); }));
    test::spinEventLoop(100);
    test::saveScreenshot(QStringLiteral("recflow-window-picker"));
    test::clickAt(centreOf(picker->captureButton()));

    CapturePreviewPanel& card = shell->navigator().capturePreviewPanel();
    ASSERT_TRUE(test::waitFor([&] { return card.card() && card.panel()->isVisible(); }, 15000))
        << logText();
    // The badge marks a recording's card, so a still must not have it.
    EXPECT_FALSE(card.card()->showsPlayBadge());
    test::spinEventLoop(200);
    test::saveScreenshot(QStringLiteral("recflow-screenshot-card"));
    EXPECT_TRUE(logged("Saved screenshot: ")) << logText();
    EXPECT_TRUE(logged("Copied capture to clipboard"));
    const QImage clipboard = QApplication::clipboard()->image();
    ASSERT_FALSE(clipboard.isNull());
    // Compared with the frame geometry, so any window decoration counts as part of the picture.
    EXPECT_EQ(clipboard.size(), pattern.frameGeometry().size());
    // Ties the log line to the latest capture's path and to the size found on the clipboard.
    EXPECT_TRUE(
        logged(QStringLiteral("Saved screenshot: %1 [%2 x %3]")
                   .arg(flows().captureFlow().recordingState().latestCaptureURL->toLocalFile())
                   .arg(clipboard.width())
                   .arg(clipboard.height())));
}

// Qt reads no HEIC: the clipboard and the card show the picture as taken, held in memory.
TEST_F(RecordingEndToEndTest, AHeicScreenshotPutsItsPictureOnTheClipboardAndTheCard)
{
    // Set before the shortcut, so the capture that follows uses it.
    model().preferences().setCapturePreference(&CapturePreferences::imageFormat,
                                               ImageExportFormat::heic);
    // With the clipboard emptied first, an image found there later must have come after this
    // point.
    QApplication::clipboard()->clear();
    test::pressKeys(QStringLiteral("ctrl+shift+1"));
    WindowSelectionView* picker = nullptr;
    ASSERT_TRUE(test::waitFor([&] { return (picker = visibleTopLevel<WindowSelectionView>()); }))
        << logText();
    test::movePointer({520, 440}); // over the pattern window
    ASSERT_TRUE(test::waitFor([&] { return !picker->captureButton().isHidden(); }));
    test::spinEventLoop(100);
    test::clickAt(centreOf(picker->captureButton()));

    CapturePreviewPanel& card = shell->navigator().capturePreviewPanel();
    ASSERT_TRUE(test::waitFor([&] { return card.card() && card.panel()->isVisible(); }, 15000))
        << logText();
    // The URL is optional and is dereferenced in the next check.
    ASSERT_TRUE(flows().captureFlow().recordingState().latestCaptureURL);
    EXPECT_TRUE(
        flows().captureFlow().recordingState().latestCaptureURL->fileName().endsWith(".heic"));
    EXPECT_TRUE(logged("Copied capture to clipboard")) << logText();
    EXPECT_FALSE(logged("Clipboard copy skipped"));
    EXPECT_EQ(card.card()->caption(), QStringLiteral("Copied to Clipboard!"));

    // The clipboard holds the pattern's bars: white at the left, blue near the right.
    const QImage clipboard = QApplication::clipboard()->image();
    ASSERT_FALSE(clipboard.isNull());
    EXPECT_EQ(clipboard.size(), pattern.frameGeometry().size());
    const int y = clipboard.height() / 2;
    // Compares the summed difference of the three channels, which allows for slight colour shifts.
    // Against white, (240, 240, 240) differs by 45 and passes, while yellow differs by 255 and
    // fails.
    const auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                   std::abs(a.blue() - b.blue()) <
               60;
    };
    // Samples the middle of a bar, away from its edges. At 640 pixels wide, x = 40 lies in white
    // (0 to 79) and x = 520 in blue (480 to 559).
    EXPECT_TRUE(near(clipboard.pixelColor(clipboard.width() / 16, y), Qt::white));
    EXPECT_TRUE(near(clipboard.pixelColor(clipboard.width() * 13 / 16, y), Qt::blue));

    // The card's thumbnail is that picture, and its preview area is not dark.
    EXPECT_EQ(card.card()->thumbnail().size(), clipboard.size());
    test::spinEventLoop(200);
    // Renders the card as painted, since a thumbnail of the right size could still be drawn dark.
    const QImage drawn = card.card()->grab().toImage();
    const int previewHeight = card.card()->interactionLayer().height();
    int bright = 0;
    // Samples every eighth pixel along the middle row of the preview. value() is the strongest
    // channel, so pure blue counts as bright and only the black bar does not.
    for (int x = 4; x < drawn.width() - 4; x += 8)
        bright += drawn.pixelColor(x, previewHeight / 2).value() > 80 ? 1 : 0;
    // More than about half the samples must be bright: a card 320 pixels wide gives 39 samples and
    // needs at least 21.
    EXPECT_GT(bright, drawn.width() / 8 / 2) << "the thumbnail is dark";
}

} // namespace
} // namespace frambolt
