/*
 * Loads the preview's picture and camera players and steers them, along with the mixed sound, to
 * the playhead. Clip lookups go through a cache that lives as long as a SyncLookupScope, so one
 * synchronisation makes each lookup once. A player is made or adopted, given its handlers by
 * watchPlayer, then sought and played or paused. The last seek targets are kept in the loaded
 * source state, which lets near-identical seeks be skipped. While the mix is heard, picture and
 * camera take their time from it through a mapping from timeline to file seconds.
 */
#include "editor/preview/preview_playback.h"

#include "editor/model/clips/clip_media_presence.h"
#include "editor/model/timeline/linked_audio_preference.h"
#include "editor/model/preview/preview_audio_model.h"
#include "editor/preview/preview_playback_play_on.h"
#include "editor/model/preview/preview_playback_rules.h"
#include "editor/model/timeline/timeline_clip_lists.h"
#include "editor/model/timeline/timeline_rebase.h"
#include "core/main_thread_check.h"
#include "project/file_system.h"
#include "project/timeline_queries.h"
#include "render/compositor/frame_plan.h"

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

// Seconds kept free before a file's end, so that a seek to the end or past it still lands on a
// frame.
constexpr double kVisibleFrameMargin = 0.0001;

} // namespace

bool previewPlayerPlaysOnAt(const PreviewMediaPlayer& player, double sourceTime)
{
    if (!player.isPlaying())
        return false;
    const auto frame = player.currentFrame();
    if (!frame) {
        // Sound only: its own position tells.
        return std::abs(player.currentTime() - sourceTime) <= kPreviewPlayOnTolerance;
    }
    // The picture on show: up to two frames behind, or ahead by as much as the playhead
    // trails the player.
    const double shown = frame->time.seconds();
    // A frame without a usable duration counts as one thirtieth of a second.
    const double step = frame->duration.seconds() > 0 ? frame->duration.seconds() : 1.0 / 30.0;
    // For a cut to 5.0 s at 30 frames a second, a frame from about 4.925 s (two frames and the
    // seek threshold back) up to 5.1 s lets the player play on.
    return shown >= sourceTime - 2 * step - kPreviewSeekSkipThreshold &&
           shown <= sourceTime + kPreviewPlayOnTolerance;
}

bool previewPlayerPlaysThroughTo(const PreviewMediaPlayer& player, double sourceTime)
{
    if (!player.isPlaying() ||
        std::abs(player.currentTime() - sourceTime) > kPreviewPlayOnTolerance)
        return false;
    const auto frame = player.currentFrame();
    // With no frame on show the clock test above decides alone, which also covers a player that
    // has only sound.
    return !frame || frame->time.seconds() <= sourceTime + kPreviewPlayOnTolerance;
}

bool previewPlayerStartsOnAt(const PreviewMediaPlayer& player, double sourceTime)
{
    if (player.isPlaying())
        return false;
    const double at = player.currentTime();
    // A player standing at 2.0 s is accepted for times from about 1.992 s to 2.1 s. A time further
    // back needs a seek, as playing on only moves forward.
    return std::isfinite(at) && sourceTime >= at - kPreviewSeekSkipThreshold &&
           sourceTime <= at + kPreviewPlayOnTolerance;
}

