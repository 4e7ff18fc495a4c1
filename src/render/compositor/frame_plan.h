#pragma once

// The frame seam's first step: from an immutable snapshot of the project and a timeline time
// to the frame requests to compose and the source pictures to fetch for them. Nothing here
// decodes; the pictures come from a FrameSource and are put into the plan's requests with
// `fillSourceFrame` before composing.
//
// Thread contract: pure functions of their arguments, callable from any thread. A snapshot is
// never changed after it is built, so one snapshot may serve several threads at once.

#include "project/mouse_trace_file.h"
#include "project/timeline_model.h"
#include "project/zel_editor_state.h"
#include "render/frame/frame_request.h"
#include "render/editor_options.h"

#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QUrl>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace frambolt {

// What the plan knows of a source file without decoding it.
struct FrameSourceFacts {
    QSizeF naturalSize; // as displayed (rotation applied)
    double durationSeconds = 0;
    bool isVideo = true;   // false: a still picture, always read at time 0
    bool hasAlpha = false; // pictures with transparency are not opaque

    bool operator==(const FrameSourceFacts&) const = default;
};

// How the frames of a snapshot are drawn, apart from the project itself.
struct FrameRenderSettings {
    QSize stageSize;
    FrameRenderTarget target = FrameRenderTarget::exportVideo;
    // Preview preferences; export leaves all three on.
    bool motionEffects = true;
    bool backgroundBlur = true;
    bool sceneTransitions = true;
    std::optional<QSizeF> previewStageSize;
    double cursorBackingScale = 1; // pixels per point of the rendered cursor, 1 … 2

    bool operator==(const FrameRenderSettings&) const = default;
};

// The project as one frame sees it. Source facts and mouse traces are keyed by the
// standardized file URL of the source (FileSystem::standardizedFileURL). The zoom of every
// segment is its look's keyframes as they stand: a look with the older single zoom was
// converted where the project entered (project/zoom_keyframe_migration.h), never here.
struct FrameProjectSnapshot {
    TimelineProject timeline;
    ZelEditorState projectLook; // the look of clips without their own
    QUrl projectSourceURL;      // drawn when the screen track has no clip
    FrameRenderSettings settings;
    std::map<QUrl, FrameSourceFacts> sourceFacts;
    std::map<QUrl, MouseTraceFile> mouseTraces; // by the screen source they were recorded with
    std::set<QUrl> missingSources;              // sources whose file is not on disk

    const FrameSourceFacts* facts(const QUrl& sourceURL) const;
    bool operator==(const FrameProjectSnapshot&) const = default;
};

enum class SourceFrameRole {
    main,                      // the segment's recording
    camera,                    // the camera clip's picture-in-picture
    backgroundVideo,           // the segment's looping background video
    transitionMain,            // the incoming segment of a scene transition
    transitionBackgroundVideo, // the incoming segment's background video
    transitionCamera,          // the incoming segment's camera picture-in-picture
};

// One source picture a frame needs: the file and the time in it, in seconds from its start.
struct SourceFrameNeed {
    QUrl sourceURL; // standardized
    double sourceTime = 0;
    SourceFrameRole role = SourceFrameRole::main;

    bool operator==(const SourceFrameNeed&) const = default;
};

// The incoming side of a scene transition under way: its own scene, composed like any
// other, and how far the transition has gone. Everything of the incoming scene (its media,
// zoom, camera and annotations) is taken at the incoming clip's render time, which runs
// ahead of the playhead by the transition's length, so nothing of it jumps at the boundary.
struct PlannedSceneTransition {
    ScreenSceneTransitionStyle style = ScreenSceneTransitionStyle::fade;
    double progress = 0; // 0 … 1, eased by the transition's timing
    QUuid nextClipID;
    std::optional<QUuid> nextCameraClipID;
    FrameRequest incoming;
};

struct FramePlan {
    double time = 0;
    std::optional<QUuid> screenClipID; // the segment shown; none without screen clips
    std::optional<QUuid> cameraClipID;
    FrameRequest request; // its pictures stay null until filled
    std::optional<PlannedSceneTransition> sceneTransition;
    std::vector<SourceFrameNeed> needs; // one per role at most
};

FramePlan planFrame(const FrameProjectSnapshot& snapshot, double time);

// How many frames planFrame has planned in this process so far, on every thread: what
// measurements count plans by.
std::uint64_t plannedFrameCount();

// Puts a fetched picture where its role goes in the plan's requests.
void fillSourceFrame(FramePlan& plan, SourceFrameRole role, QImage picture);

// Seconds into a clip's source at a timeline time: the start offset plus the time into the
// clip (0 … max(duration, 0.05)) times the playback rate (0.5 … 8), never below 0.
double clipSourceTime(const TimelineClip& clip, double timelineTime);

// Seconds into the recording at a timeline time, for the recorded pointer and the keys of
// still frames: the time into the clip (0 … duration; 0 for a negative duration) times the
// playback rate (0.5 … 8, NaN 0.5) after the start offset, never below 0.
double sourcePlaybackTime(const TimelineClip& clip, double timelineTime);

// The camera clip shown at `time`: among the camera clips owned by `segment` (all of them
// without a segment), the last one covering the time, else the first starting within
// 1/240 s after it. `screenClips` are the segments that own camera clips.
std::optional<TimelineClip> cameraClipAt(double time, const TimelineClip* segment,
                                         const std::vector<TimelineClip>& cameraClips,
                                         const std::vector<TimelineClip>& screenClips);

// The look a clip is drawn with: its own stored look, else the project's.
ZelEditorState frameLook(const FrameProjectSnapshot& snapshot, const TimelineClip& clip);

} // namespace frambolt
