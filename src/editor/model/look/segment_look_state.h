#pragma once

// The look of the segment being edited as the editor works on it: its fields, its background
// presets and its background media. A group of EditorViewState; written only
// through the commands of the controller that owns it.
//
// Thread contract: main thread only.

#include "core/cursor_kind.h"
#include "project/zel_records.h"
#include "render/backgrounds/background_presets.h"
#include "render/editor_options.h"

#include <QImage>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QUrl>

#include <map>
#include <optional>
#include <set>

namespace frambolt {

// The working copy of the look of the segment being edited, apart from the project-wide canvas
// ratio and its zoom (both in EditorTimelineState), its gradient and presets
// (BackgroundPresetState), its background media (BackgroundMediaState) and its tools and
// annotations (AnnotationToolState). The fields it shares with the stored look convert through
// one table (segment_look_fields.h). Colours are straight RGBA with components in 0…1.
struct SegmentLookState {
    EditorBackgroundMode backgroundMode = EditorBackgroundMode::wallpaper;
    RGBAColorData backgroundColor{0.08, 0.12, 0.18, 1};
    double backgroundBlur = 0;
    PositionGridPlacement mainMediaPosition = PositionGridPlacement::center;
    PositionGridPlacement mainMediaContentPosition = PositionGridPlacement::center;
    bool mediaContainerKeepsAspectRatio = false;
    double mediaContainerWidthPercent = 100;
    double mediaContainerHeightPercent = 100;
    double paddingAmount = 50;
    double cornerRadius = 30;
    double insetAmount = 50;
    RGBAColorData mediaStrokeColor{1, 1, 1, 1};
    double mediaStrokeWidth = 1;
    double mediaStrokeOpacity = 0.24;
    double shadowStrength = 51;
    double layerBlur = 0;
    bool layerMotionBlurEnabled = false;
    std::optional<QPointF> mediaZoomAnchorDragPreview;
    double mediaZoomTransitionInEndNormalized = 0;
    double mediaZoomTransitionOutStartNormalized = 1;
    std::optional<QString> mediaCursorStyleRawValue;
    std::optional<QString> mediaCursorSizeRawValue;
    std::optional<QUrl> mediaCursorCustomImageURL;
    std::map<QString, QUrl> mediaCursorCustomImageURLsByKind;
    std::optional<double> layerTransitionInStartNormalized;
    std::optional<double> layerTransitionOutStartNormalized;
    std::optional<double> layerAnimationDuration;
    std::optional<QString> layerAnimationTimingRawValue;
    std::optional<QString> sceneTransitionStyleRawValue;
    std::optional<double> sceneTransitionAnimationDuration;
    std::optional<QString> sceneTransitionAnimationTimingRawValue;
    std::optional<double> layerTransitionStartOpacity;
    std::optional<double> layerTransitionStartX;
    std::optional<double> layerTransitionStartY;
    std::optional<double> layerTransitionStartBlur;
    std::optional<double> layerTransitionStartScale;
    bool hasAttemptedInitialMouseTraceImport = false;

    bool operator==(const SegmentLookState&) const = default;
};

// Wallpaper and gradient choices; points are unit coordinates of the canvas.
// Which cursor the screen layer's cursor tab previews (the screen layer controller's): view
// state only, not part of the saved look.
struct ScreenCursorPreviewState {
    MouseTraceCursorKind selectedCursorPreviewKind = MouseTraceCursorKind::arrow;
};

struct BackgroundPresetState {
    QString selectedWallpaperPresetID = QString::fromLatin1(kSystemWallpaperPresetID);
    QString selectedGradientPresetID = QString::fromLatin1(kDefaultGradientPresetID);
    EditorGradientStyle selectedGradientStyle = EditorGradientStyle::linear;
    RGBAColorData gradientPrimaryColor{0.19, 0.62, 0.82, 1};
    RGBAColorData gradientSecondaryColor{0.04, 0.11, 0.24, 1};
    QPointF gradientLinearStartPoint{0.08, 0.15};
    QPointF gradientLinearEndPoint{0.92, 0.85};
    QPointF gradientRadialCenterPoint{0.5, 0.5};
    QPointF gradientRadialRadiusPoint{0.86, 0.52};
    QPointF gradientAngularCenterPoint{0.5, 0.5};
    double gradientAngularRotationDegrees = 0;
    std::optional<GradientControlHandle> selectedGradientColorHandle;
    std::optional<GradientControlHandle> gradientDragHandle;

    bool operator==(const BackgroundPresetState&) const = default;
};

// Image and video behind the canvas and the decoded pictures the preview keeps.
struct BackgroundMediaState {
    std::optional<QUrl> uploadedBackgroundURL;
    std::optional<QUrl> uploadedBackgroundVideoURL;
    std::optional<QImage> cachedUploadedBackgroundImage;
    std::optional<QUrl> loadedBackgroundVideoURL;
    std::optional<QImage> cachedSourceImage;
    std::optional<QImage> cachedSystemWallpaperImage;
    std::optional<QImage> renderedUploadedBackgroundImage;
    std::optional<QImage> renderedSystemWallpaperImage;
    QSizeF sourcePreviewSizeCache{16, 9};
};

} // namespace frambolt
