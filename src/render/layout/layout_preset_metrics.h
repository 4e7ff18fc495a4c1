#pragma once

// Size presets of the main media window and of the camera picture-in-picture: their metrics
// on a stage, which preset a look shows, the reference stage the inspector measures on, and
// the width and height percent pairs that keep the recorded media's aspect ratio.
// Percents of the main media are of the layout area (the stage less inset and padding),
// camera sizes are fractions of the stage; amounts are points of a 1080-point stage.
//
// Thread contract: pure functions, callable from any thread.

#include "project/zel_editor_state.h"
#include "render/editor_options.h"

#include <QSizeF>

#include <optional>

namespace frambolt {

// What the rules read of the editor besides the looks themselves.
struct LayoutPresetEnvironment {
    QSizeF stageSize{1920, 1080};                                 // the reference stage
    EditorCanvasRatio canvasRatio = EditorCanvasRatio::ratio16x9; // the project's
    QSizeF sourceSize{16, 9};                                     // the recorded media
    // The working main media size and cell, for a look that stores none.
    double mediaWidthPercent = 100;
    double mediaHeightPercent = 100;
    PositionGridPlacement mainMediaPosition = PositionGridPlacement::center;
};

// The live preview stage when both sides exceed 1 point, else the ratio's reference size.
QSizeF referenceStageSize(const QSizeF& liveStage, EditorCanvasRatio ratio);
// The look's own ratio when it parses, else `fallback`.
EditorCanvasRatio resolvedCanvasRatio(const ZelEditorState& state, EditorCanvasRatio fallback);

struct PercentPair {
    double width = 100;
    double height = 100;
};
// The pair nearest to the asked percent that keeps the media's aspect inside the layout area,
// both within 5…100. With no area left: the asked percent clamped and the working other one.
PercentPair mainMediaAspectRatioPairPreservingHeight(double heightPercent,
                                                     const ZelEditorState& state,
                                                     const LayoutPresetEnvironment& env);
PercentPair mainMediaAspectRatioPairPreservingWidth(double widthPercent,
                                                    const ZelEditorState& state,
                                                    const LayoutPresetEnvironment& env);

struct MainMediaPresetMetrics {
    double width = 100; // percent
    double height = 100;
    double padding = 0;
    double cornerRadius = 0;
};
MainMediaPresetMetrics mainMediaPresetMetrics(MainMediaPreset preset, const ZelEditorState& state,
                                              const LayoutPresetEnvironment& env);
// The inset a main media preset writes and expects.
double mainMediaPresetInset(MainMediaPreset preset);
std::optional<MainMediaPreset> matchedMainMediaPreset(const ZelEditorState& state,
                                                      const LayoutPresetEnvironment& env);

struct CameraLayerPresetMetrics {
    double widthNormalized = 0;
    double heightNormalized = 0;
    double paddingAmount = 0;
    double cornerRadiusAmount = 0;
};
// `fallbackRatio`: the project's ratio, for a look whose own does not parse.
CameraLayerPresetMetrics cameraLayerPresetMetrics(CameraLayerPreset preset, const QSizeF& stageSize,
                                                  const ZelEditorState& state,
                                                  EditorCanvasRatio fallbackRatio);
// Whether the look's camera shows the preset drawn in `shape` with its aspect kept.
bool cameraLayerPresetMatches(CameraLayerPreset preset, const ZelEditorState& state,
                              const QSizeF& stageSize, CameraLayerShape shape,
                              EditorCanvasRatio fallbackRatio);
// A look that stores no camera size, padding or radius is `default`; one that stores any is
// never `default`.
std::optional<CameraLayerPreset> matchedCameraLayerPreset(const ZelEditorState& state,
                                                          const QSizeF& stageSize,
                                                          EditorCanvasRatio fallbackRatio);
// The camera pane's preset on a camera clip's look: `default` removes the four stored values,
// the others write them; shape, aspect, position, inset, stroke and shadow stay.
void applyCameraLayerPreset(ZelEditorState& state, CameraLayerPreset preset,
                            const QSizeF& stageSize, EditorCanvasRatio fallbackRatio);

// Width over height of a camera shape: 1 for square and circle, 0.75 portrait, 4/3 landscape.
double cameraShapeAspect(CameraLayerShape shape);
// Whether a size preset or a camera shape fit holds the width (16:9 and 4:3 canvases) rather
// than the height (square and upright ones).
bool layoutSizeFollowsWidth(EditorCanvasRatio ratio);
// Width and height percents of the stage that draw `shapeAspect` when one dimension drives:
// the driver moved so the other lands inside 5…100, both then held to 5…100. Without a stage
// (a side not above 0) the driver and the other come back unchanged.
PercentPair cameraShapeFit(double shapeAspect, const QSizeF& stageSize, bool widthDrives,
                           double drivingPercent, double otherPercent);

// The stored form of a shape ("square" is absent).
std::optional<QString> storedCameraShape(CameraLayerShape shape);
CameraLayerShape cameraShape(const ZelEditorState& state);

} // namespace frambolt
