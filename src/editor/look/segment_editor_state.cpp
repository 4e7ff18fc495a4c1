/*
 * Moves a segment's look between its stored form, ZelEditorState, and the editor's working state.
 * applyEditorState picks the target clip, names it as owner, spreads the look over the state and
 * captures the result for the history; currentEditorState goes the other way and takes zoom timing
 * and captions from the owner clip. Loading limits and normalises values, so a look can come back
 * different from what went in. Annotations pass through a cache keyed by a revision, which
 * markAnnotationsChanged must raise after the annotations change. Screen clips without a look can
 * be seeded with one whose zoom is reset.
 */
#include "editor/look/segment_editor_state.h"

#include "core/main_thread_check.h"
#include "project/file_system.h"

#include "editor/model/timeline/editor_timeline.h"
#include "editor/model/look/segment_look_fields.h"
#include "editor/model/look/background_gradient_handles.h"
#include "editor/model/timeline/timeline_queries.h"
#include "editor/editing_context/timeline_selection.h"
#include "render/caption_style.h"
#include "render/backgrounds/stage_background.h"
#include "render/zoom_keyframes.h"
#include "media/thumbnail.h"

#include <QFileInfo>
#include <QImage>

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

// Lower limit of the length that keyframe times are divided by, and the length used when no clip
// owns the look, so a clip of zero duration does not lead to a division by zero.
constexpr double kShortestSegmentReference = 0.05;

// Shared by applyZoom and currentEditorState, so that loading and capturing normalise keyframes
// against the same reference length.
ScreenClipZoomReferenceTiming referenceTiming(const TimelineClip& clip)
{
    return zoomReferenceTiming(clip.duration, clip.zoomReferenceStartOffset,
                               clip.zoomReferenceDuration, clip.zoomPlaybackRate);
}

} // namespace

SegmentEditorState::SegmentEditorState(EditorViewState& state, TimelineEditingContext& context,
                                       AnnotationListBinding& annotations, Hooks hooks)
    : m_state(state), m_context(context), m_tracker(context.tracker()), m_annotations(annotations),
      m_hooks(std::move(hooks))
{
}

// The result is a copy, so later timeline edits do not show in it. A missing id and an id that is
// not on the screen track both give none.
std::optional<TimelineClip>
SegmentEditorState::screenTrackClip(const std::optional<QUuid>& id) const
{
    if (!id)
        return std::nullopt;
    for (const TimelineClip* clip : currentScreenTrackClips(m_state.editorTimeline)) {
        if (clip->id == *id)
            return *clip;
    }
    return std::nullopt;
}

// The look is taken by value, so the caller's seed stays untouched. Zoom motion, keyframes and the
// scene transition are reset, while cameraAutoScalesDuringZoom and mediaZoomDefaultPercent keep
// the seed's values.
ZelEditorState SegmentEditorState::withZoomReset(ZelEditorState s, double clipDuration)
{
    const auto [in, out] = defaultZoomTransitionNormalizedBounds(clipDuration);
    s.mediaZoomPercent = 100;
    s.mediaZoomAnchorX = 0.5;
    s.mediaZoomAnchorY = 0.5;
    s.mediaZoomTransitionInEndNormalized = in;
    s.mediaZoomTransitionOutStartNormalized = out;
    s.mediaZoomAnimationDuration = 0.8;
    s.mediaZoomAnimationTimingRawValue = QStringLiteral("easeInOut");
    s.mediaZoomOffsetX = s.mediaZoomOffsetY = 0;
    s.mediaZoomRotationXDegrees = s.mediaZoomRotationYDegrees = 0;
    s.mediaZoomRotationZDegrees = 0;
    s.mediaZoomPerspectiveAmount = 0.5;
    s.mediaZoomKeyframes.clear();
    s.sceneTransitionStyleRawValue.reset();
    s.sceneTransitionAnimationDuration.reset();
    s.sceneTransitionAnimationTimingRawValue.reset();
    return s;
}

