#pragma once

// AI audio clean-up of a clip's sound, one run at a time per editor window with a first-in,
// first-out queue behind it. A run exports the audio the clip plays off the main thread, sends
// it to the cloud clean-up function with the app's seven clean-up switches, records the token
// usage, writes the cleaned file into the media library's Sounds folder and makes the clip play
// it: one timeline change through the commit core, so one undo step and one save. Progress
// shows as a badge over the preview; the outcome as the clean-up message or error and a log
// line. When its queue runs dry the caption queue is started, so automatic captions are made
// from the cleaned sound.
//
// The run is claimed when it is asked for, so that a second request in the same event-loop
// turn waits in the queue instead of being lost. A clip deleted while it is cleaned gets no
// undo step: the run fails and names the cleaned file it kept in the library.
//
// Thread contract: main thread only. The app's services answer through callbacks on the main
// thread; an answer that arrives after the editor closed is dropped and its file deleted.

#include "cloud/ai/ai_access.h"
#include "cloud/ai/audio_cleanup_client.h"
#include "core/feature_error.h"
#include "editor/model/ai_jobs/ai_task_queue.h"
#include "editor/ai_jobs/ai_audio_export.h"
#include "editor/captions/captions_links.h"
#include "editor/editor_commit_port.h"
#include "editor/editor_state_writer.h"
#include "editor/timeline/timeline_links.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace frambolt {

inline constexpr const char* kAudioCleaningErrorDomain = "FramboltAudioCleaning";

// The sentences of codes 10 (signed out) and 11 (no cloud project) of the clean-up domain.
FeatureError audioCleaningError(int code);

// What the app model offers the clean-up: the AI access port (account, cloud configuration,
// usage), the switches, the clean-up client and the log. Unset hooks read as signed out, not
// configured, no usage and the default switches.
struct AudioCleanupHooks {
    std::function<void(const QString&)> appendLog;
    AIAccess ai;
    std::function<void(std::int64_t tokens)> recordAudioCleanupUsage;
    std::function<CleanvoiceEditOptions()> cleanvoiceOptions;
    // Stores the switches (the app keeps "Keep music" paired with "Remove background noise").
    std::function<void(const CleanvoiceEditOptions&)> setCleanvoiceOptions;
    // Sends the exported audio to the clean-up function; its backend client adds the ID token.
    std::function<void(AudioCleanupRequest, AICallback<QString>)> cleanAudio;
    // The media library's Sounds folder, created when missing; unset: the user's library.
    std::function<std::expected<QString, QString>()> soundsFolder;
    // The time cleaned files are named after; unset: now.
    std::function<QDateTime()> now;
};

// What the controller reaches in the editor besides the commit port: caption generation's
// queue and the preview's AI task badges, and the timeline's waveforms.
struct AudioCleanupEditorLinks {
    CaptionQueueAndBadges& captions;
    TimelineWaveformRequests& waveforms;
};

class AudioCleanupController : public QObject {
public:
    AudioCleanupController(EditorCommitPort& editor, EditorStateWriter<AudioCleanupTaskState> tasks,
                           AudioCleanupEditorLinks links, QObject* parent = nullptr);
    // Drops the run under way and deletes its exported file.
    ~AudioCleanupController() override;

    void setHooks(AudioCleanupHooks hooks) { m_hooks = std::move(hooks); }
    const AudioCleanupHooks& hooks() const { return m_hooks; }

    // The clean-up button: runs at once when nothing runs, else waits once with a queued badge.
    // A clip being cleaned or already waiting is not asked again.
    void enqueueAudioCleanup(const TimelineClip& clip);
    // New recordings' clean-up: the eligible clips of the list (once each) start or wait in
    // list order. True when any of them now runs or waits; false when signed out, over the
    // token limit or nothing was eligible, with nothing changed.
    bool enqueueAutoAudioCleanupRequests(const std::vector<QUuid>& ids);
    // Starts the next waiting clip (as the timeline holds it now) unless a run is under way;
    // clips gone or no longer cleanable are dropped with their badge. An empty queue hands
    // over to the caption queue.
    void runNextQueuedAudioCleanupRequestIfNeeded();

    // --- what the clean-up section shows ---
    bool canCleanAudio(const TimelineClip& clip) const;
    // The audio playing for the clip is cleaned audio.
    bool playsCleanedAudio(const TimelineClip& clip) const;
    // The clean-up's token estimate and the seconds of audio it sends.
    std::int64_t cleanvoiceEstimatedTokenSpend(const TimelineClip& clip) const;
    double cleanvoiceEstimatedDuration(const TimelineClip& clip) const;
    // Signed in and configured; the section's button needs it.
    bool canUseFramboltAIBackend() const;
    // Why the backend cannot be used, for the disabled button: a cloud project is needed (the
    // local default mode), else sign-in; none when it can be used.
    std::optional<QString> backendUnavailableReason() const;
    CleanvoiceEditOptions cleanvoiceOptions() const;
    void setCleanvoiceOptions(const CleanvoiceEditOptions& options);

private:
    struct Run;

    // Claims the run at once and carries it on from the next event-loop turn.
    void cleanAudio(const TimelineClip& clip);
    void continueRun(std::uint64_t id);
    void exportAudio(std::uint64_t id);
    void sendAudio(std::uint64_t id);
    void applyCleanedAudio(std::uint64_t id, const QString& cleanedPath);
    void failRun(std::uint64_t id, const QString& message);
    void endRun();
    Run* activeRun(std::uint64_t id);

    void upsertBadge(const TimelineClip& clip, bool running);
    void removeBadge(const QUuid& clipID);
    void clearMessages();
    void log(const QString& line) const;
    QDateTime now() const;

    EditorCommitPort& m_editor;
    EditorStateWriter<AudioCleanupTaskState> m_cleanupTasks;
    AudioCleanupEditorLinks m_links;
    AudioCleanupHooks m_hooks;
    AIAudioExporter m_exporter;
    // The waiting clips (kept in the editor state, where the pane reads them) and the run
    // under way.
    AITaskQueue<QUuid, Run> m_queue;
};

} // namespace frambolt
