#pragma once

// The geometry of pointing at the live canvas, free of widgets: where an annotation lies on
// the stage, what a press hits (camera tile, annotation, screen layer), the rectangle being
// drawn, snapping a moved box to the centre lines and edges of its reference rect, and moving
// a stored geometry by a normalised offset.
//
// Points are stage points (origin at the stage's top left, y downwards); geometry and drag
// points are normalised to the media rect (text: to its reference rect).
//
// Thread contract: pure functions.

#include "editor/model/canvas/editor_annotation.h"
#include "editor/model/timeline/timeline_support_types.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QUuid>

#include <optional>
#include <vector>

namespace frambolt {

inline constexpr double kPreviewSmartGuideSnapThreshold = 6;

// The rect a text's normalised point refers to: the stage for a canvas anchor, else the
// media rect.
QRectF textReferenceRect(const EditorAnnotation& annotation, const QRectF& mediaRect,
                         const QRectF& stageRect);

// Where an annotation lies on the stage with `geometry` (its own when none): a path's points
// grown by max(1.5 × line width, 6); a rect as placed; a text's box grown by 6 left and right
// and 4 top and bottom. None for a path without points.
std::optional<QRectF> annotationBounds(const EditorAnnotation& annotation,
                                       const std::optional<AnnotationGeometry>& geometry,
                                       const QRectF& mediaRect, const QRectF& stageRect,
                                       const TextBoxMeasurer& measureTextBox);

// The normalised rect between two drag corners, whichever way the drag went.
std::optional<QRectF> draftRect(const std::optional<QPointF>& start,
                                const std::optional<QPointF>& end);

struct PreviewSnap {
    QSizeF offset{0, 0};
    std::vector<PreviewSmartGuide> guides; // the vertical one first
    bool operator==(const PreviewSnap&) const = default;
};
// The move that lines `box` up with the nearest of `target`'s centre lines and edges within
// `threshold` in each direction (the centre before the leading edge before the trailing one
// on equal distance); nothing for a target 0.5 point or less in either direction.
PreviewSnap previewSnapOffset(const QRectF& box, const QRectF& target,
                              double threshold = kPreviewSmartGuideSnapThreshold);

// `geometry` moved by a normalised offset: points clamped to 0…1, a rect's origin to
// 0…1 − size, a text's point to 0…1.
AnnotationGeometry translatedGeometry(const AnnotationGeometry& geometry, QPointF offset);

// How far a dragged text has moved on the stage from normalised drag points: none for a
// reference rect of 0.5 point or less; no sideways move for a text centred on the canvas.
std::optional<QSizeF> textDragOffset(QPointF start, QPointF current, const QRectF& reference,
                                     bool centredOnCanvas);

// A stage point in unit coordinates of `rect`, clamped to 0…1; (0, 0) for an empty rect.
QPointF normalizedPoint(QPointF point, const QRectF& rect);

// What the hit test knows of the stage at the playhead.
struct PreviewHitInputs {
    struct Camera {
        QUuid clipID;
        QRectF layoutRect; // unscaled, as laid out for the stage
    };
    std::optional<Camera> camera;
    std::optional<QUuid> screenClipID; // the screen clip at the playhead, when any
    // Bounds of the annotations drawn at the playhead, in drawing order.
    std::vector<std::pair<QUuid, QRectF>> annotationBounds;
};

// The layer under a point: the camera tile first (also where an annotation is drawn over
// it), then the screen layer inside the media rect unless an annotation covers the point
// (given as `hitAnnotationID`, or found in the bounds); nothing elsewhere.
std::optional<PreviewLayerSelectionTarget>
previewLayerSelectionTarget(QPointF point, const QRectF& mediaRect,
                            const std::optional<QUuid>& hitAnnotationID,
                            const PreviewHitInputs& inputs);

// The topmost annotation whose bounds contain the point.
std::optional<QUuid> annotationAt(QPointF point, const PreviewHitInputs& inputs);

} // namespace frambolt
