/*
 * Takes one clip at a time through a chain of asynchronous steps: cleanAudio claims the run,
 * continueRun checks account and tokens, exportAudio and sendAudio produce and send the file, and
 * applyCleanedAudio puts the result on the timeline. The steps pass on a run id instead of a
 * pointer, and activeRun turns it back into the run or null, so a late answer finds nothing to act
 * on. Success and failure both finish in endRun, which frees the claim. The claim is
 * isCleaningAudio with audioCleaningTargetClipID in the editor state, which the enqueue methods
 * read to choose between starting and waiting.
 */
#include "editor/audio/audio_cleanup_controller.h"

#include "editor/editor_change_observers.h"
#include "cloud/ai_usage_summary.h"
#include "cloud/cloud_project_setup_hint.h"
#include "editor/model/audio/cleaned_audio.h"
#include "editor/model/timeline/linked_audio_preference.h"
#include "editor/captions/caption_audio_estimates.h"
#include "editor/model/captions/preview_ai_task_list.h"
#include "editor/editing_context/timeline_editing_context.h"
#include "core/main_thread_check.h"
#include "project/file_system.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace frambolt {

namespace {

const QString kCleanupMissingAudio = QStringLiteral("This clip has no audio track to clean.");
const QString kCleanupPreparationFailure =
    QStringLiteral("Frambolt could not prepare the audio for Cleanvoice.");

// Codes other than 10 and 11 give a null string, so audioCleaningError then carries the code
// without a sentence.
QString cleanupSentence(int code)
{
    switch (code) {
    case 10: return QStringLiteral("Sign in to Frambolt to clean audio with Frambolt AI.");
    case 11: return QStringLiteral("Frambolt AI audio cleanup is not configured for this build.");
    default: return {};
    }
}

// The values are matched by position, so their order must follow the field order of
// CleanvoiceEstimateSwitches.
CleanvoiceEstimateSwitches cleanupEstimateSwitches(const CleanvoiceEditOptions& o)
{
    return {o.normalizeAudioLevels, o.applyStudioSound, o.removeBackgroundNoise, o.keepMusic,
            o.removeLongSilences,   o.removeStutters,   o.removeFillerSounds};
}

// Fallback for an unset soundsFolder hook. It has the hook's result type, a local path or a
// sentence, so sendAudio can treat both alike.
std::expected<QString, QString> userCleanedSoundsFolder()
{
    const auto folder = FileSystem::framboltMediaDirectory(FramboltMediaFolder::sounds);
    if (!folder)
        return std::unexpected(folder.error().description());
    return folder->toLocalFile();
}

} // namespace

FeatureError audioCleaningError(int code)
{
    return FeatureError{QString::fromLatin1(kAudioCleaningErrorDomain), code,
                        cleanupSentence(code)};
}

// The run under way: what it took when it started.
struct AudioCleanupController::Run {
    // A copy, so the later steps still have the clip's id and name after the timeline has changed
    // or lost it.
    TimelineClip clip;
    // Fixed at the start: the token check in continueRun and the usage recorded in
    // applyCleanedAudio use the same number even if the switches change meanwhile.
    std::int64_t estimatedTokens = 0;
    CleanvoiceEditOptions options;
    // Empty until the export has delivered its file.
    std::optional<QString> exportedPath; // deleted when the run ends
    QString destinationPath;
};

AudioCleanupController::AudioCleanupController(EditorCommitPort& editor,
                                               EditorStateWriter<AudioCleanupTaskState> tasks,
                                               AudioCleanupEditorLinks links, QObject* parent)
    : QObject(parent), m_editor(editor), m_cleanupTasks(std::move(tasks)),
      m_links(std::move(links)),
      m_queue([this]() -> auto& { return m_cleanupTasks.write()->pendingAudioCleanupClipIDs; })
{
    // This hook is how the queue moves on after a run; endRun itself starts nothing.
    m_editor.observerHooks().runNextQueuedAudioCleanupRequestIfNeeded = [this] {
        runNextQueuedAudioCleanupRequestIfNeeded();
    };
}

AudioCleanupController::~AudioCleanupController()
{
    // endRun will not happen for a run cut off here, so its exported file has to be deleted now.
    if (const Run* run = m_queue.current(); run && run->exportedPath)
        QFile::remove(*run->exportedPath);
}

