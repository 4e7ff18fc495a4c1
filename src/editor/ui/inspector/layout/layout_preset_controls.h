#pragma once

// The general pane's layout block: the presentation, rounded corners, layout and position
// strips lit by the preset the segment in context shows, and "Apply to all layers". A click
// applies its preset through the editor's layout presets (one undo step, one save, a notice);
// the strips follow every change of the editor.
//
// Thread contract: main thread only.

#include <QWidget>

class QPushButton;

namespace frambolt {

class CaptionsController;
class EditorReadPort;
class LayoutPresetsController;
class GeneralSegmentedControl;

class LayoutPresetControls : public QWidget {
    Q_OBJECT
public:
    LayoutPresetControls(const EditorReadPort& reads, LayoutPresetsController& layoutPresets,
                         CaptionsController& captions, QWidget* parent = nullptr);

    GeneralSegmentedControl& presentationControl() const { return *m_presentation; }
    GeneralSegmentedControl& cornerRadiusControl() const { return *m_cornerRadius; }
    GeneralSegmentedControl& layoutControl() const { return *m_layout; }
    GeneralSegmentedControl& positionControl() const { return *m_position; }
    QPushButton& applyToAllButton() const { return *m_applyToAll; }

    // Lights the presets the editor's segment shows now.
    void refresh();

private:
    const EditorReadPort& m_reads;
    LayoutPresetsController& m_layoutPresets;
    CaptionsController& m_captions;
    GeneralSegmentedControl* m_presentation = nullptr;
    GeneralSegmentedControl* m_cornerRadius = nullptr;
    GeneralSegmentedControl* m_layout = nullptr;
    GeneralSegmentedControl* m_position = nullptr;
    QPushButton* m_applyToAll = nullptr;
};

} // namespace frambolt
