// The export job of an editor over generated media: the output's name, the partial file while
// it runs, the log, progress, toast and reveal, the idle-sleep locks, failures, system sleep
// and wake, and a window closed mid-export. The power inhibitor is a test double (no logind
// runs here); everything else is real: ffmpeg media, the exporters and ffprobe.

#include "editor/shell/frambolt_editor_view.h"
#include "editor/preview/preview_transition_stills.h"

#include "support/event_loop_waits.h"
#include "support/ffprobe_json.h"
#include "support/media_generator.h"
#include "support/silent_file_manager.h"
#include "support/temp_home.h"
#include "project/zel_project_service.h"
#include "editor/export/export_controller.h"
#include "editor/workspace/workspace_controller.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSettings>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace frambolt {
namespace {

// Records what the job asks of logind and which locks it still holds.
class RecordingPowerInhibitor final : public PowerInhibitor {
public:
    std::expected<LockID, QString> inhibit(const PowerInhibitRequest& request) override
    {
        calls.push_back(request.what + QLatin1Char(' ') + request.mode + QLatin1Char(' ') +
                        request.why);
        if (!refusal.isEmpty())
            return std::unexpected(refusal);
        held.insert(++next);
        return next;
    }
    void release(LockID lock) override { held.erase(lock); }

    QStringList calls;
    std::set<LockID> held;
    QString refusal;
    LockID next = 0;
};

class ExportJobTest : public test::TempHomeTest {
protected:
    void SetUp() override
    {
        source = home.filePath(QStringLiteral("Demo.mov"));
        ASSERT_TRUE(test::generateVideo(source, {320, 180, 24, 4, true}));
        makeEditor(source, 4);
    }

    void makeEditor(const QString& media, double seconds)
    {
        EditorSession session;
        session.projectID = QUuid::createUuid();
        session.title = QStringLiteral("Demo");
        session.sourceURL = QUrl::fromLocalFile(media);
        session.timelineDuration = seconds;
        session.timeline = TimelineProject::empty(QStringLiteral("Demo"));
        TimelineClip clip;
        clip.id = QUuid::createUuid();
        clip.name = QFileInfo(media).fileName();
        clip.sourceURL = QUrl::fromLocalFile(media);
        clip.duration = seconds;
        session.timeline.tracks.front().clips.push_back(clip);
        FramboltEditorView::Options options;
        options.projectsDirectory = [this]() -> std::expected<QUrl, QString> {
            return QUrl::fromLocalFile(home.path());
        };
        editor = std::make_unique<FramboltEditorView>(session, settings, options);
        editor->controllers().workspace().changeStoredSettings([](EditorSettings& s) {
            s.setExportTarget(EditorExportTarget::video);
            s.setExportResolution(EditorExportResolution::p720);
            s.setExportFPS(EditorExportFPS::fps24);
            s.setExportVideoQuality(EditorExportQuality::low);
        });
        QDir().mkpath(folder());
        editor->controllers().exports().setExportDirectory(QUrl::fromLocalFile(folder()));
        editor->controllers().exports().setExportJobServices(services());
        connect();
    }

    ExportController::ExportJobServices services()
    {
        ExportController::ExportJobServices s;
        s.appendLog = [this](const QString& line) {
            log << line;
            if (line.contains(QStringLiteral("Export complete: ")))
                noteProgress();
        };
        s.showToast = [this](const QString& message, double) { toasts << message; };
        s.reveal = [this](const QUrl& file, auto done) {
            revealed << file.toLocalFile();
            done(true);
        };
        s.powerInhibitor = inhibitor;
        s.backgroundPictures = std::make_shared<BackgroundPictures>(
            QStringList{QDir(qEnvironmentVariable("FRAMBOLT_SOURCE_DIR")).filePath("resources")});
        s.segmentTempRoot = home.filePath(QStringLiteral("Temp"));
        return s;
    }

