#pragma once

// Placement on the stage of one screen segment, at the live preview's size or at the
// export's render size: the media container, inset and padding, the camera
// picture-in-picture, the preview stage size for a canvas ratio, the export annotation scale,
// and the rewriting of the media geometry and canvas-anchored text when the ratio changes.
// Lengths stored for a 1080-point short side are multiplied by stageScaleFactor().
//
// Thread contract: pure functions, callable from any thread.

#include "project/zel_annotation.h"
#include "project/zel_editor_state.h"
#include "render/editor_options.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <functional>
#include <optional>

namespace frambolt {

enum class VideoTransformContentMode { fit, fill };

// The placed camera picture-in-picture; rect y downwards.
struct CameraPiPLayout {
    QRectF rect;
    double cornerRadius = 0;
    double shadowRadius = 0;
    double shadowOffsetY = 0;
    QPointF scaleAnchor{0.5, 0.5}; // unit point the camera shrinks about while zoomed

    bool operator==(const CameraPiPLayout&) const = default;
};

// Camera settings of a segment with their defaults for a stage.
struct CameraPiPSettings {
    PositionGridPlacement position = PositionGridPlacement::bottomLeft;
    CameraLayerShape shape = CameraLayerShape::square;
    double widthFraction = 0.14; // of the stage, 0.05 … 1
    double heightFraction = 0.24;
    double padding = 40;        // 0 … 120, 1080-point stage
    double inset = 0;           // 0 … 120
    double cornerRadius = 30;   // 0 … 120
    double shadowStrength = 25; // 0 … 100

    bool operator==(const CameraPiPSettings&) const = default;
};

struct CameraPiPFallbackLayout {
    double size = 0;
    double inset = 0;
    double cornerRadius = 0;

    bool operator==(const CameraPiPFallbackLayout&) const = default;
};

// `size` placed in `container` by its grid cell (column and row factors 0, ¼, ½, ¾, 1 from
// the left and the top).
QRectF positionedRect(QSizeF size, const QRectF& container, PositionGridPlacement position);

// Fractions (column × 0.25, row × 0.25) of a stored placement, when it parses.
std::optional<QPointF> gridFractions(const std::optional<QString>& placementRawValue);

double scaledInset(const QSizeF& stageSize, const ZelEditorState& state);
double scaledPadding(const QSizeF& stageSize, const ZelEditorState& state);
QRectF mediaContainerRect(const QSizeF& stageSize, const ZelEditorState& state);
VideoTransformContentMode mainMediaContentMode(const ZelEditorState& state);

CameraPiPFallbackLayout defaultCameraPiPFallbackLayout(const QSizeF& stageSize);
CameraPiPSettings resolvedCameraPiPSettings(const ZelEditorState& state, const QSizeF& stageSize);
std::optional<CameraPiPLayout> cameraPiPLayout(const QSizeF& stageSize,
                                               const ZelEditorState& state);
CameraPiPLayout scaledCameraPiPLayout(const CameraPiPLayout& layout, const QSizeF& from,
                                      const QSizeF& to);
// The export layout: the preview's layout scaled up when the preview stage is known and has
// the export's aspect ratio (within 0.002), else the layout at the export size.
std::optional<CameraPiPLayout> cameraPiPLayoutForExport(const QSizeF& exportStageSize,
                                                        const ZelEditorState& state,
                                                        std::optional<QSizeF> previewStageSize);

// The largest stage of the ratio inside the measured canvas, or the fallback while the
// canvas has not been measured.
QSizeF previewStageSize(EditorCanvasRatio ratio, const QSizeF& measuredCanvas,
                        const QSizeF& fallback);

// Scale of annotations laid out at preview size when drawn at the target size.
double annotationScaleFactor(const QSizeF& targetStageSize, std::optional<QSizeF> previewMediaSize,
                             std::optional<QSizeF> previewStageSize);

// Keeps the media window's shape when the canvas ratio changes.
void migrateMainMediaGeometry(ZelEditorState& state, const QSizeF& previousStageSize,
                              const QSizeF& nextStageSize, const QRectF& previousMediaRect);

// What the canvas-anchored text migration needs of the text subsystem.
struct CanvasTextMigrationServices {
    // Height in points of a text annotation's box at `mediaSize`, scale 1.
    std::function<double(const ZelAnnotation&, const QSizeF& mediaSize)> textBoxHeight;
    // Whether the updated annotation is centred horizontally on the canvas.
    std::function<bool(const ZelAnnotation&)> centersTextHorizontallyOnCanvas;
    TextBottomMarginAnchor defaultCaptionBottomMarginAnchor = TextBottomMarginAnchor::canvas;
    TextBottomMarginAnchor defaultTextBottomMarginAnchor = TextBottomMarginAnchor::layer;
};

// Keeps a canvas-anchored text's distance from the bottom edge in points. Every stored
// annotation is written back in its position; only canvas-anchored text ones change.
void migrateCanvasAnchoredTextAnnotations(ZelEditorState& state, const QSizeF& previousStageSize,
                                          const QSizeF& nextStageSize,
                                          std::optional<QRectF> previousMediaRect,
                                          const CanvasTextMigrationServices& services);

} // namespace frambolt
