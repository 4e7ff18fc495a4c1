/*
 * Drives the playhead while playing: starts, stops and switches the two clocks, ticks them, and
 * suspends them during a scrub. A tick enters at timerTick(), which either adds elapsed time
 * itself or passes the main player's position to observePlayerTime(). Both store the new playhead
 * time first, then run synchronizeScreenMediaForCurrentTime() on it, and emit playheadMoved()
 * after that. While m_heldAtCut is set, neither adds time and the synchronisation alone decides
 * when to go on. Starting playback has a fixed order too: set the flag, pick the clock,
 * synchronise, then let the players run.
 */
#include "editor/preview/preview_playback.h"

#include "editor/model/preview/preview_audio_model.h"
#include "editor/model/preview/preview_playback_rules.h"
#include "editor/model/timeline/timeline_rebase.h"
#include "core/main_thread_check.h"
#include "project/timeline_queries.h"
#include "render/transitions/scene_transition_model.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace frambolt {

namespace {

// Smaller moves of an observed position are not stored, and a position this close to the end
// counts as the end: on a 10 s timeline, 9.9995 s and later stops playback.
constexpr double kPlayheadChangeThreshold = 5e-4;
constexpr double kRestartMargin = 0.03;

// Starts the mixed sound. The timer clock counts from where it starts: no time passes before
// the device has played some of it (a sound server may take a while to start a stream).
void playMixedSoundFromClockStart(PreviewMediaPlayer* sound, PlaybackClockMode mode,
                                  std::optional<double>& lastTickSoundTime)
{
    if (!sound)
        return;
    sound->play(1.0);
    // Only timerTick() measures against this baseline. Without it, the first tick with sound would
    // count monotonic time instead of played sound.
    if (mode == PlaybackClockMode::timer)
        lastTickSoundTime = sound->currentTime();
}

// The timeline time at which `clip` shows its file's `sourceSeconds`, kept within the clip.
double timelineTimeInClip(const TimelineClip& clip, double sourceSeconds)
{
    const double rate = clampedPlaybackRate(clip.zoomPlaybackRate);
    // With a start of 10 s, a source offset of 4 s and a rate of 2, file time 7 s gives 10 + 3 / 2
    // = 11.5 s. File times before the offset give the clip's start, and those past its end give
    // the clip's end.
    return clip.startTime + std::clamp((sourceSeconds - clip.sourceStartOffset) / rate, 0.0,
                                       previewClipLength(clip));
}

} // namespace

double PreviewPlayback::clockNow() const
{
    if (m_options.clock)
        return m_options.clock();
    using namespace std::chrono;
    // Only differences between two readings are used, so the arbitrary starting point of the
    // steady clock does not matter.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Prefers the recorded current clip over the one under the playhead, because the player's position
// belongs to the clip it was put on for. The playhead lookup serves when no clip is recorded or
// the recorded one is no longer on the track. The result is a copy, so it outlives the shared
// list.
std::optional<TimelineClip> PreviewPlayback::playbackClockClipForVideoObserver() const
{
    if (m_state.currentScreenClipID) {
        const auto clips = screenTrackClips();
        if (const TimelineClip* clip = findClip(*clips, *m_state.currentScreenClipID))
            return *clip;
    }
    return screenClipAtPlayhead();
}

bool PreviewPlayback::shouldUseVideoObserverClock() const
{
    const auto clip = playbackClockClipForVideoObserver();
    if (!clip || !isPreviewVideoFile(clip->sourceURL))
        return false;
    // During a scene transition, into or out of this clip, the main player's position alone does
    // not drive the playhead, so the timer clock takes over. The looks are fetched through the
    // context because the clips in the shared list carry none.
    if (sceneTransitionsEnabled()) {
        const auto shared = screenTrackClips();
        const std::vector<TimelineClip>& clips = *shared;
        const EditorStateProvider provider = [this](const TimelineClip& c) {
            return m_context.screenClipEditorState(c);
        };
        if (screenClipUsesSceneTransitionOutro(*clip, m_context.screenClipEditorState(*clip),
                                               clips))
            return false;
        if (incomingSceneTransitionDuration(*clip, clips, provider) > kPreviewTransitionThreshold)
            return false;
    }
    return m_videoPlayer != nullptr;
}

void PreviewPlayback::startPlaybackTimer()
{
    // Clears the mode and the baselines of the previous run, so a restart never measures elapsed
    // time from before it.
    stopPlaybackTimer();
    if (shouldUseVideoObserverClock()) {
        m_observerInstalled = true;
        m_clockMode = PlaybackClockMode::videoObserver;
    } else {
        m_clockMode = PlaybackClockMode::timer;
        m_lastTickTime = clockNow();
        m_lastTickSoundTime.reset();
    }
    // One precise timer serves both clocks: it ticks the timer clock or samples the main
    // player's position for the video-observer clock.
    if (m_options.runsOwnTimer)
        m_tickTimer.start();
}

void PreviewPlayback::stopPlaybackTimer()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_tickTimer.stop();
    // A shot already scheduled for a cut must not fire once the clock has stopped. The playing
    // flag and the players are left to the caller.
    m_cutTimer.stop();
    m_lastTickTime.reset();
    m_lastTickSoundTime.reset();
    m_observerInstalled = false;
    m_clockMode = PlaybackClockMode::none;
}

