#include "editor/preview/preview_playback.h"

#include "editor/model/preview/playback_debug_metrics.h"
#include "editor/model/preview/preview_audio_model.h"
#include "editor/preview/preview_playback_play_on.h"
#include "editor/model/preview/preview_playback_rules.h"
#include "editor/preview/preview_transition_stills.h"
#include "editor/model/timeline/timeline_rebase.h"
#include "core/main_thread_check.h"
#include "project/timeline_queries.h"
#include "render/compositor/frame_plan.h"
#include "render/transitions/scene_transition_model.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace frambolt {

bool PreviewPlayback::canUsePlaybackSyncFastPath(bool forceSeek) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (forceSeek || !m_state.playback.isPlaybackActive || m_state.playback.isScrubbingTimeline)
        return false;
    if (!m_fastPath || m_state.currentScreenClipID != m_fastPath->screenClipID ||
        m_state.loadedSources.loadedMainSourceIdentity != m_fastPath->sourceIdentity)
        return false;
    const double t = m_state.playbackTime;
    const double margin = kPlayheadLookupTolerance;
    if (t < m_fastPath->screenStartTime + margin || t >= m_fastPath->screenEndTime - margin ||
        t >= m_fastPath->cameraBoundaryTime - margin || t >= m_fastPath->audioBoundaryTime - margin)
        return false;
    if (sceneTransitionsEnabled() && m_fastPath->sceneTransitionPreloadStartTime &&
        m_fastPath->sceneTransitionEndTime &&
        t >= *m_fastPath->sceneTransitionPreloadStartTime - margin)
        return t > *m_fastPath->sceneTransitionEndTime + margin;
    // Entering the lead before a cut, the next clip's player is prepared.
    if (m_fastPath->cutPreloadStartTime && t >= *m_fastPath->cutPreloadStartTime - margin)
        return false;
    return true;
}

double PreviewPlayback::nextCameraPlaybackBoundary(double time) const
{
    double next = std::numeric_limits<double>::infinity();
    for (const TimelineClip& clip : editorCameraClips(m_state.editorTimeline)) {
        for (const double edge : {clip.startTime, clip.startTime + previewClipLength(clip)})
            if (edge > time + kPlayheadLookupTolerance)
                next = std::min(next, edge);
    }
    return next;
}

std::optional<std::pair<double, double>>
PreviewPlayback::sceneTransitionFastPathWindow(const TimelineClip& clip,
                                               const ZelEditorState& state) const
{
    if (!sceneTransitionsEnabled())
        return std::nullopt;
    const auto transition = configuredScreenSceneTransition(
        clip, state, *screenTrackClips(),
        [this](const TimelineClip& c) { return m_context.screenClipEditorState(c); });
    if (!transition)
        return std::nullopt;
    return std::pair{transition->transitionStartTime - kPreviewPreloadLead,
                     transition->transitionStartTime + transition->transitionDuration};
}

void PreviewPlayback::updatePlaybackSyncFastPathSnapshot(const TimelineClip& active,
                                                         const QString& sourceIdentity)
{
    PlaybackSyncFastPathSnapshot snapshot;
    snapshot.screenClipID = active.id;
    snapshot.screenStartTime = active.startTime;
    snapshot.screenEndTime = active.startTime + previewClipLength(active);
    snapshot.sourceIdentity = sourceIdentity;
    snapshot.cameraBoundaryTime = nextCameraPlaybackBoundary(m_state.playbackTime);
    if (PreviewMediaPlayer* sound = audioPlayer()) {
        const double length = sound->duration();
        if (std::isfinite(length) && length > 0)
            snapshot.audioBoundaryTime = length;
    }
    if (const auto window =
            sceneTransitionFastPathWindow(active, m_context.screenClipEditorState(active))) {
        snapshot.sceneTransitionPreloadStartTime = window->first;
        snapshot.sceneTransitionEndTime = window->second;
    } else if (m_options.preparesPlayersBeforeCuts) {
        // Once the playhead is past it, this synchronisation has had the player prepared. The
        // list is held while the clip found in it is read.
        const SharedClips clips = screenTrackClips();
        if (const TimelineClip* next = previewCutIntoAnotherPlayer(active, *clips)) {
            const double preload = next->startTime - kPreviewCutPreloadLead;
            if (m_state.playbackTime < preload - kPlayheadLookupTolerance)
                snapshot.cutPreloadStartTime = preload;
        }
    }
    m_fastPath = snapshot;
}

