/*
 * Builds new looks by copying a target and overwriting chosen groups of fields from a source. Each
 * group is an X-macro list, and the functions expand one or more lists with a small macro that
 * takes, copies or clears a field, so a field added to a list reaches every function expanding
 * that list. The zoom default and zoom keyframes are handled outside the lists because their
 * values are adjusted on the way. Nothing is shared between calls: the merges return new values,
 * and only the camera reset changes its argument.
 */
#include "editor/model/captions/look_to_all.h"

#include "project/file_system.h"
#include "render/zoom_keyframes.h"

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

// Expanded by both the general-presets merge and the visual-style merge, so a field added here is
// carried by both.
#define FRAMBOLT_MEDIA_LAYOUT_FIELDS(X)                                                            \
    X(mediaContainerPositionRawValue)                                                              \
    X(mediaContentPositionRawValue)                                                                \
    X(mediaContainerKeepsAspectRatio)                                                              \
    X(mediaContainerWidthNormalized)                                                               \
    X(mediaContainerHeightNormalized)                                                              \
    X(paddingAmount)                                                                               \
    X(cornerRadius)                                                                                \
    X(insetAmount)                                                                                 \
    X(mediaStrokeColor)                                                                            \
    X(mediaStrokeWidth)                                                                            \
    X(mediaStrokeOpacity)

// Taken only by the visual-style merge; the general-presets merge leaves the target's effects as
// they are.
#define FRAMBOLT_LAYER_EFFECT_FIELDS(X)                                                            \
    X(shadowStrength)                                                                              \
    X(layerBlur)                                                                                   \
    X(layerMotionBlurEnabled)

// The single zoom without mediaZoomPercent.
#define FRAMBOLT_SINGLE_ZOOM_DETAIL_FIELDS(X)                                                      \
    X(mediaZoomAnchorX)                                                                            \
    X(mediaZoomAnchorY)                                                                            \
    X(mediaZoomTransitionInEndNormalized)                                                          \
    X(mediaZoomTransitionOutStartNormalized)                                                       \
    X(mediaZoomAnimationDuration)                                                                  \
    X(mediaZoomAnimationTimingRawValue)                                                            \
    X(mediaZoomOffsetX)                                                                            \
    X(mediaZoomOffsetY)                                                                            \
    X(mediaZoomRotationXDegrees)                                                                   \
    X(mediaZoomRotationYDegrees)                                                                   \
    X(mediaZoomRotationZDegrees)                                                                   \
    X(mediaZoomPerspectiveAmount)

#define FRAMBOLT_CURSOR_FIELDS(X)                                                                  \
    X(cursorStyleRawValue)                                                                         \
    X(cursorSizeRawValue)                                                                          \
    X(cursorCustomImageURL)                                                                        \
    X(cursorCustomImageURLsByKind)

// These fields are cleared as well as copied, so each must have a type with reset(), such as
// std::optional. The same holds for the scene transition, transition start and camera lists below.
#define FRAMBOLT_LAYER_TRANSITION_TIMING_FIELDS(X)                                                 \
    X(layerTransitionInStartNormalized)                                                            \
    X(layerTransitionOutStartNormalized)                                                           \
    X(layerAnimationDuration)                                                                      \
    X(layerAnimationTimingRawValue)

#define FRAMBOLT_SCENE_TRANSITION_FIELDS(X)                                                        \
    X(sceneTransitionStyleRawValue)                                                                \
    X(sceneTransitionAnimationDuration)                                                            \
    X(sceneTransitionAnimationTimingRawValue)

#define FRAMBOLT_LAYER_TRANSITION_START_FIELDS(X)                                                  \
    X(layerTransitionStartOpacity)                                                                 \
    X(layerTransitionStartX)                                                                       \
    X(layerTransitionStartY)                                                                       \
    X(layerTransitionStartBlur)                                                                    \
    X(layerTransitionStartScale)

// The picture-in-picture placement copied between camera clips: all but the shadow.
#define FRAMBOLT_CAMERA_LAYOUT_COPY_FIELDS(X)                                                      \
    X(cameraPiPPositionRawValue)                                                                   \
    X(cameraPiPShapeRawValue)                                                                      \
    X(cameraPiPKeepsAspectRatio)                                                                   \
    X(cameraPiPWidthNormalized)                                                                    \
    X(cameraPiPHeightNormalized)                                                                   \
    X(cameraPiPPaddingAmount)                                                                      \
    X(cameraPiPInsetAmount)                                                                        \
    X(cameraPiPCornerRadiusAmount)                                                                 \
    X(cameraPiPStrokeColor)                                                                        \
    X(cameraPiPStrokeWidth)                                                                        \
    X(cameraPiPStrokeOpacity)

