/*
 * Builds the compositor instructions for an export range in two passes. The first finds the slices
 * of each main segment that overlaps the range, so that their total is known before progress is
 * reported. The second fills one common instruction per segment, copies it for each slice and adds
 * what depends on the slice: local times, visible annotations and the camera. The collected list
 * is then normalized, frozen behind shared pointers and checked for coverage. The finished plan
 * can be searched by time.
 */
#include "export/planning/export_instruction_planner.h"

#include "export/reporting/export_errors.h"
#include "export/planning/export_instruction_boundaries.h"
#include "project/file_system.h"
#include "project/timeline_queries.h"
#include "render/annotation_visibility.h"
#include "render/backgrounds/stage_background.h"
#include "render/frame/media_window_geometry.h"
#include "render/transitions/transition_models.h"
#include "render/zoom_keyframes.h"
#include "render/zoom_projection.h"

#include <QLocale>

#include <algorithm>
#include <set>

namespace frambolt {

namespace {

// Radius before scaling; buildSegment multiplies it by the stage's scale factor.
constexpr double kMotionBlurRadius = 6.0;

// Grows the rectangle outward to whole pixels: a span from 10.2 to 20.7 becomes 10 to 21. The
// minimum of one pixel keeps an empty layout from giving a rectangle without size.
QRect integralRect(const QRectF& rect)
{
    QRect r = rect.toAlignedRect();
    r.setWidth(std::max(r.width(), 1));
    r.setHeight(std::max(r.height(), 1));
    return r;
}

// A timing that is absent or does not match a known value is replaced by easeInOut, so the
// instruction carries the name of a real timing.
QString timingRawValue(const std::optional<QString>& raw)
{
    return rawValue(
        enumFromRawValue<ZoomAnimationTiming>(raw).value_or(ZoomAnimationTiming::easeInOut));
}

// Working state of a single planning call. The planner is good for one run, because run moves the
// collected instructions and the plan out of its members.
class InstructionPlanner {
public:
    InstructionPlanner(const ExportPlanningSnapshot& snapshot, const ExportComposition& composition,
                       const ExportInstructionPlanRequest& request,
                       const ExportPictureServices& pictures,
                       const ExportPlanningReporter& reporter);

    std::expected<ExportInstructionPlan, FeatureError> run();

private:
    // Result of the first pass for one segment, kept until all segments have been counted.
    struct SegmentPlan {
        // Position in the composition's mainSegments, not among the plans, since segments outside
        // the range get no plan.
        int index = 0;
        ExportTimeRange part;
        std::vector<ExportTimeRange> slices;
        // Camera clips that belong to this segment's screen clip, hidden ones included; the
        // slicing and setCamera skip those themselves.
        std::vector<TimelineClip> cameras;
    };

    SegmentPlan segmentPlan(int index, const ExportTimeRange& part) const;
    void buildSegment(const SegmentPlan& plan);
    ExportInstruction sliceInstruction(const ExportInstruction& common, const SegmentPlan& plan,
                                       const ExportTimeRange& slice);
    void setCamera(ExportInstruction& instruction, const SegmentPlan& plan, double mid) const;
    void reportProgress(int index);
    ZelEditorState lookOf(const TimelineClip& clip) const
    {
        return frameLook(m_snapshot.frames, clip);
    }