PreviewPlayback::PreviewPlayback(const EditorViewState& state,
                                 EditorStateWriter<PlaybackState>& playback,
                                 EditorStateWriter<LoadedSourceState>& loadedSources,
                                 TimelineEditingContext& context, EditorSettings& settings,
                                 PreviewPlaybackOptions options, QObject* parent)
    : QObject(parent), m_state(state), m_playbackState(playback), m_loadedSources(loadedSources),
      m_context(context), m_settings(settings), m_options(std::move(options))
{
    // Must be settled before the mix is built below, as the mix is handed the same factory.
    if (!m_options.playerFactory)
        m_options.playerFactory = ffmpegPreviewPlayerFactory();
    m_tickTimer.setTimerType(Qt::PreciseTimer);
    m_tickTimer.setInterval(std::chrono::milliseconds(33));
    connect(&m_tickTimer, &QTimer::timeout, this, &PreviewPlayback::timerTick);
    // Fires once per start and runs the same tick as the regular timer, so a cut can be met
    // between two 33 ms ticks.
    m_cutTimer.setTimerType(Qt::PreciseTimer);
    m_cutTimer.setSingleShot(true);
    connect(&m_cutTimer, &QTimer::timeout, this, &PreviewPlayback::timerTick);

    // The mix reaches the playback only through these callbacks. They capture this object and read
    // the state when called, not as it is now.
    PreviewAudioMixHost host;
    host.sourceIdentity = [this] { return previewAudioSourceIdentity(); };
    host.buildRequest = [this] { return previewAudioModel().buildRequest(); };
    host.playbackTime = [this] { return m_state.playbackTime; };
    host.timelineDuration = [this] { return m_context.timelineDuration(); };
    host.isPlaybackActive = [this] { return m_state.playback.isPlaybackActive; };
    host.clearFastPath = [this] { m_fastPath.reset(); };
    // Two empty clips make the mute update look up the clips under the playhead itself.
    host.updatePlayerMutedState = [this] {
        updatePreviewPlayerMutedState(std::nullopt, std::nullopt);
    };
    m_mix = std::make_unique<PreviewAudioMixPlayback>(
        m_loadedSources, std::move(host), m_options.playerFactory, m_options.mixBuilder, this);
}

PreviewPlayback::~PreviewPlayback()
{
    tearDown();
    // The transition's player may outlive this playback: it follows no mix from here on.
    m_sceneTransitions->followMixPosition({});
    // Both callbacks capture this object, so they are taken back before it goes; the collaborator
    // could otherwise call into a destroyed playback.
    m_sceneTransitions->setPreparedPlayerHandler({});
}

// Stops the clock before the players go, so that no tick starts work on them, and marks playback
// inactive. A pending mix build is cancelled before the sound is reset, and the fast path is
// dropped because it describes players that are gone.
void PreviewPlayback::tearDown()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_heldAtCut.reset();
    stopPlaybackTimer();
    m_playbackState.write()->isPlaybackActive = false;
    m_mix->cancelPendingPreviewAudioBuild();
    m_mix->resetPreviewAudioPlayback(true);
    m_videoPlayer.reset();
    dropCameraPlayer();
    m_fastPath.reset();
}

void PreviewPlayback::setSceneTransitionPreview(SceneTransitionPreviewCollaborator* collaborator)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_sceneTransitions = collaborator ? collaborator : &m_noSceneTransitions;
    m_sceneTransitions->followMixPosition([this] { return audibleMixPosition(); });
    // Answers false when no cut is being held. Otherwise the held synchronisation is run again at
    // once rather than at the next tick. It is not forced: a forced one would seek the prepared
    // player instead of letting it start from the frame it stands on.
    m_sceneTransitions->setPreparedPlayerHandler([this] {
        if (!m_heldAtCut)
            return false;
        const TimelineEditingContext::ClockStep step(m_context);
        synchronizeScreenMediaForCurrentTime(false);
        emit playheadMoved();
        return true;
    });
}

// The screen clips ordered by start time. A track already in order is shared as it is, and only an
// unordered one is copied and sorted. Whoever keeps a pointer to a clip in the list must hold the
// returned list as long.
PreviewPlayback::SharedClips PreviewPlayback::screenClips() const
{
    if (m_syncLookups && m_syncLookups->screenClips)
        return m_syncLookups->screenClips;
    SharedClips track = screenTrackClips();
    SharedClips clips = track;
    if (!std::ranges::is_sorted(*track, {}, &TimelineClip::startTime)) {
        auto sorted = *track;
        sortClipsByStart(sorted);
        clips = std::make_shared<const std::vector<TimelineClip>>(std::move(sorted));
    }
    if (m_syncLookups)
        m_syncLookups->screenClips = clips;
    return clips;
}

// The same clips in track order, which the sorted list above is built from. Outside a lookup scope
// each call builds a new list.
PreviewPlayback::SharedClips PreviewPlayback::screenTrackClips() const
{
    if (m_syncLookups && m_syncLookups->screenTrackClips)
        return m_syncLookups->screenTrackClips;
    auto clips = std::make_shared<const std::vector<TimelineClip>>(
        segmentsWithoutLooks(m_state.editorTimeline));
    if (m_syncLookups)
        m_syncLookups->screenTrackClips = clips;
    return clips;
}

