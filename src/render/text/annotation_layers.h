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
#include "render/compositor/frame_request.h"
#include "render/text/text_layout.h"

#include <QImage>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace frambolt {

// The page picture of an HTML fragment at a size in points and a scale, or nothing.
using HTMLSnapshotProvider =
    std::function<std::optional<QImage>(const QString& html, const QSizeF& size, double scale)>;

struct AnnotationLayerInputs {
    QRectF stageRect;
    QRectF canvasRect;
    double annotationScale = 1; // multiplies line widths, corner radii, font sizes and insets
    double time = 0;            // timeline seconds
    double timelineDuration = 0.1;
    HTMLSnapshotProvider htmlSnapshot;     // may be empty: HTML elements become wrapped text
    QString defaultHTMLContent;            // for an HTML element without content of its own
    TextRenderEnvironment textEnvironment; // fonts of text annotations
};

struct AnnotationLayers {
    QImage picture; // stage-sized; null when no annotation drew anything
    std::vector<BackdropBlurLayer> backdropBlurs;
};

// A normalised rectangle of the canvas in stage pixels.
QRectF denormalizedAnnotationRect(const ZelRect& rect, const QRectF& canvasRect);

// The pixel size of a picture of `size` points at `scale` (at least 1): each side rounded,
// at least 1 (100.4 × 50.6 at 0.5 gives 100 × 51).
QSize annotationPixelSize(const QSizeF& size, double scale);

// The annotation alone, in its normal look, on a transparent stage-sized picture; nothing when
// it draws nothing (a drawing without points, a rectangle of the select, draw or text tool,
// an HTML element without snapshot or text). Text is placed in the canvas: its box centred
// on the text point (layer anchor, raised by the bottom margin), or held at its bottom anchor
// above the canvas's bottom edge (canvas anchor).
std::optional<QImage> singleAnnotationPicture(const ZelAnnotation& annotation,
                                              const AnnotationLayerInputs& inputs,
                                              std::map<QString, QImage>& htmlCache);

// The annotations (hidden ones left out) at the inputs' time; HTML snapshots are taken once
// per fragment, size and scale.
AnnotationLayers annotationLayersForExport(const std::vector<ZelAnnotation>& annotations,
                                           const AnnotationLayerInputs& inputs);

} // namespace frambolt