void AudioCleanupController::log(const QString& line) const
{
    if (m_hooks.appendLog)
        m_hooks.appendLog(QStringLiteral("Editor: ") + line);
}

QDateTime AudioCleanupController::now() const
{
    return m_hooks.now ? m_hooks.now() : QDateTime::currentDateTime();
}

// --- what the section shows ------------------------------------------------------------

bool AudioCleanupController::canCleanAudio(const TimelineClip& clip) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return frambolt::canCleanAudio(m_editor.state().editorTimeline, clip,
                                   m_editor.timelineContext().services().media);
}

bool AudioCleanupController::playsCleanedAudio(const TimelineClip& clip) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return frambolt::playsCleanedAudio(m_editor.state().editorTimeline, clip,
                                       m_editor.timelineContext().services().media.exists);
}

double AudioCleanupController::cleanvoiceEstimatedDuration(const TimelineClip& clip) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return frambolt::cleanvoiceEstimatedDuration(
        m_editor.state().editorTimeline, clip, m_editor.timelineContext().services().media.exists);
}

std::int64_t AudioCleanupController::cleanvoiceEstimatedTokenSpend(const TimelineClip& clip) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Uses the switches as they are now, so the figure can differ from the estimate held by a run
    // already under way.
    const CleanvoiceEditOptions options =
        m_hooks.cleanvoiceOptions ? m_hooks.cleanvoiceOptions() : CleanvoiceEditOptions{};
    return frambolt::cleanvoiceEstimatedTokenSpend(cleanvoiceEstimatedDuration(clip),
                                                   cleanupEstimateSwitches(options));
}

bool AudioCleanupController::canUseFramboltAIBackend() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_hooks.ai.canUseBackend();
}

// The checks go from the broadest cause to the narrowest: with neither a functions base nor a
// user, the configuration sentence is given, since signing in alone would not help.
std::optional<QString> AudioCleanupController::backendUnavailableReason() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (canUseFramboltAIBackend())
        return std::nullopt;
    if (!m_hooks.ai.functionsBase())
        return cleanupSentence(11) + QLatin1Char(' ') + cloudProjectSetupHint();
    if (!m_hooks.ai.userID())
        return cleanupSentence(10);
    // Reached when a functions base and a user both exist but canUseBackend still says no.
    return QStringLiteral("Frambolt AI is not available for this account.");
}

CleanvoiceEditOptions AudioCleanupController::cleanvoiceOptions() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_hooks.cleanvoiceOptions ? m_hooks.cleanvoiceOptions() : CleanvoiceEditOptions{};
}

void AudioCleanupController::setCleanvoiceOptions(const CleanvoiceEditOptions& options)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (m_hooks.setCleanvoiceOptions)
        m_hooks.setCleanvoiceOptions(options);
    m_editor.announceStateChanged(); // the estimates follow the switches
}

// --- badges ----------------------------------------------------------------------------

void AudioCleanupController::upsertBadge(const TimelineClip& clip, bool running)
{
    PreviewAITaskItem item;
    item.kind = PreviewAITaskKind::cleanAudio;
    // The id is built from the task kind and the clip id only, so the running badge has the same
    // id as the queued one before it, and removeBadge can rebuild it without the clip.
    item.id = previewAITaskID(item.kind, clip.id, std::nullopt);
    item.clipID = clip.id;
    item.clipName = clip.name;
    item.estimatedDuration = estimatedPreviewAITaskDuration(cleanvoiceEstimatedDuration(clip));
    if (running)
        item.state = ai_task::Running{QDateTime::currentDateTime()};
    else
        item.state = ai_task::Queued{};
    m_links.captions.showTaskBadge(std::move(item));
}

void AudioCleanupController::removeBadge(const QUuid& clipID)
{
    m_links.captions.removeTaskBadge(
        previewAITaskID(PreviewAITaskKind::cleanAudio, clipID, std::nullopt));
}

void AudioCleanupController::clearMessages()
{
    auto tasks = m_cleanupTasks.write();
    tasks->audioCleaningMessage.reset();
    tasks->audioCleaningErrorMessage.reset();
}

// --- queue -----------------------------------------------------------------------------

