/*
 * Works out where things stand on the preview canvas: the bounds of annotations, the snapping of a
 * box to a target, and what lies under a point. Annotation geometry is held in fractions of a
 * rectangle and becomes canvas coordinates for the bounds; normalizedPoint goes the other way, and
 * translatedGeometry stays in fractions. The hit tests compute no bounds themselves but read those
 * in PreviewHitInputs, which must therefore match the current layout.
 */
#include "editor/model/preview/preview_canvas_geometry.h"

#include "render/text/annotation_painter.h"
#include "render/text/text_defaults.h"

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

constexpr double kTextSelectionPaddingX = 6;
constexpr double kTextSelectionPaddingY = 4;
constexpr double kMinimumSnapTarget = 0.5;
constexpr double kMinimumPathMargin = 6;

QPointF placed(const ZelPoint& p, const QRectF& rect)
{
    return {rect.left() + p.x * rect.width(), rect.top() + p.y * rect.height()};
}

struct Candidate {
    double delta;
    double guide;
};

// The winning candidate within the threshold: smallest magnitude, earliest on a tie.
std::optional<Candidate> nearest(std::initializer_list<Candidate> candidates, double threshold)
{
    std::optional<Candidate> best;
    for (const Candidate& c : candidates) {
        // Negated so that a not-a-number distance is passed over too.
        if (!(std::abs(c.delta) <= threshold))
            continue;
        if (!best || std::abs(c.delta) < std::abs(best->delta))
            best = c;
    }
    return best;
}

} // namespace

QRectF textReferenceRect(const EditorAnnotation& annotation, const QRectF& mediaRect,
                         const QRectF& stageRect)
{
    return textReferenceRect(serializeAnnotation(annotation), mediaRect, stageRect);
}

std::optional<QRectF> annotationBounds(const EditorAnnotation& annotation,
                                       const std::optional<AnnotationGeometry>& geometry,
                                       const QRectF& mediaRect, const QRectF& stageRect,
                                       const TextBoxMeasurer& measureTextBox)
{
    // A geometry passed in replaces the stored one for this call, while the line width and the
    // text's anchor record still come from the annotation.
    const AnnotationGeometry& shape = geometry ? *geometry : annotation.geometry;
    if (const auto* path = shape.asPath()) {
        if (path->points.empty())
            return std::nullopt;
        double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
        for (const ZelPoint& p : path->points) {
            const QPointF point = placed(p, mediaRect);
            left = std::min(left, point.x());
            right = std::max(right, point.x());
            top = std::min(top, point.y());
            bottom = std::max(bottom, point.y());
        }
        const double margin = std::max(1.5 * annotation.lineWidth, kMinimumPathMargin);
        return QRectF(QPointF(left, top), QPointF(right, bottom))
            .adjusted(-margin, -margin, margin, margin);
    }
    if (const auto* rect = shape.asRect())
        return denormalizedAnnotationRect(rect->rect, mediaRect);
    // What is neither path nor rectangle is taken as text and used without a check, so another
    // kind of shape needs its branch above.
    const auto* text = shape.asText();
    // Without a measurer the box is empty and the bounds shrink to the padding, 12 by 8 around the
    // centre.
    const QSizeF box = measureTextBox ? measureTextBox(annotation, text->value, mediaRect.size(), 1)
                                      : QSizeF(0, 0);
    ZelAnnotation record = serializeAnnotation(annotation); // stored point for the anchor
    const QPointF centre =
        textAnnotationCentre(record, text->point, box.height(), mediaRect, stageRect);
    return QRectF(centre.x() - box.width() / 2 - kTextSelectionPaddingX,
                  centre.y() - box.height() / 2 - kTextSelectionPaddingY,
                  box.width() + 2 * kTextSelectionPaddingX,
                  box.height() + 2 * kTextSelectionPaddingY);
}

std::optional<QRectF> draftRect(const std::optional<QPointF>& start,
                                const std::optional<QPointF>& end)
{
    if (!start || !end)
        return std::nullopt;
    // The drag may run in any direction: from (50, 40) to (20, 60) gives a rectangle at (20, 40),
    // 30 by 20.
    return QRectF(QPointF(std::min(start->x(), end->x()), std::min(start->y(), end->y())),
                  QSizeF(std::abs(start->x() - end->x()), std::abs(start->y() - end->y())));
}