void PreviewPlayback::recordSync(double start, bool forceSeek)
{
    const double duration = clockNow() - start;
    if (!std::isfinite(duration) || duration < 0)
        return;
    m_timings.playbackSyncTotal += duration;
    m_timings.playbackSyncMax = std::max(m_timings.playbackSyncMax, duration);
    ++m_timings.playbackSyncCount;
    if (forceSeek)
        ++m_timings.playbackSyncForcedCount;
    if (PlaybackDebugMetrics::isEnabled())
        PlaybackDebugMetrics::recordSync(duration, forceSeek);
}

void PreviewPlayback::clearPlayersWithoutScreenClip()
{
    auto loaded = m_loadedSources.write();
    m_fastPath.reset();
    m_cutIntoAnotherPlayerAt.reset();
    m_context.setCurrentScreenClipID(std::nullopt);
    m_mainSourceMapping.reset();
    loaded->loadedMainSourceIdentity.reset();
    if (m_videoPlayer)
        m_videoPlayer->pause();
    m_sceneTransitions->clearSceneTransitionVideoPlayer();
    dropCameraPlayer();
    m_mix->cancelPendingPreviewAudioBuild();
    m_mix->resetPreviewAudioPlayback(true);
    loaded->lastMainSeekClipID.reset();
    loaded->lastCameraSeekClipID.reset();
    loaded->lastMainSeekTime = kNeverSeekedTime;
    loaded->lastCameraSeekTime = kNeverSeekedTime;
    loaded->lastAudioSeekTime = kNeverSeekedTime;
}

