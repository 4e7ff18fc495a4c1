// Caption runs of a real editor against the loopback transcription function: the clip's
// audio exported with our encoder, sent by the real transcription client, captions made from
// what the server heard (energy-detected words of espeak-ng speech) or from its fixed answer.

#include "cloud/ai/ai_backend_client.h"
#include "cloud/ai/transcription_client.h"
#include "editor/captions/caption_generation_controller.h"
#include "editor/captions/caption_layers.h"
#include "editor/import/import_controller.h"
#include "media/media_probe.h"

#include "editor/support/editor_view_test_support.h"
#include "support/event_loop_waits.h"
#include "support/fake_ai_server.h"
#include "support/ffprobe_json.h"
#include "support/media_generator.h"

#include <QDir>
#include <QJsonArray>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

using namespace frambolt::test;

// Upper bound for one wait, covering the export, the upload and the answer; a wait ends as soon as
// its condition holds.
constexpr int kRunTimeoutMs = 60'000;

// Runs the real caption controller with the app's side replaced by hooks that read this fixture's
// fields. A test generates the video, calls openWith, enqueues a clip and waits; audio travels
// through the real service to the loopback server. Holding the server's answer freezes a run in
// the middle, which lets a test change the timeline or close the editor at a known point.
class CaptionRunTest : public EditorViewTest {
protected:
    void SetUp() override
    {
        // The run's temporary files land in a folder of this test only.
        m_previousTmp = qgetenv("TMPDIR");
        // The folder must exist before TMPDIR points to it, since creating a temporary file
        // doesn't create its directory.
        QDir().mkpath(tmp());
        qputenv("TMPDIR", tmp().toUtf8());
        video = home.filePath(QStringLiteral("take.mp4"));
    }
    void TearDown() override
    {
        // The hooks capture this fixture and touch members declared after the editor, which would
        // be destroyed before it. Closing the editor here keeps them alive for as long as it can
        // call back.
        editor.reset();
        qputenv("TMPDIR", m_previousTmp);
    }
    QString tmp() const { return home.filePath(QStringLiteral("tmp")); }
    // Exported audio is recognised by its name prefix. Tests expect this list to be empty once a
    // run is over, whichever way it ended.
    QStringList temporaryAudio() const
    {
        return QDir(tmp()).entryList({QStringLiteral("frambolt-*")}, QDir::Files);
    }

    // Duration is in timeline seconds and offset in source seconds. The source played is duration
    // * rate from the offset on: clip(0, 4.5, 1.0, 2.0) covers 1.0 s to 10.0 s of the file.
    TimelineClip clip(double start, double duration, double offset = 0, double rate = 1,
                      const QString& name = QStringLiteral("Take"))
    {
        TimelineClip c = clipOf(QUrl::fromLocalFile(video), start, duration);
        c.sourceStartOffset = offset;
        c.zoomPlaybackRate = rate;
        c.name = name;
        return c;
    }

