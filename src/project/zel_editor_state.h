/*
 * Defines a segment's stored look as one table and expands the record from it, with the zoom
 * keyframes and annotations nested as lists. A row's read rule decides how an incomplete document
 * is treated, and its type follows from the rule: optional rows hold a std::optional, while
 * required and defaulted rows hold a plain value. In the clamped rules the last two arguments are
 * the bounds, and defaultedClamped puts the default before them. Limits act only while reading, so
 * code that sets a field directly must keep to the range itself.
 */
#pragma once

// The stored look of one screen segment: canvas, background, placement and styling of the
// recorded media, zoom and zoom keyframes, rendered cursor, layer and scene transitions,
// camera picture-in-picture, caption style, annotation tool settings and the annotations.
//
// Reading is tolerant of older documents: a field is required, optional (missing or null
// reads as absent), or defaulted (missing or null reads as a fixed value); some fields are
// clamped while they are read. Writing stores every field that has a value, unchanged.
// Raw-value strings are stored without checking them against their vocabularies.

#include "project/zel_annotation.h"
#include "project/zel_record_fields.h"
#include "project/zel_records.h"
#include "project/zel_zoom_keyframe.h"

#include <QString>
#include <QUrl>

#include <map>
#include <optional>
#include <string_view>
#include <vector>