std::pair<double, double>
SegmentEditorState::defaultZoomTransitionNormalizedBounds(double clipDuration)
{
    // NaN becomes 0 first because std::max would hand a NaN first argument straight back; the
    // floor of 0.05 then covers zero and negative durations.
    const double d = std::max(std::isnan(clipDuration) ? 0.0 : clipDuration, 0.05);
    double in = 0.5;
    double out = 0.5;
    // From a duration of 2 up, the zoom in takes the first 1 and the zoom out the last 1: a
    // duration of 4 gives 0.25 and 0.75. Shorter clips keep 0.5 for both, which is also what
    // exactly 2 gives, so there is no jump at the limit.
    if (d >= 2) {
        in = 1 / d;
        out = (d - 1) / d;
    }
    in = clampedLookValue(in, 0, 1);
    out = std::max(clampedLookValue(out, 0, 1), in);
    return {in, out};
}

// --- apply ---------------------------------------------------------------------------------

void SegmentEditorState::applyEditorState(const ZelEditorState& state, bool resetHistory,
                                          bool applyCanvasRatio,
                                          const std::optional<TimelineClip>& targetScreenClip)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    {
        // The scope covers the state writes and the history call below, and ends before the
        // observer is told.
        EditorStateTracker::ProgrammaticApply scope(m_tracker);
        const std::optional<TimelineClip> target =
            targetScreenClip ? targetScreenClip
                             : screenTrackClip(m_context.editorStateTargetScreenClipID());
        // The owner has to be set before the capture further down, since currentEditorState asks
        // the tracker for it when choosing the zoom reference, the playback rate and the caption
        // source.
        m_tracker.setEditorStateUIOwnerClipID(target ? std::optional(target->id) : std::nullopt);

        applyLook(state, applyCanvasRatio);
        applyZoom(state, target);
        applyBackgroundMedia(state);

        m_annotations.loadAnnotations(state);
        // Must come after the load and before the capture, otherwise the capture could reuse the
        // annotations serialised for the previous look.
        markAnnotationsChanged();
        resetSelection();

        // The history gets the captured look and not the one passed in, because loading alters
        // values. A look without keyframes and with a zoom of 350 percent is recorded as 300, so
        // the next capture does not appear to be an edit.
        const ZelEditorState captured = currentEditorState();
        if (resetHistory)
            m_tracker.resetHistoryBaseline(captured);
        else
            m_tracker.trackEditorStateChange(captured, m_tracker.editorStateUIOwnerScreenClipID());
    }
    // The observer gets a second, fresh capture, so one apply builds two looks when an observer is
    // set.
    if (m_hooks.editorStateObserver)
        m_hooks.editorStateObserver(currentEditorState());
}

void SegmentEditorState::applyEditorState(const ZelEditorState& state, bool resetHistory,
                                          bool applyCanvasRatio,
                                          std::optional<QUuid> targetScreenClipID)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // An id that is not on the screen track arrives as none, and the other overload then falls
    // back to the context's target clip.
    applyEditorState(state, resetHistory, applyCanvasRatio, screenTrackClip(targetScreenClipID));
}

