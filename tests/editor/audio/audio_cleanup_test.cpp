// Audio clean-up runs of a real editor against the loopback clean-up function: the clip's
// audio exported with our encoder, sent by the real clean-up client, the answer (the upload
// high-passed by ffmpeg, as WAV) written into the Sounds folder and applied as one undo step.

#include "cloud/ai/ai_backend_client.h"
#include "cloud/ai/audio_cleanup_client.h"
#include "cloud/ai_usage_summary.h"
#include "editor/audio/audio_cleanup_controller.h"
#include "editor/model/audio/cleaned_audio.h"
#include "editor/model/timeline/linked_audio_preference.h"
#include "editor/export/export_controller.h"
#include "media/media_probe.h"
#include "project/timeline_queries.h"
#include "project/zel_project_service.h"

#include "editor/support/editor_view_test_support.h"
#include "editor/support/timeline_editing_test_support.h"
#include "support/event_loop_waits.h"
#include "support/fake_ai_server.h"
#include "support/media_generator.h"
#include "support/tone_analysis.h"
#include "editor/captions/caption_generation_controller.h"

#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>

namespace frambolt {
namespace {

using namespace frambolt::test;

constexpr int kCleanupRunTimeoutMs = 60'000;

// For amplitudes, not powers: a ratio of 10 gives 20 dB and a ratio of 0.1 gives -20 dB.
double cleanupDecibels(double ratio)
{
    return 20.0 * std::log10(ratio);
}

// Runs a real editor with hooks that read the fixture's members when called. A test can therefore
// change signedIn, configured, used or options after openWith(), and the next run sees the new
// values.
class AudioCleanupTest : public EditorViewTest {
protected:
    void SetUp() override
    {
        // Temporary files go into a folder of the test's own, so temporaryAudio() can't pick up
        // files of other programs. The old value is kept for TearDown().
        m_previousTmp = qgetenv("TMPDIR");
        QDir().mkpath(tmp());
        qputenv("TMPDIR", tmp().toUtf8());
        video = home.filePath(QStringLiteral("take.mp4"));
        sounds = home.filePath(QStringLiteral("Library/Sounds"));
        QDir().mkpath(sounds);
    }
    void TearDown() override
    {
        // The editor goes first, while TMPDIR still names the test's folder and the server and
        // client it calls through the hooks still exist.
        editor.reset();
        qputenv("TMPDIR", m_previousTmp);
    }
    QString tmp() const { return home.filePath(QStringLiteral("tmp")); }
    // An empty list after a run shows that the audio exported for the upload was removed again.
    QStringList temporaryAudio() const
    {
        return QDir(tmp()).entryList({QStringLiteral("frambolt-*")}, QDir::Files);
    }
    QStringList cleanedFiles() const
    {
        return QDir(sounds).entryList({QStringLiteral("cleanvoice-*")}, QDir::Files, QDir::Name);
    }

    // Without a file the clip plays the fixture's video. The fixed name "Take" is what the log
    // lines are checked for.
    TimelineClip clip(double start, double duration, const QString& file = {})
    {
        TimelineClip c =
            clipOf(QUrl::fromLocalFile(file.isEmpty() ? video : file), start, duration);
        c.name = QStringLiteral("Take");
        return c;
    }