namespace frambolt {

// Custom cursor images by cursor kind name; compared as a map, whatever the stored order.
using ZelCursorImageURLsByKind = std::map<QString, QUrl>;

// Type, name (= JSON key), read rule; table order is the order of reading, writing and
// equality. Fractions are of the canvas (or of the segment's duration for transition
// boundaries), times in seconds, angles in degrees, zoom in percent.
#define FRAMBOLT_ZEL_EDITOR_STATE_FIELDS(X)                                                        \
    /* canvas and background */                                                                    \
    X(QString, canvasRatioRawValue, required())                                                    \
    X(QString, backgroundModeRawValue, required())                                                 \
    X(RGBAColorData, backgroundColor, required())                                                  \
    X(double, backgroundBlur, required())                                                          \
    /* placement and styling of the recorded media */                                              \
    X(std::optional<QString>, mediaContainerPositionRawValue, optional())                          \
    X(std::optional<QString>, mediaContentPositionRawValue, optional())                            \
    X(std::optional<bool>, mediaContainerKeepsAspectRatio, optional())                             \
    X(std::optional<double>, mediaContainerWidthNormalized, optional())                            \
    X(std::optional<double>, mediaContainerHeightNormalized, optional())                           \
    X(double, paddingAmount, required())                                                           \
    X(double, cornerRadius, required())                                                            \
    X(double, insetAmount, required())                                                             \
    X(std::optional<RGBAColorData>, mediaStrokeColor, optional())                                  \
    X(std::optional<double>, mediaStrokeWidth, optionalClamped(0.0, 24.0))                         \
    X(std::optional<double>, mediaStrokeOpacity, optionalClamped(0.0, 1.0))                        \
    X(double, shadowStrength, required())                                                          \
    X(double, layerBlur, defaultedClamped(0.0, 0.0, 100.0))                                        \
    X(bool, layerMotionBlurEnabled, defaulted(false))                                              \
    /* zoom of the recorded media */                                                               \
    X(double, mediaZoomPercent, defaulted(100.0))                                                  \
    X(double, mediaZoomAnchorX, defaulted(0.5))                                                    \
    X(double, mediaZoomAnchorY, defaulted(0.5))                                                    \
    X(double, mediaZoomTransitionInEndNormalized, defaulted(0.0))                                  \
    X(double, mediaZoomTransitionOutStartNormalized, defaulted(1.0))                               \
    X(double, mediaZoomAnimationDuration, defaulted(0.8))                                          \
    X(QString, mediaZoomAnimationTimingRawValue, defaulted("easeInOut"))                           \
    X(double, mediaZoomOffsetX, defaultedClamped(0.0, -800.0, 800.0))                              \
    X(double, mediaZoomOffsetY, defaultedClamped(0.0, -800.0, 800.0))                              \
    X(double, mediaZoomRotationXDegrees, defaultedClamped(0.0, -70.0, 70.0))                       \
    X(double, mediaZoomRotationYDegrees, defaultedClamped(0.0, -70.0, 70.0))                       \
    X(double, mediaZoomRotationZDegrees, defaultedClamped(0.0, -45.0, 45.0))                       \
    X(double, mediaZoomPerspectiveAmount, defaultedClamped(0.5, 0.0, 1.0))                         \
    X(bool, cameraAutoScalesDuringZoom, defaulted(true))                                           \
    X(double, mediaZoomDefaultPercent, defaultedClamped(150.0, 100.0, 300.0))                      \
    /* rendered cursor */                                                                          \
    X(std::optional<QString>, cursorStyleRawValue, optional())                                     \
    X(std::optional<QString>, cursorSizeRawValue, optional())                                      \
    X(std::optional<QUrl>, cursorCustomImageURL, optional())                                       \
    X(std::optional<ZelCursorImageURLsByKind>, cursorCustomImageURLsByKind, optional())            \
    /* layer entry and exit transition, scene transition into the segment */                       \
    X(std::optional<double>, layerTransitionInStartNormalized, optional())                         \
    X(std::optional<double>, layerTransitionOutStartNormalized, optional())                        \
    X(std::optional<double>, layerAnimationDuration, optional())                                   \
    X(std::optional<QString>, layerAnimationTimingRawValue, optional())                            \
    X(std::optional<QString>, sceneTransitionStyleRawValue, optional())                            \
    X(std::optional<double>, sceneTransitionAnimationDuration, optional())                         \
    X(std::optional<QString>, sceneTransitionAnimationTimingRawValue, optional())                  \
    X(std::optional<double>, layerTransitionStartOpacity, optional())                              \
    X(std::optional<double>, layerTransitionStartX, optional())                                    \
    X(std::optional<double>, layerTransitionStartY, optional())                                    \
    X(std::optional<double>, layerTransitionStartBlur, optional())                                 \
    X(std::optional<double>, layerTransitionStartScale, optional())                                \
    /* zoom keyframes and background sources */                                                    \
    X(std::vector<ZelZoomKeyframe>, mediaZoomKeyframes, defaulted(emptyValue()))                   \
    X(std::optional<QUrl>, uploadedBackgroundURL, optional())                                      \
    X(std::optional<QUrl>, uploadedBackgroundVideoURL, optional())                                 \
    X(QString, selectedWallpaperPresetID, required())                                              \
    X(QString, selectedGradientPresetID, required())                                               \
    X(QString, selectedGradientStyleRawValue, defaulted("linear"))                                 \
    X(std::optional<RGBAColorData>, gradientPrimaryColor, optional())                              \
    X(std::optional<RGBAColorData>, gradientSecondaryColor, optional())                            \
    /* gradient geometry */                                                                        \
    X(double, gradientLinearStartX, defaulted(0.0))                                                \
    X(double, gradientLinearStartY, defaulted(0.0))                                                \
    X(double, gradientLinearEndX, defaulted(1.0))                                                  \
    X(double, gradientLinearEndY, defaulted(1.0))                                                  \
    X(double, gradientRadialCenterX, defaulted(0.5))                                               \
    X(double, gradientRadialCenterY, defaulted(0.5))                                               \
    X(double, gradientRadialRadiusX, defaulted(1.0))                                               \
    X(double, gradientRadialRadiusY, defaulted(0.5))                                               \
    X(double, gradientAngularCenterX, defaulted(0.5))                                              \
    X(double, gradientAngularCenterY, defaulted(0.5))                                              \
    X(double, gradientAngularRotationDegrees, defaulted(0.0))                                      \
    /* camera picture-in-picture */                                                                \
    X(std::optional<QString>, cameraPiPPositionRawValue, optional())                               \
    X(std::optional<QString>, cameraPiPShapeRawValue, optional())                                  \
    X(std::optional<bool>, cameraPiPKeepsAspectRatio, optional())                                  \
    X(std::optional<double>, cameraPiPWidthNormalized, optional())                                 \
    X(std::optional<double>, cameraPiPHeightNormalized, optional())                                \
    X(std::optional<double>, cameraPiPPaddingAmount, optional())                                   \
    X(std::optional<double>, cameraPiPInsetAmount, optional())                                     \
    X(std::optional<double>, cameraPiPCornerRadiusAmount, optional())                              \
    X(std::optional<RGBAColorData>, cameraPiPStrokeColor, optional())                              \
    X(std::optional<double>, cameraPiPStrokeWidth, optionalClamped(0.0, 24.0))                     \
    X(std::optional<double>, cameraPiPStrokeOpacity, optionalClamped(0.0, 1.0))                    \
    X(std::optional<double>, cameraPiPShadowStrength, optional())                                  \
    /* caption style of the segment */                                                             \
    X(std::optional<QString>, captionFontName, optional())                                         \
    X(std::optional<double>, captionFontSize, optional())                                          \
    X(std::optional<double>, captionFontWeight, optional())                                        \
    X(std::optional<double>, captionLineHeightMultiple, optional())                                \
    X(std::optional<RGBAColorData>, captionTextColor, optional())                                  \
    X(std::optional<double>, captionLetterSpacing, optional())                                     \
    X(std::optional<double>, captionPadding, optional())                                           \
    X(std::optional<double>, captionBottomMargin, optional())                                      \
    X(std::optional<QString>, captionBottomMarginAnchorRawValue, optional())                       \
    X(std::optional<RGBAColorData>, captionBackgroundColor, optional())                            \
    X(std::optional<RGBAColorData>, captionActiveWordTextColor, optional())                        \
    X(std::optional<RGBAColorData>, captionActiveWordBackgroundColor, optional())                  \
    X(std::optional<double>, captionActiveWordHorizontalPadding, optional())                       \
    X(std::optional<double>, captionActiveWordOffsetX, optional())                                 \
    X(std::optional<double>, captionActiveWordOffsetY, optional())                                 \
    X(std::optional<double>, captionActiveWordFontWeight, optional())                              \
    X(std::optional<QString>, captionBackgroundMaterialRawValue, optional())                       \
    X(std::optional<double>, captionCornerRadius, optional())                                      \
    X(std::optional<RGBAColorData>, captionStrokeColor, optional())                                \
    X(std::optional<double>, captionStrokeWidth, optional())                                       \
    X(std::optional<double>, captionShadowStrength, optional())                                    \
    X(std::optional<double>, captionTextContentOffsetX, optional())                                \
    X(std::optional<double>, captionTextContentOffsetY, optional())                                \
    X(std::optional<double>, captionContainerShadowStrength, optional())                           \
    X(std::optional<bool>, captionFitsText, optional())                                            \
    /* annotation tools and annotations */                                                         \
    X(QString, activeToolRawValue, required())                                                     \
    X(RGBAColorData, annotationColor, required())                                                  \
    X(double, annotationLineWidth, required())                                                     \
    X(QString, textAnnotationContent, required())                                                  \
    X(std::vector<ZelAnnotation>, annotations, required())

// Floats compare numerically (0 equals -0, a NaN equals nothing); the keyframe and
// annotation lists compare element by element in order. The editor builds values field by
// field; a value built in code holds the read defaults of the defaulted fields.
struct ZelEditorState {
    // Each row becomes a member whose name is also its JSON key, so renaming one changes the
    // stored format. Moving a row changes the order of reading, writing and comparison, but not
    // the keys. A new row should be optional or defaulted if existing documents are to stay
    // readable, since a required key that they lack makes the read fail. Changing a default alters
    // both how older documents load and what a value built in code starts with.
    FRAMBOLT_ZEL_EDITOR_STATE_FIELDS(FRAMBOLT_ZEL_DECLARE_FIELD)
    bool operator==(const ZelEditorState&) const = default;
};

// Every JSON key of the record, in table order.
std::vector<std::string_view> zelEditorStateKeys();

// Traced through the rules: `mediaZoomDefaultPercent` reads as 150 when missing and as 300 when
// stored as 400, while `mediaZoomPercent` has a default but no bounds, so a stored 400 stays 400.
// `mediaStrokeWidth` stays absent when missing and reads as 24 when stored as 30. A missing
// "mediaZoomKeyframes" gives an empty list, but "annotations" is required, so a segment without
// annotations still needs an empty array there.
void readJson(const JsonObjectReader& in, ZelEditorState& out);
// Defaulted fields are plain values and so are written every time: a document without
// "mediaZoomPercent" gains it as 100 once it is loaded and saved. No clamping happens here, so a
// `layerBlur` of 120 set in code is stored as 120 and comes back as 100, and the reloaded state
// then differs from the one saved.
void writeJson(JsonObjectWriter& out, const ZelEditorState& in);

} // namespace frambolt
