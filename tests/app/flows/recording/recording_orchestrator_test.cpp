// The recording flow over fake engines. The engines stand in for the X server, the camera and
// the sound server so that each failure can be produced on purpose; the end-to-end test runs
// the real ones.
#include "app/flows/app_flows.h"
#include "app/model/app_model.h"
#include "app/flows/recording/recording_orchestrator.h"
#include "app/support/app_model_test_support.h"
#include "app/support/model_and_flows.h"

#include "capture/mouse/mouse_trace_reserve.h"
#include "project/file_system.h"
#include "project/mouse_trace_zoom_service.h"
#include "support/event_loop_waits.h"
#include "support/media_generator.h"
#include "support/small_disk.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QImage>
#include <QThread>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace frambolt {
namespace {

// Makes the folder and a file of eight bytes, enough for tests that check whether a file exists,
// moves or is deleted. It is no playable video or picture. The file is closed on return, before
// the flow sees its URL.
QUrl writeFile(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("recorded");
    return QUrl::fromLocalFile(path);
}

// The folder the app itself uses for its output, so files written beside a recording can be looked
// up here by name.
QString capturesFolder()
{
    return FileSystem::framboltOutputDirectory()->toLocalFile();
}

// Returns whatever result the test has put into its fields and counts the calls. The flow calls it
// on a worker while the test reads from its own thread, hence the atomic counters and the lock
// around the options.
class FakeScreen final : public ScreenCaptureHooks {
public:
    // Set by the test before the flow runs; read on the worker.
    CaptureStep<RegionSelectionResult> region = RegionSelectionResult{
        QRectF(100, 100, 400, 300), AspectRatioPreset::free, CaptureOutputKind::video};
    // Filled in by the fixture's SetUp(), because these results name a file that has to exist in
    // the test's home.
    CaptureStep<RecordingStartResult> start;
    CaptureStep<QUrl> stop;
    CaptureStep<QUrl> pause = QUrl::fromLocalFile("/tmp/segment-1.mov");
    CaptureStep<QDateTime> resume = QDateTime::currentDateTimeUtc();
    CaptureStep<CapturedScreenshot> screenshot;
    // Keeps a pause unfinished while it is true, so a test can ask for a stop in the meantime.
    std::atomic<bool> holdPause = false;
    // Counts calls, including those answered with a failure.
    std::atomic<int> starts = 0;
    std::atomic<int> stops = 0;

    CaptureStep<RegionSelectionResult> selectRegionCaptureAction(AspectRatioPreset) override
    {
        return region;
    }
    CaptureStep<RecordingStartResult> startRecording(const RecordingOptions& options,
                                                     const QString&) override
    {
        // Covers the copy of the options, which options() may read from the test's thread.
        std::lock_guard lock(m_mutex);
        ++starts;
        lastOptions = options;
        return start;
    }
    CaptureStep<QUrl> stopRecording() override
    {
        // Raised before the result is returned. The full-disk test's camera waits for this count
        // to learn that the screen's stop has begun.
        ++stops;
        return stop;
    }
    CaptureStep<QUrl> pauseRecording() override
    {
        // Ends just when the test clears the flag, so a test that sets it has to clear it before
        // waiting for the pause.
        while (holdPause)
            QThread::msleep(5); // a worker thread waiting for the test to let it finish
        return pause;
    }
    CaptureStep<QDateTime> resumeRecording() override { return resume; }
    CaptureStep<CapturedScreenshot> captureScreenshot(const CaptureOptions&,
                                                      const QString&) override
    {
        return screenshot;
    }
    // Gives back a copy made under the lock, so the caller holds no reference into data the worker
    // may write.
    RecordingOptions options() const
    {
        std::lock_guard lock(m_mutex);
        return lastOptions;
    }

private:
    mutable std::mutex m_mutex;
    RecordingOptions lastOptions;
};

// Keeps the recording and paused flags that the flow asks about. Tests also set them directly
// between steps to imitate a camera that has dropped out.
class FakeCamera final : public CameraRecorder {
public:
    CaptureStep<CameraRecordingStartResult> start;
    CaptureStep<QUrl> stop;
    CaptureStep<void> resumeResult;
    bool recording = false;
    bool paused = false;
    std::atomic<int> stops = 0;
    // Run by the stop on its worker before it returns: the recorder finishing its file.
    std::function<void()> finishing;

    CaptureStep<void> prepareRecording(bool, const std::optional<QString>&,
                                       const std::optional<QString>&) override
    {
        // Preparation succeeds every time, so a failing camera is produced by `start` alone.
        return {};
    }
    CaptureStep<CameraRecordingStartResult> startRecording(const QString&, VideoExportFormat, bool,
                                                           const std::optional<QString>&,
                                                           const std::optional<QString>&) override
    {
        // A start that failed leaves the camera not recording, as a real recorder would report it.
        recording = start.has_value();
        return start;
    }
    bool isRecording() const override { return recording; }
    bool isPaused() const override { return paused; }
    CaptureStep<void> pauseRecording() override
    {
        paused = true;
        return {};
    }
    CaptureStep<void> resumeRecording() override
    {
        // A failed resume leaves the camera paused, which is what the flow finds when it rolls
        // back.
        if (resumeResult)
            paused = false;
        return resumeResult;
    }
    CaptureStep<QUrl> stopRecording() override
    {
        // Counted before `finishing` runs, so the count shows that a stop was asked for even while
        // it is still at work.
        ++stops;
        if (finishing)
            finishing();
        return stop;
    }
};

// No live trace unless the test sets one: the stop falls back to the pointer's one position.
class FixedPointer final : public PointerTrace {
public:
    std::optional<MouseTraceRecording> trace; // what every checkpoint and the stop take

    // Lies inside the capture area that starts at (100, 100) and measures 400 by 300.
    std::optional<QPointF> pointerLocation() override { return QPointF(200, 200); }
    std::optional<MouseTraceRecording> snapshot(const QDateTime&) override { return trace; }
    std::optional<MouseTraceRecording> stop(const QDateTime&) override { return trace; }
};

// Counts the requests to hide windows, so a test can prove that a cancelled start had not hidden
// anything yet.
class CountingPresentation final : public CapturePresentation {
public:
    CaptureHiddenWindows hideWindowsForCapture(CaptureMode) override
    {
        ++hides;
        return {};
    }
    int hides = 0;
};

using test::AnsweringDialogs;

// Builds a signed-in model in region mode over the three fakes. A test prepares the fakes'
// results, calls the orchestrator through run() and then looks at the flags, the log, the alert
// and the presentation.
class RecordingFlowTest : public test::TempHomeTest {
protected:
    std::shared_ptr<AnsweringDialogs> dialogs = std::make_shared<AnsweringDialogs>();
    // These three do not own the fakes. The factories in SetUp() set them, and they stay valid as
    // long as `app` lives.
    FakeScreen* screen = nullptr;
    FakeCamera* camera = nullptr;
    FixedPointer* pointer = nullptr;
    std::shared_ptr<CountingPresentation> presentation = std::make_shared<CountingPresentation>();
    std::unique_ptr<test::ModelAndFlows> app;
    AppModel* model = nullptr;