    // Opens the editor over these tracks, started and wired to the server.
    void openWith(const std::vector<std::pair<TimelineClip, TimelineTrackKind>>& clips)
    {
        // The session is filled in before open(), and the hooks are set after
        // startEditorOnAppear() but before a test asks for a clean-up.
        session.sourceURL = QUrl::fromLocalFile(video);
        session.timeline = TimelineProject::empty(QStringLiteral("Demo"));
        // The timeline lasts until the latest clip end: clips at 0, 1 and 2 of one second each
        // give 3.
        double end = 0;
        for (const auto& [c, kind] : clips) {
            session.timeline.append(c, kind);
            end = std::max(end, c.startTime + c.duration);
        }
        session.timelineDuration = end;
        editor = open();
        editor->startEditorOnAppear({});
        AudioCleanupHooks hooks;
        hooks.appendLog = [this](const QString& line) { logs << line; };
        hooks.ai.authenticatedUserID = [this]() -> std::optional<QString> {
            return signedIn ? std::optional(QStringLiteral("user-1")) : std::nullopt;
        };
        hooks.ai.functionsBaseURL = [this]() -> std::optional<QUrl> {
            return configured ? std::optional(QUrl(server.functionsBaseURL())) : std::nullopt;
        };
        hooks.ai.canUseFramboltAIBackend = [this] { return signedIn && configured; };
        hooks.ai.isAITokenLimitReached = [this] { return used >= limit; };
        // Answers at once with the current numbers, so the token check needs no usage service.
        hooks.ai.refreshAIUsageSummary = [this](auto done) { done(used, limit); };
        // Adds the spent tokens to the total too, so a later run in the same test is measured
        // against what earlier ones used.
        hooks.recordAudioCleanupUsage = [this](std::int64_t tokens) {
            recorded.push_back(tokens);
            used += tokens;
        };
        hooks.cleanvoiceOptions = [this] { return options; };
        // The request is taken by value because the caller's token is filled in here, before the
        // real client sends it to the loopback server.
        hooks.cleanAudio = [this](AudioCleanupRequest request, auto done) {
            request.caller.idToken = QStringLiteral("id-token-1"); // the app's part
            service.cleanAudio(request, done);
        };
        hooks.soundsFolder = [this]() -> std::expected<QString, QString> { return sounds; };
        // The stopped clock makes file names predictable. It also gives several runs in one test
        // the same time stamp, so their names must be kept apart in another way.
        hooks.now = [this] { return clock; };
        cleanup().setHooks(hooks);
        CaptionGenerationHooks captions;
        captions.ai.canUseFramboltAIBackend = [this] { return signedIn && configured; };
        // Counts the upload and doesn't call back, so a caption run stays open after this point.
        // Tests can check that captions were started but not their text.
        captions.transcribe = [this](CaptionTranscriptionRequest, auto) { ++captionUploads; };
        captions.ai.authenticatedUserID = hooks.ai.authenticatedUserID;
        captions.ai.functionsBaseURL = hooks.ai.functionsBaseURL;
        editor->controllers().captionGeneration().setHooks(captions);
    }

    AudioCleanupController& cleanup() { return editor->controllers().audioCleanup(); }
    const AudioCleanupTaskState& tasks() { return editor->state().cleanupTasks; }
    const TimelineProject& timeline() { return editor->state().editorTimeline; }
    // The ID must be in the timeline, as the lookup is dereferenced. Fetch the clip again after a
    // run, because the returned copy doesn't follow later commits.
    TimelineClip current(const QUuid& id) { return *timelineClipForAIProcessing(timeline(), id); }
    QUuid idAt(int track, int index = 0)
    {
        return timeline().tracks[std::size_t(track)].clips[std::size_t(index)].id;
    }
    // Enqueuing claims the run at once, so a wait straight after it doesn't end too early. With
    // several clips queued this isn't enough, since the flag says nothing of those still waiting.
    bool waitForRunEnd()
    {
        return waitFor([&] { return !tasks().isCleaningAudio; }, kCleanupRunTimeoutMs);
    }
    std::size_t steps() const { return editor->undoHistory().undoEntries().size(); }
    // The project as it would be saved, apart from the time of saving.
    QByteArray projectJSON()
    {
        ZelProjectFile project = editor->currentProjectSnapshot(true);
        // Two snapshots of an unchanged project would otherwise differ in their time and couldn't
        // be compared byte by byte.
        project.savedAt = {};
        return ZelProjectService().encodedData(project).value_or(QByteArray());
    }

