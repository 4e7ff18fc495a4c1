#pragma once

// The editor's closed vocabularies of what render draws (the export options live in
// export/options/editor_export_options.h). Every option is stored as its raw value (a fixed,
// case-sensitive text); parsing any other text
// yields no value and the reader substitutes its own default. Case order is declaration
// order, the order of allCases<E>() and the index order used by the grid computations.
//
// Thread contract: everything here is a pure function or constant, callable from any thread.

#include "core/enum_cases.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringView>

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

namespace frambolt {

enum class ScreenSceneTransitionStyle {
    none,
    fade,
    blurDissolve,
    crossZoomIn,
    crossZoomOut,
    slideUp,
    slideDown,
    slideLeft,
    slideRight,
    pushUp,
    pushDown,
    pushLeft,
    pushRight,
    wipeUp,
    wipeDown,
    wipeLeft,
    wipeRight,
    splitHorizontal,
    splitVertical,
    iris,
    flashFade,
    scaleUp,
    scaleDown,
    scaleLeft,
    scaleRight,
};

enum class EditorCanvasRatio { ratio16x9, ratio4x3, ratio1x1, ratio3x4, ratio9x16 };
enum class EditorBackgroundMode { wallpaper, gradient, color, image, video };
enum class EditorGradientStyle { linear, radial, angular };

// 5 × 5 grid, row by row from the top; cell i lies in row i / 5 and column i % 5.
enum class PositionGridPlacement {
    topLeft,
    topMidLeft,
    topCenter,
    topMidRight,
    topRight,
    upperLeft,
    upperMidLeft,
    upperCenter,
    upperMidRight,
    upperRight,
    centerLeft,
    centerMidLeft,
    center,
    centerMidRight,
    centerRight,
    lowerLeft,
    lowerMidLeft,
    lowerCenter,
    lowerMidRight,
    lowerRight,
    bottomLeft,
    bottomMidLeft,
    bottomCenter,
    bottomMidRight,
    bottomRight,
};

enum class AnnotationContainerHorizontalAlignment { left, center, right };
enum class AnnotationContainerVerticalAlignment { top, center, bottom };
enum class AnnotationContainerPosition {
    topLeft,
    top,
    topRight,
    centerLeft,
    center,
    centerRight,
    bottomLeft,
    bottom,
    bottomRight,
};

enum class EditorTool { select, draw, rectangle, text, html, blur, highlight };

enum class AnnotationRectFillStyle { none, color, image, video };
enum class AnnotationTextAlignment { left, center, right };
enum class TextStartAnimationMode { all, letterByLetter, wordByWord };
enum class TextBackgroundMaterial { none, ultraThin, thin, regular, thick, ultraThick };
enum class TextBottomMarginAnchor { layer, canvas };

// The single easing vocabulary of zoom keyframes, transitions and text animation.
enum class ZoomAnimationTiming { linear, easeIn, easeOut, easeInOut, bounce, spring, wordByWord };
enum class ZoomPerspectivePreset {
    flat,
    subtleLeft,
    subtleRight,
    floatUp,
    heroLeft,
    heroRight,
    isoLeft,
    isoRight,
};

// `default` is a keyword here, so the default cases are spelled defaultPreset.
enum class MainMediaPreset { defaultPreset, twoThirds, half, full };
enum class CameraLayerPreset { defaultPreset, oneThird, half, full };
enum class CameraLayerShape { square, circle, portrait, landscape };

enum class ScreenLayerInspectorTab { layout, zoom, cursor, audio };
enum class CameraLayerInspectorTab { layout, audio };
enum class AnnotationInspectorTab { style, layout, animation };

enum class CaptionStylePreset {
    defaultPreset,
    clean,
    bold,
    outline,
    highlight,
    neon,
    glass,
    bubble,
    lime,
    orange,
    serif,
    mono,
};

// Raw value tables, in case order. Specialised for every enumeration above.
FRAMBOLT_ENUM_RAW_VALUES(ScreenSceneTransitionStyle, "none", "fade", "blurDissolve", "crossZoomIn",
                         "crossZoomOut", "slideUp", "slideDown", "slideLeft", "slideRight",
                         "pushUp", "pushDown", "pushLeft", "pushRight", "wipeUp", "wipeDown",
                         "wipeLeft", "wipeRight", "splitHorizontal", "splitVertical", "iris",
                         "flashFade", "scaleUp", "scaleDown", "scaleLeft", "scaleRight")
FRAMBOLT_ENUM_RAW_VALUES(EditorCanvasRatio, "16:9", "4:3", "1:1", "3:4", "9:16")
FRAMBOLT_ENUM_RAW_VALUES(EditorBackgroundMode, "Wallpaper", "Gradient", "Color", "Image", "Video")
FRAMBOLT_ENUM_RAW_VALUES(EditorGradientStyle, "linear", "radial", "angular")
FRAMBOLT_ENUM_RAW_VALUES(PositionGridPlacement, "topLeft", "topMidLeft", "topCenter", "topMidRight",
                         "topRight", "upperLeft", "upperMidLeft", "upperCenter", "upperMidRight",
                         "upperRight", "centerLeft", "centerMidLeft", "center", "centerMidRight",
                         "centerRight", "lowerLeft", "lowerMidLeft", "lowerCenter", "lowerMidRight",
                         "lowerRight", "bottomLeft", "bottomMidLeft", "bottomCenter",
                         "bottomMidRight", "bottomRight")
FRAMBOLT_ENUM_RAW_VALUES(AnnotationContainerHorizontalAlignment, "left", "center", "right")
FRAMBOLT_ENUM_RAW_VALUES(AnnotationContainerVerticalAlignment, "top", "center", "bottom")
FRAMBOLT_ENUM_RAW_VALUES(AnnotationContainerPosition, "topLeft", "top", "topRight", "centerLeft",
                         "center", "centerRight", "bottomLeft", "bottom", "bottomRight")
FRAMBOLT_ENUM_RAW_VALUES(EditorTool, "select", "draw", "rectangle", "text", "html", "blur",
                         "highlight")
FRAMBOLT_ENUM_RAW_VALUES(AnnotationRectFillStyle, "none", "color", "image", "video")
FRAMBOLT_ENUM_RAW_VALUES(AnnotationTextAlignment, "left", "center", "right")
FRAMBOLT_ENUM_RAW_VALUES(TextStartAnimationMode, "all", "letterByLetter", "wordByWord")
FRAMBOLT_ENUM_RAW_VALUES(TextBackgroundMaterial, "none", "ultraThin", "thin", "regular", "thick",
                         "ultraThick")
FRAMBOLT_ENUM_RAW_VALUES(TextBottomMarginAnchor, "layer", "canvas")
FRAMBOLT_ENUM_RAW_VALUES(ZoomAnimationTiming, "linear", "easeIn", "easeOut", "easeInOut", "bounce",
                         "spring", "wordByWord")
FRAMBOLT_ENUM_RAW_VALUES(ZoomPerspectivePreset, "flat", "subtleLeft", "subtleRight", "floatUp",
                         "heroLeft", "heroRight", "isoLeft", "isoRight")
FRAMBOLT_ENUM_RAW_VALUES(MainMediaPreset, "default", "twoThirds", "half", "full")
FRAMBOLT_ENUM_RAW_VALUES(CameraLayerPreset, "default", "oneThird", "half", "full")
FRAMBOLT_ENUM_RAW_VALUES(CameraLayerShape, "square", "circle", "portrait", "landscape")
FRAMBOLT_ENUM_RAW_VALUES(ScreenLayerInspectorTab, "Layout", "Zoom", "Cursor", "Audio")
FRAMBOLT_ENUM_RAW_VALUES(CameraLayerInspectorTab, "Layout", "Audio")
FRAMBOLT_ENUM_RAW_VALUES(AnnotationInspectorTab, "style", "Layout", "Animation")
FRAMBOLT_ENUM_RAW_VALUES(CaptionStylePreset, "Default", "Clean", "Bold", "Outline", "Highlight",
                         "Neon", "Glass", "Bubble", "Lime", "Orange", "Serif", "Mono")

QString title(ScreenSceneTransitionStyle style);
QString title(PositionGridPlacement placement);
QString title(CaptionStylePreset preset);

// Width to height of a canvas ratio, and its reference size in points (annotation layout
// when no live stage size is known).
double aspectRatio(EditorCanvasRatio ratio);
QSizeF referenceCanvasSize(EditorCanvasRatio ratio);

// Unit point of a grid cell: x = column / 4, y = row / 4, y downwards.
QPointF normalizedPoint(PositionGridPlacement placement);
// (minX + x × width, minY + y × height) of the rectangle.
QPointF point(PositionGridPlacement placement, const QRectF& rect);
// Grid row (0 = top) of a placement.
int gridRow(PositionGridPlacement placement);

AnnotationContainerPosition
annotationContainerPosition(AnnotationContainerHorizontalAlignment horizontal,
                            AnnotationContainerVerticalAlignment vertical);
AnnotationContainerHorizontalAlignment horizontalAlignment(AnnotationContainerPosition position);
AnnotationContainerVerticalAlignment verticalAlignment(AnnotationContainerPosition position);

// Nearest integer (halves away from zero) clamped to 0…5, as a case index.
TextBackgroundMaterial textBackgroundMaterialFromSliderValue(double value);

// One font weight choice of the annotation inspector. rawValue is on the continuous weight
// scale (−1 ultra light … 1); appKitWeight on the 0…15 scale of the stored font traits.
struct AnnotationFontWeightOption {
    QString id;
    QString title;
    double rawValue = 0;
    int appKitWeight = 5;

    bool operator==(const AnnotationFontWeightOption&) const = default;
};
// The nine weights in inspector order, ultra light to black.
const std::array<AnnotationFontWeightOption, 9>& annotationFontWeightOptions();

inline constexpr auto kSelectedScreenInspectorTabKey = "frambolt.editor.selectedScreenInspectorTab";

} // namespace frambolt
