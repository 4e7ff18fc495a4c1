/*
 * Brings the camera and sound players back in step with the playhead after an edit to their clips,
 * leaving the main picture alone. If the screen clip under the playhead is no longer the one last
 * synchronised, it hands over to a full forced synchronisation instead.
 */
#include "editor/preview/preview_playback.h"

#include "core/main_thread_check.h"

#include <cmath>

namespace frambolt {

void PreviewPlayback::synchronizeLayerMediaAfterEdit(bool cameraChanged)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const double start = clockNow();
    std::optional<TimelineClip> active;
    {
        SyncLookupScope lookups(*this);
        active = screenClipAtPlayhead();
    }
    if (!active || m_state.currentScreenClipID != active->id) {
        synchronizeScreenMediaForCurrentTime(true);
        return;
    }
    SyncLookupScope lookups(*this);
    const auto camera = cameraClipAtPlayhead();
    if (cameraChanged) {
        // A trim or move of the clip on show changes where in its file the playhead is.
        configureCameraPlayerIfNeeded();
        // Configuring comes first because the seek maps the playhead through the clip timing it
        // stores.
        seekCamera(m_state.playbackTime, true);
        setCameraPlaybackState(camera);
    }
    // Camera clips carry their linked sound: either edit may change the mix.
    m_mix->configureAudioPlayerIfNeeded();
    // Forced because the playhead has not moved: an unforced seek to the same time would be
    // skipped.
    seekAudio(m_state.playbackTime, true);
    updatePreviewPlayerMutedState(active, camera);
    if (PreviewMediaPlayer* sound = audioPlayer()) {
        if (m_state.playback.isPlaybackActive && m_state.playbackTime < sound->duration())
            sound->play(1.0);
        else
            sound->pause();
    }
    // The fast path outlives this edit, so its camera and sound limits are worked out again; an
    // old limit could let ticks run past a new camera edge.
    if (m_fastPath) {
        m_fastPath->cameraBoundaryTime = nextCameraPlaybackBoundary(m_state.playbackTime);
        m_fastPath->audioBoundaryTime = std::numeric_limits<double>::infinity();
        if (PreviewMediaPlayer* sound = audioPlayer()) {
            const double length = sound->duration();
            if (std::isfinite(length) && length > 0)
                m_fastPath->audioBoundaryTime = length;
        }
    }
    if (cameraChanged)
        emit previewFrameChanged();
    recordSync(start, true);
}

} // namespace frambolt