std::optional<TimelineClip> PreviewPlayback::screenClipAtPlayhead() const
{
    const auto clips = screenClips();
    const TimelineClip* clip =
        timelineClipAt(m_state.playbackTime, *clips, kPlayheadLookupTolerance);
    // Copied out, since the list may be freed when this method returns.
    return clip ? std::optional(*clip) : std::nullopt;
}

// Starts an empty cache and sets the outer one aside, so scopes can nest. Cached answers depend on
// the timeline and the playhead: after a change to either, a new scope is needed or the old clips
// are returned.
PreviewPlayback::SyncLookupScope::SyncLookupScope(PreviewPlayback& playback)
    : m_playback(playback), m_outer(std::exchange(playback.m_syncLookups, SyncLookups{}))
{
}

PreviewPlayback::SyncLookupScope::~SyncLookupScope()
{
    // Puts back the cache found at the start, or none if this was the outermost scope.
    m_playback.m_syncLookups = std::move(m_outer);
}

std::optional<TimelineClip> PreviewPlayback::cameraClipAtPlayhead() const
{
    if (!m_syncLookups)
        return lookUpCameraClipAtPlayhead();
    // Two levels of optional: an empty outer one means not looked up yet, an empty inner one means
    // looked up and no camera clip found. The second case is cached too.
    if (!m_syncLookups->cameraClip)
        m_syncLookups->cameraClip = lookUpCameraClipAtPlayhead();
    return *m_syncLookups->cameraClip;
}

std::optional<TimelineClip> PreviewPlayback::lookUpCameraClipAtPlayhead() const
{
    // A playhead before zero is looked up as zero, so -0.2 s finds what lies at the start.
    const double t = std::max(m_state.playbackTime, 0.0);
    const auto segments = screenTrackClips();
    const TimelineClip* segment = timelineClipAt(t, *segments, kPlayheadLookupTolerance);
    return cameraClipAt(t, segment, editorCameraClips(m_state.editorTimeline), *segments);
}

bool PreviewPlayback::sceneTransitionsEnabled() const
{
    return m_settings.preview().editorPreviewSceneTransitionsEnabled();
}

// Gathers the clip lists and media checks the mix is described from. It is built anew on each
// call, so the result reflects the timeline as it stands then.
PreviewAudioModel PreviewPlayback::previewAudioModel() const
{
    const TimelineProject& timeline = m_state.editorTimeline;
    PreviewAudioInputs inputs;
    inputs.screenClips = screenClips();
    inputs.screenTrackClips = screenTrackClips();
    inputs.cameraClips = editorCameraClips(timeline);
    inputs.standaloneAudioClips = standaloneEditorAudioClips(timeline);
    inputs.timelineDuration = m_context.timelineDuration();
    PreviewAudioServices services;
    const LinkedAudioMedia media = m_context.services().media;
    // Gathered once: the model asks for every screen and camera clip.
    services.activeAppliedAudioClip =
        [lookup = std::make_shared<const AppliedAudioLookup>(timeline), media,
         standalone =
             inputs.standaloneAudioClips](const TimelineClip& clip) -> std::optional<TimelineClip> {
        // An applied linked clip wins. Failing that, a standalone audio clip stands for itself,
        // and a screen or camera clip without linked sound yields nothing.
        if (auto linked = lookup->activeAppliedAudioClip(clip, media.exists))
            return linked;
        if (findClip(standalone, clip.id))
            return clip;
        return std::nullopt;
    };
    services.mediaHasAudioTrack = media.hasAudioTrack;
    return PreviewAudioModel(std::move(inputs), std::move(services));
}

std::optional<QString> PreviewPlayback::previewAudioSourceIdentity() const
{
    if (!m_syncLookups)
        return previewAudioModel().sourceIdentity();
    // Building the model walks the clip lists, so within a scope the identity is worked out once.
    // As with the camera clip, an empty identity is a cached answer of its own.
    if (!m_syncLookups->audioSourceIdentity)
        m_syncLookups->audioSourceIdentity = previewAudioModel().sourceIdentity();
    return *m_syncLookups->audioSourceIdentity;
}

