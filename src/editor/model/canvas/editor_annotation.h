#pragma once

// The editor's working form of an annotation and its conversions to and from the stored
// record: serialising, deserialising, converting a segment's stored list (with the shared
// bottom anchors of canvas-anchored captions), and the clamped timing of an annotation on
// the timeline.
//
// Colours are kept as RGBAColorData limited to 0…1: the editor has no colour management, so
// components survive a round trip unchanged.
//
// A stored record whose tool this build does not know is not part of the working list, but it
// is never lost: `keepingUnreadableAnnotations` puts such records back, verbatim, whenever a
// working list is written over a stored one.
//
// Thread contract: pure functions, main thread in practice (text measurement may use fonts).

#include "project/zel_annotation.h"
#include "project/zel_editor_state.h"
#include "render/editor_options.h"

#include <QSizeF>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

namespace frambolt {

// Same three shapes as the stored geometry; a rectangle may hold a negative size while it is
// being dragged and is stored with its absolute size.
using AnnotationGeometry = ZelAnnotationGeometry;

// Fields copied unchanged between the two forms, in record order after `color`.
#define FRAMBOLT_EDITOR_ANNOTATION_COPIED_FIELDS(X)                                                \
    X(std::optional<QString>, rectFillStyleRawValue)                                               \
    X(std::optional<RGBAColorData>, rectFillColor)                                                 \
    X(std::optional<QUrl>, rectFillMediaURL)                                                       \
    X(std::optional<QString>, rectBackgroundMaterialRawValue)                                      \
    X(std::optional<double>, rectContainerShadowStrength)                                          \
    X(double, lineWidth)                                                                           \
    X(std::optional<QString>, fontName)                                                            \
    X(std::optional<double>, fontSize)                                                             \
    X(std::optional<double>, fontWeight)                                                           \
    X(std::optional<double>, lineHeightMultiple)                                                   \
    X(std::optional<double>, letterSpacing)                                                        \
    X(std::optional<QString>, textAlignmentRawValue)                                               \
    X(std::optional<QString>, textContainerHorizontalAlignmentRawValue)                            \
    X(std::optional<QString>, textContainerVerticalAlignmentRawValue)                              \
    X(std::optional<QString>, htmlContent)                                                         \
    X(std::optional<double>, textBoxWidthNormalized)                                               \
    X(std::optional<double>, textBoxHeightNormalized)                                              \
    X(std::optional<double>, textPadding)                                                          \
    X(std::optional<double>, textBottomMargin)                                                     \
    X(std::optional<QString>, textBottomMarginAnchorRawValue)                                      \
    X(std::optional<double>, textBottomAnchorNormalized)                                           \
    X(std::optional<RGBAColorData>, textBackgroundColor)                                           \
    X(std::optional<RGBAColorData>, textActiveWordTextColor)                                       \
    X(std::optional<RGBAColorData>, textActiveWordBackgroundColor)                                 \
    X(std::optional<double>, textActiveWordHorizontalPadding)                                      \
    X(std::optional<double>, textActiveWordOffsetX)                                                \
    X(std::optional<double>, textActiveWordOffsetY)                                                \
    X(std::optional<double>, textActiveWordFontWeight)                                             \
    X(std::optional<QString>, textBackgroundMaterialRawValue)                                      \
    X(std::optional<RGBAColorData>, textStrokeColor)                                               \
    X(std::optional<double>, textStrokeWidth)                                                      \
    X(std::optional<double>, textShadowStrength)                                                   \
    X(std::optional<double>, textContentOffsetX)                                                   \
    X(std::optional<double>, textContentOffsetY)                                                   \
    X(std::optional<double>, textContainerShadowStrength)                                          \
    X(std::optional<double>, shapeCornerRadius)                                                    \
    X(std::optional<double>, startTime)                                                            \
    X(std::optional<double>, duration)                                                             \
    X(std::optional<double>, transitionInStartNormalized)                                          \
    X(std::optional<double>, transitionOutStartNormalized)                                         \
    X(std::optional<double>, animationDuration)                                                    \
    X(std::optional<QString>, animationTimingRawValue)                                             \
    X(std::optional<double>, transitionStartOpacity)                                               \
    X(std::optional<double>, transitionStartX)                                                     \
    X(std::optional<double>, transitionStartY)                                                     \
    X(std::optional<double>, transitionStartBlur)                                                  \
    X(std::optional<double>, transitionStartScale)                                                 \
    X(std::optional<QString>, textStartAnimationModeRawValue)                                      \
    X(std::optional<double>, textStartAnimationDelay)                                              \
    X(std::optional<std::vector<CaptionWordTiming>>, wordAnimationTimings)

#define FRAMBOLT_EDITOR_ANNOTATION_DECLARE_FIELD(Type, name) Type name{};

// Times are seconds on the timeline (start) or relative to the start (duration, word
// timings); an absent start reads as 0, an absent duration as "to the end of the timeline".
struct EditorAnnotation {
    QUuid id;
    EditorTool tool = EditorTool::select;
    std::optional<QString> roleRawValue; // "caption" for caption text layers
    std::optional<QUuid> sourceClipID;   // the clip whose speech a caption shows
    AnnotationGeometry geometry;
    RGBAColorData color{1, 1, 1, 1};
    FRAMBOLT_EDITOR_ANNOTATION_COPIED_FIELDS(FRAMBOLT_EDITOR_ANNOTATION_DECLARE_FIELD)
    bool isHidden = false;