    // Opens the editor over these screen clips, started and wired to the server.
    void openWith(const std::vector<TimelineClip>& clips)
    {
        // The session must be complete before open() builds the editor from it.
        session.sourceURL = QUrl::fromLocalFile(video);
        session.timeline = TimelineProject::empty(QStringLiteral("Demo"));
        double end = 0;
        for (const TimelineClip& c : clips) {
            session.timeline.append(c, TimelineTrackKind::screen);
            // The furthest end is taken, so the length is right whatever order the clips are
            // listed in.
            end = std::max(end, c.startTime + c.duration);
        }
        session.timelineDuration = end;
        editor = open();
        editor->startEditorOnAppear({});
        // The hooks read the fields at the moment they are called, so a test can sign out or
        // change the budget between two runs without setting them again.
        CaptionGenerationHooks hooks;
        hooks.appendLog = [this](const QString& line) { logs << line; };
        // This count appears in the log line that the speech test looks for.
        hooks.captionWordsPerSegment = [] { return 5; };
        hooks.ai.authenticatedUserID = [this]() -> std::optional<QString> {
            return signedIn ? std::optional(QStringLiteral("user-1")) : std::nullopt;
        };
        hooks.ai.functionsBaseURL = [this]() -> std::optional<QUrl> {
            return configured ? std::optional(QUrl(server.functionsBaseURL())) : std::nullopt;
        };
        hooks.ai.canUseFramboltAIBackend = [this] { return signedIn && configured; };
        // True only once the budget is used up. A run whose estimate exceeds what is left is a
        // different case: at 49,500 of 50,000 this still answers false.
        hooks.ai.isAITokenLimitReached = [this] { return used >= limit; };
        // Answers before returning, so a run sees the current numbers without waiting for the
        // event loop.
        hooks.ai.refreshAIUsageSummary = [this](auto done) {
            ++usageRefreshes;
            done(used, limit);
        };
        // Recorded tokens also count as used, so each run leaves less budget for the next one in
        // the same test.
        hooks.recordTranscriptionUsage = [this](std::int64_t tokens) {
            recorded.push_back(tokens);
            used += tokens;
        };
        // The result tells the controller whether a clean-up has begun; when true, automatic
        // captions hold back until the clean-up side asks for them.
        hooks.enqueueAutoAudioCleanupRequests = [this](const std::vector<QUuid>& ids) {
            cleanupQueued = ids;
            return cleanupStarts;
        };
        // The request is taken by value so that the token can be added before it is passed to the
        // service.
        hooks.transcribe = [this](CaptionTranscriptionRequest request, auto done) {
            request.caller.idToken = QStringLiteral("id-token-1"); // the app's part
            service.generateCaptions(request, done);
        };
        generation().setHooks(hooks);
    }

    // Reaches through the editor, so it may only be called between openWith and the editor's
    // reset.
    CaptionGenerationController& generation() { return editor->controllers().captionGeneration(); }
    const CaptionTaskState& tasks() { return editor->state().captionTasks; }
    // Dereferences the lookup without a check: the clip must still be on the timeline.
    TimelineClip current(const QUuid& id) { return *generation().timelineClip(id); }
    // The same id serves as source and owner, which finds captions made from a screen clip's own
    // sound. Captions of a separate audio clip need the lookup for any owner.
    std::vector<EditorAnnotation> captionsOf(const QUuid& id)
    {
        return captionAnnotations(editor->timelineContext(), id, id);
    }
    // Returns at once when no run is active, and says nothing about requests still queued. Tests
    // with several requests therefore also wait for the target clip or the number of uploads.
    bool waitForRunEnd()
    {
        return waitFor([&] { return !tasks().isGeneratingCaptions; }, kRunTimeoutMs);
    }
    // Counts every transcription request since the test began, so a later phase has to add those
    // of the earlier ones.
    bool waitForUploads(size_t count)
    {
        return waitFor([&] { return server.requests("transcribeAudio").size() >= count; },
                       kRunTimeoutMs);
    }

    QString video;
    // Server, client, backend and service are declared before the editor and in the order they
    // depend on each other, so each is destroyed before what it uses.
    FakeAIServer server;
    HttpClient http;
    AIBackendClient backend{http};
    // The service learns the length of an audio file through this callback; a file that can't be
    // probed yields no duration.
    OpenAICaptionService service{backend, [](const QString& path) -> std::optional<double> {
                                     auto info = MediaProbe::probe(path);
                                     return info ? std::optional(info->durationSeconds)
                                                 : std::nullopt;
                                 }};
    std::unique_ptr<FramboltEditorView> editor;
    QStringList logs;
    bool signedIn = true;
    bool configured = true;
    bool cleanupStarts = false;
    std::vector<QUuid> cleanupQueued;
    std::int64_t used = 0;
    std::int64_t limit = 50'000;
    int usageRefreshes = 0;
    std::vector<std::int64_t> recorded;

private:
    QByteArray m_previousTmp;
};

