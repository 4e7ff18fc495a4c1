/*
 * Generates captions for one clip at a time and writes the resulting layers into the timeline. A
 * request becomes a Run that passes through generateCaptions, continueRun, exportAudio, transcribe
 * and finishTranscription, and ends in failRun or succeedRun, both of which finish in endRun. The
 * steps hand on the run's id and look the run up again, so an answer for a run that has ended is
 * dropped. The shared isGeneratingCaptions flag is the gate: while it is set, new requests wait,
 * and manual requests are served before automatic ones.
 */
#include "editor/captions/caption_generation_controller.h"

#include "editor/editor_change_observers.h"
#include "cloud/ai_usage_summary.h"
#include "cloud/cloud_project_setup_hint.h"
#include "editor/model/timeline/linked_audio_preference.h"
#include "editor/model/captions/caption_backend_availability.h"
#include "editor/captions/caption_style_propagation.h"
#include "editor/model/captions/preview_ai_task_list.h"
#include "editor/captions/transcript_captions.h"
#include "editor/editing_context/timeline_editing_context.h"
#include "editor/editing_context/timeline_owned_annotations.h"
#include "core/main_thread_check.h"
#include "project/timeline_queries.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace frambolt {

namespace {

const QString kModel = QString::fromLatin1(kFramboltAIModelName);

// Any code not listed here gives an empty string.
QString sentence(int code)
{
    switch (code) {
    case 1: return QStringLiteral("This clip has no audio track to transcribe.");
    case 2: return QStringLiteral("Frambolt could not prepare the audio for caption generation.");
    case 3: return QStringLiteral("Audio export failed.");
    case 4: return QStringLiteral("Audio export did not complete.");
    case 5: return kModel + QStringLiteral(" returned no spoken caption segments for this clip.");
    case 6: return QStringLiteral("Sign in to Frambolt to generate captions with Frambolt AI.");
    case 7: return QStringLiteral("Frambolt AI captions are not configured for this build.");
    case 9:
        return QStringLiteral("This clip changed while captions were generating. Regenerate "
                              "captions to use the latest trim.");
    default: return {};
    }
}

// The pointer leads into the given timeline, so it is good only until that timeline's clips
// change.
const TimelineClip* screenTrackClip(const TimelineProject& timeline, const QUuid& id)
{
    const TimelineTrack* screen = firstTrack(timeline, TimelineTrackKind::screen);
    return screen ? findClip(screen->clips, id) : nullptr;
}

const TimelineClip* trackClip(const TimelineProject& timeline, TimelineTrackKind kind,
                              const QUuid& id)
{
    const TimelineTrack* track = firstTrack(timeline, kind);
    return track ? findClip(track->clips, id) : nullptr;
}

} // namespace

FeatureError captionGenerationError(int code)
{
    return FeatureError{QString::fromLatin1(kCaptionGenerationErrorDomain), code, sentence(code)};
}

// The run under way: what it took when it started.
struct CaptionGenerationController::Run {
    // A copy from the start of the run. Captions are built from it at the end, once the snapshot
    // has shown that the clip in the timeline still matches.
    TimelineClip clip;
    QUuid owner;
    // Fixed for the whole run; a new setting made meanwhile counts from the next run on.
    int wordsPerCaption = 5;
    CaptionStyleSettings style;
    // Compared with a fresh snapshot when the transcript arrives, to notice a clip that was
    // changed in between.
    CaptionGenerationClipSnapshot snapshot;
    CaptionAudioDescriptor audio;
    std::int64_t estimatedTokens = 0;
    std::optional<QString> audioPath; // the exported file, deleted when the run ends
};

CaptionGenerationController::CaptionGenerationController(EditorCommitPort& editor,
                                                         EditorStateWriter<CaptionTaskState> tasks,
                                                         QObject* parent)
    : QObject(parent), m_editor(editor), m_captionTasks(std::move(tasks)),
      m_queue([this]() -> auto& {
          // Waiting manual requests live in the shared task state and not in the queue object,
          // which reaches them through this function.
          return m_captionTasks.write()->pendingManualCaptionGenerationRequests;
      })
{
    // This is how waiting work gets started after a run: endRun clears the running flag, and the
    // change observers call back here.
    m_editor.observerHooks().runNextQueuedCaptionGenerationRequestIfNeeded = [this] {
        runNextQueuedCaptionGenerationRequestIfNeeded();
    };
}

