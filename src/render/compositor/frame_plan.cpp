/*
 * Works out, for one timeline time, what a frame shows and which source pictures it needs, without
 * decoding or drawing anything itself. planFrame finds the screen segment, has planScene build its
 * request, adds the camera and, during a scene transition, plans the incoming scene the same way
 * at its own time. The resulting plan pairs half-filled requests with a list of needs, each
 * holding a source, a time and a role. Once pictures exist, fillSourceFrame uses the role to put
 * each into the request it belongs to. Times of clips are kept within the clip and its playback
 * rate throughout, so odd timeline values still give a usable source time.
 */
#include "render/compositor/frame_plan.h"

#include "project/file_system.h"
#include "project/mouse_trace_zoom_service.h"
#include "project/timeline_queries.h"
#include "render/backgrounds/stage_background.h"
#include "render/cursor/mouse_cursor_render_service.h"
#include "render/transitions/scene_transition_model.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace frambolt {

namespace {

// Relaxed order is enough because this is only a tally: no other data is published through it, and
// concurrent planFrame calls still count each frame once.
std::atomic<std::uint64_t> g_plannedFrames{0};

constexpr double kMinimumClipLength = 0.05;
// With a step of 0.025 s this gives at most five samples, at 0.1, 0.075, 0.05, 0.025 and 0 s
// before the current time.
constexpr double kCursorHistorySeconds = 0.1;
constexpr double kCursorHistoryStep = 0.025;
constexpr double kSampleTolerance = 0.0001;

double clampedRate(double rate)
{
    // std::clamp hands NaN back unchanged, as all comparisons with it are false, so it is caught
    // first and becomes the slowest rate. Otherwise 0.1 gives 0.5 and 20 gives 8.
    return std::isnan(rate) ? 0.5 : std::clamp(rate, 0.5, 8.0);
}

double clipLength(const TimelineClip& clip)
{
    // A clip of zero or negative duration still counts as 0.05 s long, which keeps the upper
    // bounds computed from this length above the clip's start.
    return std::max(clip.duration, kMinimumClipLength);
}

FrameClipTiming clipTiming(const TimelineClip& clip)
{
    FrameClipTiming timing;
    timing.startTime = clip.startTime;
    timing.duration = clip.duration;
    timing.zoomReferenceStartOffset = clip.zoomReferenceStartOffset;
    timing.zoomReferenceDuration = clip.zoomReferenceDuration;
    timing.zoomPlaybackRate = clip.zoomPlaybackRate;
    timing.isHidden = clip.isHidden;
    return timing;
}

// Whether every pixel of the camera clip's pictures is opaque: a video's are, a picture's only
// without alpha; unknown sources are taken as not.
bool cameraFrameIsOpaque(const FrameProjectSnapshot& snapshot, const TimelineClip& camera)
{
    const FrameSourceFacts* facts = snapshot.facts(camera.sourceURL);
    return facts && (facts->isVideo || !facts->hasAlpha);
}

// The camera's own time: the offset plus the time into the clip times its rate. Unlike the
// main source it does not run ahead during an incoming scene transition.
double cameraSourceTime(const TimelineClip& clip, double time)
{
    // The offset is raised to zero before the played time is added, whereas clipSourceTime limits
    // the sum. With offset -1, rate 1 and 2 s into the clip, this gives 2 and clipSourceTime gives
    // 1.
    const double offset = std::max(clip.sourceStartOffset, 0.0);
    const double local = std::clamp(time - clip.startTime, 0.0, std::max(clip.duration, 0.0));
    return offset + local * clampedRate(clip.zoomPlaybackRate);
}

// The cursor of the clip's recording at `sceneTime`, with its positions over the last 0.1 s
// for the motion blur. None without a trace, a resolvable pointer or a drawable picture.
std::optional<FrameCursor> plannedCursor(const FrameProjectSnapshot& snapshot,
                                         const TimelineClip& clip, const FrameRequest& request)
{
    // Traces are looked up by the standardized URL, so the snapshot's keys must be in that form
    // too or the recording counts as having none.
    const auto trace = snapshot.mouseTraces.find(FileSystem::standardizedFileURL(clip.sourceURL));
    if (trace == snapshot.mouseTraces.end())
        return std::nullopt;
    const ZelEditorState& look = request.look;
    // Every position goes through the same clip time mapping and the same look, so the current
    // point and the blur's history differ in nothing but the time asked for.
    const auto cursorAt = [&](double timelineTime) {
        return MouseTraceZoomService::resolvedCursor(
            sourcePlaybackTime(clip, timelineTime), trace->second, look.cursorStyleRawValue,
            look.cursorSizeRawValue, look.cursorCustomImageURL, look.cursorCustomImageURLsByKind);
    };
    const double sceneTime = request.resolvedSceneTime();
    const auto resolved = cursorAt(sceneTime);
    if (!resolved)
        return std::nullopt;

    // The pointer is rendered for the window's rectangle, which is derived from the request.
    // planScene therefore calls this only after the look, source size, scene time and clip timing
    // are filled in.
    const MediaWindowPlacement placement = mediaWindowPlacement(request);
    const auto rendered = MouseCursorRenderService::renderedCursor(
        resolved->styleRawValue, resolved->sizePercent, resolved->kind, resolved->customImageURL,
        placement.drawRect, resolved->captureAreaOnScreen,
        std::clamp(snapshot.settings.cursorBackingScale, 1.0, 2.0));
    if (!rendered)
        return std::nullopt;

    FrameCursor cursor{*rendered, resolved->normalizedPoint, {}};
    // Without motion blur the list of recent points stays empty and the cursor carries its current
    // point alone.
    if (!look.layerMotionBlurEnabled || !request.motionEffects)
        return cursor;
    const double lo = clip.startTime;
    // The last sample stays 0.0001 s short of the clip's end, so history is not read at the end
    // itself; the outer max keeps the range valid for std::clamp.
    const double hi = std::max(clip.startTime + clipLength(clip) - kSampleTolerance, lo);
    const double now = std::clamp(sceneTime, lo, hi);
    std::optional<double> previous;
    // Runs from the oldest sample to the newest. The bound lies slightly below zero because
    // repeated subtraction of 0.025 may not land on exactly zero, and the sample at the current
    // time must not be lost; the max below removes such a small negative rest.
    for (double back = kCursorHistorySeconds; back >= -kSampleTolerance;
         back -= kCursorHistoryStep) {
        const double sampleTime = std::clamp(now - std::max(back, 0.0), lo, hi);
        // Near the clip's start several steps clamp to the same time and are kept once. At 0.03 s
        // into a clip, the first three all fall on its start, leaving samples at 0, 0.005 and 0.03
        // s.
        if (previous && std::abs(sampleTime - *previous) <= kSampleTolerance)
            continue;
        previous = sampleTime;
        if (const auto sample = cursorAt(sampleTime))
            cursor.recentNormalizedPoints.push_back({sample->normalizedPoint, sampleTime});
    }
    return cursor;
}

// Request and needs are separate so that planFrame can move the request into the plan or into its
// transition and still append the needs afterwards.
struct ScenePlan {
    FrameRequest request;
    std::vector<SourceFrameNeed> needs;
};

// The request for one segment (or the project's media without a segment) at `time`, its
// own layers at `sceneTime`, and the main and background video frames it needs.
ScenePlan planScene(const FrameProjectSnapshot& snapshot, const TimelineClip* clip,
                    const std::vector<TimelineClip>& screenClips, double time, double sceneTime,
                    SourceFrameRole mainRole, SourceFrameRole backgroundRole)
{
    ScenePlan scene;
    FrameRequest& request = scene.request;
    request.stageSize = snapshot.settings.stageSize;
    request.target = snapshot.settings.target;
    request.time = time;
    request.motionEffects = snapshot.settings.motionEffects;
    request.backgroundBlur = snapshot.settings.backgroundBlur;
    request.previewStageSize = snapshot.settings.previewStageSize;
    request.look = clip ? frameLook(snapshot, *clip) : snapshot.projectLook;

    const QUrl source =
        FileSystem::standardizedFileURL(clip ? clip->sourceURL : snapshot.projectSourceURL);
    const FrameSourceFacts* facts = snapshot.facts(source);
    // A source without facts leaves the size, video and opacity fields at the request's defaults.
    // Its path is recorded only when the snapshot lists it as missing, not when it is merely
    // unknown.
    if (facts) {
        request.sourceSize = facts->naturalSize;
        request.mainSourceIsVideo = facts->isVideo;
        request.mainFrameIsOpaque = facts->isVideo || !facts->hasAlpha;
    } else if (snapshot.missingSources.contains(source)) {
        request.missingMainSourcePath = source.toLocalFile();
    }

    // Without a clip the scene time serves as both position and length, so the background video is
    // asked for as if the scene ended at this very moment.
    double clipLocalTime = std::max(sceneTime, 0.0);
    double clipDuration = clipLocalTime;
    if (clip) {
        request.sceneTime = sceneTime;
        FrameClipTiming timing = clipTiming(*clip);
        if (snapshot.settings.sceneTransitions) {
            const EditorStateProvider looks = [&](const TimelineClip& c) {
                return frameLook(snapshot, c);
            };
            // A clip entered through a scene transition does not play its own intro as well. The
            // lookup goes through frameLook, so neighbouring clips are judged by their own looks.
            timing.suppressIntro = incomingSceneTransitionDuration(*clip, screenClips, looks) > 0;
            timing.suppressOutro =
                screenClipUsesSceneTransitionOutro(*clip, request.look, screenClips);
        }
        request.clip = timing;
        // The same minimum length limits the position and gives the duration: a clip of 0.02 s
        // yields positions from 0 to 0.05 and a duration of 0.05.
        clipLocalTime = std::clamp(sceneTime - clip->startTime, 0.0, clipLength(*clip));
        clipDuration = clipLength(*clip);
    }

    const bool mainHidden = clip && clip->isHidden;
    if (!mainHidden && !source.isEmpty()) {
        // An unknown source is treated as a video and asked for at its playing time; only a source
        // known to be a picture is pinned to time 0. A hidden clip asks for neither picture nor
        // cursor, though its background video below is still planned.
        const bool isVideo = !facts || facts->isVideo;
        const double sourceTime = !isVideo ? 0.0
                                  : clip   ? clipSourceTime(*clip, sceneTime)
                                           : clipLocalTime;
        scene.needs.push_back({source, sourceTime, mainRole});
        if (clip)
            request.cursor = plannedCursor(snapshot, *clip, request);
    }

    if (backgroundMode(request.look) == EditorBackgroundMode::video &&
        request.look.uploadedBackgroundVideoURL) {
        const QUrl video =
            FileSystem::standardizedFileURL(*request.look.uploadedBackgroundVideoURL);
        // The frame time depends on the video's length, so a background video without facts adds
        // no need.
        if (const FrameSourceFacts* videoFacts = snapshot.facts(video)) {
            const double videoTime =
                backgroundVideoFrameTime(clipLocalTime, clipDuration, videoFacts->durationSeconds);
            scene.needs.push_back({video, videoTime, backgroundRole});
        }
    }
    return scene;
}

} // namespace

