#pragma once

// The live preview's side of scene transitions: a second video player that loads the
// incoming clip 0.5 s before a transition starts (opened and its first transition frame
// decoded away from the main thread, at the size the stage will show it at), holds that
// frame, plays it
// in step with the playhead once the transition runs and is handed to main playback, still
// playing, when the playhead reaches the incoming clip; and the still frames of the
// incoming clip and its camera for the time before a player delivers pictures.
//
// The same player prepares the clip after a plain cut that the main player cannot play on
// into (another file, or a part of its file it would have to seek to): while playing, from
// 2 s before the cut, it is opened at the clip's start away from the main thread and holds
// that frame, paused, until main playback takes it over at the cut. A seek or an edit that
// leaves no such cut ahead drops it; a pause keeps it. Whether scene transitions are shown
// does not matter for cuts. Main playback that reaches the cut while it is still opening
// waits there, and is told (the prepared-player handler) once it is ready or failed.
//
// The player stays muted while it is the transition's: the incoming clip is heard only once
// it is the main player, with the main player's mute and volume rules.
//
// Thread contract: main thread only.

#include "editor/editor_settings.h"
#include "editor/model/editor_view_state.h"
#include "editor/preview/live_preview_frame_source.h"
#include "editor/preview/preview_playback.h"
#include "editor/preview/preview_transition_stills.h"
#include "editor/editing_context/timeline_editing_context.h"

#include <QSize>
#include <QSizeF>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace frambolt {

// What the stage shows of the incoming scene now: the player's frame or a still of the
// incoming clip, and a still of the incoming segment's camera.
struct IncomingScenePictures {
    std::optional<LiveSourceFrame> main;
    std::optional<LiveSourceFrame> camera;
};

class SceneTransitionPreview final : public SceneTransitionPreviewCollaborator {
public:
    // `pictureChanged` runs when the player shows a new frame or a still arrived.
    // `loadedSources`: the preview controller's writer of that group.
    SceneTransitionPreview(const EditorViewState& state,
                           EditorStateWriter<LoadedSourceState>& loadedSources,
                           TimelineEditingContext& context, EditorSettings& settings,
                           std::unique_ptr<PreviewMediaPlayerOpener> opener,
                           std::function<void()> pictureChanged);
    ~SceneTransitionPreview() override;

    std::unique_ptr<PreviewMediaPlayer>
    adoptSceneTransitionVideoPlayerForMainPlaybackIfPossible(const TimelineClip& clip) override;
    // With the segments the preview's synchronisation has made already, or made here.
    void synchronizeSceneTransitionVideoPlayer(bool forceSeek,
                                               const std::vector<TimelineClip>& segments) override;
    void synchronizeSceneTransitionVideoPlayer(bool forceSeek);
    void followMixPosition(std::function<std::optional<double>()> mixPosition) override;
    void clearSceneTransitionVideoPlayer() override;
    bool isPreparingPlayerAfterCut(const TimelineClip& clip) const override;
    void setPreparedPlayerHandler(std::function<bool()> handler) override
    {
        m_preparedPlayerHandler = std::move(handler);
    }
    void prefetchSceneTransitionMediaFrameIfNeeded(const TimelineClip& clip, double timelineTime,
                                                   QSizeF maxPixelSize) override;

    // Starts opening the clip's player at `fileTime` unless it is loaded or opening; until
    // it is ready there is no player.
    void ensureSceneTransitionVideoPlayerLoaded(const TimelineClip& clip, double fileTime = 0);
    void seekSceneTransitionVideo(double fileTime, const QUuid& clipID, bool force);
    // Plays at the clip's rate while playback runs and no scrub does, else pauses.
    void setSceneTransitionPlaybackState(const std::optional<TimelineClip>& clip);

    // False: the clip after a cut is left to main playback to open at the cut.
    void setPreparesPlayersBeforeCuts(bool prepares) { m_preparesPlayersBeforeCuts = prepares; }

    // The size the stage will show the picture of `clipID` at when it enters at a timeline
    // time (a transition's start or a cut); empty when not known.
    using EnteringPictureSize = std::function<QSize(const QUuid& clipID, double timelineTime)>;
    // The player is opened at that size, so the frames it decodes ahead are laid as they are.
    void setEnteringPictureSize(EnteringPictureSize size)
    {
        m_enteringPictureSize = std::move(size);
    }

    PreviewMediaPlayer* sceneTransitionVideoPlayer() const { return m_player.get(); }
    SceneTransitionStills& stills() { return m_stills; }

    // The incoming pictures of the transition at timeline time `t` (the time the stage draws,
    // a frame's time while playing, which may lie a little before the playhead or after it);
    // nothing outside one.
    IncomingScenePictures incomingScenePictures(double t) const;

private:
    // The clip the player prepares, its file times and when it starts to play.
    struct IncomingClip {
        TimelineClip clip;
        PreviewClipSourceMapping mapping;
        double start = 0; // timeline seconds: the transition's start, or the cut
    };
    // The clip the transition configured on `clip` leads into while the playhead is within
    // its preload window; `configured` tells whether there is such a transition at all.
    std::optional<IncomingClip>
    incomingClipOfTransition(const TimelineClip& clip, const std::vector<TimelineClip>& trackClips,
                             bool& configured) const;
    // The clip after a plain cut at the end of `clip` that needs a player of its own, while
    // the playhead is within the preload lead before the cut.
    std::optional<IncomingClip>
    incomingClipAtCut(const TimelineClip& clip, const std::vector<TimelineClip>& trackClips) const;
    // The segments without their looks; a look is read through screenClipEditorState.
    std::vector<TimelineClip> screenTrackClips() const;
    double stillScale() const;
    void adoptOpenedPlayer(std::unique_ptr<PreviewMediaPlayer> player, double fileTime,
                           const QUuid& clipID);

    const EditorViewState& m_state;
    EditorStateWriter<LoadedSourceState>& m_loadedSources;
    TimelineEditingContext& m_context;
    EditorSettings& m_settings;
    std::unique_ptr<PreviewMediaPlayerOpener> m_opener;
    std::function<void()> m_pictureChanged;
    SceneTransitionFrameCache m_frames;
    SceneTransitionStills m_stills;
    std::unique_ptr<PreviewMediaPlayer> m_player;
    bool m_openingInline = false; // the opener is running `ready` before open() returns
    bool m_opening = false;       // an open is under way away from the main thread
    std::function<bool()> m_preparedPlayerHandler;
    EnteringPictureSize m_enteringPictureSize;
    std::function<std::optional<double>()> m_mixPosition;
    // The incoming clip's timing and where its transition starts (it holds its first frame
    // until then), as the last synchronisation found them.
    std::optional<PreviewClipSourceMapping> m_sourceMapping;
    double m_transitionStart = 0;
    bool m_preparesPlayersBeforeCuts = true;
    bool m_preparedForCut = false; // the player is the next clip's after a plain cut
};

} // namespace frambolt