    // Some tests call this again between cases. It replaces the app and the fakes and writes the
    // screen file anew, since the case before may have deleted it.
    void SetUp() override
    {
        AppModelOptions options = test::modelOptions(std::make_shared<MemorySecretStore>());
        // The pointer is taken before ownership goes to the model. `screen` is used further down
        // in SetUp(), so this factory has to have run by then.
        options.services.give<ScreenCaptureHooks>([this] {
            auto fake = std::make_unique<FakeScreen>();
            screen = fake.get();
            return fake;
        });
        options.services.give<CameraRecorder>([this] {
            auto fake = std::make_unique<FakeCamera>();
            camera = fake.get();
            return fake;
        });
        options.services.give<PointerTrace>([this] {
            auto fake = std::make_unique<FixedPointer>();
            pointer = fake.get();
            return fake;
        });
        options.dialogs = dialogs;
        app = std::make_unique<test::ModelAndFlows>(std::move(options));
        model = &app->model();
        app->recordingOrchestrator().setPresentation(presentation);
        // Signed out, the usage gate would hold back each recording these tests ask for.
        model->accountSession().applyAuthenticatedResult(
            FramboltAuthenticatedUser{"uid-1", QStringLiteral("robin@example.test"), std::nullopt},
            std::nullopt);
        model->preferences().setCapturePreference(&CapturePreferences::captureMode,
                                                  CaptureMode::region);
        screenFile = writeFile(capturesFolder() + "/recording-test.mov");
        // The first rectangle is the second one grown by 10 on every side: 100 - 10 = 90, and 400
        // + 20 = 420.
        screen->start =
            RecordingStartResult{screenFile, QRectF(90, 90, 420, 320), QRectF(100, 100, 400, 300),
                                 std::nullopt, QDateTime::currentDateTimeUtc()};
        // Start and stop name the same file, as for a recording without segments.
        screen->stop = screenFile;
    }

    // Runs one step of the flow and the event loop until it reports its end.
    void run(const std::function<void(std::function<void()>)>& step)
    {
        // A step has to call its callback on refusal and failure too, or this waits ten seconds
        // and fails with the log as its message. The ASSERT leaves just this helper, so the test's
        // own checks still run.
        bool ended = false;
        step([&] { ended = true; });
        ASSERT_TRUE(test::waitFor([&] { return ended; }, 10000))
            << model->appLog().logs().join('\n').toStdString();
    }
    // Passes the area along, so no selection runs first. Returns when the start has ended, whether
    // it succeeded or not, so tests check isRecording themselves.
    void startRecording()
    {
        run([&](auto done) {
            app->recordingOrchestrator().startRecording(std::nullopt, std::nullopt,
                                                        QRectF(100, 100, 400, 300), done);
        });
    }
    // Gives the position of the first line whose message starts with the text, or -1. mid(11)
    // skips the bracketed prefix. The log is newest first, so a smaller index means a later line.
    int logIndex(const QString& start) const
    {
        const QStringList& logs = model->appLog().logs();
        for (int i = 0; i < logs.size(); ++i)
            if (logs[i].mid(11).startsWith(start))
                return i;
        return -1;
    }
    bool logged(const QString& start) const { return logIndex(start) >= 0; }
    // Call after SetUp() and before the start. The camera's file exists from here on, even if the
    // camera then fails to start, which lets a test see whether it was deleted.
    void useCamera(bool microphone)
    {
        model->preferences().setCapturePreference(&CapturePreferences::includeCamera, true);
        model->preferences().setCapturePreference(&CapturePreferences::includeMicrophone,
                                                  microphone);
        cameraFile = writeFile(capturesFolder() + "/camera-test.mov");
        camera->start = CameraRecordingStartResult{cameraFile, QDateTime::currentDateTimeUtc()};
        camera->stop = cameraFile;
    }