void AudioCleanupController::enqueueAudioCleanup(const TimelineClip& clip)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Tested before the messages are cleared, so asking again for the same clip leaves the shown
    // state as it was.
    if (m_cleanupTasks.read().audioCleaningTargetClipID == clip.id || m_queue.isWaiting(clip.id))
        return;
    auto tasks = m_cleanupTasks.write();
    EditorChangeScope scope(m_editor);
    clearMessages();
    // The waiting list holds only the id; the clip is looked up again when its turn comes, so
    // edits made while it waits are taken into account.
    if (tasks->isCleaningAudio) {
        m_queue.enqueue(clip.id);
        upsertBadge(clip, false);
        log(QStringLiteral("Cleanvoice cleanup queued for ") + clip.name);
        m_editor.announceStateChanged();
        return;
    }
    cleanAudio(clip);
}

// With nothing running, the list A, A, B starts A, skips the second A through the seen list, and
// queues B because A's claim is already set.
bool AudioCleanupController::enqueueAutoAudioCleanupRequests(const std::vector<QUuid>& ids)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (ids.empty())
        return false;
    // Automatic requests stop here when the limit is reached, whereas a request from
    // enqueueAudioCleanup gets as far as continueRun and fails with a message.
    if (!canUseFramboltAIBackend() || m_hooks.ai.tokenLimitReached())
        return false;
    EditorChangeScope scope(m_editor);
    auto tasks = m_cleanupTasks.write();
    // The run is claimed at once, so the flag already tells whether later clips must wait.
    bool result = false;
    std::vector<QUuid> seen;
    for (const QUuid& id : ids) {
        if (std::ranges::find(seen, id) != seen.end())
            continue;
        seen.push_back(id);
        const auto clip = timelineClipForAIProcessing(m_editor.state().editorTimeline, id);
        if (!clip || !canCleanAudio(*clip))
            continue;
        // Set before the duplicate test, so a clip that already runs or waits also counts towards
        // a true result.
        result = true;
        if (tasks->audioCleaningTargetClipID == id || m_queue.isWaiting(id))
            continue;
        clearMessages();
        if (tasks->isCleaningAudio) {
            m_queue.enqueue(id);
            upsertBadge(*clip, false);
            log(QStringLiteral("Cleanvoice cleanup queued for ") + clip->name);
        } else {
            cleanAudio(*clip);
        }
    }
    m_editor.announceStateChanged();
    return result;
}

void AudioCleanupController::runNextQueuedAudioCleanupRequestIfNeeded()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (m_cleanupTasks.read().isCleaningAudio)
        return;
    auto tasks = m_cleanupTasks.write();
    EditorChangeScope scope(m_editor);
    // Takes ids until one can be cleaned. With X deleted and Y and Z intact, X loses its badge, Y
    // starts and the method returns, leaving Z in the queue.
    while (const auto id = m_queue.takeNext()) {
        const auto clip = timelineClipForAIProcessing(m_editor.state().editorTimeline, *id);
        if (clip && canCleanAudio(*clip)) {
            cleanAudio(*clip);
            return;
        }
        // Its clip went, or lost its sound, while it waited.
        removeBadge(*id);
        m_editor.announceStateChanged();
    }
    // Reached only when no waiting clip could be started, including when the queue was empty from
    // the outset. The return above keeps captions from being started here while a clean-up has
    // just begun.
    m_links.captions.runNextQueuedCaptionGenerationRequestIfNeeded();
}

// --- the run ---------------------------------------------------------------------------

AudioCleanupController::Run* AudioCleanupController::activeRun(std::uint64_t id)
{
    // Null unless the id belongs to the run under way. Each asynchronous step asks again, because
    // the run may have ended since the step was scheduled.
    return m_queue.job(id);
}

