#pragma once

// Recording the microphone or the camera straight into a timeline lane: the lane's record
// button, the permissions it asks for, the devices kept prepared between recordings, and the
// finished file placed at the playhead of the start.
//
// The observed state is the editor's TimelineQuickRecordingState (state().quickRecording),
// written only here; the lane recorder (made on first use) and the window's hooks are this
// controller's. Placing a finished file is the timeline's, reached through `Placement`.
//
// Thread contract: main thread only; the recorder drives the devices on its capture worker
// and reports back on the main thread.

#include "core/video_export_format.h"
#include "editor/editor_change_observers.h"
#include "editor/editor_commit_port.h"
#include "editor/editor_state_writer.h"
#include "editor/model/recording/placed_camera_recording.h"
#include "editor/recording/timeline_lane_recorder.h"
#include "editor/timeline/timeline_links.h"
#include "capture/audio/audio_only_capture_service.h"
#include "platform/permission_types.h"

#include <QDateTime>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace frambolt {

class CameraSource;

class LaneRecordingController {
public:
    // What the lane recordings reach outside the editor; set by the window.
    struct TimelineQuickRecordingHooks {
        // Asks for access to the camera or microphone (main thread); unset: the desktop's
        // capability probes.
        std::function<PermissionState(TimelineQuickRecordingKind device)> requestPermission;
        std::function<void()> showPermissionSetupGuide;
        std::function<void(const QString& line)> appendLog; // lines start with "Editor: "
        std::function<VideoExportFormat()> videoFormat;     // unset: MP4
        // A placed recording's clip for automatic captions and sound clean-up; unset: none.
        std::function<void(const QUuid& clipID)> queueForCaptionsAndCleanup;
        // The camera the lane records (unset: the process's shared V4L2 camera source).
        std::shared_ptr<CameraSource> camera;
    };
    // How a finished recording reaches the timeline, and the waveform of a placed sound file
    // loaded.
    struct Placement {
        RecordedClipPlacement& clips;
        TimelineWaveformRequests& waveforms;
    };
    // `captureSources`: the application's microphone and camera choices; unset: none.
    LaneRecordingController(EditorCommitPort& editor,
                            EditorStateWriter<TimelineQuickRecordingState> quickRecording,
                            std::function<EditorCaptureSourceChoice()> captureSources,
                            Placement placement);
    ~LaneRecordingController();

    void setTimelineQuickRecordingHooks(TimelineQuickRecordingHooks hooks);
    // A recording of this kind can start with the recording bar's switches and the timeline.
    bool canStartTimelineQuickRecording(TimelineQuickRecordingKind kind) const;
    // The lane's record button: stops the lane's own recording, else starts one of its kind.
    // Returns at once; the devices are driven on the capture worker and the clip is placed
    // at the playhead of the start once the stop has finished the file.
    void handleTimelineQuickRecordButton(TimelineQuickRecordingKind kind);
    void startTimelineQuickRecording(TimelineQuickRecordingKind kind);
    // `finished` runs on the main thread once the stop is over (also when none ran).
    void stopTimelineQuickRecording(std::function<void()> finished = {});
    // The recording bar's camera or microphone changed: a lane recording whose source was
    // switched off stops (and is placed); otherwise the devices are prepared again.
    void handleTimelineQuickRecordingSourceStateChanged();
    // Keeps the recording bar's devices open between lane recordings, or closes them.
    void refreshTimelineQuickRecordingPreparedSources();

private:
    TimelineLaneRecorder& laneRecorder();
    EditorCaptureSourceChoice captureSourceChoice() const;
    void appendQuickRecordingLog(const QString& text) const;
    void showQuickRecordingToast(const QString& message) const;
    bool ensureTimelineQuickRecordingPermissions(TimelineQuickRecordingKind kind);
    void finishTimelineQuickRecordingStart(TimelineQuickRecordingKind kind, double startTime,
                                           const TimelineLaneStartOutcome& outcome);
    void finishTimelineQuickRecordingStop(TimelineQuickRecordingKind kind, double startTime,
                                          bool micAudioStarted,
                                          std::optional<QDateTime> micAudioStartReference,
                                          std::optional<QDateTime> cameraStartReference,
                                          const TimelineLaneStopOutcome& outcome);
    void resetTimelineQuickRecordingState();

    EditorCommitPort& m_editor;
    EditorStateWriter<TimelineQuickRecordingState> m_quickRecording;
    std::function<EditorCaptureSourceChoice()> m_captureSources;
    Placement m_placement;
    TimelineQuickRecordingHooks m_quickRecordingHooks;
    // Last: made on first use; destroyed first, before anything its reports reach.
    std::unique_ptr<TimelineLaneRecorder> m_laneRecorder;
};

} // namespace frambolt