void PreviewPlayback::recordTick(double start)
{
    const double elapsed = clockNow() - start;
    // A supplied clock may step back or return a non-finite value; such a sample would spoil the
    // totals for good.
    if (!std::isfinite(elapsed) || elapsed < 0)
        return;
    m_timings.playbackTickTotal += elapsed;
    m_timings.playbackTickMax = std::max(m_timings.playbackTickMax, elapsed);
    ++m_timings.playbackTickSampleCount;
}

void PreviewPlayback::timerTick()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const TimelineEditingContext::ClockStep step(m_context);
    if (m_clockMode == PlaybackClockMode::videoObserver) {
        if (m_videoPlayer)
            observePlayerTime(m_videoPlayer->currentTime());
        // observePlayerTime() records its own tick, so recording here as well would count it
        // twice.
        return;
    }
    const double start = clockNow();
    const PlaybackState& playback = m_state.playback;
    if (m_heldAtCut && playback.isPlaybackActive && !playback.isScrubbingTimeline) {
        // Waiting at a cut: no time passes; the synchronisation tells whether to go on.
        m_lastTickTime = start;
        // Both baselines keep moving during the wait. Otherwise a wait of 0.4 s would be added to
        // the playhead in one jump on the first tick after it.
        m_lastTickSoundTime = audibleMixPosition();
        synchronizeScreenMediaForCurrentTime(false);
        recordTick(start);
        return;
    }
    if (playback.isPlaybackActive && !playback.isScrubbingTimeline) {
        const double now = clockNow();
        // Without a baseline the first tick measures zero elapsed time.
        const double previous = m_lastTickTime.value_or(now);
        m_lastTickTime = now;
        double elapsed = now - previous;
        // While the mixed sound plays, its device position is the time that passed: the wall
        // clock would run ahead of the sound by the device's buffer.
        if (const std::optional<double> soundTime = audibleMixPosition()) {
            // If the sound went from 12.40 to 12.43 s, the playhead advances 0.03 s even when 0.05
            // s passed on the monotonic clock. The first tick with sound has nothing to subtract
            // from and keeps the monotonic difference.
            if (m_lastTickSoundTime)
                elapsed = *soundTime - *m_lastTickSoundTime;
            m_lastTickSoundTime = *soundTime;
        } else {
            // Forgotten while no mix plays, so sound that returns later is not measured across the
            // gap.
            m_lastTickSoundTime.reset();
        }
        // A sound position that stands still or has gone back gives zero or less; the playhead
        // then stays put and nothing is synchronised.
        if (elapsed > 0) {
            const double candidate = m_state.playbackTime + elapsed;
            // With a 10 s timeline and the playhead at 9.98 s, a step of 0.033 s would give 10.013
            // s, so playback ends exactly at 10 s instead.
            if (m_context.timelineDuration() <= candidate) {
                stopPlaybackAtTimelineEnd();
            } else {
                m_context.storePlaybackTime(candidate);
                synchronizeScreenMediaForCurrentTime(false);
                emit playheadMoved();
            }
        }
        timeTickForCut();
    }
    recordTick(start);
}

void PreviewPlayback::timeTickForCut()
{
    const PlaybackState& playback = m_state.playback;
    if (!m_options.runsOwnTimer || !m_cutIntoAnotherPlayerAt || !playback.isPlaybackActive ||
        playback.isScrubbingTimeline || m_heldAtCut)
        return;
    const double remaining = *m_cutIntoAnotherPlayerAt - m_state.playbackTime;
    // A cut a full tick or more away is left to a later tick, which will be nearer to it.
    if (remaining <= 0 || remaining >= kPreviewPlaybackTickInterval)
        return;
    // Rounded up plus one millisecond so the shot lands after the cut, not just before it: 0.0123
    // s remaining gives 13 + 1 = 14 ms.
    m_cutTimer.start(std::chrono::milliseconds(int(std::ceil(remaining * 1000)) + 1));
}