// Builds on the copy list, so a field added there is also cleared by the camera reset and taken by
// the whole-layout merge. A field that mergedCameraLayoutState must leave alone belongs here, next
// to the shadow.
#define FRAMBOLT_CAMERA_PIP_FIELDS(X)                                                              \
    FRAMBOLT_CAMERA_LAYOUT_COPY_FIELDS(X)                                                          \
    X(cameraPiPShadowStrength)

// Relies on locals named result and source at the place of expansion. The semicolon is part of the
// macro, because the lists put no separator between their entries.
#define FRAMBOLT_TAKE_FROM_SOURCE(name) result.name = source.name;
#define FRAMBOLT_TAKE_BACKGROUND_FROM_SOURCE(type, name) result.name = source.name;
// Needs a variable named state in scope; the field becomes absent rather than zero.
#define FRAMBOLT_CLEAR_FIELD(name) state.name.reset();

constexpr double kLegacyDefaultZoomPercent = 150;

// Limits a default zoom to 100 to 300 percent: 50 gives 100, 180 stays 180, 400 gives 300. NaN
// needs its own test, since it compares false with both bounds and std::clamp would return it
// unchanged.
double clampedDefaultZoomPercent(double percent)
{
    return std::isnan(percent) ? 100.0 : std::clamp(percent, 100.0, 300.0);
}

// An absent URL stays absent, so "no upload" never compares equal to an uploaded file.
std::optional<QUrl> standardized(const std::optional<QUrl>& url)
{
    return url ? std::optional(FileSystem::standardizedFileURL(*url)) : std::nullopt;
}

} // namespace

BackgroundStyleDescriptor backgroundStyleDescriptor(const ZelEditorState& state)
{
    BackgroundStyleDescriptor descriptor;
#define FRAMBOLT_COPY_BACKGROUND_FIELD(type, name) descriptor.name = state.name;
    // Copies every background field, the two upload URLs included, in the form the state holds
    // them.
    FRAMBOLT_BACKGROUND_STYLE_FIELDS(FRAMBOLT_COPY_BACKGROUND_FIELD)
#undef FRAMBOLT_COPY_BACKGROUND_FIELD
    descriptor.uploadedBackgroundURL = standardized(state.uploadedBackgroundURL);
    // The standardized URLs must be assigned after the list has been expanded, or the raw copies
    // would overwrite them.
    descriptor.uploadedBackgroundVideoURL = standardized(state.uploadedBackgroundVideoURL);
    return descriptor;
}

// The upload URLs are taken exactly as the source stores them; standardizing serves only the
// comparison in the descriptor.
ZelEditorState mergedBackgroundState(const ZelEditorState& source, const ZelEditorState& target)
{
    ZelEditorState result = target;
    FRAMBOLT_BACKGROUND_STYLE_FIELDS(FRAMBOLT_TAKE_BACKGROUND_FROM_SOURCE)
    return result;
}

ZelEditorState mergedGeneralPresetsAndSceneTransitionState(const ZelEditorState& source,
                                                           const ZelEditorState& target)
{
    ZelEditorState result = target;
    FRAMBOLT_MEDIA_LAYOUT_FIELDS(FRAMBOLT_TAKE_FROM_SOURCE)
    FRAMBOLT_SCENE_TRANSITION_FIELDS(FRAMBOLT_TAKE_FROM_SOURCE)
    result.cameraAutoScalesDuringZoom = source.cameraAutoScalesDuringZoom;
    // The limited value is used for the stored default, the single zoom and the keyframes alike,
    // so the three agree even when the source holds a default out of range.
    const double defaultPercent = clampedDefaultZoomPercent(source.mediaZoomDefaultPercent);
    result.mediaZoomDefaultPercent = defaultPercent;
    // A single zoom still at the legacy value counts as never customized and follows the new
    // default. With a source default of 200, a target at 150.0005 becomes 200 while one at 151
    // stays; the tolerance absorbs floating-point noise.
    if (std::abs(target.mediaZoomPercent - kLegacyDefaultZoomPercent) <= 0.001)
        result.mediaZoomPercent = defaultPercent;
    // The old default has to come from target, because result already holds the new one and the
    // helper could no longer tell which keyframes stood at the old default.
    result.mediaZoomKeyframes = replacingLegacyDefaultZoomKeyframes(
        target.mediaZoomKeyframes, target.mediaZoomDefaultPercent, defaultPercent);
    return result;
}