void PreviewPlayback::synchronizeScreenMediaForCurrentTime(bool forceSeek)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const double start = clockNow();
    if (canUsePlaybackSyncFastPath(forceSeek)) {
        recordSync(start, forceSeek);
        return;
    }
    // Each lookup is made once while the timeline stays as it is; applying another segment's
    // look may change it, and the lookups start afresh after that.
    std::optional<SyncLookupScope> lookups(std::in_place, *this);
    const auto active = screenClipAtPlayhead();
    if (!active) {
        clearPlayersWithoutScreenClip();
        recordSync(start, forceSeek);
        emit previewFrameChanged();
        return;
    }
    auto loaded = m_loadedSources.write();
    const QString identity = previewSourceIdentity(*active);
    const bool sameClip = m_state.currentScreenClipID == active->id;
    const bool sourceChanged = loaded->loadedMainSourceIdentity != identity;
    const bool segmentChanged = !sameClip || sourceChanged;
    const bool hard = segmentChanged || forceSeek;
    const bool wasHeldAtCut = m_heldAtCut.has_value();
    if (holdsAtCut(*active, forceSeek, sourceChanged)) {
        recordSync(start, forceSeek);
        return;
    }

    if (!sameClip) {
        const auto selected = m_context.selectedScreenClip();
        if (!selected || selected->id == active->id) {
            m_context.applyEditorStateForScreenClip(active->id, false, false);
            lookups.reset();
            lookups.emplace(*this);
        }
    }
    const bool playable = isPreviewVideoFile(active->sourceURL);
    const auto trackClips = screenTrackClips();
    const double incoming =
        incomingSceneTransitionDuration(*active, *trackClips, [this](const TimelineClip& c) {
            return m_context.screenClipEditorState(c);
        });
    const std::optional<PreviewClipSourceMapping> previousMapping = m_mainSourceMapping;
    m_mainSourceMapping = PreviewClipSourceMapping{
        active->startTime, previewClipLength(*active), active->sourceStartOffset,
        clampedPlaybackRate(active->zoomPlaybackRate), incoming};
    const double sourceTime = m_mainSourceMapping->sourceTime(m_state.playbackTime);
    // The clip left behind ends in its file where this one starts: the file plays straight
    // through the cut.
    const bool continuesPrevious =
        !sameClip && !sourceChanged && previousMapping &&
        previewClipContinuesInFile(*previousMapping, *m_mainSourceMapping, active->startTime);

    const auto camera = cameraClipAtPlayhead();
    const bool seekCameraNow =
        hard || (camera ? std::optional(camera->id) : std::nullopt) != loaded->loadedCameraClipID;
    const bool seekAudioNow =
        hard || previewAudioSourceIdentity() != loaded->loadedPreviewAudioSourceIdentity;

    m_cutIntoAnotherPlayerAt.reset();
    if (playable) {
        syncMainVideoAtCut(active, {hard, forceSeek, sourceChanged, sameClip, continuesPrevious},
                           sourceTime, *trackClips);
    } else if (m_videoPlayer) {
        m_videoPlayer->pause();
        m_videoPlayer.reset();
        emit previewFrameChanged();
    }

    syncLayerPlayers(active, camera, seekCameraNow, seekAudioNow, forceSeek);

    if (PreviewMediaPlayer* sound = audioPlayer()) {
        if (m_state.playback.isPlaybackActive && m_state.playbackTime < sound->duration())
            sound->play(1.0);
        else
            sound->pause();
    }

    m_context.setCurrentScreenClipID(active->id);
    m_sceneTransitions->synchronizeSceneTransitionVideoPlayer(hard, *trackClips);
    if (forceSeek || segmentChanged)
        prefetchSceneTransitionStills(*active);

    if (segmentChanged)
        emit previewFrameChanged();
    loaded->loadedMainSourceIdentity = identity;
    updatePlaybackSyncFastPathSnapshot(*active, identity);
    if (wasHeldAtCut && m_state.playback.isPlaybackActive) {
        // Played on from the cut: the sound heard while the picture waited is heard again
        // from there, and the timer clock counts from now.
        seekAudio(m_state.playbackTime, true);
        m_lastTickTime = clockNow();
        m_lastTickSoundTime.reset();
    }
    ensurePlaybackClockMode();
    recordSync(start, forceSeek);
}

// The main player at a synchronisation of a playable segment: loaded, and sought unless it plays
// on through the cut or starts prepared at it; the presentation limit before a cut into another
// player; its play state.
void PreviewPlayback::syncMainVideoAtCut(const std::optional<TimelineClip>& active,
                                         const MainVideoCut& cut, double sourceTime,
                                         const std::vector<TimelineClip>& trackClips)
{
    auto loaded = m_loadedSources.write();
    if (cut.hard) {
        const bool adopted = ensureVideoPlayerLoaded(*active);
        // A cut into the piece of the same file that follows on plays on: a seek would
        // drop the frames decoded ahead and hold the picture while decoding from a key
        // frame.
        // A player that fell behind (decoding on a busy machine) still plays on through a
        // cut that continues in the file: the frames it owes are the ones that come next,
        // and catching up costs less than a seek that decodes from the key frame again.
        const bool playsOn =
            !cut.forceSeek && !cut.sourceChanged && !adopted && m_videoPlayer &&
            (cut.continuesPrevious ? previewPlayerPlaysThroughTo(*m_videoPlayer, sourceTime)
                                   : previewPlayerPlaysOnAt(*m_videoPlayer, sourceTime));
        // The player prepared before a cut starts from the clip's first frame and catches
        // up with a playhead a tick past the cut.
        const bool startsPrepared = !cut.forceSeek && adopted && m_videoPlayer &&
                                    previewPlayerStartsOnAt(*m_videoPlayer, sourceTime);
        if (playsOn || startsPrepared) {
            loaded->lastMainSeekClipID = active->id;
            loaded->lastMainSeekTime = sourceTime;
        } else {
            seekMainVideo(sourceTime, active->id,
                          (cut.forceSeek || cut.sourceChanged || !cut.sameClip) && !adopted);
        }
    } else {
        ensureVideoPlayerLoaded(*active);
    }
    // Before a cut into another player the picture stays on the clip's last frame until
    // the switch: the frame at the clip's end is the first of what was cut away.
    const double end = active->startTime + previewClipLength(*active);
    m_cutIntoAnotherPlayerAt =
        previewCutIntoAnotherPlayer(*active, trackClips) ? std::optional(end) : std::nullopt;
    if (m_videoPlayer)
        m_videoPlayer->setPresentationLimit(
            m_cutIntoAnotherPlayerAt ? std::optional(m_mainSourceMapping->sourceTime(end))
                                     : std::nullopt);
    setMainVideoPlaybackState(active);
}