void PreviewPlayback::observePlayerTime(double seconds)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const TimelineEditingContext::ClockStep step(m_context);
    const PlaybackState& playback = m_state.playback;
    if (!playback.isPlaybackActive || playback.isScrubbingTimeline ||
        m_clockMode != PlaybackClockMode::videoObserver)
        return;
    const double start = clockNow();
    // The observed position is ignored during the wait, since the picture is paused on the frame
    // before the cut.
    if (m_heldAtCut) {
        synchronizeScreenMediaForCurrentTime(false);
        recordTick(start);
        return;
    }
    // While the mixed sound plays, the main player follows it: its played position is the
    // playhead's, past the end of the clip on show too. Read back through that clip, the
    // player's time would hold the playhead at the cut until the next synchronisation, and
    // the mix, found that far ahead of it, would be sought back.
    const std::optional<double> mix = m_mainSourceMapping ? audibleMixPosition() : std::nullopt;
    if (const auto t = mix ? mix : timelineTimeOfObservedSource(seconds)) {
        if (*t >= m_context.timelineDuration() - kPlayheadChangeThreshold) {
            stopPlaybackAtTimelineEnd();
        } else {
            // A playhead a hair short of a cut still moves onto it once the player is past
            // the clip's end, or the next clip would never be put on.
            const auto clip = playbackClockClipForVideoObserver();
            // With a cut at 5 s, a playhead at 4.9998 s and an observed 5 s, the move is below the
            // threshold yet has to be made. The last comparison keeps a position clamped to the
            // clip's end from counting as a move on each tick.
            const bool reachesCut = clip && *t >= clip->startTime + previewClipLength(*clip) &&
                                    *t != m_state.playbackTime;
            const bool moved =
                reachesCut || std::abs(*t - m_state.playbackTime) > kPlayheadChangeThreshold;
            if (moved)
                m_context.storePlaybackTime(*t);
            // Runs for an unmoved playhead too; only the store and the signal depend on a move.
            synchronizeScreenMediaForCurrentTime(false);
            if (moved)
                emit playheadMoved();
            timeTickForCut();
        }
    }
    recordTick(start);
}

std::optional<double> PreviewPlayback::timelineTimeOfObservedSource(double sourceSeconds) const
{
    if (!std::isfinite(sourceSeconds))
        return std::nullopt;
    const auto clip = playbackClockClipForVideoObserver();
    if (!clip || !isPreviewVideoFile(clip->sourceURL))
        return std::nullopt;
    const PreviewClipSourceMapping mapping = previewClipSourceMapping(*clip);
    // A player that plays on through a cut into the next piece of its file is in that piece.
    if (sourceSeconds > mapping.sourceTime(mapping.startTime + mapping.length)) {
        // Held while `next` points into it: without a tick's lookups, this is the list's only
        // owner.
        const SharedClips clips = screenTrackClips();
        // If this clip covers file time 0 to 5 s and the next continues at 5 s on the timeline at
        // rate 1, file time 5.2 s gives 5.2 s. Read through the first clip it would stick at 5 s.
        if (const TimelineClip* next = previewClipContinuingFile(*clip, *clips))
            return timelineTimeInClip(*next, sourceSeconds);
    }
    // Past the end with no continuing piece, this yields the clip's end, which observePlayerTime()
    // recognises as reaching the cut.
    return timelineTimeInClip(*clip, sourceSeconds);
}

std::optional<double> PreviewPlayback::mainPlayerTimelineTime(double sourceSeconds) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!m_videoPlayer || !m_videoPlayer->isPlaying())
        return std::nullopt;
    return timelineTimeOfObservedSource(sourceSeconds);
}

void PreviewPlayback::handleVideoPlayerItemDidPlayToEnd()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const TimelineEditingContext::ClockStep step(m_context);
    if (!m_state.playback.isPlaybackActive || m_state.playback.isScrubbingTimeline)
        return;
    // Under the timer clock the playhead moves on by itself, so the end of the file must not push
    // it.
    if (!shouldUseVideoObserverClock())
        return;
    const auto clip = playbackClockClipForVideoObserver();
    if (!clip) {
        stopPlaybackAtTimelineEnd();
        return;
    }
    const double duration = m_context.timelineDuration();
    // The tolerance carries the playhead just beyond the clip's end, so the lookup does not find
    // the finished clip again.
    const double t =
        std::min(clip->startTime + previewClipLength(*clip) + kPlayheadLookupTolerance, duration);
    if (t >= duration - kPlayheadLookupTolerance) {
        stopPlaybackAtTimelineEnd();
        return;
    }
    m_context.storePlaybackTime(t);
    synchronizeScreenMediaForCurrentTime(true);
    // Checked again because the synchronisation in between may have ended playback.
    if (m_state.playback.isPlaybackActive)
        resumePlayersAtPlayhead();
    emit playheadMoved();
}

void PreviewPlayback::stopPlayingHere()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_playbackState.write()->isPlaybackActive = false;
    stopPlaybackTimer();
}