    QString video;
    QString sounds;
    FakeAIServer server;
    // The order of these members matters: the backend is built on http and the service on the
    // backend. Members are destroyed in reverse, so the editor, declared last of them, goes before
    // the services its hooks use.
    HttpClient http;
    AIBackendClient backend{http};
    // The service gets its durations through this function; nullopt stands for a file that can't
    // be probed.
    CleanvoiceService service{backend, [](const QString& path) -> std::optional<double> {
                                  auto info = MediaProbe::probe(path);
                                  return info ? std::optional(info->durationSeconds) : std::nullopt;
                              }};
    std::unique_ptr<FramboltEditorView> editor;
    QStringList logs;
    bool signedIn = true;
    bool configured = true;
    std::int64_t used = 0;
    std::int64_t limit = 50'000;
    std::vector<std::int64_t> recorded;
    CleanvoiceEditOptions options;
    QDateTime clock = QDateTime(QDate(2026, 12, 16), QTime(10, 30, 0));
    int captionUploads = 0;

private:
    QByteArray m_previousTmp;
};

// Follows one run from the request to the exported sound, then undoes it. The stages share one
// project, and the snapshot taken before the run is what the undo is measured against.
TEST_F(AudioCleanupTest, HumIsCleanedAppliedAsOneUndoStepAndUndoRestoresTheProject)
{
    if (!hasSpeechSynthesizer())
        GTEST_SKIP() << "espeak-ng is not installed (scripts/setup installs it).";
    // Speech from 0.5 s of a 4 s recording, then a 50 Hz hum mixed under it.
    const QString speech = home.filePath(QStringLiteral("speech.mp4"));
    ASSERT_TRUE(
        generateVideoWithSpeech(speech, QStringLiteral("Cleaning keeps the voice."), 0.5, 4.0));
    // The hum is lowered to a quarter before mixing. normalize=0 keeps amix from scaling its
    // inputs down, which would make the speech quieter than in the reference file and spoil the
    // level comparison below.
    ASSERT_TRUE(runFfmpeg(
        {QStringLiteral("-i"), speech, QStringLiteral("-f"), QStringLiteral("lavfi"),
         QStringLiteral("-i"), QStringLiteral("sine=frequency=50:duration=4:sample_rate=48000"),
         QStringLiteral("-filter_complex"),
         QStringLiteral("[1:a]volume=0.25[h];[0:a][h]amix=inputs=2:normalize=0[a]"),
         QStringLiteral("-map"), QStringLiteral("0:v"), QStringLiteral("-map"),
         QStringLiteral("[a]"), QStringLiteral("-c:v"), QStringLiteral("copy"),
         QStringLiteral("-c:a"), QStringLiteral("aac"), video}));
    server.setCleansWithHighPass(true);
    // Three options on and four off, so the request check below sees both values arrive under
    // their own keys.
    options = CleanvoiceEditOptions{true, true, true, false, false, false, false};
    TimelineClip take = clip(0, 4);
    // A volume other than 1 shows that the linked clip copies the owner's level, and it must show
    // up again in the exported sound.
    take.audioVolume = 0.8;
    take.isMuted = false;
    openWith({{take, TimelineTrackKind::screen}});
    const QUuid id = idAt(0);
    // Taken after the editor has started, so changes made by starting up are already part of it
    // and undo isn't blamed for them.
    const QByteArray before = projectJSON();
    const std::size_t steps0 = steps();
    EXPECT_TRUE(cleanup().canCleanAudio(current(id)));

    cleanup().enqueueAudioCleanup(current(id));
    EXPECT_TRUE(tasks().isCleaningAudio); // claimed at once
    ASSERT_TRUE(waitForRunEnd());
    ASSERT_FALSE(tasks().audioCleaningErrorMessage)
        << tasks().audioCleaningErrorMessage->toStdString();

    // The options went as set.
    const auto requests = server.requests("cleanAudio");
    // Stops the test here if no request came, because the next check reads requests[0].
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].body["options"], (nlohmann::json{{"normalize", true},
                                                           {"sound_studio", true},
                                                           {"remove_noise", true},
                                                           {"keep_music", false},
                                                           {"long_silences", false},
                                                           {"stutters", false},
                                                           {"fillers", false}}));
    // Sounds/cleanvoice-<stem>-<time>.wav (the answer was WAV).
    EXPECT_EQ(cleanedFiles(), QStringList{QStringLiteral("cleanvoice-take-20261216-103000.wav")});
    // value(0) gives an empty string for an empty list, so a run without a file fails the checks
    // below instead of crashing.
    const QString cleanedPath = QDir(sounds).filePath(cleanedFiles().value(0));
    EXPECT_TRUE(temporaryAudio().isEmpty());

