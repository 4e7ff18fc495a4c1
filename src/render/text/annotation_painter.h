#pragma once

// The one drawing of an annotation, shared by the live preview and every export: paths,
// rectangles (fill colour over a backdrop material, image or video fill, outline, container
// shadow), blur boxes, highlights, HTML elements and text, placed on a stage from the media
// window they are normalised to, at an annotation scale, in their normal look or in their
// intro/outro look at a time.
//
// Coordinates: the painter draws in stage coordinates (pixels, origin at the stage's top
// left, y downwards). `canvasRect` is the media window the geometry is normalised to; text
// anchored to the canvas is placed in `stageRect` instead.
//
// Thread contract: pure apart from the picture callbacks, which the caller makes safe for the
// calling thread; the text render cache is shared and guarded.

#include "project/zel_annotation.h"
#include "render/editor_options.h"
#include "render/text/text_annotation_renderer.h"
#include "render/text/text_layout.h"
#include "render/transitions/transition_models.h"

#include <QImage>
#include <QPainterPath>
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QUuid>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class QPainter;

namespace frambolt {

// The page picture of an HTML box (`box`: the annotation's id) showing `html`, laid out at
// `size` points and drawn at `scale` pixels per point, or nothing.
using HTMLSnapshotProvider = std::function<std::optional<QImage>(
    const QUuid& box, const QString& html, const QSizeF& size, double scale)>;

// The picture a rectangle's image or video fill shows at a time.
struct AnnotationRectFillRequest {
    QString path;         // local file
    bool isVideo = false; // ".mov", ".mp4" or ".m4v", any case
    double localTime = 0; // seconds into the video, on a 1/30 s grid; 0 for an image
    QString key;          // "<path>#<local time %.3f>" for a video, the path for an image
    bool operator==(const AnnotationRectFillRequest&) const = default;
};

// The decoded fill picture, or nothing when it cannot be read.
using AnnotationFillPictureProvider =
    std::function<std::optional<QImage>(const AnnotationRectFillRequest& request)>;

struct AnnotationPaintContext {
    QRectF stageRect;
    QRectF canvasRect;          // the media window the geometry is normalised to
    double annotationScale = 1; // multiplies line widths, corner radii, font sizes and insets
    double time = 0;            // timeline seconds
    double timelineDuration = 0.1;
    HTMLSnapshotProvider htmlSnapshot;         // may be empty: HTML becomes wrapped text
    QString defaultHTMLContent;                // for an HTML element without content
    TextRenderEnvironment textEnvironment;     // fonts of text annotations
    AnnotationFillPictureProvider fillPicture; // may be empty: no image or video fills
    bool atRest = false; // every annotation in its normal look, without intro or outro
};

// HTML pictures already made for this drawing, by fragment, size and scale.
struct AnnotationPaintCaches {
    std::map<QString, QImage> html;
};

// --- resolvers ---------------------------------------------------------------------------

// `shapeCornerRadius` (else 8), never negative, times the scale.
double annotationCornerRadius(const ZelAnnotation& annotation, double scale);
// The rectangle's fill colour: its own, else its line colour at alpha 0.24.
RGBAColorData resolvedRectFillColor(const ZelAnnotation& annotation);
// The backdrop material of a colour-filled rectangle; none for everything else.
TextBackgroundMaterial resolvedRectangleBackgroundMaterial(const ZelAnnotation& annotation);
// The white tint a material lays over its blurred backdrop (0 for none).
double materialTintWhite(TextBackgroundMaterial material);
// The file and time a rectangle's image or video fill shows; none without a fill of that
// kind, without a file, or with a file of the other kind.
std::optional<AnnotationRectFillRequest> annotationRectFillRequest(const ZelAnnotation& annotation,
                                                                   double timelineTime,
                                                                   double timelineDuration);

// A normalised rectangle of the canvas in stage coordinates.
QRectF denormalizedAnnotationRect(const ZelRect& rect, const QRectF& canvasRect);
// A rounded rectangle whose radius never exceeds half its shorter side.
QPainterPath roundedAnnotationPath(const QRectF& rect, double radius);

// Where a text annotation's picture lies: `imageRect` on the stage, and the text box in it.
struct PlacedTextAnnotation {
    QRectF imageRect;
    QRectF boxRect; // on the stage
    std::shared_ptr<const TextAnnotationRenderCacheEntry> entry;
};
// The centre of a text's box on the stage: relative to the media window (layer anchor,
// raised by the bottom margin) or held at its bottom anchor above the stage's bottom edge
// (canvas anchor). `boxHeight` is the box height without time at the media window's size.
QPointF textAnnotationCentre(const ZelAnnotation& annotation, const ZelPoint& point,
                             double boxHeight, const QRectF& canvasRect, const QRectF& stageRect);
// The rect a text's normalised point refers to: the stage for a canvas anchor, else the
// media window.
QRectF textReferenceRect(const ZelAnnotation& annotation, const QRectF& canvasRect,
                         const QRectF& stageRect);
std::optional<PlacedTextAnnotation> placedTextAnnotation(const ZelAnnotation& annotation,
                                                         const ZelAnnotationGeometry::Text& text,
                                                         const AnnotationPaintContext& context);

// --- drawing -----------------------------------------------------------------------------

// Draws the annotation in its normal look; false when it draws nothing (a drawing without
// points, a rectangle of the select, draw or text tool, text that renders nothing).
bool paintAnnotation(QPainter& painter, const ZelAnnotation& annotation,
                     const AnnotationPaintContext& context, AnnotationPaintCaches& caches);

// The look of an annotation at the context's time (the normal look when the context is at
// rest); staggered text keeps its whole-layer look until its outro, since it animates its own
// start.
TransitionVisualState annotationLookAt(const ZelAnnotation& annotation,
                                       const AnnotationPaintContext& context);
// The point the look scales about: the centre of the annotation's drawing.
QPointF annotationLookCentre(const ZelAnnotation& annotation,
                             const AnnotationPaintContext& context);

// Draws the annotation with a look: directly when the look is the normal one, else through a
// layer that takes the opacity, the blur (when `blurAllowed`), the scale and the move.
// `drawnWithin`, when given, is set to the device pixels outside which nothing was drawn where
// that is known (a text, or nothing drawn at all), else left empty.
bool paintAnnotationWithLook(QPainter& painter, const ZelAnnotation& annotation,
                             const TransitionVisualState& look,
                             const AnnotationPaintContext& context, AnnotationPaintCaches& caches,
                             bool blurAllowed = true, std::optional<QRect>* drawnWithin = nullptr);

// The area whose backdrop the annotation's material blurs (a material rectangle or text box),
// with the blur radius; none without a material.
struct AnnotationBackdropArea {
    QPainterPath area; // stage coordinates, before the look
    double blurRadius = 0;
};
std::optional<AnnotationBackdropArea> annotationBackdropArea(const ZelAnnotation& annotation,
                                                             const AnnotationPaintContext& context);

} // namespace frambolt