void PreviewPlayback::stopPlaybackAtTimelineEnd()
{
    m_context.storePlaybackTime(m_context.timelineDuration());
    // Runs while the playing flag is still set and may start players, so the pause has to come
    // after it.
    synchronizeScreenMediaForCurrentTime(true);
    m_playbackState.write()->isPlaybackActive = false;
    stopPlaybackTimer();
    pauseAllPlayers();
    emit playheadMoved();
}

void PreviewPlayback::pauseAllPlayers()
{
    if (m_videoPlayer)
        m_videoPlayer->pause();
    if (m_cameraPlayer)
        m_cameraPlayer->pause();
    if (PreviewMediaPlayer* sound = audioPlayer())
        sound->pause();
}

void PreviewPlayback::togglePlayback()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    auto playback = m_playbackState.write();
    // Starting or stopping by hand ends a wait at a cut; the forced synchronisation on start
    // judges the cut afresh.
    m_heldAtCut.reset();
    if (playback->isPlaybackActive) {
        pauseAllPlayers();
        stopPlaybackTimer();
        playback->isPlaybackActive = false;
        return;
    }
    if (m_state.playbackTime >= m_context.timelineDuration() - kRestartMargin)
        m_context.setPlaybackTime(0, true);
    // The flag comes first because the clock checks do nothing without it. The clock mode must be
    // known before the players resume, since the sound's baseline depends on it, and the forced
    // seek comes before they run.
    playback->isPlaybackActive = true;
    startPlaybackTimer();
    synchronizeScreenMediaForCurrentTime(true);
    resumePlayersAtPlayhead();
}

void PreviewPlayback::resumePlayersAtPlayhead()
{
    setMainVideoPlaybackState(screenClipAtPlayhead());
    setCameraPlaybackState(cameraClipAtPlayhead());
    playMixedSoundFromClockStart(audioPlayer(), m_clockMode, m_lastTickSoundTime);
}

void PreviewPlayback::setMainVideoPlaybackState(const std::optional<TimelineClip>& clip)
{
    playOrPause(m_videoPlayer.get(), clip);
}

void PreviewPlayback::ensurePlaybackClockMode()
{
    if (!m_state.playback.isPlaybackActive || m_state.playback.isScrubbingTimeline)
        return;
    const bool observer = shouldUseVideoObserverClock();
    // Restarts only on a change of mode, for instance from the observer to the timer when the clip
    // now under the playhead has a transition. An unchanged mode keeps its baselines.
    const bool restart = m_clockMode == PlaybackClockMode::none ||
                         (m_clockMode == PlaybackClockMode::timer && observer) ||
                         (m_clockMode == PlaybackClockMode::videoObserver && !observer);
    if (!restart)
        return;
    startPlaybackTimer();
    // startPlaybackTimer() dropped the sound baseline; resuming the players takes it again for the
    // new clock.
    if (m_state.playback.isPlaybackActive)
        resumePlayersAtPlayhead();
}

void PreviewPlayback::beginScrub()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // A second call would find playback already stopped and overwrite wasPlayingBeforeScrub with
    // false, so playing would not resume after the scrub.
    if (m_playbackState.read().isScrubbingTimeline)
        return;
    auto playback = m_playbackState.write();
    playback->isScrubbingTimeline = true;
    // Has to be read before the playing flag is cleared below.
    playback->wasPlayingBeforeScrub = playback->isPlaybackActive;
    pauseAllPlayers();
    stopPlaybackTimer();
    playback->isPlaybackActive = false;
}

void PreviewPlayback::scrubTo(double time)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // A scrub may begin with its first move, without a separate beginScrub().
    if (!m_state.playback.isScrubbingTimeline)
        beginScrub();
    m_context.setPlaybackTime(time, true);
}

void PreviewPlayback::endScrub()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!m_playbackState.read().isScrubbingTimeline)
        return;
    auto playback = m_playbackState.write();
    // Cleared before the restart, because the clock and its mode check do nothing while scrubbing.
    playback->isScrubbingTimeline = false;
    if (playback->wasPlayingBeforeScrub) {
        playback->isPlaybackActive = true;
        startPlaybackTimer();
        synchronizeScreenMediaForCurrentTime(true);
        // The camera is set going here only if at least one screen clip is a video file.
        const bool hasVideoClip = std::ranges::any_of(
            *screenClips(), [](const TimelineClip& c) { return isPreviewVideoFile(c.sourceURL); });
        if (hasVideoClip)
            setCameraPlaybackState(cameraClipAtPlayhead());
        playMixedSoundFromClockStart(audioPlayer(), m_clockMode, m_lastTickSoundTime);
    }
    // Reset on both paths; a scrub begun while paused ends paused.
    playback->wasPlayingBeforeScrub = false;
}

} // namespace frambolt
