#include "editor/preview/preview_transition_player.h"

#include "editor/model/preview/preview_audio_model.h"
#include "editor/model/preview/preview_playback_rules.h"
#include "editor/model/timeline/timeline_clip_lists.h"
#include "core/main_thread_check.h"
#include "project/file_system.h"
#include "project/timeline_queries.h"
#include "render/compositor/frame_plan.h"
#include "render/transitions/scene_transition_model.h"

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

constexpr double kOffsetTolerance = 0.0001;

QString sourceIdentity(const TimelineClip& clip)
{
    return FileSystem::standardizedFileURL(clip.sourceURL).path();
}

} // namespace

SceneTransitionPreview::SceneTransitionPreview(const EditorViewState& state,
                                               EditorStateWriter<LoadedSourceState>& loadedSources,
                                               TimelineEditingContext& context,
                                               EditorSettings& settings,
                                               std::unique_ptr<PreviewMediaPlayerOpener> opener,
                                               std::function<void()> pictureChanged)
    : m_state(state), m_loadedSources(loadedSources), m_context(context), m_settings(settings),
      m_opener(std::move(opener)), m_pictureChanged(std::move(pictureChanged)),
      m_stills(m_frames, [this] {
          if (m_pictureChanged)
              m_pictureChanged();
      })
{
}

SceneTransitionPreview::~SceneTransitionPreview()
{
    clearSceneTransitionVideoPlayer();
}

std::vector<TimelineClip> SceneTransitionPreview::screenTrackClips() const
{
    return segmentsWithoutLooks(m_state.editorTimeline);
}

double SceneTransitionPreview::stillScale() const
{
    return sceneTransitionStillScale(m_settings.preview().editorPreviewQualityRawValue());
}

void SceneTransitionPreview::clearSceneTransitionVideoPlayer()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_opener->cancel();
    m_opening = false;
    if (m_player)
        m_player->pause();
    m_player.reset();
    m_sourceMapping.reset();
    m_preparedForCut = false;
    auto loaded = m_loadedSources.write();
    loaded->loadedSceneTransitionClipID.reset();
    loaded->loadedSceneTransitionSourceIdentity.reset();
    loaded->loadedSceneTransitionSourceStartOffset = 0;
    loaded->lastSceneTransitionSeekClipID.reset();
    loaded->lastSceneTransitionSeekTime = kNeverSeekedTime;
}

void SceneTransitionPreview::synchronizeSceneTransitionVideoPlayer(bool forceSeek)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    synchronizeSceneTransitionVideoPlayer(forceSeek, screenTrackClips());
}

std::optional<SceneTransitionPreview::IncomingClip>
SceneTransitionPreview::incomingClipOfTransition(const TimelineClip& clip,
                                                 const std::vector<TimelineClip>& trackClips,
                                                 bool& configured) const
{
    configured = false;
    if (!m_settings.preview().editorPreviewSceneTransitionsEnabled())
        return std::nullopt;
    const EditorStateProvider provider = [this](const TimelineClip& c) {
        return m_context.screenClipEditorState(c);
    };
    const auto transition = configuredScreenSceneTransition(
        clip, m_context.screenClipEditorState(clip), trackClips, provider);
    if (!transition)
        return std::nullopt;
    configured = true;
    const auto model =
        screenSceneTransitionModel(m_state.playbackTime, trackClips, provider, kPreviewPreloadLead);
    if (!model || model->transition.nextClip.id != transition->nextClip.id ||
        !isPreviewVideoFile(model->transition.nextClip.sourceURL))
        return std::nullopt;
    const TimelineClip& next = model->transition.nextClip;
    const double incoming = incomingSceneTransitionDuration(next, trackClips, provider);
    return IncomingClip{
        next,
        PreviewClipSourceMapping{next.startTime, previewClipLength(next), next.sourceStartOffset,
                                 clampedPlaybackRate(next.zoomPlaybackRate), incoming},
        model->transition.transitionStartTime};
}