CaptionGenerationController::~CaptionGenerationController()
{
    // A run cut off by destruction does not reach endRun, so its exported file has to be removed
    // here.
    if (const Run* run = m_queue.current(); run && run->audioPath)
        QFile::remove(*run->audioPath);
}

void CaptionGenerationController::log(const QString& line) const
{
    if (m_hooks.appendLog)
        m_hooks.appendLog(QStringLiteral("Editor: ") + line);
}

// --- lookups ---------------------------------------------------------------------------

std::optional<TimelineClip> CaptionGenerationController::timelineClip(const QUuid& id) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const TimelineProject& timeline = m_editor.state().editorTimeline;
    // Screen clips are tried first, then camera clips, then standalone audio. The result is a copy
    // because the camera and audio lists are local to this function.
    if (const TimelineClip* clip = screenTrackClip(timeline, id))
        return *clip;
    const auto cameras = editorCameraClips(timeline);
    if (const TimelineClip* clip = findClip(cameras, id))
        return *clip;
    const auto audio = standaloneEditorAudioClips(timeline);
    if (const TimelineClip* clip = findClip(audio, id))
        return *clip;
    return std::nullopt;
}

std::optional<QString> captionBackendUnavailableReason(const CaptionGenerationHooks& hooks)
{
    // The order decides which reason is shown: a missing backend address is reported before a
    // missing sign-in, and the general sentence is left for a user who has both and is still
    // refused.
    if (hooks.ai.canUseBackend())
        return std::nullopt;
    if (!hooks.ai.functionsBase())
        return sentence(7) + QLatin1Char(' ') + cloudProjectSetupHint();
    if (!hooks.ai.userID())
        return sentence(6);
    return QStringLiteral("Frambolt AI is not available for this account.");
}

CaptionAudioDescriptor
CaptionGenerationController::captionAudioDescriptor(const TimelineClip& clip) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // The namespace qualifier is needed: without it the name would find this member function,
    // which hides the free function.
    return frambolt::captionAudioDescriptor(m_editor.state().editorTimeline, clip,
                                            m_editor.timelineContext().services().media.exists);
}

std::int64_t
CaptionGenerationController::captionGenerationEstimatedTokenSpend(const TimelineClip& clip) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return frambolt::captionGenerationEstimatedTokenSpend(captionAudioDescriptor(clip));
}

bool CaptionGenerationController::mediaClipHasAudio(const TimelineClip& clip) const
{
    const LinkedAudioMedia& media = m_editor.timelineContext().services().media;
    // Applied linked or cleaned audio is enough, even if the clip's own file has no audio track.
    if (activeAppliedAudioClip(m_editor.state().editorTimeline, clip, media.exists))
        return true;
    // Without an existence check the file is taken to be there, but without a track check the clip
    // counts as silent.
    if (media.exists && !media.exists(clip.sourceURL))
        return false;
    return media.hasAudioTrack && media.hasAudioTrack(clip.sourceURL);
}

CaptionStyleSettings CaptionGenerationController::runCaptionStyle(const TimelineClip& clip,
                                                                  const QUuid& owner) const
{
    const EditorTimelineState& state = m_editor.state();
    const TimelineProject& timeline = state.editorTimeline;
    std::optional<ZelEditorState> look;
    // A screen clip that owns its captions takes the style from its own look, or from the
    // project's baseline if it has none. Camera and audio clips use only a look of their own;
    // otherwise the style is resolved from no look at all.
    if (clip.id == owner) {
        const TimelineClip* segment = screenTrackClip(timeline, owner);
        look = segment && segment->editorState ? std::optional(*segment->editorState)
                                               : state.currentProjectBaselineEditorState;
    } else if (const TimelineClip* camera = trackClip(timeline, TimelineTrackKind::camera, clip.id);
               camera && camera->editorState) {
        look = *camera->editorState;
    } else if (const TimelineClip* audio = trackClip(timeline, TimelineTrackKind::audio, clip.id);
               audio && audio->editorState) {
        look = *audio->editorState;
    }
    return resolvedCaptionStyle(look);
}