    QUrl screenFile;
    QUrl cameraFile;
};

// A Record click is one call of the flow, which asks the usage gate: signed out, the gate
// remembers the recording once; after the sign-in the same flow records it.
TEST_F(RecordingFlowTest, ARecordBehindTheSignInGateIsRememberedOnceAndRecordsAfterTheSignIn)
{
    model->accountSession().applySignOut();
    // Called without run(), since the gate holds this start and the recording comes from the
    // sign-in later.
    app->recordingOrchestrator().startRecording();
    const AccountGate& gate = app->accountGate();
    EXPECT_TRUE(gate.isAuthenticationGatePresented());
    EXPECT_EQ(gate.pendingUsageIntent(),
              PendingUsageIntent{PendingUsageIntent::StartRecording{CaptureMode::region}});
    // One click must show the gate once, even if several steps of the flow ask it.
    EXPECT_EQ(model->appLog().logs().filter("Showing sign-in gate").size(), 1);
    // A flag left set here would make the start after the sign-in be refused as busy.
    EXPECT_FALSE(app->captureFlow().recordingState().isPreparingRecordingStart);

    model->accountSession().applyAuthenticatedResult(
        FramboltAuthenticatedUser{"uid-1", QStringLiteral("robin@example.test"), std::nullopt},
        std::nullopt);
    // The callback stands for the way without a remembered recording. With one remembered it must
    // not run.
    app->accountGate().handleSuccessfulAuthentication([] { ADD_FAILURE() << "no bar"; });
    // The recording was started by the gate, so there is no end callback to wait for, just the
    // flag.
    ASSERT_TRUE(test::waitFor([&] { return app->captureFlow().recordingState().isRecording; }))
        << model->appLog().logs().join('\n').toStdString();
    // One start in all: the click behind the gate did not reach the screen recorder.
    EXPECT_EQ(screen->starts, 1);
    EXPECT_FALSE(gate.pendingUsageIntent());
    run([&](auto done) { app->recordingOrchestrator().stopRecording(done); });
}

TEST_F(RecordingFlowTest, BusyFlagsRefuseNewStepsWithoutAWord)
{
    // Each flag is tried by itself, so one missing check cannot hide behind another flag.
    for (auto flag :
         {&RecordingState::isRecording, &RecordingState::isCapturing,
          &RecordingState::isPreparingRecordingStart, &RecordingState::isStoppingRecording}) {
        app->captureFlow().setRecordingFlag(flag, true);
        const QStringList before = model->appLog().logs();
        run([&](auto done) {
            // Asks for the display while the preference says region: a selection that was not
            // refused would change the mode checked below.
            app->recordingOrchestrator().startCaptureSelectionFlow(CaptureMode::display, done);
        });
        if (flag != &RecordingState::isCapturing) // a running screenshot does not block a start
            run([&](auto done) {
                app->recordingOrchestrator().startRecording(std::nullopt, std::nullopt, {}, done);
            });
        // The log is compared as a whole, so any line about the refusal fails the test.
        EXPECT_EQ(model->appLog().logs(), before);
        EXPECT_EQ(model->preferences().capturePreferences().captureMode, CaptureMode::region);
        EXPECT_EQ(screen->starts, 0);
        // Cleared again, or the next case would be refused because of this flag and not its own.
        app->captureFlow().setRecordingFlag(flag, false);
    }
}

TEST_F(RecordingFlowTest, EscapeDuringTheStartWaitCancelsBeforeAnythingIsHidden)
{
    bool ended = false;
    // Called directly, because the startRecording() helper would not return until the start has
    // ended, and the Escape has to come before that.
    app->recordingOrchestrator().startRecording(std::nullopt, std::nullopt,
                                                QRectF(100, 100, 400, 300), [&] { ended = true; });
    // The first sound tells that the start is under way and has reached its wait.
    ASSERT_TRUE(test::waitFor([&] { return !model->services().get<SoundCues>().played.empty(); }));
    app->captureFlow().handleEscapeKeyPress();
    ASSERT_TRUE(test::waitFor([&] { return ended; }));
    EXPECT_TRUE(logged("Recording start cancelled"));
    // Both flags must be down after the cancel, or the next start would be refused.
    EXPECT_FALSE(app->captureFlow().recordingState().isPreparingRecordingStart);
    EXPECT_FALSE(app->captureFlow().recordingState().isRecording);
    EXPECT_FALSE(model->activeAlert());
    EXPECT_EQ(presentation->hides, 0);
    EXPECT_EQ(screen->starts, 0);
}

TEST_F(RecordingFlowTest, AStartEndedBeforeTheScreenRecordsLetsGoOfWhatItsSelectionHeld)
{
    // A Wayland area's stream is held from the picker to the start: a start cancelled in
    // between must give it back, and a started one keeps it.
    bool ended = false;
    app->recordingOrchestrator().startRecording(std::nullopt, std::nullopt,
                                                QRectF(100, 100, 400, 300), [&] { ended = true; });
    ASSERT_TRUE(test::waitFor([&] { return !model->services().get<SoundCues>().played.empty(); }));
    app->captureFlow().handleEscapeKeyPress();
    ASSERT_TRUE(test::waitFor([&] { return ended; }));
    EXPECT_EQ(screen->starts, 0);
    // One release for the cancelled start.
    EXPECT_EQ(screen->releasedChosenSources, 1);

    startRecording();
    ASSERT_TRUE(app->captureFlow().recordingState().isRecording);
    // Still one: the start that succeeded kept its source.
    EXPECT_EQ(screen->releasedChosenSources, 1);
}

// Each case lets one recorder fail while the other has started. If the camera fails, the screen is
// stopped once and its file is deleted. If the screen fails, the same happens to the camera. The
// failed recorder is not stopped, and the file under its name stays.
TEST_F(RecordingFlowTest, AFailedStartStopsAndDeletesOnlyWhatDidStart)
{
    struct Case {
        const char* name;
        bool cameraFails;
    };
    for (const Case& c : {Case{"camera fails", true}, Case{"screen fails", false}}) {
        SCOPED_TRACE(c.name);
        // A fresh app for each case, with the files written again after the previous case deleted
        // one.
        SetUp();
        useCamera(false);
        if (c.cameraFails)
            camera->start =
                std::unexpected(CaptureStepError::failed("No camera device is available."));
        else
            screen->start = std::unexpected(CaptureStepError::failed("The X server went away."));
        startRecording();
        const QString reason =
            c.cameraFails ? "No camera device is available." : "The X server went away.";
        EXPECT_TRUE(logged("Start recording failed: " + reason));
        ASSERT_TRUE(model->activeAlert());
        EXPECT_EQ(model->activeAlert()->title, "Recording Failed");
        EXPECT_EQ(QFile::exists(screenFile.toLocalFile()), !c.cameraFails);
        EXPECT_EQ(QFile::exists(cameraFile.toLocalFile()), c.cameraFails);
        EXPECT_EQ(screen->stops, c.cameraFails ? 1 : 0);
        EXPECT_EQ(camera->stops, c.cameraFails ? 0 : 1);
        EXPECT_FALSE(app->captureFlow().recordingState().isPreparingRecordingStart);
        // Equal to an empty value: nothing of the failed take is remembered that a later stop
        // could act on.
        EXPECT_EQ(app->recordingOrchestrator().activeRecording(), ActiveRecording{});
    }
}

TEST_F(RecordingFlowTest, CameraWithMicrophoneRecordsTheVoiceOnceAndSaysSo)
{
    useCamera(true);
    startRecording();
    ASSERT_TRUE(app->captureFlow().recordingState().isRecording);
    // The camera's file carries the voice, so the screen recorder must be told to leave it out.
    EXPECT_FALSE(screen->options().includeMicrophone);
    const int screenLine = logIndex("Started screen recording -> recording-test.mov");
    const int routing = logIndex("Microphone source routed to camera track");
    const int cameraLine = logIndex("Started camera recording -> camera-test.mov");
    // Newest first: the routing line lies between the two start lines.
    EXPECT_GT(screenLine, routing);
    // With the check above, the camera's line has the smallest index of the three. In time, the
    // screen's line came first, then the routing, then the camera's.
    EXPECT_GT(routing, cameraLine);
    // Proves that all three lines exist: logIndex() gives -1 for a missing one, and the other two
    // lie above this index.
    EXPECT_GE(cameraLine, 0);
    // The take as a whole still counts as having a microphone, although the screen's options say
    // otherwise.
    EXPECT_TRUE(app->recordingOrchestrator().activeRecording().includesMicrophone);
    EXPECT_EQ(model->services().get<RecordingSelectionHUD>().presentations, 1);
}

TEST_F(RecordingFlowTest, PauseAndResumeFailuresRollBack)
{
    struct Case {
        const char* name;
        bool cameraStopped; // the camera output is no longer recording
        bool screenPauseFails;
        bool cameraResumeFails;
        bool screenResumeFails;
        const char* log;
        const char* alert;
        // Also picks the step under test: where it is true the pause succeeds and the resume
        // fails, otherwise the pause itself fails.
        bool pausedAfter;
    };
    const Case cases[] = {
        {"camera gone at pause", true, false, false, false,
         "Pause recording failed: Camera recording is not active.", "Pause Recording Failed",
         false},
        {"screen pause fails", false, true, false, false, "Pause recording failed: no segment",
         "Pause Recording Failed", false},
        {"camera resume fails", false, false, true, false,
         "Resume recording failed: Camera recording is not paused.", "Resume Recording Failed",
         true},
        {"screen resume fails", false, false, false, true, "Resume recording failed: no output",
         "Resume Recording Failed", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        useCamera(false);
        startRecording();
        ASSERT_TRUE(app->captureFlow().recordingState().isRecording);
        // Set after the start, because the fake's start has just marked the camera as recording.
        camera->recording = !c.cameraStopped;
        if (c.screenPauseFails)
            screen->pause = std::unexpected(CaptureStepError::failed("no segment"));
        camera->resumeResult =
            c.cameraResumeFails ? CaptureStep<void>(std::unexpected(
                                      CaptureStepError::failed("Camera recording is not paused.")))
                                : CaptureStep<void>();
        if (c.screenResumeFails)
            screen->resume = std::unexpected(CaptureStepError::failed("no output"));
        // In the two pause cases the failure happens here. In the resume cases this step has to
        // succeed first.
        run([&](auto done) { app->recordingOrchestrator().pauseRecording(done); });
        if (c.pausedAfter) {
            ASSERT_TRUE(app->captureFlow().recordingState().isRecordingPaused);
            EXPECT_TRUE(logged("Paused recording after segment: segment-1.mov"));
            run([&](auto done) { app->recordingOrchestrator().resumeRecording(done); });
        }
        EXPECT_TRUE(logged(c.log));
        ASSERT_TRUE(model->activeAlert());
        EXPECT_EQ(model->activeAlert()->title, c.alert);
        // A failure leaves the state from before the step: a failed pause goes on recording, a
        // failed resume stays paused.
        EXPECT_EQ(app->captureFlow().recordingState().isRecordingPaused, c.pausedAfter);
        // Must be down after a failure too, since it marks a pause or resume still in progress.
        EXPECT_FALSE(app->captureFlow().recordingState().isChangingRecordingPauseState);
        EXPECT_TRUE(app->captureFlow().recordingState().isRecording);
        if (c.screenResumeFails) {
            // The fake's resume succeeded and cleared this flag, so finding it set shows that the
            // flow paused the camera a second time when the screen failed.
            EXPECT_TRUE(camera->paused); // paused again after its resume
        }
    }
}

TEST_F(RecordingFlowTest, APauseFinishingAfterTheStopChangesNoFlag)
{
    startRecording();
    // Set before the pause is asked for, so that the worker cannot get past it early.
    screen->holdPause = true;
    bool paused = false;
    app->recordingOrchestrator().pauseRecording([&] { paused = true; });
    bool stopped = false;
    // Asked for while the pause is still held, so the pause's result arrives when a stop is
    // already under way.
    app->recordingOrchestrator().stopRecording([&] { stopped = true; });
    screen->holdPause = false;
    // Waits for both callbacks: the overtaken pause must still report its end.
    ASSERT_TRUE(test::waitFor([&] { return paused && stopped; }));
    EXPECT_FALSE(app->captureFlow().recordingState().isRecordingPaused);
    EXPECT_FALSE(app->captureFlow().recordingState().isChangingRecordingPauseState);
    // The pause did deliver a segment, but a result that comes after the stop is dropped without a
    // log line.
    EXPECT_FALSE(logged("Paused recording after segment"));
    EXPECT_FALSE(model->activeAlert());
}

TEST_F(RecordingFlowTest, AStopHandsTheRecordingToThePreviewCard)
{
    useCamera(false);
    startRecording();
    int barRequests = 0;
    // Declared after the counter, so it is destroyed first and the connection ends before the
    // counter it writes to is gone.
    QObject context;
    QObject::connect(&app->recordingOrchestrator(),
                     &RecordingOrchestrator::showRecordingBarRequested, &context,
                     [&] { ++barRequests; });
    run([&](auto done) { app->recordingOrchestrator().stopRecording(done); });
    EXPECT_EQ(barRequests, 1);
    EXPECT_TRUE(logged("Stopped screen recording: " + screenFile.toLocalFile()));
    EXPECT_TRUE(logged("Stopped camera recording: " + cameraFile.toLocalFile()));
    ASSERT_TRUE(presentation->previewSession);
    const TimelineProject& timeline = presentation->previewSession->timeline;
    // With the camera on, the first two tracks hold one clip each.
    EXPECT_EQ(timeline.tracks[0].clips.size(), 1u);
    EXPECT_EQ(timeline.tracks[1].clips.size(), 1u);
    EXPECT_EQ(app->captureFlow().recordingState().latestCaptureURL, screenFile);
    // The suffix is replaced, not extended: recording-test.mov gives
    // recording-test.mouse-trace.json. No live trace is set, so this comes from the pointer's
    // single position.
    EXPECT_EQ(presentation->previewSession->mouseTraceSidecarURL,
              QUrl::fromLocalFile(capturesFolder() + "/recording-test.mouse-trace.json"));
    EXPECT_FALSE(app->captureFlow().recordingState().isStoppingRecording);
    EXPECT_EQ(app->recordingOrchestrator().activeRecording(), ActiveRecording{});
    // A second stop finds nothing to stop.
    const QStringList before = model->appLog().logs();
    // The second stop still calls its callback, as run() needs, but it writes no log line and does
    // not ask for the bar.
    run([&](auto done) { app->recordingOrchestrator().stopRecording(done); });
    EXPECT_EQ(model->appLog().logs(), before);
    EXPECT_EQ(barRequests, 1);
}

// A selection that ends without a target brings the bar back, except when the permission
// guide takes its place.
TEST_F(RecordingFlowTest, AnEndedSelectionAsksForTheBarUnlessThePermissionGuideShows)
{
    struct Case {
        CaptureStepError error;
        const char* log;
        // How many times the flow asks for the bar: zero just for the denied permission.
        int barRequests;
    };
    const Case cases[] = {
        {CaptureStepError::cancelled(), "Region selection cancelled", 1},
        {CaptureStepError::failed("The X server went away."),
         "Region selection failed: The X server went away.", 1},
        {{CaptureStepError::Kind::permissionDenied, "No access."},
         "Region selection blocked: screen recording permission required",
         0},
    };
    // The cases share one app, which also shows that an ended selection leaves the flow ready for
    // the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.log);
        int barRequests = 0;
        // One context for each pass. With a longer-lived one, the connections of earlier passes
        // would still fire and write to counters that are gone.
        QObject context;
        QObject::connect(&app->recordingOrchestrator(),
                         &RecordingOrchestrator::showRecordingBarRequested, &context,
                         [&] { ++barRequests; });
        screen->region = std::unexpected(c.error);
        run([&](auto done) {
            app->recordingOrchestrator().startCaptureSelectionFlow(CaptureMode::region, done);
        });
        EXPECT_TRUE(logged(c.log));
        EXPECT_EQ(barRequests, c.barRequests);
    }
}

// A microphone lost while recording: the HUD says so, the bar shows it missing, and the card
// says from when the take has no microphone; a loss reported after the stop changes nothing.
TEST_F(RecordingFlowTest, ALostMicrophoneIsSaidOnTheHUDTheBarAndTheCard)
{
    model->preferences().setCapturePreference(&CapturePreferences::includeMicrophone, true);
    // Sets a name but no device id, which matters after the stop: the default device is followed,
    // so nothing counts as missing then.
    model->preferences().setCapturePreference(&CapturePreferences::selectedMicrophoneDisplayName,
                                              QStringLiteral("TestMic"));
    startRecording();
    RecordingOrchestrator& recorder = app->recordingOrchestrator();
    ASSERT_FALSE(recorder.isDeviceMissing(RecordingDevice::microphone));
    // Plays the recorder's part in reporting a loss at 5.4 seconds. The flow takes it up in the
    // event loop, hence the wait that follows.
    screen->onRecordingDeviceLost(RecordingDeviceLoss{RecordingDevice::microphone, 5.4});
    ASSERT_TRUE(
        test::waitFor([&] { return recorder.isDeviceMissing(RecordingDevice::microphone); }));
    EXPECT_EQ(model->services().get<RecordingSelectionHUD>().notices,
              std::vector<QString>{"Microphone disconnected"});
    // The name comes from the preferences, since the loss itself carries just the device and the
    // time.
    EXPECT_EQ(recorder.missingDevices().front().name, "TestMic");
    EXPECT_TRUE(logged("Microphone disconnected at 5.4 s; the recording goes on without it"));

    run([&](auto done) { recorder.stopRecording(done); });
    ASSERT_TRUE(presentation->previewHandlers);
    // The card cuts 5.4 seconds to 0:05, while the log line above keeps the fraction.
    EXPECT_EQ(presentation->previewHandlers->notice, "Microphone lost from 0:05 to the end");
    // While recording, the loss made the microphone missing. After the stop, just the chosen
    // devices count.
    EXPECT_FALSE(recorder.isDeviceMissing(RecordingDevice::microphone)) << "no device chosen";
    screen->onRecordingDeviceLost(RecordingDeviceLoss{RecordingDevice::systemAudio, 9});
    // Lets queued events run, so that a notice wrongly made from the late loss would have appeared
    // before the count.
    test::settle();
    EXPECT_EQ(model->services().get<RecordingSelectionHUD>().notices.size(), 1u);
}

// A HUD with no panel to say it on (a display recording on one screen): the loss is a
// warning toast, never a confirmation.
TEST_F(RecordingFlowTest, ALossTheHUDCannotSayIsAWarningToast)
{
    model->preferences().setCapturePreference(&CapturePreferences::includeMicrophone, true);
    // The HUD now reports that it cannot show a notice, which sends the text to the toast.
    model->services().get<RecordingSelectionHUD>().showsNotices = false;
    startRecording();
    screen->onRecordingDeviceLost(RecordingDeviceLoss{RecordingDevice::microphone, 2});
    RecordingOrchestrator& recorder = app->recordingOrchestrator();
    ASSERT_TRUE(
        test::waitFor([&] { return recorder.isDeviceMissing(RecordingDevice::microphone); }));
    // Comparing the complete list also shows that the loss is not announced twice.
    EXPECT_EQ(model->services().get<ToastPresenter>().warnings,
              std::vector<QString>{"Microphone disconnected"});
    run([&](auto done) { recorder.stopRecording(done); });
}

// What the screen's start says of the take (the desktop draws the pointer into the picture) is
// a warning toast and a log line, once.
TEST_F(RecordingFlowTest, AStartsNoticeIsAWarningToastAndALogLine)
{
    const QString notice = QStringLiteral("The desktop draws the pointer into the picture.");
    // Changes the successful result made in SetUp(), so the start still succeeds and carries a
    // notice with it.
    screen->start->notice = notice;
    startRecording();
    EXPECT_EQ(model->services().get<ToastPresenter>().warnings, std::vector<QString>{notice});
    EXPECT_TRUE(logged(notice));
    run([&](auto done) { app->recordingOrchestrator().stopRecording(done); });
    // Unchanged after the stop: the notice belongs to the start and is not repeated.
    EXPECT_EQ(model->services().get<ToastPresenter>().warnings, std::vector<QString>{notice});
}

// A start whose chosen microphone is not attached asks first: declined, nothing records;
// confirmed, the recording starts (with the default device) and the bar shows it missing.
TEST_F(RecordingFlowTest, AStartWithTheChosenMicrophoneMissingAsksFirst)
{
    model->preferences().setCapturePreference(&CapturePreferences::includeMicrophone, true);
    // An id that no attached device has. The name is stored beside it, as the question needs
    // something to call the device.
    model->preferences().setCapturePreference(&CapturePreferences::selectedMicrophoneDeviceID,
                                              std::optional(QStringLiteral("frambolt-gone-mic")));
    model->preferences().setCapturePreference(&CapturePreferences::selectedMicrophoneDisplayName,
                                              QStringLiteral("TestMic"));
    startRecording();
    // One question leaves two entries, its title and its message. The dialog has not been told to
    // agree yet, so this one is declined.
    ASSERT_EQ(dialogs->asked.size(), 2u);
    EXPECT_EQ(dialogs->asked[0], "Microphone Not Connected");
    EXPECT_TRUE(
        dialogs->asked[1].startsWith("The microphone \u201cTestMic\u201d is not connected."))
        << dialogs->asked[1].toStdString();
    EXPECT_EQ(screen->starts, 0);
    EXPECT_FALSE(app->captureFlow().recordingState().isRecording);
    // Declining leaves the choice in place, so the bar still shows the device as missing.
    EXPECT_TRUE(app->recordingOrchestrator().isDeviceMissing(RecordingDevice::microphone));

    dialogs->answer = true;
    startRecording();
    // One in total, because the declined start did not reach the recorder.
    EXPECT_EQ(screen->starts, 1);
    EXPECT_TRUE(app->captureFlow().recordingState().isRecording);
    EXPECT_TRUE(logged("Recording with the default device"));
}

TEST_F(RecordingFlowTest, AScreenStopFailureShowsNoCardButTheCameraIsStillReported)
{
    useCamera(false);
    startRecording();
    // Set after the start, so the take is running when its end fails.
    screen->stop = std::unexpected(CaptureStepError::failed("Screen recording did not finish "
                                                            "finalizing."));
    run([&](auto done) { app->recordingOrchestrator().stopRecording(done); });
    EXPECT_TRUE(logged("Stopping screen recording failed: Screen recording did not finish"));
    ASSERT_TRUE(model->activeAlert());
    EXPECT_EQ(model->activeAlert()->title, "Recording Finalization Failed");
    // The camera's own stop went well, and its file is named in the log although the screen's part
    // is lost.
    EXPECT_TRUE(logged("Stopped camera recording: "));
    // Without the screen's video there is nothing for a card to show.
    EXPECT_FALSE(presentation->previewSession);
    EXPECT_FALSE(app->captureFlow().recordingState().isStoppingRecording);
}

TEST_F(RecordingFlowTest, AnUnwritableTraceStillGivesTheCard)
{
    // A folder where the sidecar belongs: the trace cannot be written, the video is fine.
    ASSERT_TRUE(QDir().mkpath(capturesFolder() + "/recording-test.mouse-trace.json/blocked"));
    startRecording();
    run([&](auto done) { app->recordingOrchestrator().stopRecording(done); });
    // The failed save is told in the log alone, since the video itself is complete.
    EXPECT_TRUE(logged("Saving mouse trace failed: "));
    EXPECT_FALSE(model->activeAlert());
    ASSERT_TRUE(presentation->previewSession);
    // The session carries no sidecar address, so nothing later looks for a trace that was not
    // written.
    EXPECT_FALSE(presentation->previewSession->mouseTraceSidecarURL);
}

// The captures folder on a real small disk (a tmpfs, mounted here as root).
class FullDiskStopTest : public RecordingFlowTest {
protected:
    // The disk comes first, because the base SetUp() already writes the screen file into the
    // captures folder, and a mount made afterwards would hide it. Where mounting is not allowed
    // the test is skipped before any app exists.
    void SetUp() override
    {
        disk = std::make_unique<test::SmallDisk>(capturesFolder(), 16, 8 * 1024 * 1024);
        if (!disk->mounted())
            GTEST_SKIP() << "cannot mount a tmpfs here (" << disk->why().toStdString()
                         << "); run as root to test a small disk";
        RecordingFlowTest::SetUp();
    }
    // Ends the app while the disk holding its files is still there. Leaving this to the
    // destructors would reverse the order, as a derived class's members go before those of its
    // base. After a skip `app` is null, and resetting it does nothing.
    void TearDown() override
    {
        app.reset();
        disk.reset();
    }