std::optional<SceneTransitionPreview::IncomingClip>
SceneTransitionPreview::incomingClipAtCut(const TimelineClip& clip,
                                          const std::vector<TimelineClip>& trackClips) const
{
    if (!m_preparesPlayersBeforeCuts)
        return std::nullopt;
    const TimelineClip* next = previewCutIntoAnotherPlayer(clip, trackClips);
    if (!next ||
        m_state.playbackTime < next->startTime - kPreviewCutPreloadLead - kPlayheadLookupTolerance)
        return std::nullopt;
    // Opened while playing only (a paused playhead may never get there); once opened for the
    // cut it stays through a pause.
    const PlaybackState& playback = m_state.playback;
    const bool playing = playback.isPlaybackActive && !playback.isScrubbingTimeline;
    if (!playing &&
        !(m_preparedForCut && m_state.loadedSources.loadedSceneTransitionClipID == next->id))
        return std::nullopt;
    return IncomingClip{*next, previewClipSourceMapping(*next), next->startTime};
}

void SceneTransitionPreview::synchronizeSceneTransitionVideoPlayer(
    bool forceSeek, const std::vector<TimelineClip>& trackClips)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // The segment at the playhead is looked up by start; the track is kept in that order, so
    // only a track out of order is sorted, in a copy.
    std::vector<TimelineClip> sorted;
    if (!std::ranges::is_sorted(trackClips, {}, &TimelineClip::startTime)) {
        sorted = trackClips;
        sortClipsByStart(sorted);
    }
    const TimelineClip* clip = timelineClipAt(
        m_state.playbackTime, sorted.empty() ? trackClips : sorted, kPlayheadLookupTolerance);
    if (!clip) {
        clearSceneTransitionVideoPlayer();
        return;
    }
    // The clip a configured transition leads into, from half a second before it starts; else,
    // the clip after a plain cut that the main player cannot play on into, from half a second
    // before the cut.
    bool transitionConfigured = false;
    std::optional<IncomingClip> incoming =
        incomingClipOfTransition(*clip, trackClips, transitionConfigured);
    const bool atCut = !incoming && !transitionConfigured;
    if (atCut)
        incoming = incomingClipAtCut(*clip, trackClips);
    if (!incoming) {
        clearSceneTransitionVideoPlayer();
        return;
    }
    m_preparedForCut = atCut;
    const TimelineClip& next = incoming->clip;
    const double start = incoming->start;
    m_sourceMapping = incoming->mapping;
    m_transitionStart = start;
    // Before the transition starts (or the cut comes) the clip stays on its first frame.
    double at = std::max(m_state.playbackTime, start);
    if (std::isnan(at))
        at = next.startTime - incoming->mapping.lead;
    const double fileTime = m_sourceMapping->sourceTime(at);
    ensureSceneTransitionVideoPlayerLoaded(next, fileTime);
    // The clip after a cut holds the frame at its start until the cut: a player already there
    // is not sought again, whatever asked.
    const PlaybackState& playback = m_state.playback;
    const bool force =
        !atCut && (forceSeek || !playback.isPlaybackActive || playback.isScrubbingTimeline);
    seekSceneTransitionVideo(fileTime, next.id, force);
    if (start <= m_state.playbackTime)
        setSceneTransitionPlaybackState(next);
    else
        setSceneTransitionPlaybackState(std::nullopt);
}

void SceneTransitionPreview::followMixPosition(std::function<std::optional<double>()> mixPosition)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_mixPosition = std::move(mixPosition);
}