void SegmentEditorState::applyLook(const ZelEditorState& s, bool applyCanvasRatio)
{
    SegmentLookState& look = m_state.look;
    if (applyCanvasRatio) {
        // A ratio value that is not recognised leaves the project's current ratio in place.
        if (const auto ratio =
                enumFromRawValue<EditorCanvasRatio>(QStringView(s.canvasRatioRawValue)))
            m_state.canvasRatio = *ratio;
    }
    applySegmentLookFields(look, s);

    BackgroundPresetState& presets = m_state.backgroundPresets;
    presets.selectedWallpaperPresetID = s.selectedWallpaperPresetID;
    presets.selectedGradientPresetID = s.selectedGradientPresetID;
    // Unlike the ratio and the tool, an unrecognised style does not keep the previous value but
    // becomes linear, so the last segment's style cannot carry over.
    presets.selectedGradientStyle =
        enumFromRawValue<EditorGradientStyle>(QStringView(s.selectedGradientStyleRawValue))
            .value_or(EditorGradientStyle::linear);
    // The preset's endpoint colours only fill in for colours the look does not carry itself.
    auto [primary, secondary] =
        gradientEndpointColors(gradientPreset(QStringView(s.selectedGradientPresetID)));
    presets.gradientPrimaryColor =
        s.gradientPrimaryColor ? clampedLookColor(*s.gradientPrimaryColor) : primary;
    presets.gradientSecondaryColor =
        s.gradientSecondaryColor ? clampedLookColor(*s.gradientSecondaryColor) : secondary;
    setGradientControls(presets, gradientRenderControls(s));
    // Handle selection and dragging belong to the gradient shown before. Left set, they would
    // direct the next colour edit or drag step at a handle picked for another look.
    presets.selectedGradientColorHandle.reset();
    presets.gradientDragHandle.reset();

    AnnotationToolState& tools = m_state.tools;
    // A tool value that is not recognised keeps the tool now active.
    if (const auto tool = enumFromRawValue<EditorTool>(QStringView(s.activeToolRawValue)))
        tools.activeTool = *tool;
    AnnotationInspectorControls& inspector = m_state.inspector;
    inspector.annotationLineWidth = s.annotationLineWidth;
    inspector.annotationColor = clampedLookColor(s.annotationColor);
    inspector.textAnnotationContent = s.textAnnotationContent;
    // The HTML text is not taken from the look, and currentEditorState does not write it into one,
    // so each apply puts the default back.
    inspector.htmlAnnotationContent = AnnotationInspectorControls::defaultHTMLAnnotationContent();
}

void SegmentEditorState::applyZoom(const ZelEditorState& state,
                                   const std::optional<TimelineClip>& target)
{
    // Holds a value exactly when there is a target, which is what lets the edit clip below
    // dereference it.
    const std::optional<ScreenClipZoomReferenceTiming> timing =
        target ? std::optional(referenceTiming(*target)) : std::nullopt;
    // Looks reach the editor migrated (loading, the session, pastes, replaced content).
    const ZelEditorState& z = state;

    SegmentLookState& look = m_state.look;
    look.mediaZoomTransitionInEndNormalized =
        clampedLookValue(z.mediaZoomTransitionInEndNormalized, 0, 1);
    // The start of the zoom out is raised to the end of the zoom in and then capped at 1, so the
    // two never cross: 0.6 in with 0.4 out becomes 0.6 for both. The zoom in must therefore be
    // limited first.
    look.mediaZoomTransitionOutStartNormalized = std::min(
        std::max(z.mediaZoomTransitionOutStartNormalized, look.mediaZoomTransitionInEndNormalized),
        1.0);

    MediaZoomWorkingState w;
    w.mediaZoomPercent = clampedLookValue(z.mediaZoomPercent, 100, 300);
    w.mediaZoomAnchorNormalized = {clampedLookValue(z.mediaZoomAnchorX, 0, 1),
                                   clampedLookValue(z.mediaZoomAnchorY, 0, 1)};
    double duration = z.mediaZoomAnimationDuration;
    // The look stores the duration before the playback rate is applied, while the working state
    // holds it after: a stored 0.8 at rate 2 becomes 0.4 here, and currentEditorState multiplies
    // it back.
    if (timing) {
        const double rate = timing->playbackRate;
        // Rates under 0.0001, with zero and negative ones among them, are replaced by 0.0001,
        // which avoids dividing by zero.
        duration = rate < 0.0001 ? duration / 0.0001 : duration / rate;
    }
    w.mediaZoomAnimationDuration = std::max(duration, 0.0);
    w.mediaZoomAnimationTiming =
        enumFromRawValue<ZoomAnimationTiming>(QStringView(z.mediaZoomAnimationTimingRawValue))
            .value_or(ZoomAnimationTiming::linear);
    // Offsets, rotations and perspective are passed on without limits here; currentEditorState
    // limits them when it builds a look.
    w.mediaZoomOffsetX = z.mediaZoomOffsetX;
    w.mediaZoomOffsetY = z.mediaZoomOffsetY;
    w.mediaZoomRotationXDegrees = z.mediaZoomRotationXDegrees;
    w.mediaZoomRotationYDegrees = z.mediaZoomRotationYDegrees;
    w.mediaZoomRotationZDegrees = z.mediaZoomRotationZDegrees;
    w.mediaZoomPerspectiveAmount = z.mediaZoomPerspectiveAmount;
    w.cameraAutoScalesDuringZoom = z.cameraAutoScalesDuringZoom;
    w.mediaZoomDefaultPercent = clampedLookValue(z.mediaZoomDefaultPercent, 100, 300);

    ZoomKeyframeEditor& zoom = m_state.zoom;
    std::optional<ZoomEditClip> editClip;
    if (target) {
        editClip = ZoomEditClip{target->startTime, target->duration, *timing,
                                m_state.selection.selectedScreenClipID == target->id};
    }
    // Without a target this passes none, so the zoom editor does not go on editing the previous
    // segment's clip.
    zoom.setEditedClip(editClip);
    zoom.setPlaybackTime(m_state.playbackTime);
    // Without a target there is no reference length to normalise the keyframes against, so none is
    // given.
    auto keyframes = normalizedZoomKeyframes(
        z.mediaZoomKeyframes, timing ? std::optional(timing->duration) : std::nullopt);
    // Chosen before the keyframes are moved into loadState, after which the local list must not be
    // read.
    const auto selected = zoom.preferredSelectedZoomKeyframeID(keyframes, editClip, std::nullopt);
    zoom.loadState(w, std::move(keyframes), selected);
    // A selected keyframe is what the zoom inspector shows. Without one the look's own zoom
    // values stay: they are what the next keyframe starts from.
    if (selected)
        zoom.syncZoomInspectorStateFromSelection(false);
}

