#pragma once

// The screen layer's Layout tab: the main media window's cell and the media's place in it, the
// size preset, the aspect lock with width and height, padding, inset, rounded corners, stroke
// with its colour and opacity, shadow and blur, then the "Start animation" values the layer's
// intro and outro start from. Every row writes through the screen layer's layout commands; the
// tab shows the editor's values again whenever the editor changes.
//
// Thread contract: main thread only.

#include <QWidget>

#include <array>
#include <vector>

namespace frambolt {

class EditorReadPort;
class InspectorBindingsController;
class ScreenLayerController;
class GeneralSegmentedControl;
class InspectorCheckboxRow;
class InspectorColourRow;
class InspectorSliderRow;
class PositionPickerWidget;

class MainMediaLayoutTab : public QWidget {
    Q_OBJECT
public:
    MainMediaLayoutTab(const EditorReadPort& reads, ScreenLayerController& screenLayer,
                       InspectorBindingsController& bindings, QWidget* parent = nullptr);

    PositionPickerWidget& positionPicker() const { return *m_position; }
    PositionPickerWidget& contentPositionPicker() const { return *m_contentPosition; }
    GeneralSegmentedControl& presetControl() const { return *m_preset; }
    InspectorCheckboxRow& keepAspectRow() const { return *m_keepAspect; }
    // Width, Height, Padding, Inset, Rounded corners, Stroke, Shadow, Blur.
    InspectorSliderRow& sliderRow(const QString& title) const;
    InspectorColourRow& strokeColourRow() const { return *m_strokeColour; }
    // Opacity, X, Y, Blur, Scale.
    InspectorSliderRow& startValueRow(int index) const { return *m_startValues.at(index); }

    void refresh();

private:
    const EditorReadPort& m_reads;
    ScreenLayerController& m_screenLayer;
    PositionPickerWidget* m_position = nullptr;
    PositionPickerWidget* m_contentPosition = nullptr;
    GeneralSegmentedControl* m_preset = nullptr;
    InspectorCheckboxRow* m_keepAspect = nullptr;
    std::vector<InspectorSliderRow*> m_sliders;
    InspectorColourRow* m_strokeColour = nullptr;
    std::array<InspectorSliderRow*, 5> m_startValues{};
};

} // namespace frambolt