// The axes snap independently, and a horizontal shift yields a vertical guide. With a threshold of
// 5, a box from 103 to 203 in a target from 0 to 300 has its centre at 153, so it gets an offset
// of -3 and a guide at 150.
PreviewSnap previewSnapOffset(const QRectF& box, const QRectF& target, double threshold)
{
    PreviewSnap snap;
    if (!std::isfinite(box.width()) || !std::isfinite(box.height()) ||
        !(target.width() > kMinimumSnapTarget && target.height() > kMinimumSnapTarget))
        return snap;
    // The centre stands first, so a box as wide as the target, whose three distances are equal,
    // gets the centre guide.
    const auto horizontal = nearest({{target.center().x() - box.center().x(), target.center().x()},
                                     {target.left() - box.left(), target.left()},
                                     {target.right() - box.right(), target.right()}},
                                    threshold);
    const auto vertical = nearest({{target.center().y() - box.center().y(), target.center().y()},
                                   {target.top() - box.top(), target.top()},
                                   {target.bottom() - box.bottom(), target.bottom()}},
                                  threshold);
    if (horizontal) {
        snap.offset.setWidth(horizontal->delta);
        snap.guides.push_back({PreviewSmartGuideOrientation::vertical, horizontal->guide});
    }
    if (vertical) {
        snap.offset.setHeight(vertical->delta);
        snap.guides.push_back({PreviewSmartGuideOrientation::horizontal, vertical->guide});
    }
    return snap;
}

AnnotationGeometry translatedGeometry(const AnnotationGeometry& geometry, QPointF offset)
{
    AnnotationGeometry moved = geometry;
    const auto unit = [](double v) { return std::clamp(v, 0.0, 1.0); };
    if (auto* path = moved.asPath()) {
        // Each point is clamped on its own, so points pushed past an edge gather on it.
        for (ZelPoint& p : path->points)
            p = {unit(p.x + offset.x()), unit(p.y + offset.y())};
    } else if (auto* rect = moved.asRect()) {
        // The rectangle keeps its size and stops at the edge: 0.3 wide at 0.6, moved by 0.2, it
        // ends at 0.7. The inner max holds the upper bound at 0 for a size above 1, since
        // std::clamp needs its bounds in order.
        const double w = std::abs(rect->rect.width), h = std::abs(rect->rect.height);
        rect->rect.x = std::clamp(rect->rect.x + offset.x(), 0.0, std::max(1 - w, 0.0));
        rect->rect.y = std::clamp(rect->rect.y + offset.y(), 0.0, std::max(1 - h, 0.0));
    } else if (auto* text = moved.asText()) {
        text->point = {unit(text->point.x + offset.x()), unit(text->point.y + offset.y())};
    }
    return moved;
}

QPointF normalizedPoint(QPointF point, const QRectF& rect)
{
    if (!(rect.width() > 0 && rect.height() > 0))
        return {0, 0};
    return {std::clamp((point.x() - rect.left()) / rect.width(), 0.0, 1.0),
            std::clamp((point.y() - rect.top()) / rect.height(), 0.0, 1.0)};
}

std::optional<QSizeF> textDragOffset(QPointF start, QPointF current, const QRectF& reference,
                                     bool centredOnCanvas)
{
    // An empty result means the reference is too small to measure against, unlike a drag of zero
    // length.
    if (!(reference.width() > kMinimumSnapTarget && reference.height() > kMinimumSnapTarget))
        return std::nullopt;
    // The points are fractions of the reference: from (0.2, 0.3) to (0.5, 0.4) in 400 by 200 gives
    // 120 and 20, or 0 and 20 when centred.
    return QSizeF(centredOnCanvas ? 0 : (current.x() - start.x()) * reference.width(),
                  (current.y() - start.y()) * reference.height());
}

std::optional<QUuid> annotationAt(QPointF point, const PreviewHitInputs& inputs)
{
    // Searched from the end, so where bounds overlap the later entry wins.
    for (auto it = inputs.annotationBounds.rbegin(); it != inputs.annotationBounds.rend(); ++it)
        if (it->second.contains(point))
            return it->first;
    return std::nullopt;
}

std::optional<PreviewLayerSelectionTarget>
previewLayerSelectionTarget(QPointF point, const QRectF& mediaRect,
                            const std::optional<QUuid>& hitAnnotationID,
                            const PreviewHitInputs& inputs)
{
    // Tested before all else, so the camera wins over annotations and can be hit outside the media
    // rectangle.
    if (inputs.camera && inputs.camera->layoutRect.contains(point))
        return selection::Camera{inputs.camera->clipID};
    if (!mediaRect.contains(point) || !inputs.screenClipID)
        return std::nullopt;
    // An annotation under the point keeps the screen from being selected, so an empty result does
    // not mean that nothing was hit.
    if (hitAnnotationID || annotationAt(point, inputs))
        return std::nullopt;
    return selection::Screen{*inputs.screenClipID};
}

} // namespace frambolt