// --- badges ----------------------------------------------------------------------------

void CaptionGenerationController::upsertBadge(const TimelineClip& clip,
                                              const std::optional<QUuid>& owner, bool running)
{
    PreviewAITaskItem item;
    item.kind = PreviewAITaskKind::captions;
    // Built from kind, clip and owner, so removeBadge can work out the same id later without
    // having the item.
    item.id = previewAITaskID(item.kind, clip.id, owner);
    item.clipID = clip.id;
    item.ownerScreenClipID = owner;
    item.clipName = clip.name;
    // Uses the seconds of source audio, not the clip's length on the timeline: these are what gets
    // transcribed.
    item.estimatedDuration =
        estimatedPreviewAITaskDuration(captionAudioDescriptor(clip).sourceDuration);
    if (running)
        item.state = ai_task::Running{QDateTime::currentDateTime()};
    else
        item.state = ai_task::Queued{};
    upsertPreviewAITask(m_captionTasks.write()->previewAITaskItems, std::move(item));
}

void CaptionGenerationController::showTaskBadge(PreviewAITaskItem item)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    upsertPreviewAITask(m_captionTasks.write()->previewAITaskItems, std::move(item));
}

void CaptionGenerationController::removeTaskBadge(const QString& id)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    removePreviewAITask(m_captionTasks.write()->previewAITaskItems, id);
}

void CaptionGenerationController::removeBadge(const QUuid& clipID, const QUuid& owner)
{
    removePreviewAITask(m_captionTasks.write()->previewAITaskItems,
                        previewAITaskID(PreviewAITaskKind::captions, clipID, owner));
}

// --- queue -----------------------------------------------------------------------------

void CaptionGenerationController::enqueueCaptionGeneration(const TimelineClip& clip,
                                                           const QUuid& ownerScreenClipID)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // A clip being captioned now is not queued again, whichever owner is named. A waiting request
    // is a duplicate only if both clip and owner match. Neither case touches the messages on
    // screen.
    if (m_captionTasks.read().captionGenerationTargetClipID == clip.id)
        return;
    auto tasks = m_captionTasks.write();
    const QueuedCaptionGenerationRequest request{clip.id, ownerScreenClipID};
    if (m_queue.isWaiting(request))
        return;
    EditorChangeScope scope(m_editor);
    tasks->captionGenerationMessage.reset();
    tasks->captionGenerationErrorMessage.reset();
    // While a run is under way the request only gets a queued badge. It is taken up by
    // runNextQueuedCaptionGenerationRequestIfNeeded after the run ends.
    if (tasks->isGeneratingCaptions) {
        m_queue.enqueue(request);
        upsertBadge(clip, ownerScreenClipID, false);
        log(QStringLiteral("Caption generation queued for ") + clip.name);
        m_editor.announceStateChanged();
        return;
    }
    m_editor.announceStateChanged();
    generateCaptions(clip, ownerScreenClipID);
}

void CaptionGenerationController::runNextQueuedCaptionGenerationRequestIfNeeded()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (m_captionTasks.read().isGeneratingCaptions)
        return;
    auto tasks = m_captionTasks.write();
    EditorChangeScope scope(m_editor);
    // Takes requests until one can still be run. The clip is looked up anew, so a trim made while
    // it waited is included.
    while (const auto request = m_queue.takeNext()) {
        const auto clip = timelineClip(request->sourceClipID);
        if (clip && screenTrackClip(m_editor.state().editorTimeline, request->ownerScreenClipID)) {
            generateCaptions(*clip, request->ownerScreenClipID);
            return;
        }
        // Its clip or owner went while it waited.
        removeBadge(request->sourceClipID, request->ownerScreenClipID);
        m_editor.announceStateChanged();
    }
    // Reached only when no manual request is left to run, which gives manual requests precedence
    // over automatic ones.
    runNextQueuedAutoCaptionRequestIfNeeded();
}

