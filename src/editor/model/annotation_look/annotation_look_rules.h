#pragma once

// The rules behind the annotation inspector, free of widgets: which tabs an annotation offers
// and what they are called, which style groups a kind of annotation shows, which rows its
// Animation tab holds, the 3 × 3 container position picker's geometry, the start-animation
// values as they are stored, and the preset colours with their equality rule.
//
// Thread contract: pure functions, callable from any thread.

#include "editor/model/timing/transition_start_values.h"
#include "editor/model/canvas/editor_annotation.h"
#include "render/editor_options.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

namespace frambolt {

// --- tabs ---

// Style first, layout only for text (captions included), animation last.
std::vector<AnnotationInspectorTab> availableAnnotationInspectorTabs(const EditorAnnotation& a);
// The stored tab when the annotation offers it, else style (the stored value stays).
AnnotationInspectorTab shownAnnotationInspectorTab(AnnotationInspectorTab stored,
                                                   const EditorAnnotation& annotation);
// "Layout", "Animation", or the style tab named after the tool ("Rectangle", "HTML Element"…).
QString annotationInspectorTabTitle(AnnotationInspectorTab tab, EditorTool tool);

// --- the style tab ---

// Whether the annotation's timing (missing or unknown: ease in and out) is word by word.
bool annotationUsesWordByWordTiming(const EditorAnnotation& annotation);

// The groups of the style tab, in the order they are shown.
struct AnnotationStyleGroups {
    bool shapeColour = false;        // colour swatches, "Custom" and maybe "Stroke"
    bool shapeColourDivider = false; // after the colour section (rectangle, blur)
    bool colourStrokeRow = false;    // "Stroke" in the colour section (draw, rectangle)
    bool rectangleFill = false;      // fill mode and its section, then a divider
    bool sizeRows = false;           // "Width", "Height", "Corner radius"
    bool containerShadow = false;    // rectangle only
    bool htmlCode = false;
    bool textStyle = false;
    bool activeWord = false;    // within the text block: word-by-word timing only
    bool alignmentRows = false; // within the text block: a stored box width only
    bool operator==(const AnnotationStyleGroups&) const = default;
};
// `textSelected`: the selection is this annotation with text geometry; `htmlSelected`: an
// HTML element with rectangle geometry.
AnnotationStyleGroups annotationStyleGroups(const EditorAnnotation& annotation, bool textSelected,
                                            bool htmlSelected);
// "Stroke color" over a rectangle's colour section, "Color" for every other tool.
QString annotationColourSectionTitle(EditorTool tool);

// --- the Animation tab ---

struct AnnotationAnimationRowSet {
    bool textStartMode = false; // text selected
    bool delay = false;         // text selected and a letter- or word-by-word start
    bool wordTimings = false;   // text selected and word-by-word timing
    bool operator==(const AnnotationAnimationRowSet&) const = default;
};
AnnotationAnimationRowSet annotationAnimationRows(const EditorAnnotation& annotation,
                                                  bool textSelected);

// The "Animation duration" row: a slider over 0 … `maximum` seconds whose "Reset" writes
// `reset` (the default duration, never longer than the annotation is visible).
struct AnimationDurationSpan {
    double maximum = 0.05;
    double reset = 0;
};
AnimationDurationSpan annotationAnimationDurationSpan(const EditorAnnotation& annotation,
                                                      double timelineDuration);

struct TransitionStartFieldRow {
    TransitionStartField field;
    const char* title;
    double minimum;
    double maximum;
    double defaultValue;
    const char* format; // the value text, printf style
};
// "Opacity", "X", "Y", "Blur", "Scale", in that order.
const std::vector<TransitionStartFieldRow>& transitionStartFieldRows();
// A written value as it is stored: clamped into the row's range; within 0.0001 of the
// default it is cleared (none). A value that is not a number changes nothing (nullopt of
// the outer optional).
std::optional<std::optional<double>> storedTransitionStartValue(const TransitionStartFieldRow& row,
                                                                double value);

// --- the container position picker ---

// The anchor of a position in `rect`: left/middle/right columns at min/mid/max x, top/middle/
// bottom rows at min/mid/max y.
QPointF annotationContainerAnchorPoint(AnnotationContainerPosition position, const QRectF& rect);
// The position whose anchor is nearest to `point`; ties keep the earlier position.
AnnotationContainerPosition nearestAnnotationContainerPosition(const QPointF& point,
                                                               const QRectF& rect);
// The picker's inner rectangle: 20 points in from every side of a grid of `gridSize`, never
// under 1 × 1.
QRectF annotationContainerPickerInnerRect(const QSizeF& gridSize);
// "Top Left", "Top", … "Bottom Right".
QString annotationContainerPositionTitle(AnnotationContainerPosition position);

// --- colours ---

// White, black and 18 opaque sRGB colours, in swatch order.
std::vector<QColor> annotationColorPresets();
// All four components, alpha included, within 0.01.
bool isSameAnnotationColor(const QColor& a, const QColor& b);

// --- rectangle fills ---

// The fill style a stored raw value names; missing or unknown: none.
AnnotationRectFillStyle annotationRectFillStyle(const EditorAnnotation& annotation);
// ".mov", ".mp4" or ".m4v" in any case.
bool isAnnotationFillVideoFile(const QString& path);

} // namespace frambolt