void SceneTransitionPreview::ensureSceneTransitionVideoPlayerLoaded(const TimelineClip& clip,
                                                                    double fileTime)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    auto loaded = m_loadedSources.write();
    const QString identity = sourceIdentity(clip);
    // The same clip, file and trim keep the item; a file that would not open is not retried
    // until one of them changes.
    if (loaded->loadedSceneTransitionClipID == clip.id &&
        loaded->loadedSceneTransitionSourceIdentity == identity &&
        std::abs(loaded->loadedSceneTransitionSourceStartOffset - clip.sourceStartOffset) <
            kOffsetTolerance)
        return;
    if (m_player)
        m_player->pause();
    m_player.reset();
    loaded->loadedSceneTransitionClipID = clip.id;
    loaded->loadedSceneTransitionSourceIdentity = identity;
    loaded->loadedSceneTransitionSourceStartOffset = clip.sourceStartOffset;
    loaded->lastSceneTransitionSeekClipID.reset();
    loaded->lastSceneTransitionSeekTime = kNeverSeekedTime;
    PreviewPlayerRequest request;
    request.path = FileSystem::standardizedFileURL(clip.sourceURL).toLocalFile();
    request.maximumPixelSize =
        previewMaximumPixelSize(m_settings.preview().editorPreviewQualityRawValue());
    request.startTime = std::max(fileTime, 0.0);
    // Where the last synchronisation found the clip to enter: its frames are decoded at the
    // size they are shown at then, from the first one on.
    if (m_enteringPictureSize)
        request.shownSize = m_enteringPictureSize(clip.id, m_transitionStart);
    m_openingInline = true;
    m_opening = true;
    m_opener->open(request, [this, fileTime = request.startTime,
                             clipID = clip.id](std::unique_ptr<PreviewMediaPlayer> player) {
        m_opening = false;
        adoptOpenedPlayer(std::move(player), fileTime, clipID);
    });
    m_openingInline = false;
}

bool SceneTransitionPreview::isPreparingPlayerAfterCut(const TimelineClip& clip) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const LoadedSourceState& loaded = m_state.loadedSources;
    return m_opening && m_preparedForCut && !m_player &&
           loaded.loadedSceneTransitionClipID == clip.id &&
           loaded.loadedSceneTransitionSourceIdentity == sourceIdentity(clip) &&
           std::abs(loaded.loadedSceneTransitionSourceStartOffset - clip.sourceStartOffset) <
               kOffsetTolerance;
}

void SceneTransitionPreview::adoptOpenedPlayer(std::unique_ptr<PreviewMediaPlayer> player,
                                               double fileTime, const QUuid& clipID)
{
    // Main playback waiting at the cut for this player plays on (with it, or without when it
    // could not be opened).
    const auto handOver = [this] {
        return !m_openingInline && m_preparedForCut && m_preparedPlayerHandler &&
               m_preparedPlayerHandler();
    };
    if (!player) {
        handOver();
        return; // not retried until the clip, file or trim changes
    }
    m_player = std::move(player);
    // Heard only once it is the main player.
    m_player->setMuted(true);
    m_player->setEndHandler({});
    // While the mixed sound plays, the picture keeps to its played position.
    m_player->followMasterPosition([this]() -> std::optional<double> {
        const std::optional<double> mix = m_mixPosition ? m_mixPosition() : std::nullopt;
        if (!mix || !m_sourceMapping)
            return std::nullopt;
        return m_sourceMapping->sourceTime(std::max(*mix, m_transitionStart));
    });
    m_player->setFrameHandler([this] {
        if (m_pictureChanged)
            m_pictureChanged();
    });
    // Opened at once, the caller seeks it next.
    if (m_openingInline)
        return;
    // The player starts paused on the frame at `fileTime`: a playhead still there needs no
    // seek, one that moved on while it opened gets it now.
    auto loaded = m_loadedSources.write();
    loaded->lastSceneTransitionSeekClipID = clipID;
    loaded->lastSceneTransitionSeekTime = visibleVideoFrameTime(fileTime, m_player.get());
    if (handOver())
        return;
    synchronizeSceneTransitionVideoPlayer(false);
}

void SceneTransitionPreview::seekSceneTransitionVideo(double fileTime, const QUuid& clipID,
                                                      bool force)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!m_player)
        return;
    auto loaded = m_loadedSources.write();
    const double target = visibleVideoFrameTime(std::max(fileTime, 0.0), m_player.get());
    if (!force && loaded->lastSceneTransitionSeekClipID == clipID &&
        std::abs(loaded->lastSceneTransitionSeekTime - target) < kPreviewSeekSkipThreshold)
        return;
    loaded->lastSceneTransitionSeekClipID = clipID;
    loaded->lastSceneTransitionSeekTime = target;
    m_player->seek(target);
}