void CaptionGenerationController::enqueueAutoCaptionRequests(const std::vector<QUuid>& ids,
                                                             bool startImmediately)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (ids.empty())
        return;
    {
        // The block ends this write access before the queue is started below, which opens its own.
        auto tasks = m_captionTasks.write();
        auto& queue = tasks->pendingAutoCaptionSourceClipIDs;
        // Keeps the order and drops repeats: with A waiting, adding A, B, B leaves A, B.
        for (const QUuid& id : ids)
            if (std::ranges::find(queue, id) == queue.end())
                queue.push_back(id);
    }
    if (startImmediately)
        runNextQueuedCaptionGenerationRequestIfNeeded();
}

void CaptionGenerationController::queueAutomaticCaptionsAndCleanup(
    const std::vector<QUuid>& captionIDs, const std::vector<QUuid>& cleanupIDs)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Captions start at once only if there is no clean-up to do. Otherwise they are just queued,
    // so that clean-up gets its turn first.
    enqueueAutoCaptionRequests(captionIDs, cleanupIDs.empty());
    if (cleanupIDs.empty())
        return;
    // False when no clean-up hook is set or when the hook reports that nothing was started. The
    // queued captions are then started here, as nothing else in this call would do it.
    const bool cleanupStarted = m_hooks.enqueueAutoAudioCleanupRequests &&
                                m_hooks.enqueueAutoAudioCleanupRequests(cleanupIDs);
    if (!cleanupStarted)
        runNextQueuedCaptionGenerationRequestIfNeeded();
}

void CaptionGenerationController::queueAutomaticWorkOfAppendedRecording(
    const EditorSession& session, const std::vector<QUuid>& appendedClipIDs)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Keeps only ids of clips that were appended, in the session's order: session ids A, B, C with
    // appended C, D leave C. The parameter is taken by value, so the session itself is not
    // changed.
    const auto appended = [&](std::vector<QUuid> ids) {
        std::erase_if(ids, [&](const QUuid& id) {
            return std::ranges::find(appendedClipIDs, id) == appendedClipIDs.end();
        });
        return ids;
    };
    queueAutomaticCaptionsAndCleanup(appended(session.autoCaptionSourceClipIDs),
                                     appended(session.autoCleanAudioSourceClipIDs));
}

void CaptionGenerationController::runNextQueuedAutoCaptionRequestIfNeeded()
{
    if (m_captionTasks.read().isGeneratingCaptions)
        return;
    auto tasks = m_captionTasks.write();
    auto& queue = tasks->pendingAutoCaptionSourceClipIDs;
    // Without a usable backend or with the token limit reached, the whole automatic queue is
    // dropped, not put off, and no error is shown.
    if (!m_hooks.ai.canUseBackend() || m_hooks.ai.tokenLimitReached()) {
        queue.clear();
        return;
    }
    const TimelineEditingContext& context = m_editor.timelineContext();
    while (!queue.empty()) {
        const QUuid id = queue.front();
        // Removed before it is examined, so an id that is skipped or cannot be resolved does not
        // come up again.
        queue.erase(queue.begin());
        // A clip that has captions is never captioned again automatically.
        if (!captionAnnotationsForAnyOwner(context, id).empty())
            continue;
        // Starting one run ends the loop; the remaining ids wait until that run is over.
        if (const auto request = resolveAutoCaptionRequest(id)) {
            generateCaptions(request->first, request->second);
            return;
        }
    }
}

