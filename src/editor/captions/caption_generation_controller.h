#pragma once

// Word-timed captions for a clip's speech, one run at a time per editor window: the user's
// requests wait in first-in, first-out order, automatic requests of new recordings after
// them. A run exports the clip's audio off the main thread, sends it to the cloud
// transcription function, records the token usage, turns the transcript into caption layers
// in the owner segment's caption style and replaces the clip's old captions with them as one
// undo step and one save. Progress shows as a badge over the preview; the outcome as the
// caption status or error text and a log line.
//
// Without a signed-in user or a configured cloud project nothing is exported or sent; the
// run says which is missing.
//
// The run is claimed when it is asked for (the flag and the badge are set at once), so that a
// second request in the same event-loop turn waits in the queue instead of being lost.
//
// Thread contract: main thread only. The app's services answer through callbacks on the main
// thread; an answer that arrives after the editor closed is dropped and its file deleted.

#include "cloud/ai/ai_access.h"
#include "cloud/ai/transcription_client.h"
#include "core/feature_error.h"
#include "editor/model/ai_jobs/ai_task_queue.h"
#include "editor/ai_jobs/ai_audio_export.h"
#include "editor/captions/caption_audio_estimates.h"
#include "editor/captions/caption_generation_snapshot.h"
#include "editor/captions/caption_layers.h"
#include "editor/captions/captions_links.h"
#include "editor/editor_commit_port.h"
#include "editor/editor_state_writer.h"
#include "project/editor_session.h"
#include "render/caption_style.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace frambolt {

inline constexpr const char* kCaptionGenerationErrorDomain = "FramboltCaptionGeneration";
inline constexpr const char* kFramboltAIModelName = "Frambolt AI";

// The sentence of an error code of the caption domain (1…7 and 9; 5 and 8 take their figures
// through captionGenerationError).
FeatureError captionGenerationError(int code);

// What the app model offers the captions: the AI access port (account, cloud configuration,
// usage), preferences, the transcription client and the log. Unset hooks read as signed out,
// not configured, no usage and the defaults.
struct CaptionGenerationHooks {
    std::function<void(const QString&)> appendLog;
    std::function<int()> captionWordsPerSegment;
    std::function<QString()> captionDictionary;
    std::function<void(const QString&)> setCaptionDictionary;
    std::function<void(int)> setCaptionWordsPerSegment;
    // "Frambolt AI" or "Gemini 3 Flash", after the app's transcription model; unset: the first.
    std::function<QString()> captionGenerationModelName;
    // The caption prompt with the dictionary's terms, as the app model resolves it.
    std::function<QString()> captionGenerationInstructions;
    AIAccess ai;
    std::function<void(std::int64_t tokens)> recordTranscriptionUsage;
    // Queues automatic audio clean-up of the clips; true when a clean-up started (its runner
    // starts the caption queue once its own queue is empty). Unset: no clean-up.
    std::function<bool(const std::vector<QUuid>&)> enqueueAutoAudioCleanupRequests;
    // Sends the exported audio to the transcription function; its backend client adds the ID
    // token.
    std::function<void(CaptionTranscriptionRequest, AICallback<GeminiCaptionTranscript>)>
        transcribe;
};

class CaptionGenerationController : public QObject, public CaptionQueueAndBadges {
public:
    CaptionGenerationController(EditorCommitPort& editor, EditorStateWriter<CaptionTaskState> tasks,
                                QObject* parent = nullptr);
    // Drops the run under way and deletes its audio file.
    ~CaptionGenerationController() override;

    void setHooks(CaptionGenerationHooks hooks) { m_hooks = std::move(hooks); }
    const CaptionGenerationHooks& hooks() const { return m_hooks; }

    // --- the user's requests ---
    // Runs at once when nothing runs, else waits (once per clip and owner) with a queued
    // badge; a clip being captioned right now is not asked again.
    void enqueueCaptionGeneration(const TimelineClip& clip, const QUuid& ownerScreenClipID);
    // Starts the next waiting request (its clip's current value) unless a run is under way;
    // requests whose clip or owner is gone are dropped; then the automatic requests. The
    // editor's observers run it through their hook, which this sets.
    void runNextQueuedCaptionGenerationRequestIfNeeded() override;
    // The preview's AI task badges of the other AI runs (audio clean-up's): shown or updated by
    // ID, and removed.
    void showTaskBadge(PreviewAITaskItem item) override;
    void removeTaskBadge(const QString& id) override;
    // A request the pane cannot make (no owner segment, no clip): the card shows `error`.
    void refuseCaptionGeneration(const QString& error);
    // The caption card's words-per-caption setting, stored through the hooks.
    void setCaptionWordsPerSegment(int words);

