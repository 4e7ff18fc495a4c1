#pragma once

// The screen layer's Cursor tab: "Motion blur" always; without a usable cursor track in the
// selected clip's recording a notice and nothing else; with one the style tabs, the size, the
// preview grid, the Custom style's picture editors and "Reset to Recording Defaults" while
// the segment overrides the recording. Follows every change of the editor.
//
// Thread contract: main thread only.

#include <QWidget>

class QLabel;
class QPushButton;

namespace frambolt {

class CustomCursorEditors;
class CursorTileGrid;
class EditorReadPort;
class InspectorBindingsController;
class ScreenLayerController;
class InspectorCheckboxRow;
class InspectorSegmentedStrip;
class InspectorSliderRow;

class ScreenCursorTab : public QWidget {
    Q_OBJECT
public:
    ScreenCursorTab(const EditorReadPort& reads, ScreenLayerController& screenLayer,
                    InspectorBindingsController& bindings, QWidget* parent = nullptr);

    InspectorCheckboxRow& motionBlurRow() const { return *m_motionBlur; }
    QLabel& notice() const { return *m_notice; }
    // Shown for a recording whose desktop sent no pointer positions.
    QLabel& noPointerLine() const { return *m_noPointer; }
    QWidget& trackControls() const { return *m_controls; }
    InspectorSegmentedStrip& styleControl() const { return *m_style; }
    InspectorSliderRow& sizeRow() const { return *m_size; }
    CursorTileGrid& grid() const { return *m_grid; }
    CustomCursorEditors& customEditors() const { return *m_custom; }
    QPushButton& resetButton() const { return *m_reset; }

    void refresh();

private:
    const EditorReadPort& m_reads;
    ScreenLayerController& m_screenLayer;
    InspectorCheckboxRow* m_motionBlur = nullptr;
    QLabel* m_notice = nullptr;
    QLabel* m_noPointer = nullptr;
    QWidget* m_controls = nullptr;
    InspectorSegmentedStrip* m_style = nullptr;
    InspectorSliderRow* m_size = nullptr;
    CursorTileGrid* m_grid = nullptr;
    CustomCursorEditors* m_custom = nullptr;
    QPushButton* m_reset = nullptr;
};

} // namespace frambolt