std::optional<std::pair<TimelineClip, QUuid>>
CaptionGenerationController::resolveAutoCaptionRequest(const QUuid& id) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const TimelineProject& timeline = m_editor.state().editorTimeline;
    // Pairs a clip with the screen clip that will own its captions. A screen clip is its own
    // owner.
    if (const TimelineClip* clip = screenTrackClip(timeline, id)) {
        if (!mediaClipHasAudio(*clip))
            return std::nullopt;
        return std::pair{*clip, clip->id};
    }
    const TimelineTrack* screen = firstTrack(timeline, TimelineTrackKind::screen);
    const std::vector<TimelineClip> screenClips =
        screen ? screen->clips : std::vector<TimelineClip>{};
    const auto cameras = editorCameraClips(timeline);
    if (const TimelineClip* camera = findClip(cameras, id)) {
        // The found segment is checked against the camera clip's start. For a segment starting at
        // 10 s and lasting 5 s, starts from 10 to 15 s are accepted, both ends included and
        // widened by the tolerance.
        const TimelineClip* segment = screenSegment(*camera, screenClips);
        // The segment must contain the camera clip's start.
        if (!mediaClipHasAudio(*camera) || !segment ||
            camera->startTime < segment->startTime - kBoundaryTolerance ||
            camera->startTime > segment->startTime + segment->duration + kBoundaryTolerance)
            return std::nullopt;
        return std::pair{*camera, segment->id};
    }
    const auto audio = standaloneEditorAudioClips(timeline);
    if (const TimelineClip* clip = findClip(audio, id)) {
        // For standalone audio only the file's existence is checked, and an unset check lets the
        // clip through. It also needs a screen clip to own its captions.
        const auto& exists = m_editor.timelineContext().services().media.exists;
        if (exists && !exists(clip->sourceURL))
            return std::nullopt;
        const auto owner = captionOwnerScreenClip(m_editor.timelineContext(), *clip);
        if (!owner)
            return std::nullopt;
        return std::pair{*clip, owner->id};
    }
    return std::nullopt;
}

// --- the run ---------------------------------------------------------------------------

CaptionGenerationController::Run* CaptionGenerationController::activeRun(std::uint64_t id)
{
    // Null tells the caller that this run is over. Steps therefore keep the id across an
    // asynchronous call and not the pointer, which would dangle once endRun has destroyed the run.
    return m_queue.job(id);
}

void CaptionGenerationController::generateCaptions(const TimelineClip& clip,
                                                   const QUuid& ownerScreenClipID)
{
    // Both queue functions rely on this guard: at most one run exists at a time.
    if (m_captionTasks.read().isGeneratingCaptions)
        return;
    auto tasks = m_captionTasks.write();
    EditorChangeScope scope(m_editor);
    auto run = std::make_unique<Run>();
    run->clip = clip;
    run->owner = ownerScreenClipID;
    // Without the setting hook a caption holds 5 words.
    run->wordsPerCaption = m_hooks.captionWordsPerSegment ? m_hooks.captionWordsPerSegment() : 5;

    // Claimed now: a request made before the run carries on waits behind it.
    tasks->isGeneratingCaptions = true;
    tasks->captionGenerationTargetClipID = clip.id;
    tasks->captionGenerationMessage.reset();
    tasks->captionGenerationErrorMessage.reset();
    upsertBadge(clip, ownerScreenClipID, true);
    log(QStringLiteral("Caption generation started for %1 using %2 (%3 words per caption)")
            .arg(clip.name, kModel)
            .arg(run->wordsPerCaption));

    // Style, audio stretch, snapshot and cost are all taken at the same moment, so they describe
    // the same state of the clip. The snapshot includes the audio descriptor, so a switch of
    // linked or cleaned audio during the run can be noticed as well.
    run->style = runCaptionStyle(clip, ownerScreenClipID);
    run->audio = captionAudioDescriptor(clip);
    run->snapshot = captionGenerationClipSnapshot(clip, ownerScreenClipID, run->audio);
    run->estimatedTokens = frambolt::captionGenerationEstimatedTokenSpend(run->audio);
    // The queue owns the run from here on; only the id may be used afterwards.
    const std::uint64_t id = m_queue.start(std::move(run));
    m_editor.announceStateChanged();
    // Carries on from the event loop, after this call and its change scope have ended, so the
    // running state can be shown first. With this as context object, Qt drops the call if the
    // controller is destroyed.
    QTimer::singleShot(0, this, [this, id] { continueRun(id); });
}