TEST_F(CaptionRunTest, SpeechBecomesSavedWordTimedCaptionsThatOneUndoRemoves)
{
    if (!hasSpeechSynthesizer())
        GTEST_SKIP() << "espeak-ng is not installed (scripts/setup installs it).";
    // Speech from 2.0 s of a 10 s recording; the clip plays it from 1.0 s at rate 2, so the
    // speech is heard 0.5 s into the clip.
    ASSERT_TRUE(
        generateVideoWithSpeech(video, QStringLiteral("Captions follow the speaker."), 2.0, 10.0));
    server.setTranscribesByEnergy(true);
    // A segment whose caption style keeps a fixed box (the default fits the text).
    TimelineClip take0 = clip(0, 4.5, 1.0, 2.0);
    ZelEditorState look = minimalEditorState();
    look.captionFitsText = false;
    take0.editorState = look;
    openWith({take0});
    // Read back from the open editor, so the run starts with the clip as the timeline holds it.
    const TimelineClip take = current(editor->state().editorTimeline.tracks[0].clips[0].id);
    // Counted after opening, so that only steps added by the caption run show up in the
    // difference.
    const std::size_t undoBefore = editor->undoHistory().undoEntries().size();

    generation().enqueueCaptionGeneration(take, take.id);
    // The run is marked as started within the enqueue call, before the event loop turns.
    EXPECT_TRUE(tasks().isGeneratingCaptions);
    ASSERT_EQ(tasks().previewAITaskItems.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<ai_task::Running>(tasks().previewAITaskItems[0].state));
    ASSERT_TRUE(waitForRunEnd());
    ASSERT_FALSE(tasks().captionGenerationErrorMessage)
        << tasks().captionGenerationErrorMessage->toStdString();

    // The upload: AAC in M4A covering the 9 s of source the clip plays, within one AAC frame.
    const auto uploads = server.requests("transcribeAudio");
    ASSERT_EQ(uploads.size(), 1u);
    const QString uploaded = home.filePath(QStringLiteral("uploaded.m4a"));
    {
        // The inner block closes the file, so its data is flushed before ffprobe reads it.
        QFile file(uploaded);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(uploads[0].audioBytes.data(), qint64(uploads[0].audioBytes.size()));
    }
    const QJsonObject probe = probeWithFfprobe(uploaded);
    EXPECT_EQ(
        ffprobeStream(probe, QStringLiteral("audio"))[QStringLiteral("codec_name")].toString(),
        QStringLiteral("aac"));
    EXPECT_TRUE(ffprobeStream(probe, QStringLiteral("video")).isEmpty());
    // 1024 samples at 48 kHz are about 0.021 s. The expected length is 4.5 s * 2 = 9 s, as the
    // export covers source time and isn't sped up.
    EXPECT_NEAR(probe[QStringLiteral("format")][QStringLiteral("duration")].toString().toDouble(),
                9.0, 1024.0 / 48000.0);

    const auto captions = captionsOf(take.id);
    ASSERT_FALSE(captions.empty());
    // The tolerance of 0.05 s leaves room for the server's detection of where the sound begins.
    EXPECT_NEAR(*captions[0].startTime, take.startTime + 0.5, 0.05);
    EXPECT_EQ(captions[0].animationTimingRawValue, QStringLiteral("wordByWord"));
    EXPECT_EQ(captions[0].geometry.asText()->point.x, 0.5);
    EXPECT_EQ(captions[0].geometry.asText()->point.y, 0.9725925925925926);
    // The width appears because the clip's own style turned text fitting off; the run must read
    // the style of the segment it captions.
    EXPECT_EQ(captions[0].textBoxWidthNormalized, 0.78);
    EXPECT_EQ(tasks().captionGenerationMessage,
              QStringLiteral("Generated %1 captions with Frambolt AI").arg(captions.size()));
    EXPECT_TRUE(tasks().previewAITaskItems.empty());
    EXPECT_EQ(recorded, (std::vector<std::int64_t>{36})); // 9 s of source, 4 per second
    EXPECT_TRUE(logs.contains(QStringLiteral("Editor: Caption generation started for Take using "
                                             "Frambolt AI (5 words per caption)")));

    // Saved with the project.
    const ZelProjectFile savedProject = saved(*editor);
    // A reference into savedProject, which is why the saved file is kept in a named variable
    // above.
    const auto& stored = savedProject.timeline->tracks[0].clips[0].editorState->annotations;
    EXPECT_EQ(std::ranges::count_if(stored,
                                    [](const ZelAnnotation& a) {
                                        return a.roleRawValue == QStringLiteral("caption");
                                    }),
              qsizetype(captions.size()));

    // One step: undo takes every caption away, in the file too.
    EXPECT_EQ(editor->undoHistory().undoEntries().size(), undoBefore + 1);
    editor->undo();
    EXPECT_TRUE(captionsOf(take.id).empty());
    // The list is copied here, because the project it is read from is a temporary that ends with
    // this statement.
    const auto afterUndo = saved(*editor).timeline->tracks[0].clips[0].editorState->annotations;
    EXPECT_TRUE(std::ranges::none_of(afterUndo, [](const ZelAnnotation& a) {
        return a.roleRawValue == QStringLiteral("caption");
    }));
    // On failure the message names the files left behind.
    EXPECT_TRUE(temporaryAudio().isEmpty()) << temporaryAudio().join(' ').toStdString();
}

