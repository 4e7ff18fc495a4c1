#pragma once

// Live preview playback of one editor window: the playback clock that moves the playhead
// while playing and stops it at the end, the synchronisation that makes the players, the
// active segment and its look follow the playhead, and the players themselves (main screen
// video, camera picture-in-picture and, through PreviewAudioMixPlayback, the mixed sound).
//
// Two clocks exist and one runs while playing: the timer clock adds elapsed time every
// 1/30 s (taken from the sound device while the mixed sound plays, else from the monotonic
// clock), the video-observer clock reads the main player's position back into timeline time
// so the playhead stays on the picture.
//
// At a cut into another file whose player the scene-transition preview is still opening (it
// starts two seconds ahead, and a busy machine may not have it ready in time), neither clock
// moves: the playhead waits at the cut, the picture paused on the last frame before it, until
// that player is ready, and then plays on from the cut with the mixed sound sought back there.
// Opening the file at the cut on the main thread instead would hold everything up as long.
//
// While the mixed sound plays, its played position is the master clock of the muted video
// players too: the main and camera players present the frame of that position mapped into
// their files (the mapping their seeks use), and fall back to their own clocks from there
// when the mix stops, is dropped for new sources or fails.
//
// Thread contract: main thread only.

#include "editor/editor_settings.h"
#include "editor/preview/preview_links.h"
#include "editor/editor_state_writer.h"
#include "editor/model/editor_view_state.h"
#include "editor/preview/preview_audio_mix_playback.h"
#include "editor/model/preview/preview_audio_model.h"
#include "editor/preview/preview_media_player.h"
#include "editor/preview/scene_transition_preview_collaborator.h"
#include "editor/model/preview/preview_playback_rules.h"
#include "editor/editing_context/timeline_editing_context.h"
#include "project/timeline_model.h"

#include <QObject>
#include <QSizeF>
#include <QTimer>

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

namespace frambolt {

enum class PlaybackClockMode { none, timer, videoObserver };

inline constexpr double kPreviewPlaybackTickInterval = 1.0 / 30.0;

// What the last synchronisation that did its work found; while the playhead stays inside
// it, playing ticks skip the synchronisation.
struct PlaybackSyncFastPathSnapshot {
    QUuid screenClipID;
    double screenStartTime = 0;
    double screenEndTime = 0;
    QString sourceIdentity;
    double cameraBoundaryTime = std::numeric_limits<double>::infinity();
    double audioBoundaryTime = std::numeric_limits<double>::infinity();
    std::optional<double> sceneTransitionPreloadStartTime;
    std::optional<double> sceneTransitionEndTime;
    // Where the player of the clip after the cut at the clip's end is to be prepared, while
    // the playhead has not got there yet.
    std::optional<double> cutPreloadStartTime;

    bool operator==(const PlaybackSyncFastPathSnapshot&) const = default;
};

// Tick and synchronisation timings (seconds), for the editor's performance monitor.
struct PlaybackTimingTotals {
    double playbackTickTotal = 0;
    double playbackTickMax = 0;
    long long playbackTickSampleCount = 0;
    double playbackSyncTotal = 0;
    double playbackSyncMax = 0;
    long long playbackSyncCount = 0;
    long long playbackSyncForcedCount = 0;
};

// The time a player is sought to for a file time: at least 0 and, for a player that knows its
// duration, no later than 0.0001 s before its end, so the last frame shows.
double visibleVideoFrameTime(double time, const PreviewMediaPlayer* player);

struct PreviewPlaybackOptions {
    PreviewMediaPlayerFactory playerFactory; // unset: FFmpeg players
    // Seconds on a monotonic clock for the timer clock; unset: the steady clock.
    std::function<double()> clock;
    // False: no timer runs; the owner calls timerTick() and observePlayerTime() itself.
    bool runsOwnTimer = true;
    PreviewAudioMixBuilder mixBuilder; // unset: mixes are never built
    // False: the clip after a plain cut is opened and sought at the cut, not before it (the
    // benchmarks measure what preparing it saves).
    bool preparesPlayersBeforeCuts = true;
    // Opens the players prepared before cuts and transitions; unset: FFmpeg players opened
    // away from the main thread, or `playerFactory`'s opened at once when that is set.
    std::function<std::unique_ptr<PreviewMediaPlayerOpener>()> preparedPlayerOpener;
};

class PreviewPlayback : public QObject, public PlayheadStop {
    Q_OBJECT
public:
    // `playback` and `loadedSources`: the preview controller's writers of those groups; the
    // playhead and the screen clip under it are written through `context`.
    PreviewPlayback(const EditorViewState& state, EditorStateWriter<PlaybackState>& playback,
                    EditorStateWriter<LoadedSourceState>& loadedSources,
                    TimelineEditingContext& context, EditorSettings& settings,
                    PreviewPlaybackOptions options, QObject* parent = nullptr);
    ~PreviewPlayback() override;