void CaptionGenerationController::continueRun(std::uint64_t id)
{
    Run* run = activeRun(id);
    if (!run)
        return;
    // A user id made only of spaces counts as signed out.
    const auto user = m_hooks.ai.userID();
    if (!user || user->trimmed().isEmpty())
        return failRun(id, sentence(6));
    // A missing transcription hook is reported like a missing backend address, before any audio is
    // exported.
    if (!m_hooks.ai.functionsBase() || !m_hooks.transcribe)
        return failRun(id, sentence(7));
    // Without a usage hook there are no figures to check, so the export starts directly.
    if (!m_hooks.ai.refreshAIUsageSummary)
        return exportAudio(id);
    // The answer may come after the controller is gone. The guarded pointer becomes null then, and
    // the answer is ignored.
    QPointer<CaptionGenerationController> self(this);
    m_hooks.ai.refreshAIUsageSummary([self, id](std::int64_t used, std::int64_t limit) {
        Run* run = self ? self->activeRun(id) : nullptr;
        if (!run)
            return;
        // A run that uses up the limit exactly is let through: with 95000 used of 100000, an
        // estimate of 5000 passes and 5001 fails.
        if (limit < used + run->estimatedTokens) {
            return self->failRun(
                id, QStringLiteral("Monthly AI token limit reached (%1 / %2). Caption generation "
                                   "uses ~%3 tokens.")
                        .arg(FramboltAIUsageSummary::compactTokenCount(used),
                             FramboltAIUsageSummary::compactTokenCount(limit),
                             FramboltAIUsageSummary::compactTokenCount(run->estimatedTokens)));
        }
        self->exportAudio(id);
    });
}

void CaptionGenerationController::exportAudio(std::uint64_t id)
{
    Run* run = activeRun(id);
    if (!run)
        return;
    // All times are source seconds, so a sped-up clip exports the full stretch of its source. The
    // rate is applied later, when the captions are built.
    const AIAudioExportStretch stretch{run->audio.sourceURL, run->audio.sourceStartOffset,
                                       run->audio.sourceDuration};
    const AIAudioExportMessages messages{QString::fromLatin1(kCaptionGenerationErrorDomain),
                                         sentence(1), sentence(2)};
    // The exporter is a member: its answer never outlives this controller.
    m_exporter.exportAudioForRun(stretch, QStringLiteral("frambolt-captions"), messages,
                                 {[this, id] { return activeRun(id) != nullptr; },
                                  [this, id](const QString& message) { failRun(id, message); },
                                  [this, id](const QString& path) {
                                      // Stored before transcription starts: from now on the run is
                                      // responsible for the file, and endRun or the destructor
                                      // deletes it.
                                      activeRun(id)->audioPath = path;
                                      transcribe(id);
                                  }});
}

void CaptionGenerationController::transcribe(std::uint64_t id)
{
    Run* run = activeRun(id);
    if (!run)
        return;
    CaptionTranscriptionRequest request;
    // Needs a finished export, since audioPath is read without a check. exportAudio calls this
    // only after setting it.
    request.audioPath = *run->audioPath;
    // Unset hooks for instructions and dictionary simply send empty text.
    request.extraInstructions =
        m_hooks.captionGenerationInstructions ? m_hooks.captionGenerationInstructions() : QString();
    request.captionDictionary = m_hooks.captionDictionary ? m_hooks.captionDictionary() : QString();
    request.maxWordsPerCaptionSegment = run->wordsPerCaption;
    request.caller.functionsBaseURL = m_hooks.ai.functionsBase();
    request.caller.userID = m_hooks.ai.userID().value_or(QString());
    QPointer<CaptionGenerationController> self(this);
    // The run is looked up again because it may have ended while the service was working; a late
    // transcript is then thrown away.
    m_hooks.transcribe(request, [self, id](AIResult<GeminiCaptionTranscript> result) {
        if (!self || !self->activeRun(id))
            return;
        if (!result)
            return self->failRun(id, result.error().description());
        self->finishTranscription(id, *result);
    });
}