    std::unique_ptr<test::SmallDisk> disk;
};

// A dense trace: its samples lie in the take's first twentieth of a second, in a sidecar of some
// 70 kB.
MouseTraceRecording longTrace()
{
    MouseTraceRecording trace;
    trace.captureAreaOnScreen = {100, 100, 400, 300};
    trace.endedAt = QDateTime::currentDateTimeUtc();
    trace.startedAt = trace.endedAt.addSecs(-1);
    for (int i = 0; i < 250; ++i) {
        MouseTraceSample sample;
        // 250 samples at steps of 0.0002 seconds put the last one at 249 * 0.0002 = 0.0498
        // seconds.
        sample.timeOffsetSeconds = i * 0.0002;
        sample.screenX = 100 + i % 400;
        sample.screenY = 100 + i % 300;
        // The distance from the area's left edge divided by its width: sample 200 lies at x = 300,
        // so (300 - 100) / 400 = 0.5.
        sample.normalizedX = (i % 400) / 400.0;
        sample.normalizedY = (i % 300) / 300.0;
        sample.isInsideCaptureBounds = true;
        sample.cursorKindRawValue = QStringLiteral("arrow");
        trace.cursorSamples.push_back(sample);
        // Every tenth sample also goes into the coarser track, 25 of the 250.
        if (i % 10 == 0)
            trace.samples.push_back(sample);
    }
    return trace;
}

// The disk fills with the camera on. The camera recorder finishes its file in the same folder
// while the screen recorder stops, writing into any room that comes free until it is done; the
// trace's save comes after both, into the room kept for it, and keeps the whole trace.
TEST_F(FullDiskStopTest, TheCameraFinishingOnAFullDiskCannotTakeTheTracesRoom)
{
    // Set before the start, so that the first checkpoint already takes this trace and sizes its
    // room by it.
    pointer->trace = longTrace();
    useCamera(false);
    dialogs->answer = true; // "Record Anyway" on the low disk's question
    // The take is a real video of ten seconds: the trace the stop saves is as long.
    test::GeneratedVideo video;
    video.width = 64;
    video.height = 48;
    video.fps = 5;
    video.seconds = 10;
    video.withAudio = false;
    // Replaces the eight bytes the fixture wrote under this name, and so has to run before the
    // start.
    ASSERT_TRUE(test::generateVideo(screenFile.toLocalFile(), video));
    startRecording();
    const QString sidecar = capturesFolder() + "/recording-test.mouse-trace.json";
    const QString reserve = MouseTraceReserve::pathFor(screenFile.toLocalFile());
    // The first checkpoint saved the trace and kept room for the stop's save.
    ASSERT_TRUE(test::waitFor(
        [&] {
            // Asks for the blocks really allocated. A sparse file could show the right size while
            // keeping no room on the disk.
            return QFileInfo(sidecar).size() > 0 &&
                   test::allocatedDiskBytes(reserve) > QFileInfo(sidecar).size();
        },
        20000))
        << QDir(capturesFolder()).entryList(QDir::Files | QDir::Hidden).join(" ").toStdString()
        << model->appLog().logs().join("\n").toStdString();
    // Comes after the reserve was seen. On a disk already full, neither the checkpoint nor its
    // reserve could have been written.
    disk->fillUp(0);

    // For a second after the screen recorder's stop, the camera writes its file's tail into
    // whatever room the disk has, as a recorder finishing on a full disk does.
    std::atomic<qint64> cameraTail = 0;
    // Runs on the camera's worker. It refers to a local of this test, which is valid because run()
    // below does not return until the stop has ended.
    camera->finishing = [this, &cameraTail, path = cameraFile.toLocalFile()] {
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        // Waits for the screen's stop to begin, so the two recorders have to be stopped side by
        // side. A flow that waited for the camera before stopping the screen would hang here.
        while (screen->stops == 0)
            std::this_thread::yield();
        const QByteArray block(64 * 1024, 'c');
        // Keeps trying for the full second, even after a write was refused, so room that comes
        // free at any moment of it would be taken.
        for (QDeadlineTimer deadline(1000); !deadline.hasExpired();) {
            // A nearly full disk may take just part of a block, so the bytes reported are added
            // and not the block's size.
            const ssize_t written = ::write(fd, block.constData(), block.size());
            if (written > 0)
                cameraTail += written;
            else
                std::this_thread::yield();
        }
        ::close(fd);
    };
    run([&](auto done) { app->recordingOrchestrator().stopRecording(done); });

    EXPECT_FALSE(logged("Saving mouse trace failed"))
        << model->appLog().logs().join('\n').toStdString();
    ASSERT_TRUE(presentation->previewSession);
    EXPECT_EQ(presentation->previewSession->mouseTraceSidecarURL, QUrl::fromLocalFile(sidecar));
    // The whole trace: every sample of it, and its end at the stop.
    const auto saved = MouseTraceZoomService::load(QUrl::fromLocalFile(sidecar));
    ASSERT_TRUE(saved);
    ASSERT_TRUE(saved->cursorSamples);
    // More samples than the recorder gave, not the same number: the saved track also gets a
    // closing sample at the end of the video.
    EXPECT_GT(saved->cursorSamples->size(), pointer->trace->cursorSamples.size());
    // The kept room is given back once the trace is saved.
    EXPECT_FALSE(QFileInfo::exists(reserve));
    // The camera took none of the trace's room: what it wrote, the full disk had free anyway.
    EXPECT_LT(cameraTail, MouseTraceReserve::minimumHeadroomBytes);
}

TEST_F(RecordingFlowTest, EditorMessagesAreLoggedWithTheirPrefix)
{
    model->appLog().appendEditorLog("Export finished");
    // The log is newest first, so the line just added is at the front.
    EXPECT_TRUE(model->appLog().logs().front().endsWith("] Editor: Export finished"));
}

// Checks the two rules a stop uses for time: how the trace's offsets are moved to the video's
// clock, and which length is taken for the video.
TEST(RecordingStopRules, TraceAlignmentShiftsOnlyRealOffsets)
{
    const QDateTime video = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC);
    MouseTraceRecording trace;
    const auto sample = [](double time) {
        MouseTraceSample s;
        s.timeOffsetSeconds = time;
        return s;
    };
    trace.samples = {sample(0.0), sample(1.0)};
    trace.cursorSamples = {sample(0.5)};
    struct Case {
        qint64 traceLateMs;
        double shift;
    };
    // A trace that began 300 ms after the video gets 0.3 added: 1.0 becomes 1.3, and 0.5 becomes
    // 0.8. One that began with the video keeps its times.
    for (const Case& c : {Case{300, 0.3}, Case{0, 0.0}}) {
        const auto aligned =
            alignedMouseTraceRecording(trace, video, video.addMSecs(c.traceLateMs), 4.0);
        ASSERT_TRUE(aligned);
        EXPECT_DOUBLE_EQ(aligned->samples[0].timeOffsetSeconds, 0.0 + c.shift);
        EXPECT_DOUBLE_EQ(aligned->samples[1].timeOffsetSeconds, 1.0 + c.shift);
        EXPECT_DOUBLE_EQ(aligned->cursorSamples[0].timeOffsetSeconds, 0.5 + c.shift);
        // Both tracks reach the end of the video.
        EXPECT_DOUBLE_EQ(aligned->samples.back().timeOffsetSeconds, 4.0);
        // Neither track had a sample at four seconds, so one is added at the end of each.
        EXPECT_DOUBLE_EQ(aligned->cursorSamples.back().timeOffsetSeconds, 4.0);
        // The aligned trace takes over the video's start, as its offsets now count from there, and
        // ends four seconds later.
        EXPECT_EQ(aligned->startedAt, video);
        EXPECT_EQ(aligned->endedAt, video.addSecs(4));
    }
    // The first length is used when it is above zero, otherwise the second, and the result is at
    // least 0.1. With both at zero that minimum is all that is left.
    EXPECT_DOUBLE_EQ(stoppedScreenRecordingDuration(0, 0), 0.1);
    EXPECT_DOUBLE_EQ(stoppedScreenRecordingDuration(0, 2.5), 2.5);
    EXPECT_DOUBLE_EQ(stoppedScreenRecordingDuration(3.2, 2.5), 3.2);
    // 0.04 is above zero, so the 2.5 is not consulted, and the value is raised to the minimum.
    EXPECT_DOUBLE_EQ(stoppedScreenRecordingDuration(0.04, 2.5), 0.1);
}

