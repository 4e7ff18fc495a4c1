/*
 * Defines an annotation as one table of fields, plus a geometry type that holds one of three
 * shapes. The table is the single place where a field's type, JSON key and read rule are stated;
 * the struct, its reader and its writer are expanded from it. The geometry is a field like the
 * others, with its own pair of JSON functions because its keys depend on the shape held. Code that
 * needs the shape asks for its kind or tries the typed accessors, which give null for a shape that
 * is not held.
 */
#pragma once

// One annotation layer of a segment (drawing, rectangle, text or caption, HTML element, blur
// box, highlight) and its geometry. The record is a faithful image of the editor's working
// form: reading and writing apply no defaults, clamps or migrations, and raw-value strings
// are stored without checking them against their vocabularies.

#include "project/zel_record_fields.h"
#include "project/zel_records.h"

#include <QString>
#include <QUrl>
#include <QUuid>

#include <optional>
#include <variant>
#include <vector>

namespace frambolt {

// The shape of an annotation in normalised canvas coordinates (x from the left, y from the
// top, fractions 0…1 of the canvas): a path of points, a rectangle, or a text anchored at a
// point. JSON: {"kind": "path"|"rect"|"text", payload keys of that kind only}.
struct ZelAnnotationGeometry {
    // The order must match the alternatives of `shape`, because kind() casts the variant's index
    // straight to this enumeration. A new kind goes at the same position in both lists.
    enum class Kind { path, rect, text };

    // Points in drawing order. Two paths are equal only when they have the same number of points
    // and each pair matches at its position, so a reversed path is a different one.
    struct Path {
        std::vector<ZelPoint> points;
        bool operator==(const Path&) const = default;
    };
    // Wraps the rectangle in a type of its own, so that each alternative of the variant has a
    // distinct type and std::get_if can find it by type.
    struct Rect {
        ZelRect rect;
        bool operator==(const Rect&) const = default;
    };
    // The anchor and the string travel together: switching the geometry to another shape drops
    // both, and equality needs both to match.
    struct Text {
        ZelPoint point; // anchor
        QString value;  // the text itself (for a caption, the caption text)
        bool operator==(const Text&) const = default;
    };

    // A default-constructed geometry holds the first alternative, a path with no points. Putting
    // another type first would change that starting value as well as the numbers behind kind().
    std::variant<Path, Rect, Text> shape;

    // The factories take their arguments by value and move the point list and the string into the
    // result, so a caller that passes a temporary pays for no deep copy. They accept an empty path
    // or an empty text as it is.
    static ZelAnnotationGeometry path(std::vector<ZelPoint> points);
    static ZelAnnotationGeometry rect(ZelRect rect);
    static ZelAnnotationGeometry text(ZelPoint point, QString value);

    // The index counts alternatives from 0: a geometry made by rect() has index 1, which is
    // Kind::rect. Nothing else records the kind, so it cannot disagree with the payload.
    Kind kind() const { return static_cast<Kind>(shape.index()); }
    // Gives a pointer into this object, or null when another shape is held. The pointer owns
    // nothing: it must not outlive the geometry, nor be used after `shape` has been given a
    // different alternative.
    const Path* asPath() const { return std::get_if<Path>(&shape); }
    const Rect* asRect() const { return std::get_if<Rect>(&shape); }
    const Text* asText() const { return std::get_if<Text>(&shape); }
    // The mutable forms let a caller edit the payload in place, for example move one point of a
    // path. They cannot change the kind; for that, assign the result of another factory to the
    // whole geometry.
    Path* asPath() { return std::get_if<Path>(&shape); }
    Rect* asRect() { return std::get_if<Rect>(&shape); }
    Text* asText() { return std::get_if<Text>(&shape); }