TEST_F(CaptionRunTest, QueuedRequestsRunInTurnAndADeletedOneIsDropped)
{
    // The three clips play 0 to 3, 3 to 6 and 6 to 9 s of this one file.
    ASSERT_TRUE(generateVideo(video, {.seconds = 9}));
    openWith({clip(0, 3, 0, 1, QStringLiteral("A")), clip(3, 3, 3, 1, QStringLiteral("B")),
              clip(6, 3, 6, 1, QStringLiteral("C"))});
    const auto& clips = editor->state().editorTimeline.tracks[0].clips;
    // Copies, because the timeline is replaced further down while these clips are still needed.
    const TimelineClip a = clips[0], b = clips[1], c = clips[2];
    // Keeps A's run open while the queue is inspected; otherwise B could start before the checks.
    server.hold("transcribeAudio");

    generation().enqueueCaptionGeneration(a, a.id);
    generation().enqueueCaptionGeneration(b, b.id);
    generation().enqueueCaptionGeneration(b, b.id); // once
    generation().enqueueCaptionGeneration(a, a.id); // being captioned: nothing
    // Only B waits: the running clip isn't part of the pending list, though it has a badge, so
    // there are two badges for one pending request.
    EXPECT_EQ(tasks().pendingManualCaptionGenerationRequests.size(), 1u);
    ASSERT_EQ(tasks().previewAITaskItems.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<ai_task::Queued>(tasks().previewAITaskItems[1].state));
    const QString badgeB = tasks().previewAITaskItems[1].id;

    ASSERT_TRUE(waitForUploads(1));
    server.release("transcribeAudio");
    // A change of target shows that A is finished and B has begun, which the generating flag alone
    // can't tell.
    ASSERT_TRUE(
        waitFor([&] { return tasks().captionGenerationTargetClipID == b.id; }, kRunTimeoutMs));
    // B's badge turned running where it stood.
    ASSERT_EQ(tasks().previewAITaskItems.size(), 1u);
    // The id doesn't depend on the state, so the queued badge becomes the running one instead of
    // being replaced by a new one.
    EXPECT_EQ(tasks().previewAITaskItems[0].id, badgeB);
    EXPECT_TRUE(std::holds_alternative<ai_task::Running>(tasks().previewAITaskItems[0].state));
    ASSERT_TRUE(waitForRunEnd());
    EXPECT_FALSE(captionsOf(a.id).empty());
    EXPECT_FALSE(captionsOf(b.id).empty());

    // A waits behind C's run; B and A queue; B's clip is deleted before its turn.
    server.hold("transcribeAudio");
    // C occupies the run, so the next two requests have to queue. Existing captions don't stop a
    // manual request: A is sent a second time.
    generation().enqueueCaptionGeneration(c, c.id);
    generation().enqueueCaptionGeneration(b, b.id);
    generation().enqueueCaptionGeneration(a, a.id);
    // Edited as a copy and committed as a whole, the way an edit reaches the editor while a run is
    // open.
    TimelineProject withoutB = editor->state().editorTimeline;
    std::erase_if(withoutB.tracks[0].clips, [&](const TimelineClip& x) { return x.id == b.id; });
    editor->commitTimeline(withoutB);
    // Two uploads came from the first half, so the third is C's.
    ASSERT_TRUE(waitForUploads(3));
    server.release("transcribeAudio");
    // Four uploads are A, B, C and A again; a run for the deleted B would make five. The idle flag
    // is needed as well, because the last upload arrives before its captions are made.
    ASSERT_TRUE(waitFor(
        [&] {
            return server.requests("transcribeAudio").size() == 4 && !tasks().isGeneratingCaptions;
        },
        kRunTimeoutMs));
    EXPECT_TRUE(tasks().pendingManualCaptionGenerationRequests.empty());
    EXPECT_TRUE(tasks().previewAITaskItems.empty());
    EXPECT_FALSE(captionsOf(c.id).empty());
    EXPECT_TRUE(temporaryAudio().isEmpty());
}