    // Applied at offset 0, one linked clip with the owner's timing, volume and mute, the record
    // naming the first source.
    const TimelineClip owner = current(id);
    ASSERT_TRUE(owner.appliedAudioSourceURL);
    EXPECT_EQ(owner.appliedAudioSourceURL->toLocalFile(), cleanedPath);
    EXPECT_EQ(owner.appliedAudioSourceStartOffset, 0.0);
    // The processing record keeps the recording's own path, while the applied source now names the
    // cleaned file. That is how the first sound can still be found later.
    ASSERT_TRUE(owner.audioProcessingMetadata);
    EXPECT_EQ(owner.audioProcessingMetadata->processorRawValue, QStringLiteral("cleanvoice"));
    EXPECT_EQ(owner.audioProcessingMetadata->originalSourceURL->toLocalFile(), video);
    const auto linked = linkedAudioClips(timeline(), id);
    ASSERT_EQ(linked.size(), 1u);
    EXPECT_EQ(linked[0].sourceURL.toLocalFile(), cleanedPath);
    EXPECT_EQ(linked[0].startTime, 0.0);
    EXPECT_EQ(linked[0].duration, 4.0);
    EXPECT_EQ(linked[0].audioVolume, 0.8);
    EXPECT_FALSE(linked[0].isMuted);
    EXPECT_TRUE(cleanup().playsCleanedAudio(owner));
    EXPECT_EQ(tasks().audioCleaningMessage, QStringLiteral("Cleaned audio with Frambolt AI"));
    EXPECT_TRUE(logs.contains(QStringLiteral("Editor: Frambolt AI audio cleanup finished for Take: "
                                             "cleanvoice-take-20261216-103000.wav")));
    EXPECT_EQ(recorded.size(), 1u);
    // The owner's new source and the linked clip are two changes to the timeline, but they must
    // share one step or a single undo would leave half of them.
    EXPECT_EQ(steps(), steps0 + 1);

    // The hum is 20 dB down or more; the speech within 3 dB of the speech alone.
    const std::vector<float> hummed = decodeStereo48k(video);
    const std::vector<float> cleaned = decodeStereo48k(cleanedPath);
    const std::vector<float> voice = decodeStereo48k(speech);
    ASSERT_FALSE(cleaned.empty());
    // Both levels are measured over the same window and at the hum's 50 Hz, so their ratio shows
    // just what the clean-up took away.
    const double humBefore = toneAmplitude(hummed, 0.2, 3.5, 50);
    const double humAfter = toneAmplitude(cleaned, 0.2, 3.5, 50);
    // At least 20 dB means the hum falls to a tenth of its amplitude or less. The lower bound of
    // 1e-9 avoids a division by zero when nothing of it is left.
    EXPECT_GE(cleanupDecibels(humBefore / std::max(humAfter, 1e-9)), 20.0);
    const double speechDifference =
        cleanupDecibels(rmsLevel(cleaned, 0.5, 2.5) / rmsLevel(voice, 0.5, 2.5));
    // Within 3 dB either way, a level ratio of about 0.71 to 1.41; louder speech fails as well as
    // quieter.
    EXPECT_LE(std::abs(speechDifference), 3.0) << speechDifference;