TEST(RecordingStopRules, FallbackTraceTakesThePointerWhereItIs)
{
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC);
    FallbackTraceInputs inputs;
    inputs.startedAt = start;
    inputs.captureArea = QRectF(100, 100, 400, 300);
    inputs.captureModeRawValue = "Region";
    inputs.cursorStyleRawValue = "Default";
    inputs.cursorSizeRawValue = "300%";
    inputs.cursorKindRawValue = "arrow";

    inputs.pointer = QPointF(50, 50); // outside the area
    auto outside = fallbackMouseTraceRecording(inputs, start.addSecs(3));
    ASSERT_TRUE(outside);
    // Two samples of the same position, at the start and at the end, here 0 and 3 seconds.
    ASSERT_EQ(outside->samples.size(), 2u);
    EXPECT_FALSE(outside->samples[0].isInsideCaptureBounds);
    // A pointer outside the area has no position within it, so the value is absent and not clamped
    // to the edge.
    EXPECT_FALSE(outside->samples[0].normalizedX);
    EXPECT_DOUBLE_EQ(outside->samples[1].timeOffsetSeconds, 3.0);

    inputs.pointer = QPointF(200, 325); // a quarter in from the left, a quarter down from the top
    auto inside = fallbackMouseTraceRecording(inputs, start.addSecs(3));
    ASSERT_TRUE(inside);
    // (200 - 100) / 400 = 0.25.
    EXPECT_DOUBLE_EQ(*inside->samples[0].normalizedX, 0.25);
    // (325 - 100) / 300 = 0.75, and the expected value is 1 - 0.75 = 0.25: this fraction runs
    // against the pointer's y.
    EXPECT_DOUBLE_EQ(*inside->samples[0].normalizedY, 0.25);

    inputs.captureArea = QRectF(0, 0, 2, 100); // too narrow
    // A width of 2 gives no trace at all, even though the height would do.
    EXPECT_FALSE(fallbackMouseTraceRecording(inputs, start.addSecs(3)));
}