// Unlike the general-presets merge, this one takes the source's zoom itself: its percent, anchor,
// timing, rotation and keyframes replace the target's even where the target was customized.
ZelEditorState mergedVisualStyleState(const ZelEditorState& source, const ZelEditorState& target)
{
    ZelEditorState result = target;
    FRAMBOLT_BACKGROUND_STYLE_FIELDS(FRAMBOLT_TAKE_BACKGROUND_FROM_SOURCE)
    FRAMBOLT_MEDIA_LAYOUT_FIELDS(FRAMBOLT_TAKE_FROM_SOURCE)
    FRAMBOLT_LAYER_EFFECT_FIELDS(FRAMBOLT_TAKE_FROM_SOURCE)
    FRAMBOLT_SINGLE_ZOOM_DETAIL_FIELDS(FRAMBOLT_TAKE_FROM_SOURCE)
    FRAMBOLT_CURSOR_FIELDS(FRAMBOLT_TAKE_FROM_SOURCE)
    FRAMBOLT_LAYER_TRANSITION_TIMING_FIELDS(FRAMBOLT_TAKE_FROM_SOURCE)
    FRAMBOLT_SCENE_TRANSITION_FIELDS(FRAMBOLT_TAKE_FROM_SOURCE)
    FRAMBOLT_LAYER_TRANSITION_START_FIELDS(FRAMBOLT_TAKE_FROM_SOURCE)
    result.mediaZoomPercent = source.mediaZoomPercent;
    result.cameraAutoScalesDuringZoom = source.cameraAutoScalesDuringZoom;
    result.mediaZoomDefaultPercent = clampedDefaultZoomPercent(source.mediaZoomDefaultPercent);
    // Starts from the source's keyframes, so the target's own are dropped. Old and new default are
    // both the source's, since the keyframes stay with the default they were made under.
    result.mediaZoomKeyframes = replacingLegacyDefaultZoomKeyframes(
        source.mediaZoomKeyframes, source.mediaZoomDefaultPercent, source.mediaZoomDefaultPercent);
    return result;
}

// The scene transition is not among the cleared lists and survives the reset.
void resetCameraLayoutState(ZelEditorState& state){
    FRAMBOLT_CAMERA_PIP_FIELDS(FRAMBOLT_CLEAR_FIELD)
        FRAMBOLT_LAYER_TRANSITION_TIMING_FIELDS(FRAMBOLT_CLEAR_FIELD)
            FRAMBOLT_LAYER_TRANSITION_START_FIELDS(FRAMBOLT_CLEAR_FIELD)}

// A clip with its own look gets a plain copy of it, transitions included. Only the fallback to the
// working look is stripped, so a camera clip does not inherit transitions set for the segment.
ZelEditorState cameraClipStylingState(const TimelineClip& camera, const ZelEditorState& working)
{
    if (camera.editorState)
        return *camera.editorState;
    // The local must be called state for the clearing macro; working itself stays untouched.
    ZelEditorState state = working;
    FRAMBOLT_LAYER_TRANSITION_TIMING_FIELDS(FRAMBOLT_CLEAR_FIELD)
    FRAMBOLT_LAYER_TRANSITION_START_FIELDS(FRAMBOLT_CLEAR_FIELD)
    FRAMBOLT_SCENE_TRANSITION_FIELDS(FRAMBOLT_CLEAR_FIELD)
    return state;
}

ZelEditorState mergedCameraLayoutState(const ZelEditorState& source, const ZelEditorState& target)
{
    ZelEditorState result = target;
    FRAMBOLT_CAMERA_LAYOUT_COPY_FIELDS(FRAMBOLT_TAKE_FROM_SOURCE)
    return result;
}

// Absent source fields overwrite present target fields, so merging from a freshly reset source
// clears the target's camera layout too.
ZelEditorState mergedWholeCameraLayoutState(const ZelEditorState& source,
                                            const ZelEditorState& target)
{
    ZelEditorState result = target;
    FRAMBOLT_CAMERA_PIP_FIELDS(FRAMBOLT_TAKE_FROM_SOURCE)
    FRAMBOLT_LAYER_TRANSITION_TIMING_FIELDS(FRAMBOLT_TAKE_FROM_SOURCE)
    FRAMBOLT_LAYER_TRANSITION_START_FIELDS(FRAMBOLT_TAKE_FROM_SOURCE)
    return result;
}

} // namespace frambolt
