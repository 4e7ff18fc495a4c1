#pragma once

// Still pictures of a scene transition's incoming side: single frames of the incoming clip
// and of the incoming segment's camera clip, decoded off the main thread at the size the
// stage draws them, so the incoming scene shows a picture before any player delivers one.
//
// Two caches hold them under the media frame key: one shared by every editor of the
// process (8 entries, least recently used first out; emptied before an export), and the
// editor's own map with its set of keys being loaded (emptied when a preview setting
// changes). The keys are also the composed-frame keys export caches its incoming scenes by.

#include "editor/model/editor_view_state.h"
#include "project/timeline_model.h"
#include "project/zel_editor_state.h"

#include <QImage>
#include <QSizeF>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace frambolt {

// "<clip id>#<source path>#<offset>#<file time>#<width>x<height>": the offset at least 0 and
// the file time (sourcePlaybackTime at the later of the time and the clip's start) with six
// decimals, the size's sides rounded half away from zero and at least 1. Sides must be finite.
QString sceneTransitionMediaFrameKey(const TimelineClip& clip, double timelineTime,
                                     QSizeF maxPixelSize);

// The look as compact JSON with sorted keys (its own description when it cannot be encoded):
// equal looks give equal keys.
QString sceneTransitionPreviewStateKey(const ZelEditorState& state);

// The key of a composed incoming scene: the clip, its look, the stage size, the time (the
// later of it and the clip's start), the render scale, and the camera clip of the segment
// at that time with its look, or "no-camera", "", "0", "no-camera" without one.
QString sceneTransitionPreviewFrameKey(const TimelineClip& clip, const ZelEditorState& state,
                                       QSizeF stageSize, double timelineTime, double renderScale,
                                       const TimelineProject& timeline);

// The pixel size stills of the incoming clip and of its camera are loaded and looked up at,
// for a stage size in points: the window (or the camera tile) times the quality's still scale
// ("smooth" 0.55, "sharp" 1, else 0.75).
double sceneTransitionStillScale(const QString& previewQuality);
QSizeF incomingMediaStillPixelSize(QSizeF stageSize, const ZelEditorState& nextLook, double scale);
std::optional<QSizeF> incomingCameraStillPixelSize(QSizeF stageSize, const TimelineClip& camera,
                                                   const ZelEditorState& nextLook, double scale);

// The shared cache of decoded stills (8 entries); export empties it before it starts.
void removeAllSharedSceneTransitionMediaFrames();

// Thread contract: main thread only. Decoding runs on the global thread pool; its result
// comes back to the main thread and is stored even when the owner emptied its map since.
// The stills the scene-transition preview has decoded, by key, and the keys being loaded: the
// cache of the one SceneTransitionStills that fills it, which no pane reads.
struct SceneTransitionFrameCache {
    std::map<QString, QImage> sceneTransitionMediaFrames;
    std::set<QString> sceneTransitionMediaFrameLoadKeys;
};

class SceneTransitionStills {
public:
    // `loaded` runs on the main thread after a still was stored (the stage redraws).
    SceneTransitionStills(SceneTransitionFrameCache& state, std::function<void()> loaded);
    ~SceneTransitionStills();
    SceneTransitionStills(const SceneTransitionStills&) = delete;
    SceneTransitionStills& operator=(const SceneTransitionStills&) = delete;

    // The still of the key, from the editor's map, else the shared cache. Loads nothing.
    std::optional<QImage> image(const TimelineClip& clip, double timelineTime,
                                QSizeF maxPixelSize) const;
    // Starts loading the still unless either cache holds it (a shared one is adopted into the
    // map) or it is being loaded. Sizes of 1 or less on a side load nothing.
    void prefetch(const TimelineClip& clip, double timelineTime, QSizeF maxPixelSize);
    // A preview setting changed: the map and the set of loading keys start empty.
    void clear();

    // Loads started since construction.
    int loadsStarted() const { return m_loadsStarted; }

private:
    struct Shared;
    SceneTransitionFrameCache& m_state;
    std::shared_ptr<Shared> m_shared; // reached by loads finishing after this is gone
    int m_loadsStarted = 0;
};

} // namespace frambolt
