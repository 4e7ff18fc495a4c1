// TimelineRecordingsController: placing lane recordings on the timeline.

#include "editor/timeline/timeline_recordings_controller.h"

#include "editor/timeline/audio_split.h"
#include "editor/clips/camera_track_commit.h"
#include "editor/model/timeline/editor_timeline.h"
#include "editor/model/workspace/editor_toast.h"
#include "editor/clips/screen_track_commit.h"
#include "editor/timeline/timeline_recording_placement.h"
#include "editor/editing_context/timeline_selection.h"
#include "core/main_thread_check.h"
#include "project/timeline_queries.h"

#include <algorithm>

namespace frambolt {

namespace {

// About 4.2 ms, in seconds: the slack given to the lookup of the layer under the recording's
// start.
constexpr double kLayerLookupTolerance = 1.0 / 240.0;

} // namespace

void TimelineRecordingsController::showTimelineRecordingToast(const QString& message,
                                                              double seconds) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (m_timelineRecordingToast)
        m_timelineRecordingToast(message, seconds);
}

// Everything up to the microphone clip only reads the timeline and computes, and each refusal
// returns in that part, so a rejected recording leaves no undo entry. After that the change scope
// opens and the tracks are written.
std::optional<PlacedCameraRecording> TimelineRecordingsController::appendRecordedCameraClip(
    const QUrl& url, double duration, double timelineStartTime,
    const std::optional<AudioOnlyRecordingArtifact>& separateMicAudio,
    double separateMicAudioTimelineOffset)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // toLocalFile yields nothing for a URL that is not a local file, so the rebuilt URL is refused
    // by the extension check. Normalizing turns "/a/b/../c.mov" into "/a/c.mov".
    const QUrl file = QUrl::fromLocalFile(url.toLocalFile()).adjusted(QUrl::NormalizePathSegments);
    if (!isPlaceableCameraRecordingURL(file))
        return std::nullopt;
    const std::vector<const TimelineClip*> layers =
        currentScreenTrackClips(m_editor.state().editorTimeline);
    if (layers.empty()) {
        showTimelineRecordingToast(QStringLiteral("Camera recording needs a layer"),
                                   kEditorToastSeconds);
        return std::nullopt;
    }
    const std::vector<TimelineClip> segments = editorScreenClips(m_editor.state().editorTimeline);
    // The layer under the start wins, then the selected screen clip, then the first layer of the
    // track. That last choice relies on the check for empty layers above.
    std::optional<TimelineClip> target;
    if (const TimelineClip* atStart =
            timelineClipAt(timelineStartTime, segments, kLayerLookupTolerance))
        target = *atStart;
    else if (auto selected = context().selectedScreenClip())
        target = std::move(selected);
    else
        target = *layers.front();
    TimelineClip camera =
        recordedTimelineClip(file, fittedCameraRecordingRange(timelineStartTime, duration,
                                                              target->startTime, target->duration));
    std::vector<TimelineClip> layerClips;
    for (const TimelineClip* layer : layers)
        layerClips.push_back(*layer);
    // No result keeps the fitted clip. This has to come before the microphone is placed, which
    // takes its start and length from the camera clip as it finally stands.
    if (auto constrained = constrainedCameraClip(camera, layerClips))
        camera = std::move(*constrained);

    std::optional<TimelineClip> microphone;
    // A microphone file with another extension, or with too little sound left, is dropped without
    // stopping the camera clip; the returned placement then has no microphone id.
    if (separateMicAudio) {
        const QUrl audioFile = QUrl::fromLocalFile(separateMicAudio->url.toLocalFile())
                                   .adjusted(QUrl::NormalizePathSegments);
        if (isPlaceableAudioRecordingURL(audioFile)) {
            const double length = usableRecordedAudioLength(audioFile, separateMicAudio->duration);
            if (const auto placed = microphonePlacement(camera.startTime, camera.duration, length,
                                                        separateMicAudioTimelineOffset)) {
                microphone = recordedTimelineClip(audioFile, {placed->start, placed->duration},
                                                  context().currentEditorState());
                microphone->sourceStartOffset = placed->sourceStartOffset;
            }
        }
    }

    const EditorChangeScope scope(m_editor);
    // Pushed once and before either track changes, so a single undo takes back both clips.
    pushTimelineUndoEntry(context());
    std::vector<TimelineClip> cameraClips = editorCameraClips(m_editor.state().editorTimeline);
    cameraClips.push_back(camera);
    frambolt::applyCameraTrackClips(context(), std::move(cameraClips), false);
    if (microphone) {
        // Read after the camera track was applied, so the list holds whatever that call left in
        // the timeline.
        std::vector<TimelineClip> audioClips =
            standaloneEditorAudioClips(m_editor.state().editorTimeline);
        audioClips.push_back(*microphone);
        applyStandaloneAudioTrackClips(context(), std::move(audioClips), false);
    }
    context().setPlaybackTime(camera.startTime, true);
    frambolt::selectTimelineClip(context(), selection::Camera{camera.id}, false);
    // The track and selection calls above pass false; the save runs here, once, when both clips,
    // the playhead and the selection are in place.
    context().runSaveChain();
    m_editor.timelineEditDidChange();
    return PlacedCameraRecording{camera.id,
                                 microphone ? std::optional(microphone->id) : std::nullopt};
}

std::optional<QUuid>
TimelineRecordingsController::appendRecordedStandaloneAudioClip(const QUrl& url, double duration,
                                                                double timelineStartTime)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const QUrl file = QUrl::fromLocalFile(url.toLocalFile()).adjusted(QUrl::NormalizePathSegments);
    if (!isPlaceableAudioRecordingURL(file))
        return std::nullopt;
    // The recorded length gives way to the media's own length when that is longer, and the result
    // is cut to the room left: 5 s of sound started at 8 s on a 10 s timeline gets 2 s.
    const TimelinePlacedRange range = fittedAudioRecordingRange(
        timelineStartTime, usableRecordedAudioLength(file, duration), context().timelineDuration());
    TimelineClip clip = recordedTimelineClip(file, range, context().currentEditorState());
    const EditorChangeScope scope(m_editor);
    pushTimelineUndoEntry(context());
    std::vector<TimelineClip> audioClips =
        standaloneEditorAudioClips(m_editor.state().editorTimeline);
    audioClips.push_back(clip);
    // This call and the selection pass true, and no save chain is run here, unlike in the camera
    // method.
    applyStandaloneAudioTrackClips(context(), std::move(audioClips), true);
    frambolt::selectTimelineClip(context(), selection::Audio{clip.id}, true);
    m_editor.timelineEditDidChange();
    return clip.id;
}

} // namespace frambolt