    // What the user takes away: the project's sound exported as M4A by the editor's own export
    // job. The clip plays at 80 %, so the speech is compared with the speech alone at 80 %.
    const QString exports = home.filePath(QStringLiteral("Exports"));
    ASSERT_TRUE(QDir().mkpath(exports));
    editor->controllers().exports().setExportDirectory(QUrl::fromLocalFile(exports));
    ExportController::ExportJobServices exportServices;
    // Reports success without showing the exported file in a file manager.
    exportServices.reveal = [](const QUrl&, auto done) { done(true); };
    exportServices.segmentTempRoot = home.filePath(QStringLiteral("ExportTemp"));
    editor->controllers().exports().setExportJobServices(exportServices);
    editor->controllers().exports().startExport(true);
    ASSERT_TRUE(waitFor([&] { return !editor->state().exportProgress.isExporting; }, 60'000));
    const QStringList exported = QDir(exports).entryList({QStringLiteral("*.m4a")}, QDir::Files);
    ASSERT_EQ(exported.size(), 1)
        << editor->document().exportMessage().value_or(QString()).toStdString();
    const std::vector<float> exportedSound = decodeStereo48k(QDir(exports).filePath(exported[0]));
    ASSERT_FALSE(exportedSound.empty());
    const double humExported = toneAmplitude(exportedSound, 0.2, 3.5, 50);
    EXPECT_GE(cleanupDecibels(humBefore / std::max(humExported, 1e-9)), 20.0);
    // Without the factor 0.8 a perfect export would read about 1.9 dB too low, which would use up
    // most of the 3 dB allowed.
    const double exportedSpeechDifference =
        cleanupDecibels(rmsLevel(exportedSound, 0.5, 2.5) / (0.8 * rmsLevel(voice, 0.5, 2.5)));
    EXPECT_LE(std::abs(exportedSpeechDifference), 3.0) << exportedSpeechDifference;

    // Saved, and one undo gives back the project as it was.
    EXPECT_EQ(saved(*editor).timeline->tracks[0].clips[0].appliedAudioSourceURL,
              owner.appliedAudioSourceURL);
    // Has to take back the owner's applied source and record as well as the linked clip, or the
    // JSON differs from the first snapshot.
    editor->undo();
    EXPECT_TRUE(projectJSON() == before);
    EXPECT_TRUE(QFile::exists(cleanedPath)); // the library keeps the file
}

// Checks the queue while the server holds its answers, then lets the runs finish and follows the
// cleaned sound into the captions.
TEST_F(AudioCleanupTest, QueueRunsInOrderOnceEachAndHandsOverToCaptions)
{
    ASSERT_TRUE(generateVideo(video, GeneratedVideo{.seconds = 3}));
    // Held answers keep the first run open, so the other two clips are certain to be waiting when
    // the queue is looked at. The hold is set before the first request can be sent.
    server.hold("cleanAudio");
    openWith({{clip(0, 1), TimelineTrackKind::screen},
              {clip(1, 1), TimelineTrackKind::screen},
              {clip(2, 1), TimelineTrackKind::screen}});
    const QUuid a = idAt(0, 0), b = idAt(0, 1), c = idAt(0, 2);

    // The second a is dropped: {a, b, a, c} starts a and leaves b and c waiting in that order.
    EXPECT_TRUE(cleanup().enqueueAutoAudioCleanupRequests({a, b, a, c}));
    EXPECT_EQ(tasks().audioCleaningTargetClipID, a);
    EXPECT_EQ(tasks().pendingAudioCleanupClipIDs, (std::vector{b, c}));
    // One item per clip, the running one included.
    EXPECT_EQ(editor->state().captionTasks.previewAITaskItems.size(), 3u);
    // Asking again for a waiting or running clip changes nothing.
    cleanup().enqueueAudioCleanup(current(b));
    cleanup().enqueueAudioCleanup(current(a));
    EXPECT_EQ(tasks().pendingAudioCleanupClipIDs, (std::vector{b, c}));
    EXPECT_TRUE(logs.contains(QStringLiteral("Editor: Cleanvoice cleanup queued for Take")));

    // The captions wait behind the clean-up and are made from the cleaned sound.
    editor->controllers().captionGeneration().enqueueAutoCaptionRequests({a}, false);
    server.release("cleanAudio");
    ASSERT_TRUE(waitFor(
        [&] {
            // The three conditions belong together. The third request is counted before its answer
            // is applied, and the running flag alone doesn't show whether clips are still queued.
            return server.requests("cleanAudio").size() == 3 && !tasks().isCleaningAudio &&
                   tasks().pendingAudioCleanupClipIDs.empty();
        },
        kCleanupRunTimeoutMs));
    // The clips share one source name and the stopped clock, so three files mean that no run wrote
    // over another's result.
    EXPECT_EQ(cleanedFiles().size(), 3u);
    EXPECT_TRUE(waitFor([&] { return captionUploads == 1; }, kCleanupRunTimeoutMs));
    const CaptionAudioDescriptor captioned =
        editor->controllers().captionGeneration().captionAudioDescriptor(current(a));
    EXPECT_TRUE(QFileInfo(captioned.sourceURL.toLocalFile())
                    .fileName()
                    .startsWith(QStringLiteral("cleanvoice-")));
}

// Sends clips through the checks that come before an upload. A refused run must leave its own
// message and no request, undo step or temporary file behind.
TEST_F(AudioCleanupTest, GatesStopARunBeforeAnythingIsSent)
{
    ASSERT_TRUE(generateVideo(video, GeneratedVideo{.seconds = 2}));
    const QString silent = home.filePath(QStringLiteral("silent.mp4"));
    ASSERT_TRUE(generateVideo(silent, GeneratedVideo{.seconds = 2, .withAudio = false}));
    openWith(
        {{clip(0, 2), TimelineTrackKind::screen}, {clip(2, 2, silent), TimelineTrackKind::screen}});
    const QUuid take = idAt(0, 0), quiet = idAt(0, 1);
    // Worked out before the loop, so the rows at the edge of the limit fit whatever this clip is
    // estimated to cost.
    const std::int64_t estimate = cleanup().cleanvoiceEstimatedTokenSpend(current(take));

    struct Case {
        const char* name;
        bool signedIn;
        bool configured;
        std::int64_t used;
        QUuid clip;
        QString error; // empty: passes the gates
    };
    // A run may use up the limit exactly but not pass it. With an estimate of 100 and the limit of
    // 50,000, 49,901 used tokens are refused and 49,900 pass. The passing row comes last because
    // it changes the clip and adds to the usage.
    const std::vector<Case> cases = {
        {"signed out", false, true, 0, take,
         QStringLiteral("Sign in to Frambolt to clean audio with Frambolt AI.")},
        {"no cloud project", true, false, 0, take,
         QStringLiteral("Frambolt AI audio cleanup is not configured for this build.")},
        {"one token over", true, true, limit - estimate + 1, take,
         QStringLiteral("Monthly AI token limit reached (%1 / %2). Audio cleanup uses ~%3 tokens.")
             .arg(FramboltAIUsageSummary::compactTokenCount(limit - estimate + 1),
                  FramboltAIUsageSummary::compactTokenCount(limit),
                  FramboltAIUsageSummary::compactTokenCount(estimate))},
        {"no sound", true, true, 0, quiet,
         QStringLiteral("This clip has no audio track to clean.")},
        {"exactly the limit", true, true, limit - estimate, take, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        signedIn = c.signedIn;
        configured = c.configured;
        used = c.used;
        // The server's list and the undo history grow over the test, so each row compares with
        // counts taken just before it.
        const std::size_t sent = server.requests("cleanAudio").size();
        const std::size_t steps0 = steps();
        cleanup().enqueueAudioCleanup(current(c.clip));
        ASSERT_TRUE(waitForRunEnd());
        if (c.error.isEmpty()) {
            EXPECT_FALSE(tasks().audioCleaningErrorMessage);
            EXPECT_EQ(server.requests("cleanAudio").size(), sent + 1);
            // The checks below are for refused runs; this row did send a request and may add an
            // undo step.
            continue;
        }
        EXPECT_EQ(tasks().audioCleaningErrorMessage, c.error);
        EXPECT_EQ(server.requests("cleanAudio").size(), sent);
        EXPECT_EQ(steps(), steps0);
        EXPECT_TRUE(temporaryAudio().isEmpty());
    }
    // Signed out, an automatic request queues nothing and says no.
    signedIn = false;
    // An automatic request reports the refusal through its return value, and no run is started
    // that would have to fail.
    EXPECT_FALSE(cleanup().enqueueAutoAudioCleanupRequests({take}));
    EXPECT_FALSE(tasks().isCleaningAudio);
    EXPECT_FALSE(cleanup().canCleanAudio(current(quiet)));
    EXPECT_TRUE(cleanup().backendUnavailableReason());
}

// Removes the clip between upload and answer, when the run can no longer be refused up front and
// its result has nowhere to go.
TEST_F(AudioCleanupTest, AClipDeletedWhileCleanedGetsAnErrorAndNoUndoStep)
{
    ASSERT_TRUE(generateVideo(video, GeneratedVideo{.seconds = 2}));
    server.hold("cleanAudio");
    openWith({{clip(0, 2), TimelineTrackKind::screen}});
    {
        const QUuid id = idAt(0);
        cleanup().enqueueAudioCleanup(current(id));
        // The clip must still exist while its audio is exported. Waiting until the request has
        // reached the server makes the deletion fall into the middle of the run.
        ASSERT_TRUE(waitFor([&] { return server.requests("cleanAudio").size() == 1; },
                            kCleanupRunTimeoutMs));
        TimelineProject without = timeline();
        without.tracks[0].clips.clear();
        editor->commitTimeline(without);
        // Counted after the deletion, so the step made by the deletion itself isn't taken for one
        // made by the clean-up.
        const std::size_t steps0 = steps();
        server.release("cleanAudio");
        ASSERT_TRUE(waitForRunEnd());
        EXPECT_EQ(steps(), steps0);
        ASSERT_TRUE(tasks().audioCleaningErrorMessage);
        // The cleaned file stays in the Sounds folder and the error names it, so the result can
        // still be found by hand.
        EXPECT_TRUE(tasks().audioCleaningErrorMessage->contains(cleanedFiles().value(0)));
        EXPECT_FALSE(tasks().audioCleaningMessage);
    }
}

// Tests the rules on plain timelines, without an editor or server: what applying a cleaned file
// changes, what it leaves alone and how the file gets its name.
TEST(CleanedAudioRules, ApplyKeepsOtherClipsGainsATrackAndNamesStayUnique)
{
    MediaFolder media;
    const QUrl take = media.file(QStringLiteral("take.mov"));
    const QUrl cleaned = media.file(QStringLiteral("cleanvoice-take-1.wav"));
    TimelineProject timeline = TimelineProject::empty(QStringLiteral("t"));
    TimelineClip screen = clipOf(take, 0, 4);
    // Neither value is a usual default, so finding both on the linked clip shows they were copied
    // from the owner.
    screen.audioVolume = 0.6;
    screen.isMuted = true;
    timeline.append(screen, TimelineTrackKind::screen);
    // Its file can't be found, as on a drive that isn't connected. Applying cleaned audio to
    // another clip must not drop it for that.
    TimelineClip offline =
        clipOf(QUrl::fromLocalFile(QStringLiteral("/unmounted/drive/music.m4a")), 1, 2);
    timeline.append(offline, TimelineTrackKind::audio);
    const auto exists = fileExistsAtURL;
    const QDateTime now(QDate(2026, 1, 2), QTime(3, 4, 5));

    // An offline clip of another owner survives; one linked clip with the owner's timing.
    auto applied = timelineWithCleanedAudio(timeline, cleaned, screen.id, exists, now);
    ASSERT_TRUE(applied);
    const auto& audio = firstTrack(*applied, TimelineTrackKind::audio)->clips;
    ASSERT_EQ(audio.size(), 2u); // sorted by start: the linked clip at 0, the offline one at 1
    EXPECT_EQ(audio[1].id, offline.id);
    EXPECT_EQ(audio[0].linkedClipID, screen.id);
    EXPECT_EQ(audio[0].audioVolume, 0.6);
    EXPECT_TRUE(audio[0].isMuted);
    // Cleaning again keeps the first source.
    TimelineClip again = applied->tracks[0].clips[0];
    const auto twice = timelineWithCleanedAudio(
        *applied, media.file(QStringLiteral("cleanvoice-b.wav")), again.id, exists, now);
    ASSERT_TRUE(twice);
    // The clip already plays a cleaned file when it is cleaned again; the record must still lead
    // to the recording and not to the first result.
    EXPECT_EQ(twice->tracks[0].clips[0].audioProcessingMetadata->originalSourceURL,
              FileSystem::standardizedFileURL(take));
    // The new linked clip replaces the earlier one. Two of them would play the sound twice.
    EXPECT_EQ(linkedAudioClips(*twice, screen.id).size(), 1u);

    // Without an audio track one is made; an unknown clip applies nothing.
    std::erase_if(timeline.tracks,
                  [](const TimelineTrack& t) { return t.kind == TimelineTrackKind::audio; });
    // The timeline now has no audio track, so the linked clip needs one to be made for it.
    applied = timelineWithCleanedAudio(timeline, cleaned, screen.id, exists, now);
    ASSERT_TRUE(applied);
    ASSERT_NE(firstTrack(*applied, TimelineTrackKind::audio), nullptr);
    EXPECT_EQ(linkedAudioClips(*applied, screen.id).size(), 1u);
    // A new random ID matches no clip in the timeline, as when the owner has been deleted
    // meanwhile.
    EXPECT_FALSE(timelineWithCleanedAudio(timeline, cleaned, QUuid::createUuid(), exists, now));

    // Two sources of one name cleaned in one second: "-2" for the second.
    const QString folder = QFileInfo(take.toLocalFile()).path();
    const QString first = cleanedAudioDestinationPath(folder, screen, now);
    EXPECT_EQ(QFileInfo(first).fileName(), QStringLiteral("cleanvoice-take-20260102-030405.m4a"));
    // Leaves an empty .wav under the same stem. The path is proposed as .m4a but the answer may be
    // stored as WAV, so a stem must count as taken whatever the extension.
    QFile(QString(first).replace(QStringLiteral(".m4a"), QStringLiteral(".wav")))
        .open(QIODevice::WriteOnly);
    EXPECT_EQ(QFileInfo(cleanedAudioDestinationPath(folder, screen, now)).fileName(),
              QStringLiteral("cleanvoice-take-20260102-030405-2.m4a"));
}

// Covers which of several linked clips is used for an owner's sound, and the clip made up when the
// owner has an applied source to play.
TEST(LinkedAudioResolution, RanksTiesOffsetsAndNames)
{
    MediaFolder media;
    TimelineClip owner = clipOf(media.file(QStringLiteral("take.mov")), 10, 5);
    auto linked = [&](const QString& file, double start) {
        TimelineClip c = clipOf(media.file(file), start, 5);
        c.linkedClipID = owner.id;
        return c;
    };
    // Starts 2 s after the owner while the other two start with it, so it can win by its rank
    // alone.
    const TimelineClip cleaned = linked(QStringLiteral("CleanVoice-x.wav"), 12);
    const TimelineClip other = linked(QStringLiteral("voice.m4a"), 10);
    const TimelineClip own = linked(QStringLiteral("take.mov"), 10);
    // 3 > 2 > 1, whatever the starts.
    EXPECT_TRUE(isPreferredLinkedAudioClip(cleaned, other, owner));
    EXPECT_TRUE(isPreferredLinkedAudioClip(other, own, owner));
    EXPECT_TRUE(isCleanvoiceAppliedAudioClip(cleaned)); // the prefix in any case counts
    // The word has to stand at the start of the file name; further inside it doesn't mark a
    // cleaned file.
    EXPECT_FALSE(isCleanvoiceAppliedAudioClip(linked(QStringLiteral("my-cleanvoice-x.wav"), 0)));
    // Starts 0.00005 s apart tie; the duration decides.
    TimelineClip near = linked(QStringLiteral("a.m4a"), 10.00005);
    TimelineClip far = linked(QStringLiteral("b.m4a"), 10);
    far.duration = 4;
    EXPECT_TRUE(isPreferredLinkedAudioClip(near, far, owner));

    // The synthesized clip: offset -2 gives 0, volume 1.4 gives 1, a fresh ID each time.
    owner.appliedAudioSourceURL = media.file(QStringLiteral("cleanvoice-take.wav"));
    owner.appliedAudioSourceStartOffset = -2;
    owner.audioVolume = 1.4;
    // Both calls get the same owner, so a difference between the results comes from the call
    // itself. The ID can't be used to recognise such a clip later; the link to the owner can.
    const auto one = synthesizedAppliedAudioClip(owner, fileExistsAtURL);
    const auto two = synthesizedAppliedAudioClip(owner, fileExistsAtURL);
    ASSERT_TRUE(one && two);
    EXPECT_EQ(one->sourceStartOffset, 0.0);
    EXPECT_EQ(one->audioVolume, 1.0);
    EXPECT_NE(one->id, two->id);
    EXPECT_EQ(one->linkedClipID, owner.id);
}

} // namespace
} // namespace frambolt
