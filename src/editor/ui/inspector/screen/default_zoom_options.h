#pragma once

// The general pane's "Default zoom" block, lent by the screen layer: a divider, the default
// zoom percent (100…300, reset 150; keyframes at the old default or at 150 % follow it) and
// "Auto-scale camera during zoom". Follows the editor's changes.
//
// Thread contract: main thread only.

#include <QWidget>

namespace frambolt {

class EditorReadPort;
class InspectorBindingsController;
class ScreenLayerController;
class InspectorCheckboxRow;
class InspectorSliderRow;

class DefaultZoomOptions : public QWidget {
    Q_OBJECT
public:
    DefaultZoomOptions(const EditorReadPort& reads, ScreenLayerController& screenLayer,
                       InspectorBindingsController& bindings, QWidget* parent = nullptr);

    InspectorSliderRow& defaultZoomRow() const { return *m_defaultZoom; }
    InspectorCheckboxRow& autoScaleRow() const { return *m_autoScale; }
    void refresh();

private:
    InspectorSliderRow* m_defaultZoom = nullptr;
    InspectorCheckboxRow* m_autoScale = nullptr;
};

} // namespace frambolt