// The clipboard gets the picture held in memory, never a decode of the file (a HEIC file Qt
// cannot read); a picture that is neither held nor readable is not claimed as copied, neither
// by the toast nor on the card. One screenshot per case: each case is a fresh model.
class ScreenshotClipboardTest : public RecordingFlowTest,
                                public ::testing::WithParamInterface<bool> {};

TEST_P(ScreenshotClipboardTest, CopiesThePictureHeldAndSaysWhenNothingWasCopied)
{
    const bool held = GetParam();
    model->preferences().setCapturePreference(&CapturePreferences::captureMode,
                                              CaptureMode::display);
    // The bytes are no HEIC picture, so a copy made by reading the file would fail even where Qt
    // has a reader for that format.
    const QUrl file = writeFile(capturesFolder() + "/screenshot-test.heic");
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(QColor(10, 200, 30));
    // The clipboard belongs to the whole process, so a picture left by an earlier case could
    // otherwise pass for this one's copy.
    QGuiApplication::clipboard()->clear();
    // A null image stands for a capture that kept no picture in memory.
    screen->screenshot = CapturedScreenshot{file, 64, 48, std::nullopt, held ? picture : QImage()};
    run([&](auto done) {
        app->recordingOrchestrator().captureScreenshot(std::nullopt, std::nullopt, std::nullopt,
                                                       done);
    });
    const QString log = held ? QStringLiteral("Copied capture to clipboard")
                             : QStringLiteral("Clipboard copy skipped: could not load image");
    EXPECT_TRUE(logged(log)) << model->appLog().logs().join('\n').toStdString();
    ASSERT_FALSE(model->services().get<ToastPresenter>().shown.empty());
    EXPECT_EQ(model->services().get<ToastPresenter>().shown.back(),
              held ? QStringLiteral("Copied to Clipboard") : QStringLiteral("Capture saved"));
    ASSERT_TRUE(presentation->previewHandlers && presentation->previewHandlers->still);
    // The card must agree with the toast on whether anything was copied.
    EXPECT_EQ(presentation->previewHandlers->still->copiedToClipboard, held);
    const QImage onClipboard = QGuiApplication::clipboard()->image();
    EXPECT_EQ(onClipboard.isNull(), !held);
    if (held) {
        // Any pixel would do, as the picture has one colour. Comparing it shows that the clipboard
        // holds this picture and not merely some picture.
        EXPECT_EQ(onClipboard.pixelColor(5, 5), QColor(10, 200, 30));
    }
}