    // The inputs are held by reference, so they must outlive the planner. planExportInstructions
    // ensures this by using the planner within one call.
    const ExportPlanningSnapshot& m_snapshot;
    const ExportComposition& m_composition;
    const ExportInstructionPlanRequest& m_request;
    const ExportPictureServices& m_pictures;
    const ExportPlanningReporter& m_reporter;
    QSize m_stage;
    double m_timelineDuration = 0;
    std::vector<TimelineClip> m_screenClips;
    std::vector<TimelineClip> m_cameraClips;
    // Slices of all segments in the order they were built. Its size also serves as the running
    // number for progress.
    std::vector<ExportInstruction> m_instructions;
    ExportInstructionPlan m_plan;
};

InstructionPlanner::InstructionPlanner(const ExportPlanningSnapshot& snapshot,
                                       const ExportComposition& composition,
                                       const ExportInstructionPlanRequest& request,
                                       const ExportPictureServices& pictures,
                                       const ExportPlanningReporter& reporter)
    : m_snapshot(snapshot), m_composition(composition), m_request(request), m_pictures(pictures),
      m_reporter(reporter), m_stage(snapshot.frames.settings.stageSize)
{
    m_screenClips = editorScreenClips(snapshot.frames.timeline);
    // Without screen clips on the timeline, the composition's segments stand in for them, so the
    // lookups of neighbouring clips and camera owners still have a list to search.
    if (m_screenClips.empty()) {
        for (const ExportMainSegment& segment : composition.mainSegments)
            m_screenClips.push_back(segment.clip);
        m_timelineDuration = std::max(snapshot.projectBaselineDuration, kMinimumTimelineLength);
    } else {
        // The timeline lasts until the latest clip end, whatever the order of the clips: clips at
        // 0 s lasting 4 s and at 4 s lasting 5 s give 9 s, unless the minimum length is greater.
        for (const TimelineClip& clip : m_screenClips)
            m_timelineDuration = std::max(m_timelineDuration, clip.startTime + clip.duration);
        m_timelineDuration = std::max(m_timelineDuration, kMinimumTimelineLength);
    }
    m_cameraClips = editorCameraClips(snapshot.frames.timeline);
}

InstructionPlanner::SegmentPlan InstructionPlanner::segmentPlan(int index,
                                                                const ExportTimeRange& part) const
{
    const ExportMainSegment& segment = m_composition.mainSegments[std::size_t(index)];
    const TimelineClip& clip = segment.clip;
    const ZelEditorState& look = segment.editorState;
    SegmentPlan plan{index, part, {}, {}};
    // Each camera clip is matched to its owner among all screen clips, and just those owned by
    // this segment's clip can cut it.
    for (const TimelineClip& camera : m_cameraClips) {
        const TimelineClip* owner = screenSegment(camera, m_screenClips);
        if (owner && owner->id == clip.id)
            plan.cameras.push_back(camera);
    }

    std::vector<double> extra;
    // The same minimum is applied in buildSegment, so the zoom cuts and the zoom values of the
    // instructions rest on the same duration.
    const double clipDuration = std::max(clip.duration, kShortestExportClipSeconds);
    const auto zoomTiming = zoomReferenceTiming(clipDuration, clip.zoomReferenceStartOffset,
                                                clip.zoomReferenceDuration, clip.zoomPlaybackRate);
    for (double b : zoomTimelineBoundaries(clipDuration, zoomTiming, look))
        extra.push_back(clip.startTime + b);
    // Length of one frame in seconds, 1/30 at 30 frames per second; transitions are cut at this
    // step.
    const double frameDuration = m_snapshot.rate.frameTime(1).seconds();
    for (const ZelAnnotation& annotation : look.annotations) {
        for (double b :
             annotationTransitionBoundaries(annotation, m_timelineDuration, frameDuration))
            extra.push_back(b);
        for (double b : annotationWordAnimationBoundaries(annotation, m_timelineDuration))
            extra.push_back(b);
    }
    plan.slices = annotationInstructionRanges(part, look.annotations, plan.cameras, extra,
                                              m_timelineDuration);
    return plan;
}

std::expected<ExportInstructionPlan, FeatureError> InstructionPlanner::run()
{
    m_plan.range = m_request.range;
    std::vector<SegmentPlan> segments;
    int counter = 0;
    for (int i = 0; i < int(m_composition.mainSegments.size()); ++i) {
        // Only the part of the segment inside the requested range is planned; a segment that
        // merely touches the range or lies outside it is skipped.
        const ExportTimeRange part = intersection(
            m_request.range, m_composition.mainSegments[std::size_t(i)].placement.compositionRange);
        if (part.duration <= MediaTime::zero())
            continue;
        segments.push_back(segmentPlan(i, part));
        counter += std::max(int(segments.back().slices.size()), 1);
    }
    // reportProgress divides by this number, so it must not be zero. It has to be set before the
    // first call to buildSegment.
    m_plan.estimatedSlices = std::max(counter, 1);
    m_reporter.write(QStringLiteral("Estimated compositor instruction slices=%1 range=%2")
                         .arg(m_plan.estimatedSlices)
                         .arg(formatExportTimeRange(m_request.range)));

    for (const SegmentPlan& segment : segments)
        buildSegment(segment);

    // Runs on the slices of all segments together, because gaps and overlaps can also lie between
    // two segments. The call takes over the collected list.
    auto normalized = normalizedExportInstructionTimeline(
        std::move(m_instructions), m_request.range, m_snapshot.rate.timescale());
    m_plan.adjustments = normalized.adjustments;
    // From here on the instructions are const and shared, which is what lets render threads read
    // them without locking.
    for (ExportInstruction& instruction : normalized.instructions)
        m_plan.instructions.push_back(
            std::make_shared<const ExportInstruction>(std::move(instruction)));
    if (m_plan.adjustments > 0)
        m_reporter.write(
            QStringLiteral("Normalized compositor instruction timeline adjustments=%1 output=%2")
                .arg(m_plan.adjustments)
                .arg(m_plan.instructions.size()));
    m_reporter.write(QStringLiteral("Prepared compositor instructions=%1 range=%2")
                         .arg(m_plan.instructions.size())
                         .arg(formatExportTimeRange(m_request.range)));

    // Reports the upper end of planning's share of the progress. Slice reports are capped at the
    // same value, so this step does not move the progress back.
    m_reporter.report({std::max(m_request.progressStart, m_request.progressEnd), std::nullopt,
                       QStringLiteral("Validating export"),
                       QStringLiteral("Checking the video composition instructions for %1.")
                           .arg(formatExportTimeRange(m_request.range)),
                       m_request.currentSegment, m_request.totalSegments, std::nullopt});
    if (m_plan.instructions.empty())
        return std::unexpected(
            exportError(ExportErrorCode::nothingToExport,
                        QStringLiteral("No valid export instructions available.")));
    // Incomplete coverage is written to the log but does not stop the export; an empty plan,
    // tested above, does.
    const bool valid =
        instructionsCoverRange(m_plan.instructions, m_request.range, m_snapshot.rate.timescale());
    m_reporter.write(QStringLiteral("Video composition validation valid=%1")
                         .arg(valid ? QStringLiteral("true") : QStringLiteral("false")));
    if (!valid)
        m_reporter.write(QStringLiteral("Video composition validation reported issues; "
                                        "continuing export."));
    // A member is not moved implicitly on return, so without the explicit move the whole plan
    // would be copied.
    return std::move(m_plan);
}

// Second pass for one segment: works out everything its slices have in common once, then adds one
// instruction per slice.
void InstructionPlanner::buildSegment(const SegmentPlan& plan)
{
    const ExportMainSegment& segment = m_composition.mainSegments[std::size_t(plan.index)];
    const TimelineClip& clip = segment.clip;
    const ZelEditorState& state = segment.editorState;
    const QSizeF stage(m_stage);

    ExportInstruction common;
    common.segmentIndex = plan.index;
    common.mainClipID = clip.id;
    // One copy of the look is shared by all slices of the segment, since copying the instruction
    // copies just the pointer.
    common.look = std::make_shared<const ZelEditorState>(state);
    common.mainIsHidden = clip.isHidden;
    common.mainNaturalSize = segment.naturalSize;
    common.mainUsesAspectFill = mainMediaContentMode(state) == VideoTransformContentMode::fill;
    common.mainContentPositionRawValue = state.mediaContentPositionRawValue;

    // Rounded to whole pixels; the corner radius below is computed from this rounded size.
    const QRect window = integralRect(mainMediaWindowRect(stage, segment.naturalSize, state));
    common.windowRect = window;

    // The scene transition into this clip takes the place of its layer intro, its own scene
    // transition the place of its outro.
    const auto previous = previousScreenClip(clip, m_screenClips);
    const bool sceneIntro =
        !clip.isHidden && previous &&
        screenClipUsesSceneTransitionOutro(*previous, lookOf(*previous), m_screenClips);
    const bool sceneOutro = screenClipUsesSceneTransitionOutro(clip, state, m_screenClips);
    // These three values are the base for the transition times: a duration that is not zero, a
    // start not before zero, and an animation no longer than the clip.
    const double d = std::max(clip.duration, kShortestExportClipSeconds);
    const double s = std::max(clip.startTime, 0.0);
    const double a = std::min(d, std::max(state.layerAnimationDuration.value_or(0), 0.0));
    double inN = 0;
    double outN = 1;
    // The transition starts are stored as fractions of the clip's duration. For a clip of
    // practically no length the defaults 0 and 1 stay, so the intro begins at its start and the
    // outro at its end.
    if (d > kExportTimeTolerance) {
        const auto storedIn = state.layerTransitionInStartNormalized;
        // A missing or negative fraction means that the intro begins with the clip; values above 1
        // are capped at the clip's end.
        inN = storedIn && *storedIn >= 0 ? std::min(*storedIn, 1.0) : 0.0;
        // Without a stored fraction the outro is placed so that it finishes with the clip: 10 s
        // with a 2 s animation gives 0.8, a start 8 s into the clip.
        outN = state.layerTransitionOutStartNormalized.value_or(std::max(1 - a / d, 0.0));
        // The outro may not start before the intro does, nor after the end of the clip.
        outN = std::min(std::max(outN, inN), 1.0);
    }
    common.mainClipStartTime = s;
    common.mainClipEndTime = s + d;
    // Layer animations replaced by a scene transition are moved out of the clip. For a clip from 5
    // to 15 s with a 2 s animation, the intro starts at 3 s and is over when the clip begins, and
    // the outro starts at 15 s. Without scene transitions and stored fractions the starts are 5
    // and 13 s.
    common.mainTransitionInStartTime = sceneIntro ? s - a : s + d * inN;
    common.mainTransitionOutStartTime = sceneOutro ? s + d : s + d * outN;
    common.mainAnimationDuration = a;
    common.mainAnimationTimingRawValue = timingRawValue(state.layerAnimationTimingRawValue);
    common.mainTransitionStartOpacity = state.layerTransitionStartOpacity;
    common.mainTransitionStartX = state.layerTransitionStartX;
    common.mainTransitionStartY = state.layerTransitionStartY;
    common.mainTransitionStartBlur = state.layerTransitionStartBlur;
    common.mainTransitionStartScale = state.layerTransitionStartScale;

    common.windowShadowRadius = mediaWindowShadowRadius(stage, state);
    common.windowShadowOffsetY = mediaWindowShadowOffsetY(common.windowShadowRadius);
    common.windowCornerRadius = scaledCornerRadius(QSizeF(window.size()), stage, state);
    const LayerStroke stroke = mediaWindowStroke(state);
    common.windowStrokeColor = stroke.color;
    common.windowStrokeWidth = stroke.width;
    common.mainLayerBlurRadius = scaledLayerBlurRadius(stage, state);
    common.windowMotionBlurRadius =
        state.layerMotionBlurEnabled ? kMotionBlurRadius * stageScaleFactor(stage) : 0.0;

    const auto zoomTiming = zoomReferenceTiming(d, clip.zoomReferenceStartOffset,
                                                clip.zoomReferenceDuration, clip.zoomPlaybackRate);
    // Keyframes are normalized against the reference duration, not the clip's own, so they must go
    // together with the three reference values set below.
    common.zoomKeyframes = normalizedZoomKeyframes(state.mediaZoomKeyframes, zoomTiming.duration);
    common.zoomReferenceStartOffset = zoomTiming.startOffset;
    common.zoomReferenceDuration = zoomTiming.duration;
    common.zoomPlaybackRate = zoomTiming.playbackRate;
    common.zoomCameraAutoScalesDuringZoom = state.cameraAutoScalesDuringZoom;
    common.cursorSourceURL = FileSystem::standardizedFileURL(clip.sourceURL);

    common.hasCameraTrack = m_composition.hasCameraTrack;
    // The video's URL is set in video mode only, so a URL left in the look from an earlier choice
    // has no effect in other modes.
    if (backgroundMode(state) == EditorBackgroundMode::video) {
        if (state.uploadedBackgroundVideoURL)
            common.backgroundVideoURL =
                FileSystem::standardizedFileURL(*state.uploadedBackgroundVideoURL);
    }
    common.backgroundBlurRadius = scaledBackgroundBlur(stage, state);

    // The lambda supplies the looks of other clips, which the transition may depend on. Without a
    // configured transition the three scene fields keep their defaults.
    if (const auto transition = configuredScreenSceneTransition(
            clip, state, m_screenClips, [this](const TimelineClip& c) { return lookOf(c); })) {
        common.mainSceneTransitionStyleRawValue = rawValue(transition->style);
        common.mainSceneTransitionStartTime = transition->transitionStartTime;
        common.mainSceneTransitionDuration = transition->transitionDuration;
    }

    for (const ExportTimeRange& slice : plan.slices) {
        m_instructions.push_back(sliceInstruction(common, plan, slice));
        // Zero-based number of the instruction just added, counted across all segments.
        reportProgress(int(m_instructions.size()) - 1);
    }
}

// Copies the common instruction and adds what differs between slices. The look must already be set
// in it, because setCamera reads the look from the copy.
ExportInstruction InstructionPlanner::sliceInstruction(const ExportInstruction& common,
                                                       const SegmentPlan& plan,
                                                       const ExportTimeRange& slice)
{
    const ExportMainSegment& segment = m_composition.mainSegments[std::size_t(plan.index)];
    const TimelineClip& clip = segment.clip;
    ExportInstruction instruction = common;
    instruction.timeRange = slice;
    // Time since the segment began in the composition. Slice edges are rounded, so the first one
    // can fall slightly before the segment; the lower bound stops that from giving a negative
    // time.
    const double local =
        std::max((slice.start - segment.placement.compositionRange.start).seconds(), 0.0);
    // The slice is judged at its middle, 2.5 s for a slice from 2 to 3 s. Its edges are the
    // moments of change, where either neighbour's picture could be picked.
    const double mid = slice.start.seconds() + 0.5 * slice.duration.seconds();
    instruction.zoomClipLocalTimeAtInstructionStart = local;
    // Timeline time becomes source time through the playback rate: an offset of 4 s and 1.5 s into
    // the clip at a rate of 2 give 7 s.
    instruction.cursorTraceSourceTimeAtInstructionStart =
        clip.sourceStartOffset + local * clampedPlaybackRate(clip.zoomPlaybackRate);

    const std::vector<ZelAnnotation>& all = segment.editorState.annotations;
    std::vector<ZelAnnotation> visible;
    for (int i : scanVisibleAnnotationIndices(mid, m_timelineDuration, all))
        visible.push_back(all[std::size_t(i)]);
    // Without visible annotations, or without a source to draw them, the slot stays null; readers
    // of the instruction must allow for that.
    if (!visible.empty() && m_pictures.annotations) {
        instruction.annotations = std::make_shared<const ExportAnnotationPictureSlot>(
            m_pictures.annotations,
            ExportAnnotationPictureRequest{
                m_stage,
                // Placed over the window where it is drawn, as every frame places them.
                mainMediaWindowRect(QSizeF(m_stage), segment.naturalSize, segment.editorState),
                std::move(visible), mid});
    }
    setCamera(instruction, plan, mid);
    // Comes last so that it also covers the camera values just set.
    clampInstructionValues(instruction);
    return instruction;
}

// Chooses the camera clip shown in the slice and fills in its style, transition times and
// placement. With no visible camera the instruction keeps its camera unset.
void InstructionPlanner::setCamera(ExportInstruction& instruction, const SegmentPlan& plan,
                                   double mid) const
{
    const ZelEditorState& screenLook = *instruction.look;
    const double t = std::max(mid, 0.0);
    std::optional<TimelineClip> camera;
    if (const TimelineClip* screen = timelineClipAt(t, m_screenClips, kPlayheadLookupTolerance)) {
        std::vector<TimelineClip> candidates;
        // The owner is checked again because the screen clip found at this moment need not be the
        // segment's clip, and hidden cameras are still in the plan's list.
        for (const TimelineClip& c : plan.cameras) {
            const TimelineClip* owner = screenSegment(c, m_screenClips);
            if (!c.isHidden && owner && owner->id == screen->id)
                candidates.push_back(c);
        }
        camera = screenClipAt(t, candidates);
    }
    // A camera clip with its own look is styled by it; otherwise the look of the screen segment
    // applies.
    const ZelEditorState& styleLook =
        camera && camera->editorState ? *camera->editorState : screenLook;
    // The stroke is set before the early return, so an instruction without a camera still carries
    // the values from the screen look.
    const LayerStroke stroke = cameraStroke(styleLook);
    instruction.cameraStrokeColor = stroke.color;
    instruction.cameraStrokeWidth = stroke.width;
    if (!camera)
        return;

    ExportInstructionCamera out;
    out.clipID = camera->id;
    out.sourcePath = camera->sourceURL.toLocalFile();
    out.look = styleLook;
    // Links the clip to its segment in the composition. If none has the same id, the index stays
    // unset and no transform is computed below.
    for (std::size_t i = 0; i < m_composition.cameraSegments.size(); ++i) {
        if (m_composition.cameraSegments[i].clip.id == camera->id)
            out.segmentIndex = int(i);
    }
    const LayerTransitionModel model =
        resolvedLayerTransitionModel(camera->startTime, camera->duration, styleLook, false, false);
    out.clipStartTime = std::max(camera->startTime, 0.0);
    out.clipEndTime = out.clipStartTime + std::max(camera->duration, kShortestExportClipSeconds);
    out.transitionInStartTime = model.transitionInStart;
    out.transitionOutStartTime = model.transitionOutStart;
    out.animationDuration = model.animationDuration;
    out.animationTimingRawValue = rawValue(model.animationTiming);
    out.transitionStartOpacity = styleLook.layerTransitionStartOpacity;
    out.transitionStartX = styleLook.layerTransitionStartX;
    out.transitionStartY = styleLook.layerTransitionStartY;
    out.transitionStartBlur = styleLook.layerTransitionStartBlur;
    out.transitionStartScale = styleLook.layerTransitionStartScale;

    const auto layout = cameraPiPLayoutForExport(QSizeF(m_stage), styleLook,
                                                 m_snapshot.frames.settings.previewStageSize);
    // Without a layout the camera is still attached, but its rectangle, anchor and transform keep
    // their defaults.
    if (layout) {
        const QRect rect = integralRect(layout->rect);
        out.rect = rect;
        // The anchor is a fraction of the rectangle: 0.5 in a rectangle at x 100 with width 200
        // gives 200 on the stage. It uses the rounded rectangle so that it agrees with what is
        // drawn.
        out.scaleAnchorPoint = QPointF(rect.x() + layout->scaleAnchor.x() * rect.width(),
                                       rect.y() + layout->scaleAnchor.y() * rect.height());
        if (out.segmentIndex) {
            const QSizeF source =
                m_composition.cameraSegments[std::size_t(*out.segmentIndex)].naturalSize;
            // A source size of zero would lead to a division by zero in the scale.
            if (source.width() > 0 && source.height() > 0) {
                // The larger ratio makes the picture fill the rectangle. A 1920 by 1080 source in
                // a 300 by 300 rectangle is scaled by about 0.278 to 533 by 300.
                const double f =
                    std::max(rect.width() / source.width(), rect.height() / source.height());
                // Qt applies the left factor first, so the picture is scaled and then moved. Half
                // the difference in size centres it: in the example above x shifts by about -117,
                // and both sides overhang equally.
                out.transform = QTransform::fromScale(f, f) *
                                QTransform::fromTranslate(
                                    rect.x() + 0.5 * (rect.width() - source.width() * f),
                                    rect.y() + 0.5 * (rect.height() - source.height() * f));
            }
        }
        instruction.cameraCornerRadius = std::max(std::round(layout->cornerRadius), 1.0);
        instruction.cameraShadowRadius = std::max(layout->shadowRadius, 1.0);
        // Any offset not at least 1 becomes 1, including one that is not a number, which fails the
        // comparison.
        instruction.cameraShadowOffsetY = layout->shadowOffsetY >= 1 ? layout->shadowOffsetY : 1.0;
    }
    instruction.camera = std::move(out);
}

// Maps the number of finished slices onto planning's share of the export's progress.
void InstructionPlanner::reportProgress(int index)
{
    const int estimate = m_plan.estimatedSlices;
    // Reports after every fourth slice and at the estimated last one, to keep the number of
    // reports low.
    if (index % 4 != 3 && index + 1 != estimate)
        return;
    const double lo = std::min(m_request.progressStart, m_request.progressEnd);
    const double hi = std::max(m_request.progressStart, m_request.progressEnd);
    // With a share from 0.1 to 0.3 and 8 slices, the fourth slice reports 0.2. The cap holds even
    // if more slices are built than estimated.
    const double progress = std::min(lo + (double(index + 1) / estimate) * (hi - lo), hi);
    const QLocale locale;
    m_reporter.report(
        {progress, std::nullopt, m_request.phase,
         QStringLiteral("%1 Prepared %2 of %3 compositor slices.")
             .arg(m_request.detail, locale.toString(index + 1), locale.toString(estimate)),
         m_request.currentSegment, m_request.totalSegments, std::nullopt});
}

} // namespace

// Binary search, which relies on the instructions being in time order. A slice includes its start
// but not its end: with slices 0 to 2 and 2 to 5 s, time 2 gives the second and time 5 gives none.
// The pointer stays valid while the plan or another owner holds the instruction.
const ExportInstruction* ExportInstructionPlan::instructionAt(const MediaTime& time) const
{
    const auto found = std::ranges::upper_bound(
        instructions, time, std::less<>{},
        [](const std::shared_ptr<const ExportInstruction>& i) { return i->timeRange.start; });
    // The time lies before the first slice, or there are no instructions, so there is no element
    // to step back to.
    if (found == instructions.begin())
        return nullptr;
    const ExportInstruction& candidate = **std::prev(found);
    return time < candidate.timeRange.end() ? &candidate : nullptr;
}

// Sums the bytes per picture slot. Several instructions can point to the same slot, so slots are
// told apart by address and each is counted once.
qsizetype ExportInstructionPlan::heldPictureBytes() const
{
    std::set<const void*> counted;
    qsizetype bytes = 0;
    for (const auto& instruction : instructions) {
        if (instruction->annotations && counted.insert(instruction->annotations.get()).second)
            bytes += instruction->annotations->heldBytes();
    }
    return bytes;
}

std::expected<ExportInstructionPlan, FeatureError>
planExportInstructions(const ExportPlanningSnapshot& snapshot, const ExportComposition& composition,
                       const ExportInstructionPlanRequest& request,
                       const ExportPictureServices& pictures,
                       const ExportPlanningReporter& reporter)
{
    return InstructionPlanner(snapshot, composition, request, pictures, reporter).run();
}

} // namespace frambolt