TEST_F(CaptionRunTest, TwoRequestsInOneEventLoopTurnBothRun)
{
    ASSERT_TRUE(generateVideo(video, {.seconds = 6}));
    openWith({clip(0, 3, 0, 1, QStringLiteral("A")), clip(3, 3, 3, 1, QStringLiteral("C"))});
    const auto clips = editor->state().editorTimeline.tracks[0].clips;
    // Both calls happen before the event loop turns, so the second request meets a run that has
    // only just been started and must still get its own turn.
    generation().enqueueCaptionGeneration(clips[0], clips[0].id);
    generation().enqueueCaptionGeneration(clips[1], clips[1].id);
    ASSERT_TRUE(waitFor(
        [&] {
            return server.requests("transcribeAudio").size() == 2 && !tasks().isGeneratingCaptions;
        },
        kRunTimeoutMs));
    EXPECT_FALSE(captionsOf(clips[0].id).empty());
    EXPECT_FALSE(captionsOf(clips[1].id).empty());
}

TEST_F(CaptionRunTest, GatesSayWhatIsMissingAndSendNothing)
{
    ASSERT_TRUE(generateVideo(video, {.seconds = 4}));
    // 150 s of source: an estimate of 600 tokens; 125 s: 500.
    openWith(
        {clip(0, 150, 0, 1, QStringLiteral("Long")), clip(150, 125, 0, 1, QStringLiteral("Rest"))});
    const auto clips = editor->state().editorTimeline.tracks[0].clips;
    // The third row is refused by its estimate: 49,500 + 600 = 50,100 is over the limit of 50,000,
    // although the limit itself hasn't been reached.
    const struct {
        bool signedIn, configured;
        std::int64_t used;
        int clip;
        QString error;
    } cases[] = {
        {false, true, 0, 0,
         QStringLiteral("Sign in to Frambolt to generate captions with Frambolt AI.")},
        {true, false, 0, 0,
         QStringLiteral("Frambolt AI captions are not configured for this build.")},
        {true, true, 49'500, 0,
         QStringLiteral("Monthly AI token limit reached (49.5k / 50k). Caption generation uses "
                        "~600 tokens.")},
    };
    for (const auto& c : cases) {
        // The hooks read these fields during the next call. The last row leaves the user signed
        // in, the service configured and 49,500 used, which the final run below builds on.
        signedIn = c.signedIn;
        configured = c.configured;
        used = c.used;
        generation().enqueueCaptionGeneration(clips[c.clip], clips[c.clip].id);
        ASSERT_TRUE(waitForRunEnd());
        EXPECT_EQ(tasks().captionGenerationErrorMessage, c.error);
        // Asked without a function name, so it covers requests of any kind, not only
        // transcriptions.
        EXPECT_TRUE(server.requests().empty());
        EXPECT_TRUE(temporaryAudio().isEmpty()); // nothing exported either
        EXPECT_TRUE(recorded.empty());
        EXPECT_TRUE(tasks().previewAITaskItems.empty());
    }
    // Exactly the rest of the budget runs.
    generation().enqueueCaptionGeneration(clips[1], clips[1].id);
    ASSERT_TRUE(waitForRunEnd());
    EXPECT_FALSE(tasks().captionGenerationErrorMessage)
        << tasks().captionGenerationErrorMessage->toStdString();
    EXPECT_EQ(server.requests("transcribeAudio").size(), 1u);
    // 49,500 + 500 is exactly 50,000, so the limit is inclusive for the estimate of a run.
    EXPECT_EQ(recorded, (std::vector<std::int64_t>{500}));
}