void AudioCleanupController::cleanAudio(const TimelineClip& clip)
{
    // Both enqueue methods and the queue loop test this flag themselves; the guard here keeps a
    // second claim from overwriting the first.
    if (m_cleanupTasks.read().isCleaningAudio)
        return;
    auto tasks = m_cleanupTasks.write();
    EditorChangeScope scope(m_editor);
    auto run = std::make_unique<Run>();
    run->clip = clip;
    run->options =
        m_hooks.cleanvoiceOptions ? m_hooks.cleanvoiceOptions() : CleanvoiceEditOptions{};
    run->estimatedTokens = cleanvoiceEstimatedTokenSpend(clip);
    // Claimed now: a request made before the run carries on waits behind it.
    tasks->isCleaningAudio = true;
    tasks->audioCleaningTargetClipID = clip.id;
    clearMessages();
    // Takes the place of the queued badge if the clip had been waiting.
    upsertBadge(clip, true);
    log(QStringLiteral("Cleanvoice cleanup started for ") + clip.name);
    const std::uint64_t id = m_queue.start(std::move(run));
    m_editor.announceStateChanged();
    // Waiting for the next turn means an early failure, such as being signed out, cannot end the
    // run while enqueueAutoAudioCleanupRequests is still going through its list. With this object
    // as the context, the timer does not fire once the controller is destroyed.
    QTimer::singleShot(0, this, [this, id] { continueRun(id); });
}

void AudioCleanupController::continueRun(std::uint64_t id)
{
    if (!activeRun(id))
        return;
    const auto user = m_hooks.ai.userID();
    // A user ID of nothing but spaces counts as signed out.
    if (!user || user->trimmed().isEmpty())
        return failRun(id, cleanupSentence(10));
    if (!m_hooks.ai.functionsBase() || !m_hooks.cleanAudio)
        return failRun(id, cleanupSentence(11));
    // Without a usage source there is nothing to compare the estimate with, so the run goes on
    // without a token check.
    if (!m_hooks.ai.refreshAIUsageSummary)
        return exportAudio(id);
    // The answer may come after the controller is gone, so the callback holds a guarded pointer
    // that turns null instead of a plain this.
    QPointer<AudioCleanupController> self(this);
    m_hooks.ai.refreshAIUsageSummary([self, id](std::int64_t used, std::int64_t limit) {
        Run* run = self ? self->activeRun(id) : nullptr;
        if (!run)
            return;
        // Reaching the limit exactly is allowed. With a limit of 100000 and 95000 used, an
        // estimate of 5000 passes and one of 5001 fails.
        if (limit < used + run->estimatedTokens)
            return self->failRun(
                id, QStringLiteral("Monthly AI token limit reached (%1 / %2). Audio cleanup uses "
                                   "~%3 tokens.")
                        .arg(FramboltAIUsageSummary::compactTokenCount(used),
                             FramboltAIUsageSummary::compactTokenCount(limit),
                             FramboltAIUsageSummary::compactTokenCount(run->estimatedTokens)));
        self->exportAudio(id);
    });
}

void AudioCleanupController::exportAudio(std::uint64_t id)
{
    Run* run = activeRun(id);
    if (!run)
        return;
    // The sound is worked out from the timeline as it stands now, not as it was at the claim,
    // using the run's copy of the clip.
    const TimelineProject& timeline = m_editor.state().editorTimeline;
    const auto& exists = m_editor.timelineContext().services().media.exists;
    const CaptionAudioDescriptor audio = captionAudioDescriptor(timeline, run->clip, exists);
    // Limits the export to the part of the source described for this clip, given by its start
    // offset and duration.
    const AIAudioExportStretch stretch{audio.sourceURL, audio.sourceStartOffset,
                                       audio.sourceDuration};
    const AIAudioExportMessages messages{QString::fromLatin1(kAudioCleaningErrorDomain),
                                         kCleanupMissingAudio, kCleanupPreparationFailure};
    // The three callbacks tell whether the run still exists, report a failure and take the
    // finished file's path.
    m_exporter.exportAudioForRun(stretch, QStringLiteral("frambolt-cleanvoice"), messages,
                                 {[this, id] { return activeRun(id) != nullptr; },
                                  [this, id](const QString& message) { failRun(id, message); },
                                  [this, id](const QString& path) {
                                      // Stored before sendAudio, which reads the path from the
                                      // run. From here on, endRun or the destructor deletes the
                                      // file through this field.
                                      activeRun(id)->exportedPath = path;
                                      sendAudio(id);
                                  }});
}