    void setSceneTransitionPreview(SceneTransitionPreviewCollaborator* collaborator);

    // --- clock ---
    PlaybackClockMode playbackClockMode() const { return m_clockMode; }
    bool isPlaybackTimerActive() const { return m_tickTimer.isActive(); }
    void togglePlayback();
    void stopPlaybackTimer();
    // Playing ends where the playhead is: the flag clears and the clock stops.
    void stopPlayingHere() override;
    void handleVideoPlayerItemDidPlayToEnd();
    // One tick of the timer clock and one observation of the main player's time.
    void timerTick();
    void observePlayerTime(double seconds);
    // The timeline time of `sourceSeconds` in the main player's file, through the clip the
    // video-observer clock follows; nothing without a playing main player on a video clip.
    std::optional<double> mainPlayerTimelineTime(double sourceSeconds) const;
    // The scrub of the timeline ruler.
    void beginScrub();
    void scrubTo(double time);
    void endScrub();
    // Stops the clock and every player, and drops the mix (the editor closes).
    void tearDown();

    // --- synchronisation ---
    void synchronizeScreenMediaForCurrentTime(bool forceSeek);
    // After an edit of the camera clips (`cameraChanged`) or of the standalone audio clips
    // alone: the camera player and the mixed sound follow it, the main player and the scene
    // transition stay as they are. Without a segment on show, or when the edit moved the
    // playhead into another one, the whole synchronisation runs instead.
    void synchronizeLayerMediaAfterEdit(bool cameraChanged);
    bool canUsePlaybackSyncFastPath(bool forceSeek) const;
    const std::optional<PlaybackSyncFastPathSnapshot>& fastPathSnapshot() const
    {
        return m_fastPath;
    }
    void clearFastPathSnapshot() { m_fastPath.reset(); }

    // --- players ---
    PreviewMediaPlayer* videoPlayer() const { return m_videoPlayer.get(); }
    PreviewMediaPlayer* cameraPlayer() const { return m_cameraPlayer.get(); }
    PreviewMediaPlayer* audioPlayer() const { return m_mix->audioPlayer(); }
    void seekMainVideo(double sourceTime, const QUuid& clipID, bool force);
    void seekCamera(double timelineTime, bool force);

    const PlaybackTimingTotals& timingTotals() const { return m_timings; }

signals:
    // A player shows a new frame, or the players changed: the stage redraws.
    void previewFrameChanged();
    // The clock or the end of playback moved the playhead.
    void playheadMoved();

private:
    // The steps the clock, the synchronisation and the players take among themselves.
    void startPlaybackTimer();
    void ensurePlaybackClockMode();
    bool shouldUseVideoObserverClock() const;
    std::optional<TimelineClip> playbackClockClipForVideoObserver() const;
    void stopPlaybackAtTimelineEnd();
    // At a cut into `clip` while its player is still being opened: holds the playhead at the
    // clip's start and pauses the picture until that player is ready. False: no need to hold.
    bool holdsAtCut(const TimelineClip& clip, bool forceSeek, bool sourceChanged);
    // After a tick: times the next one for the cut into another player that comes first.
    void timeTickForCut();
    void setMainVideoPlaybackState(const std::optional<TimelineClip>& clip);
    // What synchronizeScreenMediaForCurrentTime found about the move to the segment at the
    // playhead, and its parts for the main player and the layers' players.
    struct MainVideoCut {
        bool hard = false; // another segment, another file or a forced seek
        bool forceSeek = false;
        bool sourceChanged = false;
        bool sameClip = false;
        bool continuesPrevious = false; // the file plays straight through the cut
    };
    void syncMainVideoAtCut(const std::optional<TimelineClip>& active, const MainVideoCut& cut,
                            double sourceTime, const std::vector<TimelineClip>& trackClips);
    void syncLayerPlayers(const std::optional<TimelineClip>& active,
                          const std::optional<TimelineClip>& camera, bool seekCameraNow,
                          bool seekAudioNow, bool forceSeek);
    double nextCameraPlaybackBoundary(double time) const;
    std::optional<std::pair<double, double>>
    sceneTransitionFastPathWindow(const TimelineClip& clip, const ZelEditorState& state) const;
    PreviewAudioMixPlayback& audioMix() { return *m_mix; }
    // Where the mixed sound has got to (timeline seconds) while it plays: the clock the timer
    // clock and every video player follow then. Nothing while no mix plays.
    std::optional<double> audibleMixPosition() const;
    bool ensureVideoPlayerLoaded(const TimelineClip& clip);
    void configureCameraPlayerIfNeeded();
    void setCameraPlaybackState(const std::optional<TimelineClip>& clip);
    void seekAudio(double timelineTime, bool force);
    void updatePreviewPlayerMutedState(std::optional<TimelineClip> activeScreenClip,
                                       std::optional<TimelineClip> activeCameraClip);
    double resolvedVisibleVideoFrameTime(double time, const PreviewMediaPlayer* player) const;
    std::optional<TimelineClip> cameraClipAtPlayhead() const;