    // The variant compares the alternative first and the payload second, so an empty path never
    // equals an empty text.
    bool operator==(const ZelAnnotationGeometry&) const = default;
};

// The kind strings "path", "rect" and "text".
QString kindString(ZelAnnotationGeometry::Kind kind);

// Type, name (= JSON key), read rule; table order is the order of reading, writing and
// equality. Times in seconds; sizes, offsets and paddings in canvas points unless the name
// says normalised.
#define FRAMBOLT_ZEL_ANNOTATION_FIELDS(X)                                                          \
    X(QUuid, id, required())                                                                       \
    X(QString, toolRawValue, required())                                                           \
    X(std::optional<QString>, roleRawValue, optional())                                            \
    X(std::optional<QUuid>, sourceClipID, optional())                                              \
    X(ZelAnnotationGeometry, geometry, required())                                                 \
    X(RGBAColorData, color, required())                                                            \
    X(std::optional<QString>, rectFillStyleRawValue, optional())                                   \
    X(std::optional<RGBAColorData>, rectFillColor, optional())                                     \
    X(std::optional<QUrl>, rectFillMediaURL, optional())                                           \
    X(std::optional<QString>, rectBackgroundMaterialRawValue, optional())                          \
    X(std::optional<double>, rectContainerShadowStrength, optional())                              \
    X(double, lineWidth, required())                                                               \
    X(std::optional<QString>, fontName, optional())                                                \
    X(std::optional<double>, fontSize, optional())                                                 \
    X(std::optional<double>, fontWeight, optional())                                               \
    X(std::optional<double>, lineHeightMultiple, optional())                                       \
    X(std::optional<double>, letterSpacing, optional())                                            \
    X(std::optional<QString>, textAlignmentRawValue, optional())                                   \
    X(std::optional<QString>, textContainerHorizontalAlignmentRawValue, optional())                \
    X(std::optional<QString>, textContainerVerticalAlignmentRawValue, optional())                  \
    X(std::optional<QString>, htmlContent, optional())                                             \
    X(std::optional<double>, textBoxWidthNormalized, optional())                                   \
    X(std::optional<double>, textBoxHeightNormalized, optional())                                  \
    X(std::optional<double>, textPadding, optional())                                              \
    X(std::optional<double>, textBottomMargin, optional())                                         \
    X(std::optional<QString>, textBottomMarginAnchorRawValue, optional())                          \
    X(std::optional<double>, textBottomAnchorNormalized, optional())                               \
    X(std::optional<RGBAColorData>, textBackgroundColor, optional())                               \
    X(std::optional<RGBAColorData>, textActiveWordTextColor, optional())                           \
    X(std::optional<RGBAColorData>, textActiveWordBackgroundColor, optional())                     \
    X(std::optional<double>, textActiveWordHorizontalPadding, optional())                          \
    X(std::optional<double>, textActiveWordOffsetX, optional())                                    \
    X(std::optional<double>, textActiveWordOffsetY, optional())                                    \
    X(std::optional<double>, textActiveWordFontWeight, optional())                                 \
    X(std::optional<QString>, textBackgroundMaterialRawValue, optional())                          \
    X(std::optional<RGBAColorData>, textStrokeColor, optional())                                   \
    X(std::optional<double>, textStrokeWidth, optional())                                          \
    X(std::optional<double>, textShadowStrength, optional())                                       \
    X(std::optional<double>, textContentOffsetX, optional())                                       \
    X(std::optional<double>, textContentOffsetY, optional())                                       \
    X(std::optional<double>, textContainerShadowStrength, optional())                              \
    X(std::optional<double>, shapeCornerRadius, optional())                                        \
    X(std::optional<double>, startTime, optional())                                                \
    X(std::optional<double>, duration, optional())                                                 \
    X(std::optional<double>, transitionInStartNormalized, optional())                              \
    X(std::optional<double>, transitionOutStartNormalized, optional())                             \
    X(std::optional<double>, animationDuration, optional())                                        \
    X(std::optional<QString>, animationTimingRawValue, optional())                                 \
    X(std::optional<double>, transitionStartOpacity, optional())                                   \
    X(std::optional<double>, transitionStartX, optional())                                         \
    X(std::optional<double>, transitionStartY, optional())                                         \
    X(std::optional<double>, transitionStartBlur, optional())                                      \
    X(std::optional<double>, transitionStartScale, optional())                                     \
    X(std::optional<QString>, textStartAnimationModeRawValue, optional())                          \
    X(std::optional<double>, textStartAnimationDelay, optional())                                  \
    X(std::optional<std::vector<CaptionWordTiming>>, wordAnimationTimings, optional())             \
    X(std::optional<bool>, isHidden, optional())

// Each table row becomes one data member, and the defaulted comparison covers them all, so a new
// row takes part in equality with no further edit. The row's name is also its JSON key: renaming a
// member changes the stored format. A row added as required() would make existing documents
// without that key unreadable, whereas optional() lets them load with the value absent.
struct ZelAnnotation {
    FRAMBOLT_ZEL_ANNOTATION_FIELDS(FRAMBOLT_ZEL_DECLARE_FIELD)
    bool operator==(const ZelAnnotation&) const = default;
};

// Throws JsonDecodeError for an unknown kind, so a geometry is never silently replaced by an empty
// path.
void readJson(const JsonObjectReader& in, ZelAnnotationGeometry& out);
// Writes the kind and then the payload of the shape held, which is the layout the reader expects.
void writeJson(JsonObjectWriter& out, const ZelAnnotationGeometry& in);
// Fills the fields in table order according to each row's read rule. An absent optional stays
// absent here, so any fallback value is up to the code that uses the annotation.
void readJson(const JsonObjectReader& in, ZelAnnotation& out);
void writeJson(JsonObjectWriter& out, const ZelAnnotation& in);

} // namespace frambolt