TEST_F(CaptionRunTest, AClipTrimmedWhileTranscribingKeepsItsOldCaptions)
{
    ASSERT_TRUE(generateVideo(video, {.seconds = 4}));
    openWith({clip(0, 4)});
    const TimelineClip take = editor->state().editorTimeline.tracks[0].clips[0];
    EditorAnnotation old = captionAnnotation(0.5, 1, QStringLiteral("Old words"), {}, take.id);
    // Puts a caption in place without a run, so there is something to lose if the late answer were
    // applied.
    generation().replaceCaptionAnnotations({old}, take.id, take.id);
    ASSERT_EQ(captionsOf(take.id).size(), 1u);

    server.hold("transcribeAudio");
    generation().enqueueCaptionGeneration(take, take.id);
    // The upload has left with the untrimmed clip while the answer is held back, so the trim below
    // falls between the two.
    ASSERT_TRUE(waitForUploads(1));
    TimelineProject trimmed = editor->state().editorTimeline;
    trimmed.tracks[0].clips[0].duration = 3;
    editor->commitTimeline(trimmed);
    server.release("transcribeAudio");
    ASSERT_TRUE(waitForRunEnd());

    EXPECT_EQ(tasks().captionGenerationErrorMessage,
              QStringLiteral("This clip changed while captions were generating. Regenerate "
                             "captions to use the latest trim."));
    ASSERT_EQ(captionsOf(take.id).size(), 1u);
    // Comparing the id shows that the old caption itself survived, not a new one with similar
    // content.
    EXPECT_EQ(captionsOf(take.id)[0].id, old.id);
    // 4 s * 4 = 16, the length at the start of the run; the trimmed 3 s would give 12. The usage
    // counts even though the captions are discarded.
    EXPECT_EQ(recorded, (std::vector<std::int64_t>{16})); // recorded once, before the check
    EXPECT_TRUE(temporaryAudio().isEmpty());
}

TEST_F(CaptionRunTest, AClosedEditorDropsTheAnswerAndItsFile)
{
    ASSERT_TRUE(generateVideo(video, {.seconds = 4}));
    openWith({clip(0, 4)});
    const TimelineClip take = editor->state().editorTimeline.tracks[0].clips[0];
    server.hold("transcribeAudio");
    generation().enqueueCaptionGeneration(take, take.id);
    ASSERT_TRUE(waitForUploads(1));
    // Shows that the file exists while the request is open, so the empty list at the end really
    // means it was removed.
    EXPECT_EQ(temporaryAudio().size(), 1);
    // Destroys the controller while its request is still unanswered; the callback that arrives
    // later must not touch it.
    editor.reset();
    server.release("transcribeAudio");
    // Lets the released answer be delivered and handled before the folder is checked.
    settle();
    EXPECT_TRUE(temporaryAudio().isEmpty());
}