    // Watches every change notice: progress values and what the output folder holds meanwhile.
    // The job's last step is written and cleared within the command that ends the job, so it
    // is seen where that command logs the completion.
    void connect()
    {
        QObject::connect(editor.get(), &FramboltEditorView::changed, [this](EditorChange change) {
            if (change.beyondTime())
                noteProgress();
        });
    }
    void noteProgress()
    {
        if (!editor || !editor->state().exportProgress.isExporting)
            return; // (a closed editor's job still logs its end)
        const auto& e = editor->state().exportProgress;
        progress.push_back(e.exportProgress);
        if (e.exportProgressSnapshot) {
            phases << e.exportProgressSnapshot->phase;
            if (e.exportProgressSnapshot->hasConfirmedFrameProgress)
                shownFrames.emplace_back(e.exportProgressSnapshot->completedFrames,
                                         e.exportProgressSnapshot->totalFrames);
        }
        if (e.exportProgress < 0.985) {
            const QDir dir(folder());
            for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden)) {
                folderWhileRunning << name;
                sizesWhileRunning[name] << QFileInfo(dir.filePath(name)).size();
            }
        }
    }

    QString folder() const { return home.filePath(QStringLiteral("Exports")); }

    bool waitForLog(const QString& fragment, int timeoutMs = 60000)
    {
        return test::waitFor([&] { return !log.filter(fragment).isEmpty(); }, timeoutMs);
    }
    bool waitUntilIdle(int timeoutMs = 60000)
    {
        return test::waitFor([&] { return !editor->state().exportProgress.isExporting; },
                             timeoutMs);
    }

    QString source;
    QSettings settings{home.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat};
    std::shared_ptr<RecordingPowerInhibitor> inhibitor =
        std::make_shared<RecordingPowerInhibitor>();
    std::unique_ptr<FramboltEditorView> editor;
    QStringList log, toasts, revealed, phases, folderWhileRunning;
    QMap<QString, QList<qint64>> sizesWhileRunning;
    std::vector<double> progress;
    std::vector<std::pair<int, int>> shownFrames; // (completed, total) once frames are counted
};

