#pragma once

// What main playback asks of the scene-transition preview (the player of the clip a
// transition or a cut leads into, and the still frames it shows): the interface lets the
// playback run without one, and the preview be built after it.
//
// Thread contract: main thread only.

#include "editor/preview/preview_media_player.h"
#include "project/timeline_model.h"

#include <QSizeF>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace frambolt {

// The scene-transition player and still frames, filled in by the scene-transition preview.
// Until then every call does nothing.
class SceneTransitionPreviewCollaborator {
public:
    virtual ~SceneTransitionPreviewCollaborator() = default;
    // The transition's player when it already plays the clip's source, handed over.
    virtual std::unique_ptr<PreviewMediaPlayer>
    adoptSceneTransitionVideoPlayerForMainPlaybackIfPossible(const TimelineClip&)
    {
        return nullptr;
    }
    // `segments`: the screen track's segments without their looks, in track order.
    virtual void
    synchronizeSceneTransitionVideoPlayer(bool /*forceSeek*/,
                                          const std::vector<TimelineClip>& /*segments*/)
    {
    }
    // Where the mixed sound has got to (timeline seconds, nothing while none plays): the
    // transition's muted player follows it as the main player does.
    virtual void followMixPosition(std::function<std::optional<double>()> /*mixPosition*/) {}
    virtual void clearSceneTransitionVideoPlayer() {}
    // Whether the player of the clip after a cut is being opened for `clip`, not ready yet.
    virtual bool isPreparingPlayerAfterCut(const TimelineClip& /*clip*/) const { return false; }
    // Runs on the main thread once a player being prepared after a cut is ready or could not
    // be opened; true when main playback, waiting at the cut for it, has taken it over (or
    // gone on without it).
    virtual void setPreparedPlayerHandler(std::function<bool()> /*handler*/) {}
    virtual void prefetchSceneTransitionMediaFrameIfNeeded(const TimelineClip&,
                                                           double /*timelineTime*/,
                                                           QSizeF /*maxPixelSize*/)
    {
    }
};

} // namespace frambolt
