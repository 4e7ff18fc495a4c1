#pragma once

// Quick recordings placed on the timeline: a camera recording (with its microphone file) fitted
// into the layer it was started over, an audio recording fitted into the timeline, and the
// toast that tells why one was not placed.
//
// Thread contract: main thread only.

#include "capture/audio/audio_only_capture_service.h"
#include "editor/editor_commit_port.h"
#include "editor/model/recording/placed_camera_recording.h"
#include "editor/timeline/timeline_links.h"

#include <functional>
#include <optional>

namespace frambolt {

class TimelineRecordingsController : public RecordedClipPlacement {
public:
    explicit TimelineRecordingsController(EditorCommitPort& editor) : m_editor(editor) {}

    // A camera recording started at `timelineStartTime`, fitted into the layer there, with
    // the microphone file aligned by `separateMicAudioTimelineOffset` (camera start minus
    // microphone start): one undo step for both clips, saved once. None when nothing was
    // placed (a file that is no movie, or no layer, which a toast says).
    std::optional<PlacedCameraRecording>
    appendRecordedCameraClip(const QUrl& url, double duration, double timelineStartTime,
                             const std::optional<AudioOnlyRecordingArtifact>& separateMicAudio,
                             double separateMicAudioTimelineOffset) override;
    // An audio recording fitted into the timeline from `timelineStartTime`: one undo step,
    // selected, saved. None for a file that is no sound file.
    std::optional<QUuid> appendRecordedStandaloneAudioClip(const QUrl& url, double duration,
                                                           double timelineStartTime) override;
    // The toast of the timeline's recordings (unset: none shown).
    void
    setTimelineRecordingToast(std::function<void(const QString& message, double seconds)> toast)
    {
        m_timelineRecordingToast = std::move(toast);
    }
    void showTimelineRecordingToast(const QString& message, double seconds) const override;

private:
    TimelineEditingContext& context() const { return m_editor.timelineContext(); }

    EditorCommitPort& m_editor;
    std::function<void(const QString&, double)> m_timelineRecordingToast;
};

} // namespace frambolt