void AudioCleanupController::sendAudio(std::uint64_t id)
{
    Run* run = activeRun(id);
    if (!run)
        return;
    // A folder error ends the run before anything is sent.
    const auto folder = m_hooks.soundsFolder ? m_hooks.soundsFolder() : userCleanedSoundsFolder();
    if (!folder)
        return failRun(id, folder.error());
    run->destinationPath = cleanedAudioDestinationPath(*folder, run->clip, now());
    AudioCleanupRequest request;
    // Requires that exportAudio has stored the path, as its success callback does just before
    // calling this method.
    request.sourcePath = *run->exportedPath;
    request.destinationPath = run->destinationPath;
    // The switches taken at the start, matching the estimate, rather than the current ones.
    request.options = run->options;
    request.caller.functionsBaseURL = m_hooks.ai.functionsBase();
    request.caller.userID = m_hooks.ai.userID().value_or(QString());
    QPointer<AudioCleanupController> self(this);
    m_hooks.cleanAudio(request, [self, id](AIResult<QString> result) {
        if (!self || !self->activeRun(id))
            return;
        if (!result)
            return self->failRun(id, result.error().description());
        // Goes on with the path the client reports, not with the requested destinationPath.
        self->applyCleanedAudio(id, *result);
    });
}

void AudioCleanupController::applyCleanedAudio(std::uint64_t id, const QString& cleanedPath)
{
    Run* run = activeRun(id);
    if (!run)
        return;
    // The estimate is what a run costs, recorded once the cleaned audio arrived.
    if (m_hooks.recordAudioCleanupUsage)
        m_hooks.recordAudioCleanupUsage(run->estimatedTokens);
    // Called only to have the usage summary refreshed after the recording; the figures it answers
    // with are not needed here.
    if (m_hooks.ai.refreshAIUsageSummary)
        m_hooks.ai.refreshAIUsageSummary([](std::int64_t, std::int64_t) {});
    const QUrl cleaned = FileSystem::standardizedFileURL(QUrl::fromLocalFile(cleanedPath));
    const QString fileName = QFileInfo(cleanedPath).fileName();
    TimelineEditingContext& context = m_editor.timelineContext();
    // Applied to the current timeline by clip id, so edits made during the run are kept.
    const auto changed =
        timelineWithCleanedAudio(m_editor.state().editorTimeline, cleaned, run->clip.id,
                                 context.services().media.exists, now());
    // Failing deletes only the exported file; the cleaned one stays, as the message promises.
    if (!changed)
        return failRun(id, QStringLiteral("The clip was removed while its audio was cleaned; the "
                                          "cleaned audio is kept in the media library as %1.")
                               .arg(fileName));
    // Keeps the commit, the message and the end of the run in one change scope.
    EditorChangeScope scope(m_editor);
    m_editor.commitTimeline(*changed); // one undo step, one save
    m_links.waveforms.ensureTimelineWaveformLoaded(cleaned);
    auto tasks = m_cleanupTasks.write();
    tasks->audioCleaningMessage = QStringLiteral("Cleaned audio with Frambolt AI");
    tasks->audioCleaningErrorMessage.reset();
    log(QStringLiteral("Frambolt AI audio cleanup finished for %1: %2")
            .arg(run->clip.name, fileName));
    // Must come last, because it destroys the run that the pointer above refers to.
    endRun();
}

void AudioCleanupController::failRun(std::uint64_t id, const QString& message)
{
    Run* run = activeRun(id);
    // Makes a second failure report for the same run do nothing, so endRun is not called without a
    // run.
    if (!run)
        return;
    EditorChangeScope scope(m_editor);
    auto tasks = m_cleanupTasks.write();
    tasks->audioCleaningMessage.reset();
    tasks->audioCleaningErrorMessage = message;
    // Reads the clip's name while the run still exists; endRun destroys it.
    log(QStringLiteral("Frambolt AI audio cleanup failed for %1: %2").arg(run->clip.name, message));
    endRun();
}

void AudioCleanupController::endRun()
{
    // Inside the caller's scope: when it ends, the observer of the running flag starts the
    // next waiting request.
    std::unique_ptr<Run> run = m_queue.finish();
    auto tasks = m_cleanupTasks.write();
    // The run has left the queue but is still owned by this local variable, so its clip and path
    // can be read until the method returns.
    removeBadge(run->clip.id);
    tasks->isCleaningAudio = false;
    // Cleared together with the flag; a leftover id would make enqueueAudioCleanup ignore a new
    // request for this clip.
    tasks->audioCleaningTargetClipID.reset();
    // Unset when the run failed before its export was finished.
    if (run->exportedPath)
        QFile::remove(*run->exportedPath);
    m_editor.announceStateChanged();
}

} // namespace frambolt