std::unique_ptr<PreviewMediaPlayer> PreviewPlayback::makePlayer(const QUrl& sourceURL)
{
    PreviewPlayerRequest request;
    // The loaders below compare a player's path with a path standardised in this same way, so that
    // a file already open is recognised and its player kept.
    request.path = FileSystem::standardizedFileURL(sourceURL).toLocalFile();
    request.maximumPixelSize =
        previewMaximumPixelSize(m_settings.preview().editorPreviewQualityRawValue());
    return m_options.playerFactory(request);
}

// Ties a player to its role. The handlers look up the clip mapping when called, so they stay right
// when the same player moves on to another clip of its file.
void PreviewPlayback::watchPlayer(PreviewMediaPlayer& player, bool isMain)
{
    player.setFrameHandler([this] { emit previewFrameChanged(); });
    // Muted while the mix is heard, the player keeps to the mix's played position.
    player.followMasterPosition([this, isMain]() -> std::optional<double> {
        // Without a mix playing there is no master position to follow. With one at 12 s and a clip
        // that starts at 10 s, has its in-point at 3 s and runs at rate 2, the player is told 3 +
        // 2 * 2 = 7 s.
        const std::optional<double> mix = audibleMixPosition();
        if (!mix)
            return std::nullopt;
        if (isMain)
            return m_mainSourceMapping ? std::optional(m_mainSourceMapping->sourceTime(*mix))
                                       : std::nullopt;
        return m_state.loadedSources.loadedCameraClipID
                   ? std::optional(cameraSourceMapping().sourceTime(*mix))
                   : std::nullopt;
    });
    // Only the end of the main picture is acted on; a camera file that runs out leaves playback
    // going.
    if (isMain)
        player.setEndHandler([this] { handleVideoPlayerItemDidPlayToEnd(); });
    else
        player.setEndHandler({});
}

double PreviewPlayback::resolvedVisibleVideoFrameTime(double time,
                                                      const PreviewMediaPlayer* player) const
{
    return visibleVideoFrameTime(time, player);
}

double visibleVideoFrameTime(double time, const PreviewMediaPlayer* player)
{
    const double t = std::max(time, 0.0);
    if (!player)
        return t;
    const double d = player->duration();
    // Written as a negation so that a NaN duration also ends here. With an unknown, endless or
    // tiny duration there is no last frame to keep to, and the time is only held at zero or above.
    if (!(d > kVisibleFrameMargin) || !std::isfinite(d))
        return t;
    // In a 10 s file, 12 s becomes 9.9999 s and 4 s stays 4 s.
    return std::min(t, std::max(d - kVisibleFrameMargin, 0.0));
}

// Returns true only when the player prepared for a transition or cut was taken over. The caller
// then avoids a forced seek, which would throw away the frame already decoded. A kept or newly
// made player gives false.
bool PreviewPlayback::ensureVideoPlayerLoaded(const TimelineClip& clip)
{
    if (auto adopted =
            m_sceneTransitions->adoptSceneTransitionVideoPlayerForMainPlaybackIfPossible(clip)) {
        m_videoPlayer = std::move(adopted);
        // The adopted player changes role, so it gets the main player's handlers here.
        watchPlayer(*m_videoPlayer, true);
        emit previewFrameChanged();
        return true;
    }
    const QString path = FileSystem::standardizedFileURL(clip.sourceURL).toLocalFile();
    if (m_videoPlayer && m_videoPlayer->path() == path)
        return false;
    // A file that cannot be opened leaves no player: the window keeps its placeholder.
    m_videoPlayer = makePlayer(clip.sourceURL);
    if (m_videoPlayer)
        watchPlayer(*m_videoPlayer, true);
    emit previewFrameChanged();
    return false;
}