// Runs the test twice, with false for the picture not held and true for the picture held.
INSTANTIATE_TEST_SUITE_P(HeldOrNot, ScreenshotClipboardTest, ::testing::Bool());

// On a Wayland session the desktop's own clipboard decides: here the real wl-copy finds no
// compositor at the socket named, so the screenshot is not claimed as copied although the X
// server's clipboard (Qt's) took it.
TEST_F(RecordingFlowTest, AWaylandClipboardThatTookNothingIsNotClaimedAsCopied)
{
    const QByteArray session = qgetenv("XDG_SESSION_TYPE");
    const QByteArray display = qgetenv("WAYLAND_DISPLAY");
    qputenv("XDG_SESSION_TYPE", "wayland");
    // An absolute path, which Wayland clients take as the socket itself and do not look up in the
    // runtime folder. Nothing listens there.
    qputenv("WAYLAND_DISPLAY", (capturesFolder() + "/no-compositor-here").toLocal8Bit());
    model->preferences().setCapturePreference(&CapturePreferences::captureMode,
                                              CaptureMode::display);
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(QColor(10, 200, 30));
    screen->screenshot = CapturedScreenshot{writeFile(capturesFolder() + "/shot.png"), 64, 48,
                                            std::nullopt, picture};
    run([&](auto done) {
        app->recordingOrchestrator().captureScreenshot(std::nullopt, std::nullopt, std::nullopt,
                                                       done);
    });
    // Put back before the checks, because a failing ASSERT leaves the test at once and later tests
    // would inherit these values. A null value means the variable was not set, so it is removed
    // and not set to an empty text.
    session.isNull() ? qunsetenv("XDG_SESSION_TYPE") : qputenv("XDG_SESSION_TYPE", session);
    display.isNull() ? qunsetenv("WAYLAND_DISPLAY") : qputenv("WAYLAND_DISPLAY", display);

    EXPECT_TRUE(logged(QStringLiteral("Desktop clipboard copy failed: ")))
        << model->appLog().logs().join('\n').toStdString();
    EXPECT_TRUE(logged(QStringLiteral("Clipboard copy failed")));
    EXPECT_FALSE(logged(QStringLiteral("Copied capture to clipboard")));
    ASSERT_FALSE(model->services().get<ToastPresenter>().shown.empty());
    // The capture itself is fine, so the toast still reports it as saved.
    EXPECT_EQ(model->services().get<ToastPresenter>().shown.back(),
              QStringLiteral("Capture saved"));
    ASSERT_TRUE(presentation->previewHandlers && presentation->previewHandlers->still);
    EXPECT_FALSE(presentation->previewHandlers->still->copiedToClipboard);
}

