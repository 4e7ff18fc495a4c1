#pragma once

// The rules behind copying part of one segment's look onto every segment: a comparable
// description of a segment's background, and the transformations that take a chosen group of
// fields from a source look into a target look (every other field keeps the target's value).
// The inspector's commands apply them segment by segment.
//
// Thread contract: pure functions on values, any thread.

#include "project/timeline_model.h"
#include "project/zel_editor_state.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace frambolt {

// The background fields of a look (type, name).
#define FRAMBOLT_BACKGROUND_STYLE_FIELDS(X)                                                        \
    X(QString, backgroundModeRawValue)                                                             \
    X(RGBAColorData, backgroundColor)                                                              \
    X(double, backgroundBlur)                                                                      \
    X(std::optional<QUrl>, uploadedBackgroundURL)                                                  \
    X(std::optional<QUrl>, uploadedBackgroundVideoURL)                                             \
    X(QString, selectedWallpaperPresetID)                                                          \
    X(QString, selectedGradientPresetID)                                                           \
    X(QString, selectedGradientStyleRawValue)                                                      \
    X(std::optional<RGBAColorData>, gradientPrimaryColor)                                          \
    X(std::optional<RGBAColorData>, gradientSecondaryColor)                                        \
    X(double, gradientLinearStartX)                                                                \
    X(double, gradientLinearStartY)                                                                \
    X(double, gradientLinearEndX)                                                                  \
    X(double, gradientLinearEndY)                                                                  \
    X(double, gradientRadialCenterX)                                                               \
    X(double, gradientRadialCenterY)                                                               \
    X(double, gradientRadialRadiusX)                                                               \
    X(double, gradientRadialRadiusY)                                                               \
    X(double, gradientAngularCenterX)                                                              \
    X(double, gradientAngularCenterY)                                                              \
    X(double, gradientAngularRotationDegrees)

// A segment's background as one comparable value; the uploaded files in standardized form,
// so two paths naming the same file compare equal.
struct BackgroundStyleDescriptor {
#define FRAMBOLT_DECLARE_BACKGROUND_FIELD(type, name) type name{};
    FRAMBOLT_BACKGROUND_STYLE_FIELDS(FRAMBOLT_DECLARE_BACKGROUND_FIELD)
#undef FRAMBOLT_DECLARE_BACKGROUND_FIELD
    bool operator==(const BackgroundStyleDescriptor&) const = default;
};

BackgroundStyleDescriptor backgroundStyleDescriptor(const ZelEditorState& state);

// The target with the source's background.
ZelEditorState mergedBackgroundState(const ZelEditorState& source, const ZelEditorState& target);
// The target with the source's media layout, zoom defaults and scene transition; zooms at the
// legacy 150 % (or the target's own default) take the source's default zoom.
ZelEditorState mergedGeneralPresetsAndSceneTransitionState(const ZelEditorState& source,
                                                           const ZelEditorState& target);
// The target with the source's whole visual style (background, layout, effects, zoom,
// cursor, transitions); its captions, annotations, canvas ratio and camera layout stay.
ZelEditorState mergedVisualStyleState(const ZelEditorState& source, const ZelEditorState& target);
// The camera picture-in-picture and the layer transition back to their defaults.
void resetCameraLayoutState(ZelEditorState& state);

// The look a camera clip is styled with: its own, else the segment's working look without its
// layer and scene transitions (those of a camera clip are its own).
ZelEditorState cameraClipStylingState(const TimelineClip& camera, const ZelEditorState& working);
// The target with the source's camera picture-in-picture placement, shape and stroke; its
// shadow stays.
ZelEditorState mergedCameraLayoutState(const ZelEditorState& source, const ZelEditorState& target);
// The target with the source's whole camera layout: the picture-in-picture (shadow included)
// and the layer transition (moments, duration, timing, start values); absent values are
// copied as absent. The fields resetCameraLayoutState clears.
ZelEditorState mergedWholeCameraLayoutState(const ZelEditorState& source,
                                            const ZelEditorState& target);

} // namespace frambolt