std::optional<TimelineClip> cameraClipAt(double time, const TimelineClip* segment,
                                         const std::vector<TimelineClip>& cameraClips,
                                         const std::vector<TimelineClip>& screenClips)
{
    std::vector<TimelineClip> candidates;
    for (const TimelineClip& camera : cameraClips) {
        // With a segment, only cameras that screenSegment assigns to that segment's id compete;
        // without one, all camera clips do. The choice is returned by value, since the candidates
        // are local copies.
        const TimelineClip* owner = segment ? screenSegment(camera, screenClips) : nullptr;
        if (!segment || (owner && owner->id == segment->id))
            candidates.push_back(camera);
    }
    return screenClipAt(time, candidates);
}

const FrameSourceFacts* FrameProjectSnapshot::facts(const QUrl& sourceURL) const
{
    // Callers may pass any spelling of the URL, as it is standardized here, but the map's keys
    // must already be. The pointer leads into the snapshot and must not outlive it.
    const auto found = sourceFacts.find(FileSystem::standardizedFileURL(sourceURL));
    return found == sourceFacts.end() ? nullptr : &found->second;
}

double clipSourceTime(const TimelineClip& clip, double timelineTime)
{
    // Example: start 10, duration 5, offset 1, rate 2 and timeline time 12 give 1 + 2 × 2 = 5 s.
    // Times past the end hold at 1 + 5 × 2 = 11 s.
    const double local = std::clamp(timelineTime - clip.startTime, 0.0, clipLength(clip));
    return std::max(clip.sourceStartOffset + local * clampedRate(clip.zoomPlaybackRate), 0.0);
}