void SceneTransitionPreview::setSceneTransitionPlaybackState(
    const std::optional<TimelineClip>& clip)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!m_player)
        return;
    const PlaybackState& playback = m_state.playback;
    if (playback.isPlaybackActive && !playback.isScrubbingTimeline && clip &&
        isPreviewVideoFile(clip->sourceURL))
        m_player->play(clampedPlaybackRate(clip->zoomPlaybackRate));
    else
        m_player->pause();
}

std::unique_ptr<PreviewMediaPlayer>
SceneTransitionPreview::adoptSceneTransitionVideoPlayerForMainPlaybackIfPossible(
    const TimelineClip& clip)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    auto loaded = m_loadedSources.write();
    if (!m_player || loaded->loadedSceneTransitionClipID != clip.id ||
        loaded->loadedSceneTransitionSourceIdentity != sourceIdentity(clip) ||
        std::abs(loaded->loadedSceneTransitionSourceStartOffset - clip.sourceStartOffset) >=
            kOffsetTolerance)
        return nullptr;
    std::unique_ptr<PreviewMediaPlayer> player = std::move(m_player);
    const double current = player->currentTime();
    if (std::isfinite(current)) {
        loaded->lastMainSeekClipID = clip.id;
        loaded->lastMainSeekTime = visibleVideoFrameTime(std::max(current, 0.0), player.get());
    } else {
        loaded->lastMainSeekClipID.reset();
        loaded->lastMainSeekTime = kNeverSeekedTime;
    }
    loaded->loadedMainSourceIdentity = sourceIdentity(clip);
    // The object lives on as the main player, still playing; its sound follows the main
    // player's rules from the caller's next mute update.
    loaded->loadedSceneTransitionClipID.reset();
    loaded->loadedSceneTransitionSourceIdentity.reset();
    loaded->loadedSceneTransitionSourceStartOffset = 0;
    loaded->lastSceneTransitionSeekClipID.reset();
    loaded->lastSceneTransitionSeekTime = kNeverSeekedTime;
    return player;
}

void SceneTransitionPreview::prefetchSceneTransitionMediaFrameIfNeeded(const TimelineClip& clip,
                                                                       double timelineTime,
                                                                       QSizeF maxPixelSize)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_stills.prefetch(clip, timelineTime, maxPixelSize);
}

IncomingScenePictures SceneTransitionPreview::incomingScenePictures(double t) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    IncomingScenePictures pictures;
    if (!m_settings.preview().editorPreviewSceneTransitionsEnabled())
        return pictures;
    const auto trackClips = screenTrackClips();
    const EditorStateProvider provider = [this](const TimelineClip& c) {
        return m_context.screenClipEditorState(c);
    };
    const auto model = screenSceneTransitionModel(t, trackClips, provider);
    if (!model)
        return pictures;
    const TimelineClip& next = model->transition.nextClip;
    const QString path = FileSystem::standardizedFileURL(next.sourceURL).toLocalFile();
    if (m_player && m_state.loadedSources.loadedSceneTransitionClipID == next.id)
        if (auto frame = m_player->currentFrame())
            pictures.main = LiveSourceFrame{path, std::move(frame->image)};
    const QSizeF stage = m_state.livePreview.livePreviewStageSize;
    if (stage.width() <= 0 || stage.height() <= 0)
        return pictures;
    const double scale = stillScale();
    const ZelEditorState& look = model->transition.nextEditorState;
    if (!pictures.main)
        if (auto still = m_stills.image(next, t, incomingMediaStillPixelSize(stage, look, scale)))
            pictures.main = LiveSourceFrame{path, std::move(*still)};
    // The incoming segment's camera at its render time; its still is the one prefetched at
    // the incoming clip's start.
    const double renderTime = screenSceneRenderTimelineTime(next, t, trackClips, provider);
    const auto camera =
        cameraClipAt(renderTime, &next, editorCameraClips(m_state.editorTimeline), trackClips);
    if (!camera)
        return pictures;
    if (const auto size = incomingCameraStillPixelSize(stage, *camera, look, scale))
        if (auto still = m_stills.image(*camera, next.startTime, *size))
            pictures.camera =
                LiveSourceFrame{FileSystem::standardizedFileURL(camera->sourceURL).toLocalFile(),
                                std::move(*still)};
    return pictures;
}

} // namespace frambolt