void CaptionGenerationController::finishTranscription(std::uint64_t id,
                                                      const GeminiCaptionTranscript& transcript)
{
    Run* run = activeRun(id);
    if (!run)
        return;
    // The estimate is what a run costs, recorded once the transcription succeeded.
    if (m_hooks.recordTranscriptionUsage)
        m_hooks.recordTranscriptionUsage(run->estimatedTokens);
    // The segments are copied into the function because it may run after the usage refresh, when
    // the transcript passed by reference may no longer exist.
    auto build = [self = QPointer<CaptionGenerationController>(this), id,
                  segments = transcript.segments] {
        Run* run = self ? self->activeRun(id) : nullptr;
        if (!run)
            return;
        const TimelineEditingContext& context = self->m_editor.timelineContext();
        const auto clip = self->timelineClip(run->snapshot.sourceClipID);
        // Three things must still hold: the clip exists, its owner is on the screen track, and
        // clip and audio match the snapshot from the start. If not, the caption times would belong
        // to an older trim, and the run fails without touching the timeline.
        const bool current =
            clip && screenTrackClip(self->m_editor.state().editorTimeline, run->owner) &&
            captionGenerationClipSnapshotsMatch(
                run->snapshot, captionGenerationClipSnapshot(*clip, run->owner,
                                                             self->captionAudioDescriptor(*clip)));
        if (!current)
            return self->failRun(id, sentence(9));
        TranscriptCaptionInputs inputs;
        inputs.sourceClip = run->clip;
        inputs.playbackRate = run->audio.playbackRate;
        inputs.style = run->style;
        inputs.layout = captionLayout(context);
        std::vector<EditorAnnotation> captions = captionAnnotationsFromTranscript(segments, inputs);
        // Checked before replacing, so a transcript without speech leaves the clip's existing
        // captions as they are.
        if (captions.empty())
            return self->failRun(id, sentence(5));
        const int count = static_cast<int>(captions.size());
        // The layers are written while the run still exists. succeedRun destroys it, so nothing
        // may use run after that call.
        self->replaceCaptionAnnotations(std::move(captions), run->clip.id, run->owner);
        self->succeedRun(id, count);
    };
    if (!m_hooks.ai.refreshAIUsageSummary)
        return build();
    // The figures are ignored here. The refresh brings the shown usage up to date after the
    // recorded spend, and the captions are built once it has answered.
    m_hooks.ai.refreshAIUsageSummary([build](std::int64_t, std::int64_t) { build(); });
}

void CaptionGenerationController::failRun(std::uint64_t id, const QString& message)
{
    Run* run = activeRun(id);
    if (!run)
        return;
    // Opened before endRun clears the running flag, so the message, the badge and the flag change
    // together, and the next request starts only when the scope ends.
    EditorChangeScope scope(m_editor);
    auto tasks = m_captionTasks.write();
    // Message and error exclude each other: whichever is set, the other is cleared. The other
    // functions that report a result keep to this as well.
    tasks->captionGenerationMessage.reset();
    tasks->captionGenerationErrorMessage = message;
    // Logged before endRun, which destroys the run and with it the clip name.
    log(QStringLiteral("Caption generation failed for %1 with %2: %3")
            .arg(run->clip.name, kModel, message));
    endRun();
}

void CaptionGenerationController::succeedRun(std::uint64_t id, int captionCount)
{
    Run* run = activeRun(id);
    if (!run)
        return;
    EditorChangeScope scope(m_editor);
    auto tasks = m_captionTasks.write();
    // Replaces the outcome of an earlier run, whose error is cleared next.
    tasks->captionGenerationMessage =
        QStringLiteral("Generated %1 captions with %2").arg(captionCount).arg(kModel);
    tasks->captionGenerationErrorMessage.reset();
    log(QStringLiteral("Caption generation finished for %1 with %2: %3 captions")
            .arg(run->clip.name, kModel)
            .arg(captionCount));
    endRun();
}