void SegmentEditorState::applyBackgroundMedia(const ZelEditorState& s)
{
    BackgroundMediaState& media = m_state.backgroundMedia;
    // Both sides are standardised, so two spellings of one path count as the same picture and it
    // is not read again. The comparison has to come before the stored URL is overwritten below.
    const bool imageChanged =
        s.uploadedBackgroundURL.transform(FileSystem::standardizedFileURL) !=
        media.uploadedBackgroundURL.transform(FileSystem::standardizedFileURL);
    media.uploadedBackgroundURL = s.uploadedBackgroundURL;
    if (imageChanged) {
        // Dropped before the new picture is read, so a removed URL, one that is not a local file
        // or a failed read leaves no image instead of the old one.
        media.cachedUploadedBackgroundImage.reset();
        if (s.uploadedBackgroundURL && s.uploadedBackgroundURL->isLocalFile()) {
            // HEIC pictures too: they have no Qt image reader here.
            if (auto image = imageThumbnail(s.uploadedBackgroundURL->toLocalFile(), QSize()))
                media.cachedUploadedBackgroundImage = std::move(*image);
        }
    }
    const bool videoChanged =
        s.uploadedBackgroundVideoURL.transform(FileSystem::standardizedFileURL) !=
        media.uploadedBackgroundVideoURL.transform(FileSystem::standardizedFileURL);
    media.uploadedBackgroundVideoURL = s.uploadedBackgroundVideoURL;
    // One of the two hooks is chosen on each apply: a changed video asks for the player to be
    // configured, an unchanged one only for its playback state to be updated.
    const auto& reaction = videoChanged ? m_hooks.configureBackgroundVideoPlayerIfNeeded
                                        : m_hooks.updateBackgroundVideoPlaybackState;
    if (reaction)
        reaction();
    // Comes last, when the new URLs and the uploaded picture are already in the state.
    if (m_hooks.refreshBackgroundImageCaches)
        m_hooks.refreshBackgroundImageCaches();
}

