#pragma once

// The picture-in-picture rows of the camera pane's Layout tab: position, size preset, shape,
// "Keep aspect ratio", width, height, padding, rounded corners, inset, stroke, stroke colour
// with its opacity, and shadow. Every row reads and writes the selected camera clip's look
// through CameraPaneLook; `refresh` shows the look again after the editor changed.
//
// Thread contract: main thread only.

#include "editor/camera/camera_pane_look.h"

#include <QWidget>

namespace frambolt {

class EditorReadPort;
class InspectorBindingsController;
class LayoutPresetsController;
class GeneralSegmentedControl;
class InspectorCheckboxRow;
class InspectorColourRow;
class InspectorSliderRow;
class PositionPickerWidget;

class CameraLookSection : public QWidget {
    Q_OBJECT
public:
    CameraLookSection(const EditorReadPort& reads, InspectorBindingsController& bindings,
                      const LayoutPresetsController& layoutPresets, QWidget* parent = nullptr);
    ~CameraLookSection() override;

    void refresh();

    PositionPickerWidget& positionPicker() const { return *m_position; }
    GeneralSegmentedControl& presetControl() const { return *m_preset; }
    GeneralSegmentedControl& shapeControl() const { return *m_shape; }
    InspectorCheckboxRow& keepAspectRatioRow() const { return *m_keepsAspect; }
    InspectorSliderRow& widthRow() const { return *m_width; }
    InspectorSliderRow& heightRow() const { return *m_height; }
    InspectorSliderRow& paddingRow() const { return *m_padding; }
    InspectorSliderRow& cornerRadiusRow() const { return *m_corners; }
    InspectorSliderRow& insetRow() const { return *m_inset; }
    InspectorSliderRow& strokeRow() const { return *m_stroke; }
    InspectorColourRow& strokeColourRow() const { return *m_strokeColour; }
    InspectorSliderRow& shadowRow() const { return *m_shadow; }

protected:
    // A press on the position board opens a gesture and its release closes it, so dragging
    // across cells is one undo step and one save.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void endPositionGesture();

    InspectorBindingsController& m_bindings;
    CameraPaneLook m_look;
    bool m_positionGesture = false;
    PositionPickerWidget* m_position = nullptr;
    GeneralSegmentedControl* m_preset = nullptr;
    GeneralSegmentedControl* m_shape = nullptr;
    InspectorCheckboxRow* m_keepsAspect = nullptr;
    InspectorSliderRow* m_width = nullptr;
    InspectorSliderRow* m_height = nullptr;
    InspectorSliderRow* m_padding = nullptr;
    InspectorSliderRow* m_corners = nullptr;
    InspectorSliderRow* m_inset = nullptr;
    InspectorSliderRow* m_stroke = nullptr;
    InspectorColourRow* m_strokeColour = nullptr;
    InspectorSliderRow* m_shadow = nullptr;
};

} // namespace frambolt