    bool isCaption() const { return roleRawValue == QStringLiteral("caption"); }
    bool operator==(const EditorAnnotation&) const = default;
};

// An annotation's clamped span on a timeline; end = start + duration.
struct AnnotationResolvedTiming {
    double start = 0;
    double duration = 0;
    double end = 0;
    bool operator==(const AnnotationResolvedTiming&) const = default;
};

// The size of a text annotation's box at a media size and scale: the fixed box when the
// annotation sets one, else the size its text takes in the text layout. Provided by the text
// subsystem.
using TextBoxMeasurer =
    std::function<QSizeF(const EditorAnnotation& annotation, const QString& text,
                         const QSizeF& mediaSize, double scale)>;

// What converting a stored list needs of the live preview and the text layout.
struct AnnotationLayoutContext {
    std::optional<QSizeF> previewMediaSize; // the live media rectangle, when both sides > 1
    TextBoxMeasurer measureTextBox;         // unset: text boxes count as 0 high
};

// The tool of a stored record, or nothing for a tool this build does not know (exact,
// case-sensitive match).
std::optional<EditorTool> annotationToolFromRawValue(const QString& raw);

ZelAnnotation serializeAnnotation(const EditorAnnotation& annotation);
std::vector<ZelAnnotation> serializeAnnotations(const std::vector<EditorAnnotation>& annotations);
// Nothing when the record's tool is unknown.
std::optional<EditorAnnotation> deserializeAnnotation(const ZelAnnotation& record);

// The reference canvas of a stored ratio: 1080 high; 1920, 1440, 1080, 810 or 607.5 wide
// for "16:9", "4:3", "1:1", "3:4" and "9:16", 1920 for anything else.
QSizeF annotationReferenceSize(const QString& canvasRatioRawValue);

// The readable annotations of a state in stored order, with shared caption bottom anchors.
std::vector<EditorAnnotation> editorAnnotations(const ZelEditorState& state,
                                                const AnnotationLayoutContext& layout);

// Every canvas-anchored caption of one source clip gets the anchor of the group's first
// caption (its stored anchor clamped to 0…1, else measured from its text box).
std::vector<EditorAnnotation>
normalizedCaptionBottomAnchors(std::vector<EditorAnnotation> annotations,
                               const QSizeF& layoutMediaSize, const QSizeF& referenceSize,
                               const TextBoxMeasurer& measureTextBox);

AnnotationResolvedTiming resolvedAnnotationTiming(const EditorAnnotation& annotation,
                                                  double timelineDuration);

// `updated` with every record of `previous` whose tool is unknown put back unchanged, unless
// `updated` already holds its ID. Each goes after the record that preceded it in `previous`
// (or first, when nothing did), so a hand-edited or newer file keeps what this build cannot
// show.
std::vector<ZelAnnotation> keepingUnreadableAnnotations(std::vector<ZelAnnotation> updated,
                                                        const std::vector<ZelAnnotation>& previous);

// Lists of annotations re-ordered after an edit: by start (absent = 0), starts within
// 0.0001 s by the upper-case ID string; stable.
void sortAnnotationsInTimelineOrder(std::vector<EditorAnnotation>& annotations);
void sortAnnotationsInTimelineOrder(std::vector<ZelAnnotation>& annotations);

// The upper-case form of an ID without braces, the tie-break of every ordering.
QString uuidOrderString(const QUuid& id);

} // namespace frambolt