void SegmentEditorState::resetSelection()
{
    const TimelineEditingContext::SelectionWrite selectionWrite(m_context);
    EditorSelection& selection = m_state.selection;
    // Only the annotation selection and its focus flags are cleared. The selected screen clip is
    // left alone, so applying a look does not deselect the segment it belongs to.
    selection.selectedAnnotationID.reset();
    selection.isEditingSelectedText = false;
    selection.isAnnotationTextFieldFocused = false;
    selection.isHTMLAnnotationCodeFocused = false;
    clearSelectionDragState(m_state.pointer);
    AnnotationToolState& tools = m_state.tools;
    // A half-drawn shape is dropped too, so that it cannot be finished among the annotations of
    // the newly applied look.
    tools.draftPath.clear();
    tools.draftRectStart.reset();
    tools.draftRectEnd.reset();
    tools.draftRectLastPoint.reset();
}

void SegmentEditorState::markAnnotationsChanged()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // The revision is the key under which currentEditorState asks for serialised annotations. Code
    // that changes annotations must come through here, or a capture may return the older list.
    ++m_state.tools.annotationsRevision;
    m_serializationCache.clear();
    if (m_hooks.annotationsChanged)
        m_hooks.annotationsChanged();
}

// --- capture -------------------------------------------------------------------------------

