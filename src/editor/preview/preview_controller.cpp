/*
 * Turns the editor's preview commands into calls on the playback and tells the editor what
 * changed. Toggling and scrubbing share one pattern: open a change scope, call the playback,
 * announce the change. The geometry update and the two export steps announce nothing themselves.
 * The constructor builds the playback first and the transition preview after it, because the
 * second is wired to the first.
 */
#include "editor/preview/preview_controller.h"

#include "editor/preview/frame_snapshot_publisher.h"
#include "editor/preview/preview_transition_player.h"
#include "core/main_thread_check.h"

#include <cmath>

namespace frambolt {

PreviewController::PreviewController(EditorCommitPort& editor, Writers writers,
                                     PreviewPlaybackOptions options, QObject* parent)
    : QObject(parent), m_editor(editor), m_writers(std::move(writers)),
      m_frameSnapshots(std::make_unique<FrameSnapshotPublisher>(editor))
{
    // A prepared opener wins over a plain player factory, and FFmpeg players are used when neither
    // is given. This must be settled before `options` is moved into the playback below.
    std::unique_ptr<PreviewMediaPlayerOpener> transitionPlayers =
        options.preparedPlayerOpener ? options.preparedPlayerOpener()
        : options.playerFactory      ? immediatePreviewPlayerOpener(options.playerFactory)
                                     : ffmpegPreviewPlayerOpener();
    const bool preparesPlayersBeforeCuts = options.preparesPlayersBeforeCuts;
    m_playback = std::make_unique<PreviewPlayback>(
        m_editor.state(), m_writers.playback, m_writers.loadedSources, m_editor.timelineContext(),
        m_editor.settings(), std::move(options));
    // The clock moves the playhead on its own: what shows the time follows, the rest of the
    // editor only when the tick changed more than the time.
    connect(m_playback.get(), &PreviewPlayback::playheadMoved, this,
            [this] { m_editor.announcePlaybackTimeChanged(); });
    // Needs m_playback to exist: the transition preview is registered with it and reports new
    // frames through its signal.
    createSceneTransitionPreview(std::move(transitionPlayers));
    m_sceneTransitionPreview->setPreparesPlayersBeforeCuts(preparesPlayersBeforeCuts);
}

PreviewController::~PreviewController()
{
    // The playback was given a plain pointer to the transition preview, so it has to go while that
    // object is still alive.
    m_playback.reset();
}

void PreviewController::togglePlayback()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const EditorChangeScope scope(m_editor);
    m_playback->togglePlayback();
    m_editor.announceStateChanged();
}

void PreviewController::beginTimelineScrub()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const EditorChangeScope scope(m_editor);
    m_playback->beginScrub();
    m_editor.announceStateChanged(EditorChange::playhead);
}

void PreviewController::scrubTimeline(double time)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const EditorChangeScope scope(m_editor);
    m_playback->scrubTo(time);
    // Only the time is announced for each step of a drag; its beginning and end announce the wider
    // playhead change.
    m_editor.announceStateChanged(EditorChange::time);
}

void PreviewController::endTimelineScrub()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const EditorChangeScope scope(m_editor);
    m_playback->endScrub();
    m_editor.announceStateChanged(EditorChange::playhead);
}

void PreviewController::updateLivePreviewGeometry(QSizeF stageSize, QRectF mediaRect,
                                                  QSizeF canvasBoundsSize)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Geometry only: no undo step, no save, no change signal (the stage would redraw itself).
    if (stageSize.width() <= 1 || stageSize.height() <= 1)
        return;
    auto geometry = m_writers.livePreview.write();
    // A bounds size or media rectangle of 1 point or less on either side leaves the last stored
    // value in place.
    if (canvasBoundsSize.width() > 1 && canvasBoundsSize.height() > 1)
        geometry->livePreviewCanvasBoundsSize = canvasBoundsSize;
    // Compared with the stored size, not the previous call: a stored width of 800 stays at 800.4
    // and is replaced at 800.6, so small drifts count once they add up to more than half a point.
    if (std::abs(stageSize.width() - geometry->livePreviewStageSize.width()) > 0.5 ||
        std::abs(stageSize.height() - geometry->livePreviewStageSize.height()) > 0.5)
        geometry->livePreviewStageSize = stageSize;
    if (mediaRect.width() > 1 && mediaRect.height() > 1)
        geometry->livePreviewMediaRect = mediaRect;
}

void PreviewController::suspendForExportIsolation()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    auto playback = m_writers.playback.write();
    m_playback->clearFastPathSnapshot();
    // Toggling while paused would start the players, hence the check.
    if (playback->isPlaybackActive)
        m_playback->togglePlayback(); // pauses the players
    // Ends a scrub under way as well, together with its note that playback ran before it.
    playback->isPlaybackActive = false;
    playback->isScrubbingTimeline = false;
    playback->wasPlayingBeforeScrub = false;
    m_playback->stopPlaybackTimer();
}

// Nothing records whether playback ran before the export, so the preview comes back stopped. The
// flags are cleared before the media is synchronised.
void PreviewController::restoreAfterExportIsolation()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    auto playback = m_writers.playback.write();
    playback->isPlaybackActive = false;
    playback->isScrubbingTimeline = false;
    playback->wasPlayingBeforeScrub = false;
    m_playback->stopPlaybackTimer();
    m_playback->clearFastPathSnapshot();
    m_playback->synchronizeScreenMediaForCurrentTime(true);
}

} // namespace frambolt
