#pragma once

// The live preview's clock, the sources its players have loaded and its measured geometry. A
// group of EditorViewState; written only through the commands of the controller that owns it.
//
// Thread contract: main thread only.

#include <QDateTime>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <limits>
#include <map>
#include <optional>

namespace frambolt {

// The first seek of a player always happens: this is farther than 1/120 s from any time.
inline constexpr double kNeverSeekedTime = std::numeric_limits<double>::lowest();

// Whether an export runs, the editor alert, and the preview playback clock (the playhead and
// the active segment are part of EditorTimelineState).
struct PlaybackState {
    bool isPlaybackActive = false;
    bool isScrubbingTimeline = false;
    bool wasPlayingBeforeScrub = false;
    std::optional<QDateTime> lastPlaybackTickDate;
};

// What the preview players have loaded and where they were last seeked.
struct LoadedSourceState {
    std::map<QString, QImage> screenImageCache;
    std::map<QString, QSizeF> screenVideoSizeCache;
    std::optional<QUuid> loadedCameraClipID;
    double loadedCameraClipStartTime = 0;
    double loadedCameraClipDuration = 0;
    double loadedCameraClipSourceStartOffset = 0;
    double loadedCameraClipPlaybackRate = 1;
    std::optional<QString> loadedMainSourceIdentity;
    std::optional<QUuid> loadedSceneTransitionClipID;
    std::optional<QString> loadedSceneTransitionSourceIdentity;
    double loadedSceneTransitionSourceStartOffset = 0;
    std::optional<QString> loadedPreviewAudioSourceIdentity;
    std::optional<QString> pendingPreviewAudioSourceIdentity;
    std::optional<QUrl> previewAudioFileURL;
    std::optional<QUuid> lastMainSeekClipID;
    double lastMainSeekTime = kNeverSeekedTime;
    std::optional<QUuid> lastSceneTransitionSeekClipID;
    double lastSceneTransitionSeekTime = kNeverSeekedTime;
    std::optional<QUuid> lastCameraSeekClipID;
    double lastCameraSeekTime = kNeverSeekedTime;
    double lastAudioSeekTime = kNeverSeekedTime;
};

// The measured live preview and the window that shows this editor.
struct LivePreviewGeometryState {
    QSizeF livePreviewStageSize{0, 0};
    QSizeF livePreviewCanvasBoundsSize{0, 0};
    QRectF livePreviewMediaRect;
};

} // namespace frambolt
