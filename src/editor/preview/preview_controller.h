#pragma once

// The live preview of one editor window: its playback (the clock, the players following the
// playhead and the mixed sound), the frame snapshot every frame is drawn from, the
// scene-transition player and stills, the playhead scrub,
// the stage geometry the canvas measures against, and the clip rates and zoom timing the
// preview plays with.
//
// The observed playback flags and stage geometry live in the editor's state
// (state().playback, state().livePreview), written only by the preview's commands; the
// players, the clock and the transition preview are this controller's. Each command runs in
// a change scope and announces the change; the clock moving the playhead announces it too.
//
// Thread contract: main thread only.

#include "editor/editor_commit_port.h"
#include "editor/preview/editor_performance_monitor.h"
#include "editor/preview/preview_playback.h"

#include <QObject>
#include <QRectF>
#include <QSizeF>

#include <memory>

namespace frambolt {

class FrameSnapshotPublisher;
class SceneTransitionPreview;

class PreviewController : public QObject, public PlaybackToggle {
    Q_OBJECT
public:
    // The groups the preview writes: the play and scrub flags, what its players have loaded,
    // the stage's geometry.
    struct Writers {
        EditorStateWriter<PlaybackState> playback;
        EditorStateWriter<LoadedSourceState> loadedSources;
        EditorStateWriter<LivePreviewGeometryState> livePreview;
    };

    PreviewController(EditorCommitPort& editor, Writers writers, PreviewPlaybackOptions options,
                      QObject* parent = nullptr);
    // Stops the players before the transition preview goes.
    ~PreviewController() override;

    // The clock, the players and the mixed sound.
    PreviewPlayback& playback() { return *m_playback; }
    // The one frame snapshot the stage and its overlays draw from (the core invalidates it on
    // each change of the timeline or the look).
    FrameSnapshotPublisher& frameSnapshots() { return *m_frameSnapshots; }
    // The transition's player and the stills of the incoming scene.
    SceneTransitionPreview& sceneTransitionPreview() { return *m_sceneTransitionPreview; }
    // The frames-per-second indicator's counts and the preview quality preference.
    EditorPerformanceMonitor& performanceMonitor() { return m_performanceMonitor; }

    // Space and the play control: starts or pauses the live preview.
    void togglePlayback() override;
    // The playhead drag on the timeline ruler: playback pauses while it lasts and resumes
    // afterwards when it ran before.
    void beginTimelineScrub();
    void scrubTimeline(double time);
    void endTimelineScrub();
    // Records the live stage's geometry (points): ignored while the stage is 1 point or less;
    // the stage size only when it moved more than 0.5 point. No undo step, no save, no signal.
    void updateLivePreviewGeometry(QSizeF stageSize, QRectF mediaRect, QSizeF canvasBoundsSize);

    // The inspector's rate controls: a new rate keeps the source the clip shows and changes its
    // length; the clips after it follow. No undo entry of its own.
    void applyZoomPlaybackRateToScreenClip(const QUuid& clipID, double playbackRate,
                                           bool shouldAutosave);
    void applyPlaybackRateToCameraClip(const QUuid& clipID, double playbackRate,
                                       bool shouldAutosave);
    // The zoom inspector's "Animation Timing": the working timing, and the selected keyframe's.
    ZoomAnimationTiming zoomAnimationTiming() const;
    void setZoomAnimationTiming(ZoomAnimationTiming timing);

    // The live preview silenced while an export runs (the clock stopped, playing and scrubbing
    // ended), and its media synchronised again afterwards. Steps of the editor's export
    // isolation: the caller holds the change scope and announces the change.
    void suspendForExportIsolation();
    void restoreAfterExportIsolation();

private:
    void createSceneTransitionPreview(std::unique_ptr<PreviewMediaPlayerOpener> players);

    EditorCommitPort& m_editor;
    Writers m_writers; // before the playback and transition preview, which write through it
    EditorPerformanceMonitor m_performanceMonitor;
    std::unique_ptr<FrameSnapshotPublisher> m_frameSnapshots;
    std::unique_ptr<SceneTransitionPreview> m_sceneTransitionPreview;
    std::unique_ptr<PreviewPlayback> m_playback; // last: stops its players first
};

} // namespace frambolt