ZelEditorState SegmentEditorState::currentEditorState()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    ++m_looksBuilt;
    std::optional<QUuid> ownerID = m_tracker.editorStateUIOwnerScreenClipID();
    if (!ownerID)
        ownerID = m_context.editorStateTargetScreenClipID();
    const std::optional<TimelineClip> owner = screenTrackClip(ownerID);
    const std::optional<ScreenClipZoomReferenceTiming> timing =
        owner ? std::optional(referenceTiming(*owner)) : std::nullopt;
    const double r =
        timing ? std::max(timing->duration, kShortestSegmentReference) : kShortestSegmentReference;
    // Normalised again on capture, as the keyframes may have been edited since applyZoom loaded
    // them.
    const auto keyframes = normalizedZoomKeyframes(
        m_state.zoom.keyframes(), timing ? std::optional(timing->duration) : std::nullopt);

    const SegmentLookState& look = m_state.look;
    const BackgroundPresetState& presets = m_state.backgroundPresets;
    const MediaZoomWorkingState& w = m_state.zoom.working();
    const AnnotationToolState& tools = m_state.tools;
    ZelEditorState s;

    s.canvasRatioRawValue = m_state.canvasRatioRawValue();
    captureSegmentLookFields(s, look);

    // With keyframes, the look's single zoom fields mirror the last one instead of the working
    // values. A last keyframe at 2 in a reference of 8 gives a zoom-in end of 0.25, and the
    // zoom-out start is fixed at 1.
    if (!keyframes.empty()) {
        const ZelZoomKeyframe& last = keyframes.back();
        s.mediaZoomPercent = last.zoomPercent;
        s.mediaZoomAnchorX = last.anchorX;
        s.mediaZoomAnchorY = last.anchorY;
        s.mediaZoomTransitionInEndNormalized = clampedLookValue(last.time / r, 0, 1);
        s.mediaZoomTransitionOutStartNormalized = 1;
        // A keyframe's duration is copied as it is; only the working duration in the other branch
        // needs converting by the playback rate.
        s.mediaZoomAnimationDuration = last.animationDuration;
        s.mediaZoomAnimationTimingRawValue = last.animationTimingRawValue;
        s.mediaZoomOffsetX = last.offsetX;
        s.mediaZoomOffsetY = last.offsetY;
        s.mediaZoomRotationXDegrees = last.rotationXDegrees;
        s.mediaZoomRotationYDegrees = last.rotationYDegrees;
        s.mediaZoomRotationZDegrees = last.rotationZDegrees;
        s.mediaZoomPerspectiveAmount = last.perspectiveAmount;
    } else {
        s.mediaZoomPercent = w.mediaZoomPercent;
        s.mediaZoomAnchorX = w.mediaZoomAnchorNormalized.x();
        s.mediaZoomAnchorY = w.mediaZoomAnchorNormalized.y();
        s.mediaZoomTransitionInEndNormalized =
            clampedLookValue(look.mediaZoomTransitionInEndNormalized, 0, 1);
        // Same rule as in applyZoom: the zoom out starts no earlier than the zoom in ends, and no
        // later than 1.
        s.mediaZoomTransitionOutStartNormalized =
            std::min(std::max(look.mediaZoomTransitionOutStartNormalized,
                              s.mediaZoomTransitionInEndNormalized),
                     1.0);
        // Reverses the division made in applyZoom, so a working 0.4 at rate 2 is stored as 0.8.
        // The rate is held between 0.5 and 8, and is 1 without an owner.
        const double rate = owner ? clampedLookValue(owner->zoomPlaybackRate, 0.5, 8) : 1.0;
        s.mediaZoomAnimationDuration = w.mediaZoomAnimationDuration * rate;
        s.mediaZoomAnimationTimingRawValue = rawValue(w.mediaZoomAnimationTiming);
        s.mediaZoomOffsetX = w.mediaZoomOffsetX;
        s.mediaZoomOffsetY = w.mediaZoomOffsetY;
        s.mediaZoomRotationXDegrees = w.mediaZoomRotationXDegrees;
        s.mediaZoomRotationYDegrees = w.mediaZoomRotationYDegrees;
        s.mediaZoomRotationZDegrees = w.mediaZoomRotationZDegrees;
        s.mediaZoomPerspectiveAmount = w.mediaZoomPerspectiveAmount;
    }
    // These limits come after both branches, so they hold for keyframe and working values alike:
    // an offset of 950 is stored as 800. The entries in the keyframe list are not limited by them.
    s.mediaZoomOffsetX = clampedLookValue(s.mediaZoomOffsetX, -800, 800);
    s.mediaZoomOffsetY = clampedLookValue(s.mediaZoomOffsetY, -800, 800);
    s.mediaZoomRotationXDegrees = clampedLookValue(s.mediaZoomRotationXDegrees, -70, 70);
    s.mediaZoomRotationYDegrees = clampedLookValue(s.mediaZoomRotationYDegrees, -70, 70);
    s.mediaZoomRotationZDegrees = clampedLookValue(s.mediaZoomRotationZDegrees, -45, 45);
    s.mediaZoomPerspectiveAmount = clampedLookValue(s.mediaZoomPerspectiveAmount, 0, 1);
    s.cameraAutoScalesDuringZoom = w.cameraAutoScalesDuringZoom;
    s.mediaZoomDefaultPercent = clampedLookValue(w.mediaZoomDefaultPercent, 100, 300);

    s.mediaZoomKeyframes = keyframes;
    s.uploadedBackgroundURL = m_state.backgroundMedia.uploadedBackgroundURL;
    s.uploadedBackgroundVideoURL = m_state.backgroundMedia.uploadedBackgroundVideoURL;
    s.selectedWallpaperPresetID = presets.selectedWallpaperPresetID;
    s.selectedGradientPresetID = presets.selectedGradientPresetID;
    s.selectedGradientStyleRawValue = rawValue(presets.selectedGradientStyle);
    // The colours in use are stored beside the preset id, so custom handle colours survive a later
    // applyLook, which prefers them to the preset's endpoints.
    s.gradientPrimaryColor = presets.gradientPrimaryColor;
    s.gradientSecondaryColor = presets.gradientSecondaryColor;
    s.gradientLinearStartX = presets.gradientLinearStartPoint.x();
    s.gradientLinearStartY = presets.gradientLinearStartPoint.y();
    s.gradientLinearEndX = presets.gradientLinearEndPoint.x();
    s.gradientLinearEndY = presets.gradientLinearEndPoint.y();
    s.gradientRadialCenterX = presets.gradientRadialCenterPoint.x();
    s.gradientRadialCenterY = presets.gradientRadialCenterPoint.y();
    s.gradientRadialRadiusX = presets.gradientRadialRadiusPoint.x();
    s.gradientRadialRadiusY = presets.gradientRadialRadiusPoint.y();
    s.gradientAngularCenterX = presets.gradientAngularCenterPoint.x();
    s.gradientAngularCenterY = presets.gradientAngularCenterPoint.y();
    s.gradientAngularRotationDegrees = presets.gradientAngularRotationDegrees;

    // Camera picture-in-picture is a property of camera clips, never of a screen look: the
    // twelve fields stay absent. Captions come from the segment's stored look.
    const std::optional<ZelEditorState> reference = owner && owner->editorState
                                                        ? owner->editorState.toOptional()
                                                        : m_state.currentProjectBaselineEditorState;
    // The project baseline serves when there is no owner clip or it has no stored look. The
    // working state is not consulted, so a caption change must reach one of those two looks to be
    // captured.
    updateCaptionStyleState(s, resolvedCaptionStyle(reference));

    s.activeToolRawValue = rawValue(tools.activeTool);
    s.annotationColor = m_state.inspector.annotationColor;
    s.annotationLineWidth = m_state.inspector.annotationLineWidth;
    s.textAnnotationContent = m_state.inspector.textAnnotationContent;
    s.annotations = m_serializationCache.annotations(
        tools.annotationsRevision, [this] { return m_annotations.serializedAnnotations(); });
    return s;
}