void PreviewPlayback::seekMainVideo(double sourceTime, const QUuid& clipID, bool force)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!m_videoPlayer)
        return;
    auto loaded = m_loadedSources.write();
    // Limited to the last visible frame before the comparison, so repeated requests past the end
    // count as the same target and are skipped.
    const double target =
        resolvedVisibleVideoFrameTime(std::max(sourceTime, 0.0), m_videoPlayer.get());
    // After a seek to 4.000 s, one to 4.005 s in the same clip is skipped and one to 4.010 s is
    // carried out, the threshold being 1/120 s. Another clip or force gets past this.
    if (!force && loaded->lastMainSeekClipID == clipID &&
        std::abs(loaded->lastMainSeekTime - target) < kPreviewSeekSkipThreshold)
        return;
    loaded->lastMainSeekClipID = clipID;
    loaded->lastMainSeekTime = target;
    m_videoPlayer->seek(target);
}

// Clears the stored clip timing along with the player. With no camera clip ID, the next
// configuration cannot mistake old timing for a loaded clip.
void PreviewPlayback::dropCameraPlayer()
{
    auto loaded = m_loadedSources.write();
    if (m_cameraPlayer)
        m_cameraPlayer->pause();
    m_cameraPlayer.reset();
    loaded->loadedCameraClipID.reset();
    loaded->loadedCameraClipStartTime = 0;
    loaded->loadedCameraClipDuration = 0;
    loaded->loadedCameraClipSourceStartOffset = 0;
    loaded->loadedCameraClipPlaybackRate = 1;
}

// Keeps the player where it can: the same clip only refreshes its timing, another clip of the same
// file takes the player over, and a different file replaces it. It does not seek; that is left to
// the caller.
void PreviewPlayback::configureCameraPlayerIfNeeded()
{
    const auto clip = cameraClipAtPlayhead();
    auto loaded = m_loadedSources.write();
    if (!clip) {
        if (m_cameraPlayer)
            emit previewFrameChanged();
        dropCameraPlayer();
        return;
    }
    // Done even for an unchanged clip, since a trim or move keeps the ID but changes the start,
    // length or in-point that seeks are mapped through.
    const auto refreshTiming = [&] {
        loaded->loadedCameraClipStartTime = clip->startTime;
        loaded->loadedCameraClipDuration = std::max(clip->duration, kMinimumClipExtent);
        loaded->loadedCameraClipSourceStartOffset = std::max(clip->sourceStartOffset, 0.0);
        loaded->loadedCameraClipPlaybackRate = clampedPlaybackRate(clip->zoomPlaybackRate);
    };
    if (loaded->loadedCameraClipID == clip->id && m_cameraPlayer) {
        refreshTiming();
        return;
    }
    const QString path = FileSystem::standardizedFileURL(clip->sourceURL).toLocalFile();
    if (m_cameraPlayer && m_cameraPlayer->path() == path) {
        loaded->loadedCameraClipID = clip->id;
        refreshTiming();
        return;
    }
    dropCameraPlayer();
    m_cameraPlayer = makePlayer(clip->sourceURL);
    // The ID is stored only for a player that opened. After a failure it stays empty, so the next
    // synchronisation off the fast path tries the file again.
    if (m_cameraPlayer) {
        watchPlayer(*m_cameraPlayer, false);
        loaded->loadedCameraClipID = clip->id;
        refreshTiming();
    }
    emit previewFrameChanged();
}

PreviewClipSourceMapping PreviewPlayback::cameraSourceMapping() const
{
    // The lead is left at zero: the early start of an incoming transition applies to the main
    // picture's mapping only.
    const LoadedSourceState& loaded = m_state.loadedSources;
    return {loaded.loadedCameraClipStartTime, loaded.loadedCameraClipDuration,
            loaded.loadedCameraClipSourceStartOffset, loaded.loadedCameraClipPlaybackRate};
}

// Timeline seconds of the mix while it plays. A paused or absent mix gives nothing, which leaves
// the players without a master to follow.
std::optional<double> PreviewPlayback::audibleMixPosition() const
{
    PreviewMediaPlayer* sound = audioPlayer();
    if (!sound || !sound->isPlaying())
        return std::nullopt;
    return sound->currentTime();
}