TEST_F(ExportJobTest, VideoExportTakesTheNextFreeNameAndEndsIdle)
{
    for (const QString& name : {QStringLiteral("Demo.mp4"), QStringLiteral("Demo-2.mp4")}) {
        QFile file(QDir(folder()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep");
    }
    editor->controllers().exports().startExport(false);
    ASSERT_TRUE(editor->state().exportProgress.isExporting);
    ASSERT_TRUE(waitUntilIdle()) << log.join('\n').toStdString();

    const QString output = QDir(folder()).filePath(QStringLiteral("Demo-3.mp4"));
    ASSERT_TRUE(QFileInfo::exists(output)) << log.join('\n').toStdString();
    for (const QString& name : {QStringLiteral("Demo.mp4"), QStringLiteral("Demo-2.mp4")}) {
        QFile file(QDir(folder()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), "keep");
    }
    // While it ran, nothing was written under the output's name: the file shows there only
    // whole. (A progress update the worker sent before the rename can arrive after it.)
    ASSERT_FALSE(folderWhileRunning.isEmpty());
    for (const qint64 size : sizesWhileRunning.value(QStringLiteral("Demo-3.mp4")))
        EXPECT_EQ(size, QFileInfo(output).size());
    EXPECT_TRUE(QDir(folder())
                    .entryList({QStringLiteral(".frambolt-partial-*")}, QDir::Files | QDir::Hidden)
                    .isEmpty());

    const QJsonObject probe = test::probeWithFfprobe(output);
    EXPECT_EQ(test::ffprobeStream(probe, "video")["codec_name"].toString(), "h264");
    EXPECT_EQ(test::ffprobeStream(probe, "video")["width"].toInt(), 1280);
    EXPECT_EQ(test::ffprobeStream(probe, "audio")["codec_name"].toString(), "aac");
    EXPECT_NEAR(probe["format"].toObject()["duration"].toString().toDouble(), 4.0, 1.0 / 24);

    EXPECT_EQ(log.first(), "Editor: Export requested target=Video format=MP4 output=Demo-3.mp4");
    EXPECT_FALSE(log.filter("Editor: Video export starting format=MP4 fps=24 resolution=720p "
                            "quality=Low sound=")
                     .isEmpty());
    EXPECT_EQ(log.filter("Editor: Export idle-sleep prevention").join('|'),
              "Editor: Export idle-sleep prevention enabled|"
              "Editor: Export idle-sleep prevention released");
    EXPECT_TRUE(log.contains("Editor: Export complete: " + output));
    EXPECT_EQ(toasts, QStringList{"Export complete: Demo-3.mp4"});
    EXPECT_EQ(revealed, QStringList{output});
    EXPECT_EQ(editor->controllers().exports().lastExportOutputURL(), QUrl::fromLocalFile(output));
    EXPECT_EQ(editor->state().exportProgress.lastExportedVideoURL, QUrl::fromLocalFile(output));
    // Without a publish panel the file is attached and the share answers "not configured".
    EXPECT_EQ(editor->publishForm().attachedVideoURL, QUrl::fromLocalFile(output));
    EXPECT_EQ(editor->controllers().exports().framboltShareStatus().message,
              kFramboltSharingNotConfigured);
    EXPECT_FALSE(editor->controllers().exports().framboltShareStatus().messageIsError);

    // Progress only rises; exporters stop at 0.995 and the job's own last step reaches 1.
    ASSERT_FALSE(progress.empty());
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    ASSERT_GE(progress.size(), 2u);
    EXPECT_EQ(progress.back(), 1.0);
    EXPECT_LE(progress[progress.size() - 2], 0.995);
    EXPECT_TRUE(phases.contains("Preparing destination"));
    EXPECT_EQ(phases.last(), "Export complete");

    // Back to idle: both locks given back, nothing on the progress screen.
    EXPECT_EQ(inhibitor->calls, (QStringList{"idle block Frambolt is exporting video",
                                             "sleep delay Frambolt is exporting video"}));
    EXPECT_TRUE(inhibitor->held.empty());
    const auto& e = editor->state().exportProgress;
    EXPECT_EQ(e.exportPowerAssertionID, 0u);
    EXPECT_EQ(e.exportProgress, 0);
    EXPECT_FALSE(e.exportProgressSnapshot);
    EXPECT_FALSE(e.exportSleepResumeOutputURL);
    EXPECT_FALSE(editor->state().playback.isPlaybackActive);
}

// A timeline that ends inside a frame (2.01 s is 48.24 frames at 24 fps): the counter's total
// is the frames the file holds, and its last count reaches it.
TEST_F(ExportJobTest, TheFrameCounterCountsTheFramesTheFileHolds)
{
    makeEditor(source, 2.01);
    editor->controllers().exports().startExport(false);
    ASSERT_TRUE(waitUntilIdle()) << log.join('\n').toStdString();
    const QString output = QDir(folder()).filePath(QStringLiteral("Demo.mp4"));
    const int written = test::ffprobeStream(test::probeWithFfprobe(output), "video")["nb_frames"]
                            .toString()
                            .toInt();
    ASSERT_GT(written, 0) << log.join('\n').toStdString();
    ASSERT_FALSE(shownFrames.empty());
    for (const auto& [completed, total] : shownFrames) {
        EXPECT_EQ(total, written) << completed;
        EXPECT_LE(completed, total);
    }
    EXPECT_EQ(shownFrames.back().first, written);
}

TEST_F(ExportJobTest, AudioOnlyAndImageExportsWriteTheirFormats)
{
    editor->controllers().exports().startExport(true);
    ASSERT_TRUE(waitUntilIdle());
    const QString audio = QDir(folder()).filePath(QStringLiteral("Demo.m4a"));
    const QJsonObject probe = test::probeWithFfprobe(audio);
    EXPECT_EQ(test::ffprobeStream(probe, "audio")["codec_name"].toString(), "aac");
    EXPECT_TRUE(test::ffprobeStream(probe, "video").isEmpty());
    EXPECT_TRUE(log.contains("Editor: Export requested target=Audio format=M4A output=Demo.m4a"));
    EXPECT_FALSE(editor->state().exportProgress.lastExportedVideoURL);

    editor->controllers().workspace().changeStoredSettings(
        [](EditorSettings& s) { s.setExportTarget(EditorExportTarget::image); });
    editor->controllers().exports().startExport(false);
    ASSERT_TRUE(waitUntilIdle());
    const QString image = QDir(folder()).filePath(QStringLiteral("Demo.png"));
    EXPECT_TRUE(QImage(image).size() == QSize(3840, 2160)) << log.join('\n').toStdString();
    EXPECT_EQ(toasts, (QStringList{"Export complete: Demo.m4a", "Export complete: Demo.png"}));
    EXPECT_FALSE(editor->state().exportProgress.lastExportedVideoURL);

    // Where nothing could show the file, the toast says where it is.
    ExportController::ExportJobServices unrevealed = services();
    unrevealed.reveal = [](const QUrl&, auto done) { done(false); };
    editor->controllers().exports().setExportJobServices(unrevealed);
    editor->controllers().exports().startExport(true);
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(toasts.last(),
              "Export complete: Demo-2.m4a (no file manager to show it: it is at " +
                  QDir::toNativeSeparators(QDir(folder()).filePath(QStringLiteral("Demo-2.m4a"))) +
                  ")");
}

// A still decoded for the preview's transitions may show a file as it was before an edit the
// export draws; an export therefore starts with the shared stills gone.
TEST_F(ExportJobTest, AnExportStartsWithoutTheSharedTransitionStills)
{
    TimelineClip clip;
    clip.id = QUuid::createUuid();
    clip.sourceURL = QUrl::fromLocalFile(source);
    clip.duration = 4;
    SceneTransitionFrameCache state;
    SceneTransitionStills stills(state, [] {});
    stills.prefetch(clip, 1, {64, 36});
    ASSERT_TRUE(test::waitFor([&] { return stills.image(clip, 1, {64, 36}).has_value(); }, 30000));
    stills.clear(); // only the shared cache holds it now
    ASSERT_TRUE(stills.image(clip, 1, {64, 36}));

    editor->controllers().exports().startExport(false);
    EXPECT_FALSE(stills.image(clip, 1, {64, 36}));
    ASSERT_TRUE(waitUntilIdle());
}

TEST_F(ExportJobTest, FailuresLeaveNoFileAndSayWhy)
{
    // A folder that cannot be made: nothing starts, no lock is taken.
    QFile blocker(home.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    editor->controllers().exports().setExportDirectory(
        QUrl::fromLocalFile(home.filePath("blocker/Exports")));
    editor->controllers().exports().startExport(false);
    EXPECT_FALSE(editor->state().exportProgress.isExporting);
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].startsWith("Editor: Export failed before destination selection: "));
    EXPECT_TRUE(editor->state().exportMessage->startsWith("Export failed: "));
    EXPECT_EQ(editor->state().exportMessageTitle, "Export Failed");
    EXPECT_TRUE(inhibitor->calls.isEmpty());

    // A source that is gone: refused before anything starts, naming the file.
    const QString gone = home.filePath(QStringLiteral("missing.mp4"));
    makeEditor(gone, 4);
    log.clear();
    editor->controllers().exports().startExport(false);
    EXPECT_FALSE(editor->state().exportProgress.isExporting);
    EXPECT_EQ(editor->state().exportMessage, "Export failed: Media file missing: missing.mp4 (" +
                                                 QDir::toNativeSeparators(gone) + ")");
    EXPECT_TRUE(inhibitor->calls.isEmpty());

    // A source that cannot be read: the exporter's error, no file under either name, locks
    // given back. An inhibitor that refuses is logged with logind's error name.
    const QString unreadable = home.filePath(QStringLiteral("unreadable.mp4"));
    {
        QFile garbage(unreadable);
        ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
        garbage.write(QByteArray(4096, 'x'));
    }
    makeEditor(unreadable, 4);
    inhibitor->refusal = QStringLiteral("org.freedesktop.DBus.Error.AccessDenied");
    log.clear();
    editor->controllers().exports().startExport(false);
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_TRUE(log.contains("Editor: Export idle-sleep prevention failed "
                             "result=org.freedesktop.DBus.Error.AccessDenied"));
    EXPECT_TRUE(log.last().startsWith("Editor: Export failed: domain="))
        << log.last().toStdString();
    EXPECT_TRUE(editor->state().exportMessage->startsWith("Export failed: "));
    EXPECT_TRUE(QDir(folder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(toasts.isEmpty());
    EXPECT_TRUE(revealed.isEmpty());
    EXPECT_FALSE(editor->state().exportProgress.exportSleepResumeOutputURL);
}

TEST_F(ExportJobTest, SleepPausesALongExportAndWakeResumesItsSegments)
{
    // Signals while idle change nothing.
    editor->controllers().exports().handleExportWillSleep();
    editor->controllers().exports().handleExportDidWake();
    EXPECT_TRUE(log.isEmpty());
    EXPECT_FALSE(editor->state().exportProgress.exportSleepRestartRequested);

    auto s = services();
    s.segmentThresholdSeconds = 1;
    s.segmentSeconds = 1;
    // The sleep comes as the first segment's line reaches the editor: the job's later reports
    // are queued behind it, so however far the worker got meanwhile, the editor still exports.
    // (The services outlive this body: what the callback keeps is its own.)
    auto phaseAtSleep = std::make_shared<std::optional<QString>>();
    s.appendLog = [this, phaseAtSleep](const QString& line) {
        log << line;
        if (*phaseAtSleep || !line.contains(QStringLiteral("Saved export segment 1/4")))
            return;
        editor->controllers().exports().handleExportWillSleep();
        const auto& snapshot = editor->state().exportProgress.exportProgressSnapshot;
        *phaseAtSleep = snapshot ? snapshot->phase : QStringLiteral("(no progress shown)");
    };
    editor->controllers().exports().setExportJobServices(s);
    editor->controllers().exports().startExport(false);
    ASSERT_TRUE(waitForLog("Saved export segment 1/4")) << log.join('\n').toStdString();
    EXPECT_EQ(*phaseAtSleep, "Pausing for sleep");
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_FALSE(log.filter("Editor: Export paused for system sleep: ").isEmpty());
    EXPECT_TRUE(log.filter("Editor: Export failed").isEmpty());
    EXPECT_FALSE(editor->state().exportMessage);
    EXPECT_TRUE(inhibitor->held.empty()); // the sleep may go on
    const auto& e = editor->state().exportProgress;
    EXPECT_TRUE(e.exportSleepRestartRequested);
    ASSERT_TRUE(e.exportSleepResumeSegmentDirectoryURL);
    const QString output = QDir(folder()).filePath(QStringLiteral("Demo.mp4"));
    EXPECT_EQ(e.exportSleepResumeOutputURL, QUrl::fromLocalFile(output));
    EXPECT_FALSE(QFileInfo::exists(output));

    editor->controllers().exports().handleExportDidWake();
    EXPECT_TRUE(log.contains("Editor: Restarting export after wake"));
    // Three segments still to render and encode: on a loaded machine that is slow.
    ASSERT_TRUE(waitForLog("Editor: Export complete: ", 180000)) << log.join('\n').toStdString();
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_FALSE(log.filter("Reusing existing export segment 1/4").isEmpty())
        << log.filter("segment").join('\n').toStdString();
    EXPECT_TRUE(log.contains("Editor: Export complete: " + output));
    EXPECT_NEAR(
        test::probeWithFfprobe(output)["format"].toObject()["duration"].toString().toDouble(), 4.0,
        1.0 / 24);
    EXPECT_FALSE(e.exportSleepRestartRequested);
    EXPECT_FALSE(e.exportSleepResumeSegmentDirectoryURL);
    EXPECT_TRUE(inhibitor->held.empty());
}

TEST_F(ExportJobTest, AQuickWakeRestartsFromTheEndBlock)
{
    editor->controllers().exports().startExport(false);
    ASSERT_TRUE(
        test::waitFor([&] { return editor->state().exportProgress.exportProgress > 0.2; }, 60000));
    editor->controllers().exports().handleExportWillSleep();
    editor->controllers().exports().handleExportDidWake();
    EXPECT_EQ(editor->state().exportProgress.exportProgressSnapshot->phase, "Resuming after wake");
    EXPECT_EQ(editor->state().exportProgress.exportProgressSnapshot->phaseDetail,
              "Waiting for the interrupted export session to finish cancelling.");
    ASSERT_TRUE(waitForLog("Editor: Restarting export after wake"));
    ASSERT_TRUE(waitForLog("Editor: Export complete: ")) << log.join('\n').toStdString();
    EXPECT_EQ(log.filter("Export requested").size(), 2);
    EXPECT_TRUE(QFileInfo::exists(QDir(folder()).filePath(QStringLiteral("Demo.mp4"))));
    EXPECT_FALSE(QFileInfo::exists(QDir(folder()).filePath(QStringLiteral("Demo-2.mp4"))));
}

// The publish side as a later publish panel would answer: no panel exists yet, so this
// stand-in records the calls and answers the share when the test says so.
class AnsweringPublishFollowUp final : public ExportPublishFollowUp {
public:
    void refreshAutomaticCover(const QUrl& video) override { covers << video; }
    void submitAutomaticShare(const QUrl& video, ShareCompletion completion) override
    {
        shared << video;
        pending = std::move(completion);
    }
    QList<QUrl> covers, shared;
    ShareCompletion pending;
};

TEST_F(ExportJobTest, AVideoWaitsForItsShareLinkWhoseToastStandsAlone)
{
    auto followUp = std::make_shared<AnsweringPublishFollowUp>();
    auto s = services();
    s.publishFollowUp = followUp;
    editor->controllers().exports().setExportJobServices(s);
    editor->controllers().exports().startExport(false);
    ASSERT_TRUE(test::waitFor([&] { return bool(followUp->pending); }, 60000))
        << log.join('\n').toStdString();

    // Attached and saved before the upload; the job waits at 0.985 meanwhile.
    const QUrl output = QUrl::fromLocalFile(QDir(folder()).filePath(QStringLiteral("Demo.mp4")));
    EXPECT_EQ(followUp->covers, QList<QUrl>{output});
    EXPECT_EQ(followUp->shared, QList<QUrl>{output});
    EXPECT_EQ(editor->publishForm().attachedVideoURL, output);
    editor->waitForPendingWrites();
    QFile saved(editor->document().projectFileURL()->toLocalFile());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const auto project = ZelProjectService().decodeProject(saved.readAll());
    ASSERT_TRUE(project && project->projectPublish);
    EXPECT_EQ(project->projectPublish->attachedVideoURL, output);
    EXPECT_TRUE(editor->state().exportProgress.isExporting);
    EXPECT_EQ(editor->state().exportProgress.exportProgress, 0.985);

    ExportPublishFollowUp::ShareOutcome outcome;
    outcome.share = ZelProjectPublishFramboltShare{};
    outcome.share->shareID = QStringLiteral("s1");
    outcome.status.message = QStringLiteral("Video uploaded and link copied to clipboard.");
    followUp->pending(outcome);
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_TRUE(toasts.isEmpty());
    EXPECT_EQ(editor->controllers().exports().framboltShareStatus().message,
              outcome.status.message);
    EXPECT_TRUE(log.contains("Editor: Export complete: " + output.toLocalFile()));

    // Audio and stills ask nothing of the publish side.
    editor->controllers().exports().startExport(true);
    ASSERT_TRUE(waitUntilIdle());
    editor->controllers().workspace().changeStoredSettings(
        [](EditorSettings& s) { s.setExportTarget(EditorExportTarget::image); });
    editor->controllers().exports().startExport(false);
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(followUp->shared.size(), 1);
    ASSERT_EQ(toasts.size(), 2);
    EXPECT_TRUE(toasts[0].startsWith("Export complete: ") && toasts[0].endsWith(".m4a"));
    EXPECT_TRUE(toasts[1].startsWith("Export complete: ") && toasts[1].endsWith(".png"));
}

TEST_F(ExportJobTest, AnEditorClosedMidExportStillGetsItsFile)
{
    editor->controllers().exports().startExport(false);
    ASSERT_TRUE(
        test::waitFor([&] { return editor->state().exportProgress.exportProgress > 0.2; }, 60000));
    editor->controllers().exports().handleEditorWindowDisappearForExport();
    EXPECT_TRUE(inhibitor->held.empty());
    editor.reset();
    const QString output = QDir(folder()).filePath(QStringLiteral("Demo.mp4"));
    ASSERT_TRUE(waitForLog("Editor: Export complete: " + output)) << log.join('\n').toStdString();
    EXPECT_TRUE(QFileInfo::exists(output));
}

// On a one-processor machine Qt's global pool has one thread, and the export's drawing (the
// wallpaper scaled to the stage) hands rows to that pool and waits for them: the export ends
// all the same. (Before it ran beside that pool, it took its only thread and waited for ever.)
TEST_F(ExportJobTest, AVideoExportEndsWhereTheGlobalPoolHasOneThread)
{
    QThreadPool* pool = QThreadPool::globalInstance();
    ASSERT_TRUE(pool->waitForDone(30'000));
    const int saved = pool->maxThreadCount();
    pool->setMaxThreadCount(1);
    editor->controllers().exports().startExport(false);
    const bool ended = waitUntilIdle();
    // An ended export's thread gives back the place it added first, so that the limit put back
    // is the one the later tests find; a waiting export is freed by it, so the test ends either
    // way.
    if (ended)
        pool->waitForDone(30'000);
    pool->setMaxThreadCount(saved);
    ASSERT_TRUE(ended) << log.join('\n').toStdString();
    EXPECT_TRUE(QFileInfo::exists(QDir(folder()).filePath(QStringLiteral("Demo.mp4"))))
        << log.join('\n').toStdString();
}

// The export folder removed by the user: before the export starts it is made again; while
// the export runs, the export ends at once and says which folder is gone.
TEST_F(ExportJobTest, ARemovedExportFolderIsMadeAgainOrNamed)
{
    ASSERT_TRUE(QDir(folder()).removeRecursively());
    editor->controllers().exports().startExport(false);
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_FALSE(editor->state().exportMessage) << editor->state().exportMessage->toStdString();
    EXPECT_TRUE(QFileInfo::exists(QDir(folder()).filePath(QStringLiteral("Demo.mp4"))));

    // A look that the stream copy cannot carry: the picture is drawn (stage 1) before the
    // file is written into the folder (stage 2).
    editor->controllers().workspace().changeStoredSettings(
        [](EditorSettings& s) { s.setExportResolution(EditorExportResolution::p1080); });
    log.clear();
    editor->controllers().exports().startExport(false);
    ASSERT_TRUE(waitForLog(QStringLiteral("Stage 1: Starting encoder")))
        << log.join('\n').toStdString();
    ASSERT_TRUE(QDir(folder()).removeRecursively());
    ASSERT_TRUE(waitUntilIdle());
    const QString named =
        QStringLiteral("The folder “%1” no longer exists.").arg(QDir::toNativeSeparators(folder()));
    EXPECT_EQ(editor->state().exportMessage, QStringLiteral("Export failed: ") + named)
        << log.join('\n').toStdString();
    EXPECT_EQ(editor->state().exportMessageTitle, QStringLiteral("Export Failed"));
    const QStringList failed = log.filter(QStringLiteral("Editor: Export failed: "));
    ASSERT_EQ(failed.size(), 1) << log.join('\n').toStdString();
    EXPECT_TRUE(failed.front().contains(named)) << failed.front().toStdString();
    // No other encoder profile is tried into a folder that is gone.
    EXPECT_LE(log.filter(QStringLiteral("Stage 2: Encoder failed")).size(), 1);
    EXPECT_FALSE(QFileInfo::exists(folder()));
    EXPECT_TRUE(toasts.filter(QStringLiteral("Export complete")).size() == 1);
}

// The export folder removed after the export began: before its frames are drawn, nothing is
// drawn; while they are drawn, the drawing stops within a few frames instead of at the end.
// Either way no file is left or said to be done, and the alert names the folder.
TEST_F(ExportJobTest, AFolderRemovedDuringTheExportStopsItAtOnce)
{
    const QString longer = home.filePath(QStringLiteral("Long.mov"));
    ASSERT_TRUE(test::generateVideo(longer, {320, 180, 24, 20, true}));
    makeEditor(longer, 20); // 480 frames
    const QString named =
        QStringLiteral("The folder “%1” no longer exists.").arg(QDir::toNativeSeparators(folder()));
    bool removeAtFirstFrames = false;
    std::optional<int> shownAtRemoval;
    QObject::connect(editor.get(), &FramboltEditorView::changed, [&](EditorChange) {
        const auto& snapshot = editor->state().exportProgress.exportProgressSnapshot;
        if (removeAtFirstFrames && !shownAtRemoval && snapshot &&
            snapshot->hasConfirmedFrameProgress) {
            shownAtRemoval = snapshot->completedFrames;
            QDir(folder()).removeRecursively();
        }
    });
    const auto finishedFrames = [&]() -> std::optional<int> {
        const QStringList summary = log.filter(QStringLiteral("Compositor telemetry summary: "));
        if (summary.isEmpty())
            return std::nullopt;
        const QString after = summary.last().section(QStringLiteral("finishedFrames="), 1);
        return after.section(QLatin1Char(' '), 0, 0).toInt();
    };
    const auto expectNamedFailure = [&] {
        EXPECT_EQ(editor->state().exportMessage, QStringLiteral("Export failed: ") + named)
            << log.join('\n').toStdString();
        EXPECT_TRUE(toasts.filter(QStringLiteral("Export complete")).isEmpty());
        EXPECT_TRUE(log.filter(QStringLiteral("Export complete: ")).isEmpty());
        EXPECT_FALSE(QFileInfo::exists(folder()));
    };

    {
        SCOPED_TRACE("removed before the frames");
        editor->controllers().exports().startExport(false);
        ASSERT_TRUE(QFileInfo(folder()).isDir()); // made for the export
        ASSERT_TRUE(QDir(folder()).removeRecursively());
        ASSERT_TRUE(waitUntilIdle()) << log.join('\n').toStdString();
        expectNamedFailure();
        EXPECT_TRUE(log.filter(QStringLiteral("Starting encoder")).isEmpty())
            << log.join('\n').toStdString();
    }
    {
        SCOPED_TRACE("removed while the frames are drawn");
        log.clear();
        removeAtFirstFrames = true;
        editor->controllers().exports().startExport(false);
        ASSERT_TRUE(waitUntilIdle()) << log.join('\n').toStdString();
        ASSERT_TRUE(shownAtRemoval);
        expectNamedFailure();
        const std::optional<int> finished = finishedFrames();
        ASSERT_TRUE(finished) << log.join('\n').toStdString();
        // The frames in flight when the folder went, and no more: far from the 480.
        EXPECT_LE(*finished, *shownAtRemoval + 48) << *shownAtRemoval;
    }
}

// A desktop where no file manager shows anything: the session bus's file manager never answers
// (a real private bus; no file manager is installed here) and no application opens folders.
// Its own suite: the bus must be there before anything in the process connects.
class ExportRevealTest : public ExportJobTest {
protected:
    static void SetUpTestSuite() { bus = std::make_unique<test::SilentFileManagerBus>(); }
    static void TearDownTestSuite() { bus.reset(); }
    void SetUp() override
    {
        ASSERT_TRUE(bus->isRunning()) << bus->error().toStdString();
        for (const char* name :
             {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME", "XDG_DATA_DIRS"})
            qputenv(name, home.filePath(QStringLiteral("no-desktop")).toUtf8());
        ExportJobTest::SetUp();
        // The real reveal, as the application asks it.
        ExportController::ExportJobServices real = services();
        real.reveal = {};
        editor->controllers().exports().setExportJobServices(real);
    }

    static inline std::unique_ptr<test::SilentFileManagerBus> bus;
};

// The export's end is told at once, while the file manager is still asked; once its silence
// has run out, the toast names the file's path.
TEST_F(ExportRevealTest, AFinishedExportThatNothingShowsSaysWhereItIs)
{
    editor->controllers().exports().startExport(false);
    ASSERT_TRUE(waitUntilIdle()) << log.join('\n').toStdString();
    const QString output = QDir(folder()).filePath(QStringLiteral("Demo.mp4"));
    ASSERT_TRUE(QFileInfo::exists(output)) << log.join('\n').toStdString();
    EXPECT_EQ(toasts, QStringList{"Export complete: Demo.mp4"});
    const QString where = "Export complete: Demo.mp4 (no file manager to show it: it is at " +
                          QDir::toNativeSeparators(output) + ")";
    EXPECT_TRUE(test::waitFor([&] { return toasts.last() == where; }, 30000))
        << toasts.join('|').toStdString();
    EXPECT_EQ(bus->fileManager().calls(), (QStringList{"ShowItems", "ShowFolders"}));
}

} // namespace
} // namespace frambolt
