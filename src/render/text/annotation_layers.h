#pragma once

// The annotations of one exported frame as pictures: every visible annotation drawn at its
// place on a stage-sized picture with its intro/outro look (opacity, move, scale about its
// centre, blur), and the masks of the rectangles whose background material blurs what lies
// behind them. The picture and masks go into a FrameRequest's `annotations` and
// `backdropBlurs`.
//
// Stage and canvas rectangles are in stage pixels with the origin at the top left; the
// annotation geometry is normalised to the canvas (0 … 1 from its top left).
//
// Thread contract: pure apart from the HTML snapshot callback, which the caller makes safe
// for the calling thread; never on the GUI thread when that callback runs a renderer.

#include "project/zel_annotation.h"
#include "render/frame/frame_request.h"
#include "render/text/annotation_painter.h"

#include <QImage>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace frambolt {

using AnnotationLayerInputs = AnnotationPaintContext;

struct AnnotationLayers {
    QImage picture; // stage-sized; null when no annotation drew anything
    // The pixels of `picture` outside which nothing was drawn, when every annotation knew its
    // own (see paintAnnotationWithLook).
    std::optional<QRect> drawnWithin;
    std::vector<BackdropBlurLayer> backdropBlurs;
};

// The pixel size of a picture of `size` points at `scale` (at least 1): each side rounded,
// at least 1 (100.4 × 50.6 at 0.5 gives 100 × 51).
QSize annotationPixelSize(const QSizeF& size, double scale);

// The annotation alone, in its normal look, on a transparent stage-sized picture; nothing when
// it draws nothing (see paintAnnotation).
std::optional<QImage> singleAnnotationPicture(const ZelAnnotation& annotation,
                                              const AnnotationLayerInputs& inputs,
                                              std::map<QString, QImage>& htmlCache);

// The annotations (hidden ones left out) at the inputs' time, each with its look; HTML
// snapshots are taken once per fragment, size and scale. `blurAllowed` false draws the looks
// without blur (the preview's motion effects off). `stage`, when given, is a clear
// stage-sized ARGB32 premultiplied picture drawn on instead of a new one: the result's
// picture then shares its memory, and whatever was drawn stays on it for the caller to clear.
AnnotationLayers annotationLayersForExport(const std::vector<ZelAnnotation>& annotations,
                                           const AnnotationLayerInputs& inputs,
                                           bool blurAllowed = true, QImage* stage = nullptr);

} // namespace frambolt