void PreviewPlayback::seekCamera(double timelineTime, bool force)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!m_cameraPlayer)
        return;
    auto loaded = m_loadedSources.write();
    const double target = resolvedVisibleVideoFrameTime(
        cameraSourceMapping().sourceTime(timelineTime), m_cameraPlayer.get());
    if (!force && loaded->lastCameraSeekClipID == loaded->loadedCameraClipID &&
        std::abs(loaded->lastCameraSeekTime - target) < kPreviewSeekSkipThreshold)
        return;
    // Recorded before the play-on test, so a cut that needs no seek is remembered as served as
    // well.
    loaded->lastCameraSeekClipID = loaded->loadedCameraClipID;
    loaded->lastCameraSeekTime = target;
    // A cut into the next piece of the camera's file: the playing player is there already.
    if (!force && previewPlayerPlaysOnAt(*m_cameraPlayer, target))
        return;
    m_cameraPlayer->seek(target);
}

void PreviewPlayback::playOrPause(PreviewMediaPlayer* player,
                                  const std::optional<TimelineClip>& clip) const
{
    if (!player)
        return;
    // Playing takes all four: active playback, no scrubbing, a clip, and a video file. A still
    // image as the clip therefore pauses the player.
    const PlaybackState& playback = m_state.playback;
    if (playback.isPlaybackActive && !playback.isScrubbingTimeline && clip &&
        isPreviewVideoFile(clip->sourceURL))
        player->play(clampedPlaybackRate(clip->zoomPlaybackRate));
    else
        player->pause();
}

void PreviewPlayback::setCameraPlaybackState(const std::optional<TimelineClip>& clip)
{
    playOrPause(m_cameraPlayer.get(), clip);
}

void PreviewPlayback::seekAudio(double timelineTime, bool force)
{
    PreviewMediaPlayer* sound = audioPlayer();
    if (!sound)
        return;
    auto loaded = m_loadedSources.write();
    // Mix time is timeline time, so no clip mapping is needed, only the limits of the timeline. An
    // empty timeline gives 0.
    const double t = std::min(m_context.timelineDuration(), std::max(timelineTime, 0.0));
    if (!force && std::abs(loaded->lastAudioSeekTime - t) < kPreviewSeekSkipThreshold)
        return;
    loaded->lastAudioSeekTime = t;
    // The mix is laid out on the timeline: while it plays it is at every cut already.
    if (!force && previewPlayerPlaysOnAt(*sound, t))
        return;
    sound->seek(t);
}

// Sets volume and mute of both picture players, so that a clip's own sound is not heard on top of
// the mix or of sound applied in its place. An empty argument is filled in from the playhead.
void PreviewPlayback::updatePreviewPlayerMutedState(std::optional<TimelineClip> activeScreenClip,
                                                    std::optional<TimelineClip> activeCameraClip)
{
    const bool mixActive = m_mix->isMixedAudioActive();
    const LinkedAudioMedia& media = m_context.services().media;
    const auto apply = [&](PreviewMediaPlayer& player, const std::optional<TimelineClip>& clip) {
        bool muted = false;
        if (clip) {
            const auto linked = preferredLinkedAudioClip(
                linkedAudioClips(m_state.editorTimeline, clip->id), *clip, media.exists);
            // A linked clip silences the original only if it counts as an applied override.
            // Without a linked clip, an applied sound file that resolves is enough.
            muted = linked ? linkedAudioClipRepresentsAppliedOverride(*linked, *clip)
                           : resolvedAppliedAudioSourceURL(*clip, media.exists).has_value();
        }
        muted =
            muted || mixActive || !clip || clip->isMuted || !media.hasAudioTrack(clip->sourceURL);
        // NaN is caught first because clamping would pass it on. A volume of 1.5 becomes 1.0 and
        // NaN becomes silence.
        const double volume =
            !clip ? 1.0
                  : (std::isnan(clip->audioVolume) ? 0.0 : std::clamp(clip->audioVolume, 0.0, 1.0));
        player.setVolume(float(volume));
        player.setMuted(muted);
    };
    if (m_videoPlayer) {
        if (!activeScreenClip) {
            const auto clips = screenClips();
            if (const TimelineClip* clip =
                    timelineClipAt(m_state.playbackTime, *clips, kPlayheadLookupTolerance))
                activeScreenClip = *clip;
        }
        apply(*m_videoPlayer, activeScreenClip);
    }
    if (m_cameraPlayer) {
        if (!activeCameraClip)
            activeCameraClip = cameraClipAtPlayhead();
        apply(*m_cameraPlayer, activeCameraClip);
    }
}

} // namespace frambolt
