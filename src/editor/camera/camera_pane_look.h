#pragma once

// The picture-in-picture look of the selected camera clip as the camera pane edits it: one
// two-way binding per control. Getters read the selected clip's look afresh (its own, else the
// borrowed one) resolved on the inspector's reference stage; setters clamp, fit the shape and
// commit through the camera clip style (one undo step and one save each, a slider drag one of
// each; a value the look already has records nothing, so a borrowing clip keeps borrowing).
//
// Sizes are percents of the stage width (width) and height (height); padding, corners, inset
// and stroke are points of the 1080-point stage.
//
// Thread contract: main thread only.

#include "editor/model/bindings/editor_pane_bindings.h"
#include "project/zel_editor_state.h"
#include "render/frame/stage_geometry.h"
#include "render/editor_options.h"

#include <QColor>
#include <QSizeF>

#include <functional>
#include <optional>
#include <utility>

namespace frambolt {

class EditorReadPort;
class InspectorBindingsController;
class LayoutPresetsController;

// The stroke the pane falls back to when a look stores none.
struct CameraStrokeDefaults {
    static constexpr double width = 1.0;
    static constexpr double opacity = 0.24;
};

class CameraPaneLook {
public:
    CameraPaneLook(const EditorReadPort& reads, InspectorBindingsController& bindings,
                   const LayoutPresetsController& layoutPresets);

    // The selected camera clip's look (its own, else the borrowed one); none without a
    // selected camera clip.
    std::optional<ZelEditorState> clipState() const;
    // The inspector's reference stage and the look resolved on it.
    QSizeF stageSize() const;
    CameraPiPSettings resolved() const;

    EditorBinding<PositionGridPlacement> position();
    // Default when the look matches no preset.
    EditorBinding<CameraLayerPreset> preset();
    // Square when absent or unknown; choosing a shape refits width and height to it.
    EditorBinding<CameraLayerShape> shape();
    // Checking fits the size to the shape; unchecking stores absent.
    EditorBinding<bool> keepsAspectRatio();
    EditorBinding<double> width();        // 5…100; with the aspect kept the height follows
    EditorBinding<double> height();       // 5…100; with the aspect kept the width follows
    EditorBinding<double> padding();      // 0…120
    EditorBinding<double> cornerRadius(); // 0…120
    EditorBinding<double> inset();        // 0…120
    EditorBinding<double> shadow();       // 0…100
    // 0…24, absent within 0.0001 of the default width.
    EditorBinding<double> strokeWidth();
    // Opaque; absent when it is the default white.
    EditorBinding<QColor> strokeColour();
    // 0…1, absent within 0.0001 of the default opacity.
    EditorBinding<double> strokeOpacity();

private:
    // Width and height that keep `shape`'s aspect, the driver chosen by the canvas ratio (or
    // given) starting from `drivingPercent`.
    std::pair<double, double> fittedSize(const ZelEditorState& state, CameraLayerShape shape,
                                         std::optional<bool> widthDrives,
                                         std::optional<double> drivingPercent) const;
    template <class T>
    EditorBinding<T> continuous(EditorBinding<T> binding) const;
    EditorBinding<double> amount(double CameraPiPSettings::*field,
                                 std::function<void(double)> store);

    const EditorReadPort& m_reads;
    InspectorBindingsController& m_bindings;
    const LayoutPresetsController& m_layoutPresets;
};

} // namespace frambolt