TEST_F(CaptionRunTest, AutomaticCaptionsWaitForCleanupAndStopWhenSignedOut)
{
    ASSERT_TRUE(generateVideo(video, {.seconds = 4}));
    openWith({clip(0, 2, 0, 1, QStringLiteral("A")), clip(2, 2, 2, 1, QStringLiteral("B"))});
    const auto clips = editor->state().editorTimeline.tracks[0].clips;

    // A clean-up started: no caption run until its runner asks for the caption queue.
    cleanupStarts = true;
    // The first list asks for captions, the second for clean-up. The id given twice must be queued
    // once.
    generation().queueAutomaticCaptionsAndCleanup({clips[0].id, clips[0].id}, {clips[0].id});
    EXPECT_EQ(tasks().pendingAutoCaptionSourceClipIDs, std::vector<QUuid>{clips[0].id});
    EXPECT_EQ(cleanupQueued, std::vector<QUuid>{clips[0].id});
    // Gives a run that was started too early the chance to show itself before the checks.
    settle();
    EXPECT_FALSE(tasks().isGeneratingCaptions);
    EXPECT_TRUE(server.requests().empty());
    // Stands in for the clean-up side, which makes this call when its own queue is empty.
    generation().runNextQueuedCaptionGenerationRequestIfNeeded(); // the drained clean-up queue
    EXPECT_TRUE(tasks().isGeneratingCaptions);
    ASSERT_TRUE(waitForRunEnd());
    EXPECT_FALSE(captionsOf(clips[0].id).empty());

    // A clip that has captions is skipped; B runs.
    generation().queueAutomaticCaptionsAndCleanup({clips[0].id, clips[1].id}, {});
    ASSERT_TRUE(waitForRunEnd());
    // One upload from before plus B's. The clean-up hook would still answer true, but with no
    // clips to clean the captions don't wait for it.
    EXPECT_EQ(server.requests("transcribeAudio").size(), 2u);

    // Signed out: the automatic queue is emptied without a word.
    signedIn = false;
    generation().queueAutomaticCaptionsAndCleanup({QUuid::createUuid(), clips[1].id}, {});
    EXPECT_TRUE(tasks().pendingAutoCaptionSourceClipIDs.empty());
    EXPECT_FALSE(tasks().isGeneratingCaptions);
    // A manual request in the same state reports that the user must sign in; the automatic one
    // stays silent.
    EXPECT_FALSE(tasks().captionGenerationErrorMessage);
}

TEST_F(CaptionRunTest, ARecordingAppendedToTheOpenProjectGetsItsAutomaticCaptionsOnce)
{
    ASSERT_TRUE(generateVideo(video, {.seconds = 4}));
    const QString take = home.filePath(QStringLiteral("recording.mp4"));
    ASSERT_TRUE(generateVideo(take, {.seconds = 3}));
    openWith({clip(0, 4, 0, 1, QStringLiteral("A"))});

    EditorSession recording;
    recording.sourceURL = QUrl::fromLocalFile(take);
    recording.timeline = TimelineProject::empty(QStringLiteral("Recording"));
    // From here on this name hides the fixture's list of recorded tokens.
    TimelineClip recorded = clipOf(QUrl::fromLocalFile(take), 0, 3);
    recorded.name = QStringLiteral("Recording");
    recording.timeline.append(recorded, TimelineTrackKind::screen);
    // A clip the recording names but that never reached the timeline is not asked for.
    recording.autoCaptionSourceClipIDs = {recorded.id, QUuid::createUuid()};

    const std::vector<QUuid> added =
        editor->controllers().imports().appendCapturedSessionToTimeline(recording);
    // The clip keeps its id when it is appended, so the ids named by the session still find it on
    // the project's timeline.
    EXPECT_EQ(added, std::vector<QUuid>{recorded.id});
    // Takes the ids really added besides the session, which is how the unknown id drops out.
    generation().queueAutomaticWorkOfAppendedRecording(recording, added);
    EXPECT_TRUE(tasks().isGeneratingCaptions);
    ASSERT_TRUE(waitForRunEnd());
    ASSERT_FALSE(tasks().captionGenerationErrorMessage)
        << tasks().captionGenerationErrorMessage->toStdString();
    const std::vector<EditorAnnotation> captions = captionsOf(recorded.id);
    ASSERT_FALSE(captions.empty());
    // The appended clip starts where the project ended: its captions lie on it.
    EXPECT_GE(*captions.front().startTime, 4 - 1e-6);
    EXPECT_EQ(server.requests("transcribeAudio").size(), 1u);

    // The same session delivered again appends nothing and so queues nothing.
    const std::vector<QUuid> again =
        editor->controllers().imports().appendCapturedSessionToTimeline(recording);
    EXPECT_TRUE(again.empty());
    // The session still names the clip for captions, but with no clip added nothing may be queued.
    generation().queueAutomaticWorkOfAppendedRecording(recording, again);
    EXPECT_FALSE(tasks().isGeneratingCaptions);
    EXPECT_TRUE(tasks().pendingAutoCaptionSourceClipIDs.empty());
}

