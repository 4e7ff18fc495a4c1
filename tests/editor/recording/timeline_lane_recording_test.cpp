// Recording into the audio and camera lanes from their record buttons: the refusals and the
// permission checks, then real recordings of a private sound server's tone source and of the
// generated camera (no camera device exists here), placed at the playhead of the start.

#include "capture/camera/camera_source.h"
#include "capture/camera/generated_camera_backend.h"
#include "editor/shell/frambolt_editor_view.h"
#include "editor/recording/timeline_lane_recorder.h"
#include "editor/ui/timeline/timeline_bar.h"
#include "editor/support/editor_test_support.h"
#include "project/file_system.h"
#include "project/timeline_queries.h"
#include "support/event_loop_waits.h"
#include "support/ffprobe_json.h"
#include "support/private_sound_server.h"
#include "support/temp_home.h"
#include "editor/recording/lane_recording_controller.h"
#include "editor/timeline/timeline_controller.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

using LaneKind = TimelineQuickRecordingKind;

TEST(TimelineLaneRecordingRulesTest, RefusalsNameTheMissingSwitchOrLayer)
{
    // The audio lane needs just the microphone: its second row has neither camera nor layer and is
    // still allowed. The camera lane needs its switch and a layer, and a microphone that is off
    // does not refuse it.
    const struct {
        LaneKind kind;
        bool mic, camera, layer;
        std::optional<QString> refusal;
    } cases[] = {
        {LaneKind::audio, false, true, true, "Turn on Mic in the recording bar first"},
        {LaneKind::audio, true, false, false, std::nullopt},
        {LaneKind::camera, true, false, true, "Turn on Camera in the recording bar first"},
        {LaneKind::camera, false, true, false, "Add a layer before recording camera"},
        {LaneKind::camera, false, true, true, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(timelineQuickRecordingRefusal(c.kind, c.mic, c.camera, c.layer), c.refusal);
}

TEST(TimelineLaneRecordingRulesTest, TheMicrophoneOffsetIsTheCameraStartMinusTheMicrophoneStart)
{
    const QDateTime mic = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000);
    // The camera starts 250 ms after the microphone, which gives +0.25: a positive offset means
    // the microphone file has that much extra sound at its head.
    const auto offset = timelineCameraMicAudioOffset(mic.addMSecs(250), mic);
    ASSERT_TRUE(offset);
    EXPECT_DOUBLE_EQ(*offset, 0.25);
    EXPECT_TRUE(timelineCameraMicAudioOffsetText(*offset).endsWith("0.250s"));
    EXPECT_EQ(timelineCameraMicAudioOffsetText(-0.2),
              "Timeline camera mic audio sync offset: -0.200s");
    // If either start is unknown there is no offset, rather than an offset of 0 that would claim
    // the two were aligned.
    EXPECT_FALSE(timelineCameraMicAudioOffset(std::nullopt, mic));
    EXPECT_FALSE(timelineCameraMicAudioOffset(mic, std::nullopt));
}

// A private sound server whose default microphone plays a 440 Hz tone.
std::unique_ptr<test::PrivateSoundServer> toneMicrophone()
{
    // The strings are PulseAudio modules to load, and the last argument names the source used as
    // the default. The server belongs to the returned object, so a test has to hold on to it for
    // as long as it records, and has to check isRunning() first.
    return std::make_unique<test::PrivateSoundServer>(
        QStringList{QStringLiteral("module-null-sink sink_name=capx_null"),
                    QStringLiteral("module-sine-source source_name=capx_mic rate=48000 "
                                   "frequency=440")},
        QStringLiteral("capx_mic"));
}

// An editor over a 10 s layer whose recording bar switches the test sets.
class TimelineLaneRecordingTest : public test::TempHomeTest {
protected:
    // Builds the editor first, then replaces its toast and device hooks, and only then runs the
    // two appear steps, so the hooks are in place before the editor starts up. The callbacks
    // capture this and read the members at the time of the call, which lets a test change switches
    // and permissions after construction.
    TimelineLaneRecordingTest()
    {
        EditorSession session;
        session.projectID = QUuid::createUuid();
        session.sourceURL = QUrl::fromLocalFile(QStringLiteral("/tmp/take.mov"));
        session.timelineDuration = 10;
        session.timeline = TimelineProject::empty(QStringLiteral("Take"));
        // The clip covers the whole 10 s of the session and serves as the layer that the camera
        // lane asks for.
        session.timeline.tracks.front().clips.push_back(test::screenClip(0, 10));
        FramboltEditorView::Options options;
        options.projectsDirectory = [this]() -> std::expected<QUrl, QString> {
            return QUrl::fromLocalFile(home.path());
        };
        options.captureSources = [this] { return sources; };
        editor = std::make_unique<FramboltEditorView>(session, settings, options);
        editor->controllers().timeline().recordings().setTimelineRecordingToast(
            [this](const QString& message, double) { toasts << message; });
        LaneRecordingController::TimelineQuickRecordingHooks hooks;
        // Notes the order of the requests and answers at once from the members, so a refusal is
        // settled before the button handler returns and can be checked without waiting.
        hooks.requestPermission = [this](LaneKind device) {
            asked << device;
            return device == LaneKind::camera ? cameraPermission : microphonePermission;
        };
        hooks.showPermissionSetupGuide = [this] { ++guides; };
        hooks.appendLog = [this](const QString& line) { log << line; };
        hooks.camera =
            std::make_shared<CameraSource>(generatedCameraLister(), generatedCameraOpener());
        editor->controllers().recording().setTimelineQuickRecordingHooks(std::move(hooks));
        editor->startEditorOnAppear({});
        editor->openProjectFileOnAppear();
    }

    const TimelineQuickRecordingState& recording() const { return editor->state().quickRecording; }
    // Starting and stopping are phases with flags of their own, so the active kind alone does not
    // tell whether the controller is at rest.
    bool idle() const
    {
        return !recording().activeTimelineQuickRecordingKind &&
               !recording().isStartingTimelineQuickRecording &&
               !recording().isStoppingTimelineQuickRecording;
    }
    // Presses the lane's button and waits until the recording runs (or the start failed).
    void startRecording(LaneKind kind)
    {
        // The press sets the starting flag before it returns, while the devices open later; hence
        // the check right after it and the wait that follows.
        editor->controllers().recording().handleTimelineQuickRecordButton(kind);
        EXPECT_TRUE(recording().isStartingTimelineQuickRecording);
        ASSERT_TRUE(
            test::waitFor([&] { return !recording().isStartingTimelineQuickRecording; }, 10000));
        // A failed start clears the starting flag as well, so only the active kind tells success
        // from failure, and the log is printed to show the cause. ASSERT leaves just this helper,
        // which is why the tests wrap the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(recording().activeTimelineQuickRecordingKind, kind)
            << log.join('\n').toStdString();
    }
    // Lets the recording run for `ms` more milliseconds of wall time.
    static void recordFor(int ms)
    {
        // The condition is the clock itself, and the time limit lies 1000 ms beyond it, so the
        // wait normally ends by the condition: 2000 ms of recording has a limit of 3000.
        QElapsedTimer clock;
        clock.start();
        test::waitFor([&] { return clock.elapsed() >= ms; }, ms + 1000);
    }
    // The button that starts a lane also stops it. The stop finishes later, so this waits for the
    // controller to come to rest and then for pending writes before a test looks at files and
    // clips.
    void stopRecording(LaneKind kind)
    {
        editor->controllers().recording().handleTimelineQuickRecordButton(kind);
        ASSERT_TRUE(test::waitFor([&] { return idle(); }, 20000));
        editor->waitForPendingWrites();
    }
    // Gives a copy, or nothing for an unknown ID. The tests dereference the result directly, so
    // they may ask just for rows the timeline has.
    std::optional<EditorTimelineTrackRow> row(const QString& id) const
    {
        for (const EditorTimelineTrackRow& row :
             editor->controllers().timeline().view().timelineRows())
            if (row.id == id)
                return row;
        return std::nullopt;
    }
    // A failed lookup becomes an empty path here, and shows up in the tests as a wrong file count.
    QString folder(FramboltMediaFolder kind) const
    {
        return FileSystem::framboltMediaDirectory(kind).value_or(QUrl()).toLocalFile();
    }

    // The settings live in an INI file under the test's home, apart from the settings of the user
    // who runs the tests.
    QSettings settings{home.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat};
    // Both switches are off until a test sets them; the first test below relies on that.
    EditorCaptureSourceChoice sources;
    PermissionState cameraPermission = PermissionState::authorized;
    PermissionState microphonePermission = PermissionState::authorized;
    QStringList toasts;
    QStringList log;
    QList<LaneKind> asked;
    int guides = 0;
    // Declared last so that it is destroyed first: its callbacks use the members above, and it was
    // built with the settings.
    std::unique_ptr<FramboltEditorView> editor;
};

TEST_F(TimelineLaneRecordingTest, RefusedStartsAskForNoPermissionAndTheButtonsSayWhy)
{
    // Asks for the controls anew on each call, because their state follows the switches, which
    // change during the test.
    const auto recordHelp = [&](const QString& rowID) {
        const auto controls =
            editor->controllers().timeline().view().timelineLaneControls(*row(rowID));
        return std::pair(controls.record->isEnabled, controls.record->help);
    };
    EXPECT_EQ(recordHelp(timeline_row_id::audio()),
              std::pair(false, QStringLiteral("Turn on Mic in the recording bar to record audio")));
    EXPECT_EQ(
        recordHelp(timeline_row_id::camera()),
        std::pair(false, QStringLiteral("Turn on Camera in the recording bar to record camera")));
    // The handler is called although both buttons are disabled: it has to refuse by itself, and
    // its toast is worded differently from the button's help.
    editor->controllers().recording().handleTimelineQuickRecordButton(LaneKind::audio);
    editor->controllers().recording().handleTimelineQuickRecordButton(LaneKind::camera);
    EXPECT_EQ(toasts, QStringList({"Turn on Mic in the recording bar first",
                                   "Turn on Camera in the recording bar first"}));
    // The switches are checked before any permission is requested, so a refused press brings up no
    // system question.
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(idle());

    // A refused microphone after a granted camera: both asked, in that order, nothing starts.
    sources.includeCamera = true;
    sources.includeMicrophone = true;
    EXPECT_EQ(recordHelp(timeline_row_id::camera()),
              std::pair(true, QStringLiteral("Record camera")));
    EXPECT_EQ(recordHelp(timeline_row_id::audio()),
              std::pair(true, QStringLiteral("Record audio only")));
    // An answer that is still undetermined after the request is treated like a denial: a toast,
    // the setup guide and no start.
    microphonePermission = PermissionState::notDetermined;
    toasts.clear();
    editor->controllers().recording().handleTimelineQuickRecordButton(LaneKind::camera);
    EXPECT_EQ(asked, QList<LaneKind>({LaneKind::camera, LaneKind::audio}));
    EXPECT_EQ(toasts, QStringList({"Microphone permission required"}));
    EXPECT_EQ(guides, 1);
    // The microphone is still not granted either, so the toast also shows that the camera is
    // judged first and ends the attempt.
    cameraPermission = PermissionState::denied;
    editor->controllers().recording().handleTimelineQuickRecordButton(LaneKind::camera);
    EXPECT_EQ(toasts.last(), "Camera permission required");
    EXPECT_EQ(guides, 2);
    EXPECT_TRUE(idle());
}

TEST_F(TimelineLaneRecordingTest, TheCameraLaneNeedsALayer)
{
    editor->commitScreenTrackClips({});
    ASSERT_TRUE(screenSegments(editor->state().editorTimeline).empty());
    // With the switch on, the missing layer is the one reason left for a refusal.
    sources.includeCamera = true;
    const auto controls = editor->controllers().timeline().view().timelineLaneControls(
        *row(timeline_row_id::camera()));
    EXPECT_FALSE(controls.record->isEnabled);
    EXPECT_EQ(controls.record->help, "Add a layer before recording camera");
    editor->controllers().recording().handleTimelineQuickRecordButton(LaneKind::camera);
    EXPECT_EQ(toasts, QStringList({"Add a layer before recording camera"}));
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(TimelineLaneRecordingTest, TwoSecondsOfAToneGoIntoTheAudioLaneAtThePlayheadOfTheStart)
{
    const auto sound = toneMicrophone();
    if (!sound->isRunning())
        GTEST_SKIP() << "pulseaudio could not be started";
    sources.includeMicrophone = true;
    // The playhead stands at 1.5 s when the recording starts, and the clip is expected there,
    // although the playhead moves to 6 s later on.
    editor->setPlaybackTime(1.5, false);
    ASSERT_NO_FATAL_FAILURE(startRecording(LaneKind::audio));
    // The sound runs from here until the stop: the steps before the two seconds below take a
    // while of their own on a busy machine (0.4 s was seen).
    QElapsedTimer recorded;
    recorded.start();
    EXPECT_EQ(toasts.last(), "Recording audio");
    // While it runs: the audio lane's button stops it, the camera lane's is disabled.
    const auto audioControls = editor->controllers().timeline().view().timelineLaneControls(
        *row(timeline_row_id::audio()));
    EXPECT_TRUE(audioControls.record->isRecording);
    EXPECT_EQ(audioControls.record->help, "Stop audio recording");
    // The camera is switched on and a layer exists, so its button can be disabled here just
    // because the audio lane is recording.
    sources.includeCamera = true;
    EXPECT_FALSE(editor->controllers()
                     .timeline()
                     .view()
                     .timelineLaneControls(*row(timeline_row_id::camera()))
                     .record->isEnabled);
    editor->controllers().recording().handleTimelineQuickRecordButton(
        LaneKind::camera); // changes nothing
    EXPECT_EQ(recording().activeTimelineQuickRecordingKind, LaneKind::audio);

    // The bar is built in the middle of the recording, so it has to show a lane that is already
    // running. It stays alive through the stop and the undo, and thus also follows those changes.
    const std::unique_ptr<TimelineBar> bar = std::make_unique<TimelineBar>(
        *editor, editor->controllers().timeline(), editor->controllers().workspace(),
        editor->controllers().preview(), editor->controllers().recording(),
        editor->controllers().undoRedo());
    bar->resize(1160, 260);
    bar->show();
    editor->setPlaybackTime(6, false); // moving the playhead does not move the clip
    recordFor(2000);
    // A picture is saved just when the variable names a directory; an ordinary run writes none.
    if (const QString shots = qEnvironmentVariable("FRAMBOLT_SCREENSHOT_DIR"); !shots.isEmpty())
        bar->grab().save(QDir(shots).filePath(QStringLiteral("timeline-audio-lane-recording.png")));
    // Counted before the stop, so the comparison further down covers exactly the steps that the
    // stop adds.
    const std::size_t undoSteps = editor->undoHistory().undoEntries().size();
    // Read before the stop is requested, as the lower bound for the length; the upper bound is
    // read once the stop and the writes are done.
    const double stoppedAfter = recorded.elapsed() / 1000.0;
    editor->controllers().recording().stopTimelineQuickRecording();
    editor->controllers()
        .recording()
        .stopTimelineQuickRecording(); // a second stop during the stop is ignored
    // This presses the button once more while the stop is under way. The press must not start a
    // new recording, which the single file and the single clip below confirm.
    ASSERT_NO_FATAL_FAILURE(stopRecording(LaneKind::audio));
    const double stoppedBy = recorded.elapsed() / 1000.0;

    const QStringList files = QDir(folder(FramboltMediaFolder::sounds)).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1) << files.join(' ').toStdString();
    // The name carries the lane and the local time with am or pm, in a form without blanks or
    // colons.
    EXPECT_TRUE(QRegularExpression(R"(^audio-\d{4}-\d\d-\d\d-at-\d\d-\d\d-\d\d-(am|pm)\.m4a$)")
                    .match(files.front())
                    .hasMatch())
        << files.front().toStdString();
    const QString path = QDir(folder(FramboltMediaFolder::sounds)).filePath(files.front());
    const QJsonObject probe = test::probeWithFfprobe(path);
    EXPECT_EQ(test::ffprobeStream(probe, QStringLiteral("audio")).value("codec_name").toString(),
              "aac");
    const double seconds = probe.value("format").toObject().value("duration").toString().toDouble();
    // As long as it was recorded: from about the start (it began a little before the start
    // returned) until the stop was asked for, or at most until the stop was done.
    EXPECT_GE(seconds, stoppedAfter - 0.35);
    EXPECT_LE(seconds, stoppedBy + 0.35);

    const auto clips = standaloneEditorAudioClips(editor->state().editorTimeline);
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_NEAR(clips.front().startTime, 1.5, 1e-6);
    // The clip's length has to follow the recorded file, not the time between the two button
    // presses.
    EXPECT_NEAR(clips.front().duration, seconds, 0.1);
    EXPECT_EQ(clips.front().sourceURL.toLocalFile(), path);
    EXPECT_EQ(toasts.last(), "Audio recording added");
    // The start line holds the file name alone, while the stop line holds the full path.
    EXPECT_TRUE(log.contains("Editor: Started audio-only recording -> " + files.front()));
    EXPECT_TRUE(log.contains("Editor: Stopped audio-only recording: " + path));
    // Placing the clip is one undo step, so a single undo takes it away again.
    EXPECT_EQ(editor->undoHistory().undoEntries().size(), undoSteps + 1);
    editor->undo();
    EXPECT_TRUE(standaloneEditorAudioClips(editor->state().editorTimeline).empty());
}

TEST_F(TimelineLaneRecordingTest, TheCameraLaneRecordsTheGeneratedCameraWithTheMicrophoneAligned)
{
    const auto sound = toneMicrophone();
    if (!sound->isRunning())
        GTEST_SKIP() << "pulseaudio could not be started";
    sources.includeCamera = true;
    sources.includeMicrophone = true;
    // The devices kept open between recordings, as the editor does, so that both start at once.
    editor->controllers().recording().refreshTimelineQuickRecordingPreparedSources();
    editor->setPlaybackTime(2, false);
    ASSERT_NO_FATAL_FAILURE(startRecording(LaneKind::camera));
    EXPECT_EQ(toasts.last(), "Recording camera");
    // The microphone runs alongside the camera and has its own flag. Without this check a
    // microphone that failed to start would first show up as a missing clip after the stop.
    EXPECT_TRUE(recording().activeTimelineCameraMicAudioRecordingStarted);
    recordFor(3000);
    ASSERT_NO_FATAL_FAILURE(stopRecording(LaneKind::camera));

    const QStringList videos = QDir(folder(FramboltMediaFolder::videos)).entryList(QDir::Files);
    ASSERT_EQ(videos.size(), 1) << log.join('\n').toStdString();
    EXPECT_TRUE(QRegularExpression(R"(^camera-\d{4}-\d\d-\d\d-at-\d\d-\d\d-\d\d-(am|pm)\.mp4$)")
                    .match(videos.front())
                    .hasMatch())
        << videos.front().toStdString();
    const auto cameraClips = editorCameraClips(editor->state().editorTimeline);
    ASSERT_EQ(cameraClips.size(), 1u);
    // The camera clip stays exactly at the starting playhead; any difference between the two
    // starts is carried by the microphone clip.
    EXPECT_NEAR(cameraClips.front().startTime, 2, 1e-6);
    const auto micClips = standaloneEditorAudioClips(editor->state().editorTimeline);
    ASSERT_EQ(micClips.size(), 1u) << log.join('\n').toStdString();
    // The offset line, and the microphone clip placed by it.
    const auto offsetLine = std::ranges::find_if(log, [](const QString& line) {
        return line.startsWith("Editor: Timeline camera mic audio sync offset: ");
    });
    // Checked before the iterator is dereferenced; a missing line means that one of the two start
    // times was not known.
    ASSERT_NE(offsetLine, log.end()) << log.join('\n').toStdString();
    // The measured offset differs from run to run, so the test reads it back from the log, sign
    // and three decimals included, and derives the expected placement from it.
    const auto match = QRegularExpression(R"(: (-?\d+\.\d{3})s$)").match(*offsetLine);
    ASSERT_TRUE(match.hasMatch()) << offsetLine->toStdString();
    const double offset = match.captured(1).toDouble();
    // A negative offset means the microphone began later, so its clip moves right: -0.200 gives a
    // start of 2.2 s and a source offset of 0. A positive one cuts the head of the file instead:
    // 0.250 gives a start of 2 s and a source offset of 0.25. The tolerance of 0.002 leaves room
    // for the three decimals of the log line.
    EXPECT_NEAR(micClips.front().startTime, 2 + std::max(-offset, 0.0), 0.002);
    EXPECT_NEAR(micClips.front().sourceStartOffset, std::max(offset, 0.0), 0.002);
    EXPECT_EQ(toasts.last(), "Camera recording added");
    editor->undo(); // one step removes both clips
    EXPECT_TRUE(editorCameraClips(editor->state().editorTimeline).empty());
    EXPECT_TRUE(standaloneEditorAudioClips(editor->state().editorTimeline).empty());
}

TEST_F(TimelineLaneRecordingTest, ARecordingThatCannotBePlacedIsNotReportedAsAdded)
{
    // The microphone stays off, so the camera file is the one thing to place. The layer must still
    // exist for the start, since the refusal is checked at the press.
    sources.includeCamera = true;
    ASSERT_NO_FATAL_FAILURE(startRecording(LaneKind::camera));
    // The layer goes while the camera records: the stop has nowhere to put the clip.
    editor->commitScreenTrackClips({});
    recordFor(500);
    ASSERT_NO_FATAL_FAILURE(stopRecording(LaneKind::camera));

    const QStringList videos = QDir(folder(FramboltMediaFolder::videos)).entryList(QDir::Files);
    // The recording itself is kept in the media folder even though no clip could be made from it.
    ASSERT_EQ(videos.size(), 1);
    EXPECT_TRUE(editorCameraClips(editor->state().editorTimeline).empty());
    EXPECT_FALSE(toasts.contains("Camera recording added"));
    // This has to be the last toast, so that the user learns where the recording went; the log
    // line below adds the full path.
    EXPECT_EQ(toasts.last(), "Camera recording is in the media library but not on the timeline");
    EXPECT_TRUE(log.contains("Editor: Camera recording was not added to the timeline: " +
                             QDir(folder(FramboltMediaFolder::videos)).filePath(videos.front())))
        << log.join('\n').toStdString();
}

} // namespace
} // namespace frambolt