// --- segments ------------------------------------------------------------------------------

void SegmentEditorState::ensureScreenClipEditorStatesSeededIfNeeded(const ZelEditorState& seedState)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const auto clips = currentScreenTrackClips(m_state.editorTimeline);
    // Nothing is written and no hook runs when there are no clips or they all have a look, so
    // repeated calls cost little.
    if (clips.empty() || std::ranges::all_of(clips, [](const TimelineClip* c) {
            return c->editorState.has_value();
        }))
        return;
    std::vector<TimelineClip> seeded;
    seeded.reserve(clips.size());
    for (const TimelineClip* c : clips) {
        // Edits a copy, since the pointer leads into the timeline that is replaced or written
        // further down.
        TimelineClip clip = *c;
        if (!clip.editorState) {
            // The reset is done per clip because the default zoom bounds depend on its duration: a
            // clip of 10 gets 0.1 and 0.9. Looks already stored are kept as they are.
            clip.editorState = withZoomReset(seedState, clip.duration);
        }
        seeded.push_back(std::move(clip));
    }
    // The hook gets the whole list in track order, unchanged clips included, and takes the place
    // of the direct write below.
    if (m_hooks.applyScreenTrackClips) {
        m_hooks.applyScreenTrackClips(std::move(seeded));
        return;
    }
    auto track = std::ranges::find(m_state.editorTimeline.tracks, TimelineTrackKind::screen,
                                   &TimelineTrack::kind);
    for (TimelineClip& clip : seeded) {
        // Matched by id and not by position; a clip whose id is not found on the track is skipped.
        auto it = std::ranges::find(track->clips, clip.id, &TimelineClip::id);
        if (it != track->clips.end())
            *it = std::move(clip);
    }
}

// Makes the same field changes as BackgroundLookController::selectGradientPreset, but straight on
// the working state and without a look commit. A change to what picking a preset resets belongs in
// both.
void SegmentEditorState::applyGradientPresetSelection(const GradientPreset& preset)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    BackgroundPresetState& presets = m_state.backgroundPresets;
    presets.selectedGradientPresetID = preset.id;
    std::tie(presets.gradientPrimaryColor, presets.gradientSecondaryColor) =
        gradientEndpointColors(std::optional(preset));
    presets.selectedGradientColorHandle.reset();
    presets.gradientDragHandle.reset();
}

} // namespace frambolt
