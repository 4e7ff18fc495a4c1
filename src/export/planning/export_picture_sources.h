#pragma once

// The annotation picture of an export slice, behind a small interface: planning asks for it
// at most once per slice; the stand-in below draws a known rectangle so that planning can be
// checked without the real drawing.

#include "project/zel_annotation.h"
#include "render/frame/frame_request.h"
#include "render/transitions/scene_transition_model.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QSize>

#include <optional>
#include <vector>

namespace frambolt {

// The annotations of one slice as they look at its midpoint.
struct ExportAnnotationPictureRequest {
    QSize stageSize;
    QRectF canvasRect; // the media window on the stage, pixels from the top left
    std::vector<ZelAnnotation> annotations; // visible at `timelineTime`, in drawing order
    double timelineTime = 0;
    bool atRest = false; // without the annotations' intros and outros (an incoming scene)
};

struct ExportAnnotationPicture {
    // ARGB32 premultiplied, either stage-sized or cut to what it covers.
    QImage image;
    QPoint origin;                                // where the image's top left lies on the stage
    std::vector<BackdropBlurLayer> backdropBlurs; // stage-sized masks, in drawing order
};

// Thread contract: picture() is called from export render threads, several at once.
class ExportAnnotationPictureSource {
public:
    virtual ~ExportAnnotationPictureSource() = default;
    // None when none of the annotations draws anything.
    virtual std::optional<ExportAnnotationPicture>
    picture(const ExportAnnotationPictureRequest& request) const = 0;
};

// Stand-in: `rect` filled with `color` on a transparent stage whenever a slice shows an
// annotation.
class RectangleAnnotationPictureSource final : public ExportAnnotationPictureSource {
public:
    RectangleAnnotationPictureSource(QRect rect, QColor color) : m_rect(rect), m_color(color) {}
    std::optional<ExportAnnotationPicture>
    picture(const ExportAnnotationPictureRequest& request) const override;

private:
    QRect m_rect;
    QColor m_color;
};

} // namespace frambolt