// A new screenshot replaces the card of the one before it, whose save then moves that older
// picture to the Desktop: the latest capture stays the new one, and follows it when its own
// card saves it.
TEST_F(RecordingFlowTest, TheOlderCardsSaveLeavesTheLatestCaptureAtTheNewOne)
{
    model->preferences().setCapturePreference(&CapturePreferences::captureMode,
                                              CaptureMode::display);
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    // Takes one complete screenshot under the given name and returns the URL of its file in the
    // captures folder, the address it has before any card moves it.
    const auto shoot = [&](const QString& name) {
        const QUrl file = writeFile(capturesFolder() + "/" + name);
        screen->screenshot = CapturedScreenshot{file, 64, 48, std::nullopt, picture};
        run([&](auto done) {
            app->recordingOrchestrator().captureScreenshot(std::nullopt, std::nullopt, std::nullopt,
                                                           done);
        });
        return file;
    };
    const QString desktop = FileSystem::userDesktopDirectory().toLocalFile();
    const QUrl older = shoot("screenshot-older.png");
    EXPECT_EQ(app->captureFlow().recordingState().latestCaptureURL, older);
    // Showing this card closes the older one, whose save to the Desktop happens within the same
    // step.
    const QUrl newer = shoot("screenshot-newer.png");
    EXPECT_TRUE(QFile::exists(desktop + "/screenshot-older.png")) << "the older card saved";
    // The older card's move must update the latest capture just when that capture is its own
    // picture, which it no longer is.
    EXPECT_EQ(app->captureFlow().recordingState().latestCaptureURL, newer);

    ASSERT_TRUE(presentation->previewHandlers);
    // These handlers belong to the newer card, so this time the saved picture is the latest
    // capture, and its address moves along to the Desktop.
    presentation->previewHandlers->saveToDesktop();
    EXPECT_EQ(app->captureFlow().recordingState().latestCaptureURL,
              QUrl::fromLocalFile(desktop + "/screenshot-newer.png"));
}

} // namespace
} // namespace frambolt