    // --- automatic captions of new recordings ---
    // Queues the IDs (once each); with `startImmediately` the queue is asked to run.
    void enqueueAutoCaptionRequests(const std::vector<QUuid>& ids, bool startImmediately);
    // New recordings' automatic work (start-up, an appended recording, a lane recording):
    // captions queued, then clean-up; with clean-up asked for, captions wait until its queue
    // has drained, so that they are made from the cleaned audio.
    void queueAutomaticCaptionsAndCleanup(const std::vector<QUuid>& captionIDs,
                                          const std::vector<QUuid>& cleanupIDs);
    // The same for a recording appended to the open project, limited to the clips of it the
    // append put on the timeline, so a session delivered twice queues nothing again.
    void queueAutomaticWorkOfAppendedRecording(const EditorSession& session,
                                               const std::vector<QUuid>& appendedClipIDs);
    // The clip and owner an automatic request captions: a screen clip with sound (its own
    // owner), a camera clip with sound inside a segment, an audio clip whose file exists and
    // that has one owner segment.
    std::optional<std::pair<TimelineClip, QUuid>> resolveAutoCaptionRequest(const QUuid& id) const;

    // --- caption layers ---
    // Replaces the source's captions in one owner segment (an empty list removes them): one
    // undo step, one save. Nothing when the owner is not on the screen track.
    void replaceCaptionAnnotations(std::vector<EditorAnnotation> captions,
                                   const QUuid& sourceClipID, const QUuid& ownerScreenClipID);
    // Removes the source's captions from every owner segment: one undo step, one save, and the
    // status "Removed captions"; an error text when no segment holds any.
    void removeCaptionsFromAllOwners(const QUuid& sourceClipID);
    // Removes the source's captions from one owner segment: one undo step, one save, and the
    // status "Removed captions".
    void removeCaptions(const QUuid& sourceClipID, const QUuid& ownerScreenClipID);

    // --- what the cards show ---
    CaptionAudioDescriptor captionAudioDescriptor(const TimelineClip& clip) const;
    std::int64_t captionGenerationEstimatedTokenSpend(const TimelineClip& clip) const;
    // A screen, camera or standalone audio clip with that ID.
    std::optional<TimelineClip> timelineClip(const QUuid& aiProcessingClipID) const;

private:
    struct Run;

    void runNextQueuedAutoCaptionRequestIfNeeded();
    // Claims the run at once and carries it on from the next event-loop turn.
    void generateCaptions(const TimelineClip& clip, const QUuid& ownerScreenClipID);
    void continueRun(std::uint64_t id);
    void exportAudio(std::uint64_t id);
    void transcribe(std::uint64_t id);
    void finishTranscription(std::uint64_t id, const GeminiCaptionTranscript& transcript);
    void failRun(std::uint64_t id, const QString& message);
    void succeedRun(std::uint64_t id, int captionCount);
    void endRun();
    // The run with that number, when it is still the one under way.
    Run* activeRun(std::uint64_t id);

    bool mediaClipHasAudio(const TimelineClip& clip) const;
    CaptionStyleSettings runCaptionStyle(const TimelineClip& clip, const QUuid& owner) const;
    void upsertBadge(const TimelineClip& clip, const std::optional<QUuid>& owner, bool running);
    void removeBadge(const QUuid& clipID, const QUuid& owner);
    void commitCaptionLayerChange(CaptionLayerChange change);
    void log(const QString& line) const;

    EditorCommitPort& m_editor;
    EditorStateWriter<CaptionTaskState> m_captionTasks;
    CaptionGenerationHooks m_hooks;
    AIAudioExporter m_exporter;
    // The user's waiting requests (kept in the editor state, where the pane reads them) and
    // the run under way.
    AITaskQueue<QueuedCaptionGenerationRequest, Run> m_queue;
};

} // namespace frambolt