double sourcePlaybackTime(const TimelineClip& clip, double timelineTime)
{
    double local = timelineTime - clip.startTime;
    // The negated test also catches NaN, which would pass a plain "less than zero" check. Unlike
    // clipSourceTime, the limit is the bare duration without the 0.05 s minimum, so an empty clip
    // stays at its offset.
    if (!(local >= 0))
        local = 0;
    else
        local = clip.duration >= 0 ? std::min(local, clip.duration) : 0.0;
    return std::max(clip.sourceStartOffset + local * clampedRate(clip.zoomPlaybackRate), 0.0);
}

ZelEditorState frameLook(const FrameProjectSnapshot& snapshot, const TimelineClip& clip)
{
    // A clip's own look replaces the project's as a whole; single fields are not merged.
    return clip.editorState.value_or(snapshot.projectLook);
}

std::uint64_t plannedFrameCount()
{
    return g_plannedFrames.load(std::memory_order_relaxed);
}

FramePlan planFrame(const FrameProjectSnapshot& snapshot, double time)
{
    g_plannedFrames.fetch_add(1, std::memory_order_relaxed);
    FramePlan plan;
    plan.time = time;
    // Lookups use the time raised to zero, while the plan and its request keep the time as given.
    const double t = std::max(time, 0.0);
    const std::vector<TimelineClip> screenClips = editorScreenClips(snapshot.timeline);
    const std::vector<TimelineClip> cameraClips = editorCameraClips(snapshot.timeline);
    const EditorStateProvider looks = [&](const TimelineClip& c) { return frameLook(snapshot, c); };

    const TimelineClip* segment = timelineClipAt(t, screenClips, kPlayheadLookupTolerance);
    double sceneTime = time;
    if (segment) {
        plan.screenClipID = segment->id;
        // Near a scene transition the segment's layers may render at another time than the
        // playhead's; without a segment or with transitions off, the two are the same.
        if (snapshot.settings.sceneTransitions)
            sceneTime = screenSceneRenderTimelineTime(*segment, t, screenClips, looks);
    }
    ScenePlan scene = planScene(snapshot, segment, screenClips, time, sceneTime,
                                SourceFrameRole::main, SourceFrameRole::backgroundVideo);
    // Must come before the camera is planned, because a camera without its own look takes that of
    // plan.request.
    plan.request = std::move(scene.request);
    plan.needs = std::move(scene.needs);

    if (const auto camera = cameraClipAt(t, segment, cameraClips, screenClips);
        camera && !camera->isHidden) {
        plan.cameraClipID = camera->id;
        plan.request.camera = FrameCamera{clipTiming(*camera),
                                          camera->editorState.value_or(plan.request.look),
                                          {},
                                          cameraFrameIsOpaque(snapshot, *camera)};
        plan.needs.push_back({FileSystem::standardizedFileURL(camera->sourceURL),
                              cameraSourceTime(*camera, t), SourceFrameRole::camera});
    }

    if (segment && snapshot.settings.sceneTransitions) {
        const auto model = screenSceneTransitionModel(t, screenClips, looks);
        // The segment is found with a tolerance and the model separately, so the ids are compared:
        // a transition is planned only if it leaves the very segment drawn as the main scene.
        if (model && model->transition.currentClip.id == segment->id) {
            const ConfiguredScreenSceneTransition& transition = model->transition;
            // Eased with the look's timing, the same for the preview, stills and export.
            const double progress = model->progress;
            const TimelineClip& next = transition.nextClip;
            const double nextSceneTime = screenSceneRenderTimelineTime(next, t, screenClips, looks);
            // The incoming scene is drawn as it will look at its render time: its layers,
            // annotations and camera all run ahead with its media; its annotations at rest,
            // so none of them pops in with its intro at the boundary.
            ScenePlan incoming = planScene(snapshot, &next, screenClips, nextSceneTime,
                                           nextSceneTime, SourceFrameRole::transitionMain,
                                           SourceFrameRole::transitionBackgroundVideo);
            incoming.request.annotationsAtRest = true;
            PlannedSceneTransition planned{transition.style, progress, next.id, std::nullopt,
                                           std::move(incoming.request)};
            if (const auto camera = cameraClipAt(nextSceneTime, &next, cameraClips, screenClips);
                camera && !camera->isHidden) {
                planned.nextCameraClipID = camera->id;
                planned.incoming.camera =
                    FrameCamera{clipTiming(*camera),
                                camera->editorState.value_or(planned.incoming.look),
                                {},
                                cameraFrameIsOpaque(snapshot, *camera)};
                incoming.needs.push_back({FileSystem::standardizedFileURL(camera->sourceURL),
                                          cameraSourceTime(*camera, nextSceneTime),
                                          SourceFrameRole::transitionCamera});
            }
            plan.sceneTransition = std::move(planned);
            // The needs of both scenes share one list and may name the same source at different
            // times; the transition roles keep their pictures apart.
            plan.needs.insert(plan.needs.end(), incoming.needs.begin(), incoming.needs.end());
        }
    }
    return plan;
}

void fillSourceFrame(FramePlan& plan, SourceFrameRole role, QImage picture)
{
    // A picture for a camera or transition the plan does not have is dropped, since those parts
    // are optional and must not be dereferenced when empty. The incoming camera needs both checks.
    switch (role) {
    case SourceFrameRole::main: plan.request.mainFrame = std::move(picture); break;
    case SourceFrameRole::camera:
        if (plan.request.camera)
            plan.request.camera->frame = std::move(picture);
        break;
    case SourceFrameRole::backgroundVideo:
        plan.request.backgroundVideoFrame = std::move(picture);
        break;
    case SourceFrameRole::transitionMain:
        if (plan.sceneTransition)
            plan.sceneTransition->incoming.mainFrame = std::move(picture);
        break;
    case SourceFrameRole::transitionBackgroundVideo:
        if (plan.sceneTransition)
            plan.sceneTransition->incoming.backgroundVideoFrame = std::move(picture);
        break;
    case SourceFrameRole::transitionCamera:
        if (plan.sceneTransition && plan.sceneTransition->incoming.camera)
            plan.sceneTransition->incoming.camera->frame = std::move(picture);
        break;
    }
}

} // namespace frambolt
