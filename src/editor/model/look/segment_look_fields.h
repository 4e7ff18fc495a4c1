#pragma once

// The fields the working look of a segment (SegmentLookState) shares with its stored look
// (ZelEditorState), listed once as (working member, stored member, conversion). Applying a
// stored look and capturing the working one both walk this table, so a new look field is one
// row. The canvas ratio, the zoom, the background presets and media, the tools and the
// annotations have rules of their own and are converted by SegmentEditorState.
//
// Conversions (apply: stored → working; capture: working → stored):
//   copied()                  the same value both ways
//   clamped(lo, hi)           limited to lo…hi both ways (NaN gives lo)
//   clampedColor()            components limited to 0…1 when applied
//   knownRawValue()           an enum's raw value; an unknown one keeps the working value
//   rawValueOrAbsentAt(v)     an enum's raw value; absent or unknown reads as v, v is stored
//                             as absent
//   trueOrAbsent()            absent reads as false; false is stored as absent
//   percentOfFraction()       a fraction of the canvas shown as a percent in 5…100; absent
//                             reads as 100 %
//   layerStrokeColor()        the stroke colour picker's rules of the layer stroke
//   absentAt(v, lo, hi)       limited to lo…hi; absent reads as v, a value within 0.0001 of v
//                             is stored as absent
//   emptyAsAbsent()           absent reads as empty; empty is stored as absent

#include "editor/model/look/segment_look_state.h"
#include "project/zel_editor_state.h"

namespace frambolt {

#define FRAMBOLT_SEGMENT_LOOK_FIELDS(X)                                                            \
    X(backgroundMode, backgroundModeRawValue, knownRawValue())                                     \
    X(backgroundColor, backgroundColor, clampedColor())                                            \
    X(backgroundBlur, backgroundBlur, copied())                                                    \
    X(mainMediaPosition, mediaContainerPositionRawValue,                                           \
      rawValueOrAbsentAt(PositionGridPlacement::center))                                           \
    X(mainMediaContentPosition, mediaContentPositionRawValue,                                      \
      rawValueOrAbsentAt(PositionGridPlacement::center))                                           \
    X(mediaContainerKeepsAspectRatio, mediaContainerKeepsAspectRatio, trueOrAbsent())              \
    X(mediaContainerWidthPercent, mediaContainerWidthNormalized, percentOfFraction())              \
    X(mediaContainerHeightPercent, mediaContainerHeightNormalized, percentOfFraction())            \
    X(paddingAmount, paddingAmount, copied())                                                      \
    X(cornerRadius, cornerRadius, copied())                                                        \
    X(insetAmount, insetAmount, copied())                                                          \
    X(mediaStrokeColor, mediaStrokeColor, layerStrokeColor())                                      \
    X(mediaStrokeWidth, mediaStrokeWidth, absentAt(1.0, 0.0, 24.0))                                \
    X(mediaStrokeOpacity, mediaStrokeOpacity, absentAt(0.24, 0.0, 1.0))                            \
    X(shadowStrength, shadowStrength, copied())                                                    \
    X(layerBlur, layerBlur, clamped(0.0, 100.0))                                                   \
    X(layerMotionBlurEnabled, layerMotionBlurEnabled, copied())                                    \
    X(mediaCursorStyleRawValue, cursorStyleRawValue, copied())                                     \
    X(mediaCursorSizeRawValue, cursorSizeRawValue, copied())                                       \
    X(mediaCursorCustomImageURL, cursorCustomImageURL, copied())                                   \
    X(mediaCursorCustomImageURLsByKind, cursorCustomImageURLsByKind, emptyAsAbsent())              \
    X(layerTransitionInStartNormalized, layerTransitionInStartNormalized, copied())                \
    X(layerTransitionOutStartNormalized, layerTransitionOutStartNormalized, copied())              \
    X(layerAnimationDuration, layerAnimationDuration, copied())                                    \
    X(layerAnimationTimingRawValue, layerAnimationTimingRawValue, copied())                        \
    X(sceneTransitionStyleRawValue, sceneTransitionStyleRawValue, copied())                        \
    X(sceneTransitionAnimationDuration, sceneTransitionAnimationDuration, copied())                \
    X(sceneTransitionAnimationTimingRawValue, sceneTransitionAnimationTimingRawValue, copied())    \
    X(layerTransitionStartOpacity, layerTransitionStartOpacity, copied())                          \
    X(layerTransitionStartX, layerTransitionStartX, copied())                                      \
    X(layerTransitionStartY, layerTransitionStartY, copied())                                      \
    X(layerTransitionStartBlur, layerTransitionStartBlur, copied())                                \
    X(layerTransitionStartScale, layerTransitionStartScale, copied())

// Writes the table's fields of `stored` into `look`.
void applySegmentLookFields(SegmentLookState& look, const ZelEditorState& stored);
// Writes the table's fields of `look` into `stored`.
void captureSegmentLookFields(ZelEditorState& stored, const SegmentLookState& look);

// `value` limited to lo…hi; NaN gives lo.
double clampedLookValue(double value, double lo, double hi);
RGBAColorData clampedLookColor(const RGBAColorData& color);

} // namespace frambolt