    double clockNow() const;
    std::optional<double> timelineTimeOfObservedSource(double sourceSeconds) const;
    void resumePlayersAtPlayhead();
    // Plays the player at the clip's rate while playback runs on a video clip, else pauses.
    void playOrPause(PreviewMediaPlayer* player, const std::optional<TimelineClip>& clip) const;
    void pauseAllPlayers();
    void recordTick(double start);
    void recordSync(double start, bool forceSeek);
    void clearPlayersWithoutScreenClip();
    void dropCameraPlayer();
    // The camera file's time at a timeline time, by the loaded camera clip's timing.
    PreviewClipSourceMapping cameraSourceMapping() const;
    void updatePlaybackSyncFastPathSnapshot(const TimelineClip& active,
                                            const QString& sourceIdentity);
    void prefetchSceneTransitionStills(const TimelineClip& active);
    std::unique_ptr<PreviewMediaPlayer> makePlayer(const QUrl& sourceURL);
    void watchPlayer(PreviewMediaPlayer& player, bool isMain);
    // The screen clips (by start) and segments (track order) without their looks: copying
    // every look with its annotations on each synchronisation is what made edits slow. A
    // look is read through the editing context's screenClipEditorState. Shared, and made once
    // while a SyncLookupScope is open; the two lists are one when the track is in start order.
    using SharedClips = SharedClipList;
    SharedClips screenClips() const;
    SharedClips screenTrackClips() const;
    std::optional<TimelineClip> screenClipAtPlayhead() const;
    bool sceneTransitionsEnabled() const;
    PreviewAudioModel previewAudioModel() const;
    std::optional<QString> previewAudioSourceIdentity() const;

    // What one synchronisation asks for more than once (the screen clips, the mix's identity,
    // the camera clip at the playhead), looked up once while a SyncLookupScope is open: the
    // timeline and the playhead stay as they are for the rest of a synchronisation.
    struct SyncLookups {
        SharedClips screenClips;
        SharedClips screenTrackClips;
        std::optional<std::optional<QString>> audioSourceIdentity;
        std::optional<std::optional<TimelineClip>> cameraClip;
    };
    class SyncLookupScope {
    public:
        explicit SyncLookupScope(PreviewPlayback& playback);
        ~SyncLookupScope();
        SyncLookupScope(const SyncLookupScope&) = delete;
        SyncLookupScope& operator=(const SyncLookupScope&) = delete;

    private:
        PreviewPlayback& m_playback;
        std::optional<SyncLookups> m_outer;
    };
    std::optional<TimelineClip> lookUpCameraClipAtPlayhead() const;

    const EditorViewState& m_state;
    EditorStateWriter<PlaybackState>& m_playbackState;
    EditorStateWriter<LoadedSourceState>& m_loadedSources;
    TimelineEditingContext& m_context;
    EditorSettings& m_settings;
    PreviewPlaybackOptions m_options;
    SceneTransitionPreviewCollaborator m_noSceneTransitions;
    SceneTransitionPreviewCollaborator* m_sceneTransitions = &m_noSceneTransitions;

    PlaybackClockMode m_clockMode = PlaybackClockMode::none;
    // The clip after a cut whose player is still being opened: the playhead waits at its
    // start, the clock standing still, rather than the file being opened here on the spot.
    std::optional<QUuid> m_heldAtCut;
    QTimer m_tickTimer;
    // Fires at a cut into another player that comes before the next tick, so the switch is
    // made at the cut rather than up to a tick after it.
    QTimer m_cutTimer;
    std::optional<double> m_cutIntoAnotherPlayerAt; // timeline seconds: the active clip's end
    std::optional<double> m_lastTickTime;
    std::optional<double> m_lastTickSoundTime;
    bool m_observerInstalled = false;
    std::optional<PlaybackSyncFastPathSnapshot> m_fastPath;
    PlaybackTimingTotals m_timings;
    mutable std::optional<SyncLookups> m_syncLookups;

    std::unique_ptr<PreviewMediaPlayer> m_videoPlayer;
    // The active screen clip's timing, as the last full synchronisation found it.
    std::optional<PreviewClipSourceMapping> m_mainSourceMapping;
    std::unique_ptr<PreviewMediaPlayer> m_cameraPlayer;
    std::unique_ptr<PreviewAudioMixPlayback> m_mix;
};

} // namespace frambolt