// The camera and sound players at a synchronisation: configured, sought where asked, their play
// and mute states.
void PreviewPlayback::syncLayerPlayers(const std::optional<TimelineClip>& active,
                                       const std::optional<TimelineClip>& camera,
                                       bool seekCameraNow, bool seekAudioNow, bool forceSeek)
{
    configureCameraPlayerIfNeeded();
    if (seekCameraNow)
        seekCamera(m_state.playbackTime, forceSeek);
    setCameraPlaybackState(camera);

    m_mix->configureAudioPlayerIfNeeded();
    if (seekAudioNow)
        seekAudio(m_state.playbackTime, forceSeek);
    updatePreviewPlayerMutedState(active, camera);
}

bool PreviewPlayback::holdsAtCut(const TimelineClip& clip, bool forceSeek, bool sourceChanged)
{
    const PlaybackState& playback = m_state.playback;
    if (forceSeek || !sourceChanged || !playback.isPlaybackActive || playback.isScrubbingTimeline ||
        !isPreviewVideoFile(clip.sourceURL) ||
        !m_sceneTransitions->isPreparingPlayerAfterCut(clip)) {
        m_heldAtCut.reset();
        return false;
    }
    if (!m_heldAtCut && m_videoPlayer)
        m_videoPlayer->pause(); // on the last frame before the cut
    m_heldAtCut = clip.id;
    m_context.storePlaybackTime(clip.startTime);
    m_fastPath.reset();
    return true;
}

void PreviewPlayback::prefetchSceneTransitionStills(const TimelineClip& active)
{
    const QSizeF stage = m_state.livePreview.livePreviewStageSize;
    if (!sceneTransitionsEnabled() || stage.width() <= 0 || stage.height() <= 0)
        return;
    const auto provider = [this](const TimelineClip& c) {
        return m_context.screenClipEditorState(c);
    };
    const auto transition = configuredScreenSceneTransition(
        active, m_context.screenClipEditorState(active), *screenTrackClips(), provider);
    if (!transition || transition->transitionDuration <= kPreviewTransitionThreshold)
        return;
    const double scale =
        sceneTransitionStillScale(m_settings.preview().editorPreviewQualityRawValue());
    const TimelineClip& next = transition->nextClip;
    m_sceneTransitions->prefetchSceneTransitionMediaFrameIfNeeded(
        next, next.startTime,
        incomingMediaStillPixelSize(stage, transition->nextEditorState, scale));
    const double t = std::max(next.startTime, 0.0);
    const auto segments = screenClips();
    const TimelineClip* segment = timelineClipAt(t, *segments, kPlayheadLookupTolerance);
    const auto camera =
        cameraClipAt(t, segment, editorCameraClips(m_state.editorTimeline), *segments);
    if (!camera)
        return;
    if (const auto size =
            incomingCameraStillPixelSize(stage, *camera, transition->nextEditorState, scale))
        m_sceneTransitions->prefetchSceneTransitionMediaFrameIfNeeded(*camera, next.startTime,
                                                                      *size);
}

} // namespace frambolt