TEST_F(CaptionRunTest, ReplacingKeepsLiveEditsAndRemovingReachesEveryOwner)
{
    ASSERT_TRUE(generateVideo(video, {.seconds = 4}));
    openWith({clip(0, 2), clip(2, 2)});
    const auto clips = editor->state().editorTimeline.tracks[0].clips;
    // The two owners are stored differently: the shown segment has a live annotation list, the
    // other is only on the timeline. Both ways are exercised below.
    const QUuid shown = *editor->timelineContext().ownerScreenClipID();
    const QUuid other = shown == clips[0].id ? clips[1].id : clips[0].id;
    const QUuid source = QUuid::createUuid(); // an audio clip's captions in both segments
    {
        // An edit of the shown segment's live list not yet written back.
        EditorChangeScope scope(*editor);
        // Written inside a change scope that closes with this block, so the edit is complete
        // before captions are replaced.
        arrangedState(*editor).annotations.push_back(
            textAnnotation(0.1, 1, QStringLiteral("Live")));
    }
    // Has to start from the live list; working from the stored one would lose the edit made above.
    generation().replaceCaptionAnnotations(
        {captionAnnotation(0, 1, QStringLiteral("one"), {}, source)}, source, shown);
    generation().replaceCaptionAnnotations(
        {captionAnnotation(2, 1, QStringLiteral("two"), {}, source)}, source, other);
    EXPECT_TRUE(std::ranges::any_of(editor->state().annotations, [](const EditorAnnotation& a) {
        return a.geometry.asText() && a.geometry.asText()->value == QStringLiteral("Live");
    }));
    // One caption per owner, found by their common source.
    EXPECT_EQ(captionAnnotationsForAnyOwner(editor->timelineContext(), source).size(), 2u);

    // An empty list clears one owner only.
    generation().replaceCaptionAnnotations({}, source, shown);
    EXPECT_EQ(captionAnnotationsForAnyOwner(editor->timelineContext(), source).size(), 1u);

    generation().removeCaptionsFromAllOwners(source);
    EXPECT_TRUE(captionAnnotationsForAnyOwner(editor->timelineContext(), source).empty());
    EXPECT_EQ(tasks().captionGenerationMessage, QStringLiteral("Removed captions"));
    // Nothing is left to remove, so this second call reports an error instead of a success.
    generation().removeCaptionsFromAllOwners(source);
    EXPECT_EQ(tasks().captionGenerationErrorMessage,
              QStringLiteral("Frambolt could not find captions for this audio clip."));
    editor->undo(); // the removal, as one step
    // One caption returns, not two: the shown segment's was cleared in an earlier step. It also
    // shows that the failed second removal added no undo step of its own.
    EXPECT_EQ(captionAnnotationsForAnyOwner(editor->timelineContext(), source).size(), 1u);
}

} // namespace
} // namespace frambolt