void CaptionGenerationController::endRun()
{
    // Inside the caller's scope: when it ends, the observer of the running flag starts the
    // next waiting request.
    std::unique_ptr<Run> run = m_queue.finish();
    auto tasks = m_captionTasks.write();
    // The run is held locally until this function returns, so its clip, owner and path are still
    // readable although the queue has let go of it.
    removeBadge(run->clip.id, run->owner);
    tasks->isGeneratingCaptions = false;
    tasks->captionGenerationTargetClipID.reset();
    // Empty if the run ended before its export finished; then there is nothing to delete.
    if (run->audioPath)
        QFile::remove(*run->audioPath);
    m_editor.announceStateChanged();
}

// --- caption layers --------------------------------------------------------------------

void CaptionGenerationController::commitCaptionLayerChange(CaptionLayerChange change)
{
    TimelineEditingContext& context = m_editor.timelineContext();
    // The live list follows the segment's stored look: no look step of its own.
    EditorStateTracker::ProgrammaticApply programmatic(context.tracker());
    EditorChangeScope scope(m_editor);
    // Without new live annotations the list being edited stays as it is, and only the timeline is
    // committed.
    if (change.liveAnnotations)
        assignLiveAnnotations(context, std::move(*change.liveAnnotations));
    // One timeline step and one save; the save writes the new live list.
    m_editor.commitTimeline(std::move(change.timeline));
}

void CaptionGenerationController::replaceCaptionAnnotations(std::vector<EditorAnnotation> captions,
                                                            const QUuid& sourceClipID,
                                                            const QUuid& ownerScreenClipID)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    auto change = replacedCaptionLayers(m_editor.timelineContext(), std::move(captions),
                                        sourceClipID, ownerScreenClipID);
    // No change means no commit, so no empty undo step and no needless save.
    if (change)
        commitCaptionLayerChange(std::move(*change));
}

void CaptionGenerationController::removeCaptionsFromAllOwners(const QUuid& sourceClipID)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Keeps the commit and the message in one change, so observers do not see the layers gone
    // before the message is there.
    EditorChangeScope scope(m_editor);
    auto tasks = m_captionTasks.write();
    auto change = removedCaptionLayersFromAllOwners(m_editor.timelineContext(), sourceClipID);
    // Nothing was found to remove: the timeline is left alone and the user gets an error instead
    // of a confirmation.
    if (!change) {
        tasks->captionGenerationMessage.reset();
        tasks->captionGenerationErrorMessage =
            QStringLiteral("Frambolt could not find captions for this audio clip.");
        m_editor.announceStateChanged();
        return;
    }
    commitCaptionLayerChange(std::move(*change));
    tasks->captionGenerationMessage = QStringLiteral("Removed captions");
    tasks->captionGenerationErrorMessage.reset();
    m_editor.announceStateChanged();
}

void CaptionGenerationController::refuseCaptionGeneration(const QString& error)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Shows a refusal decided elsewhere. It does not touch the queue or a run under way.
    const EditorChangeScope scope(m_editor);
    auto tasks = m_captionTasks.write();
    tasks->captionGenerationErrorMessage = error;
    tasks->captionGenerationMessage.reset();
    m_editor.announceStateChanged();
}

void CaptionGenerationController::setCaptionWordsPerSegment(int words)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Only the setting is stored. A run under way keeps the count it took at its start, and
    // existing captions are not split anew.
    if (m_hooks.setCaptionWordsPerSegment)
        m_hooks.setCaptionWordsPerSegment(words);
    m_editor.announceStateChanged();
}

void CaptionGenerationController::removeCaptions(const QUuid& sourceClipID,
                                                 const QUuid& ownerScreenClipID)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const EditorChangeScope scope(m_editor);
    // An empty list means that the old captions for this clip and owner are replaced by none, so
    // removal shares the undo and save path of a finished run.
    replaceCaptionAnnotations({}, sourceClipID, ownerScreenClipID);
    auto tasks = m_captionTasks.write();
    tasks->captionGenerationMessage = QStringLiteral("Removed captions");
    tasks->captionGenerationErrorMessage.reset();
    m_editor.announceStateChanged();
}

} // namespace frambolt
