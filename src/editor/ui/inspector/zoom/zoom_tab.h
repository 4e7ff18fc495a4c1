#pragma once

// The body of the screen layer's Zoom tab, lent to the screen layer pane: the keyframe chips,
// the anchor pad, the "Zoom" slider, the zoom time, duration and easing rows, the presentation
// block and, while a screen clip is selected, that clip's speed row; above them, for a
// recording whose desktop sent no pointer positions, a line saying zooms cannot follow the
// pointer. It follows the editor's changes itself.
//
// Thread contract: main thread only.

#include <QUuid>
#include <QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace frambolt {

class ClipSpeedRow;
class EditorReadPort;
class InspectorBindingsController;
class ImportController;
class InspectorSliderRow;
class ScreenCursorCommands;
class ZoomAnchorPad;
class ZoomChipStrip;
class ZoomPresentationRows;
class ZoomTimingRows;

class ZoomTab : public QWidget {
    Q_OBJECT
public:
    ZoomTab(const EditorReadPort& reads, InspectorBindingsController& bindings,
            ImportController& imports, const ScreenCursorCommands& cursor,
            QWidget* parent = nullptr);

    ZoomChipStrip& chipStrip() const { return *m_chips; }
    ZoomAnchorPad& anchorPad() const { return *m_pad; }
    InspectorSliderRow& zoomRow() const { return *m_zoom; }
    ZoomTimingRows& timingRows() const { return *m_timing; }
    ZoomPresentationRows& presentationRows() const { return *m_presentation; }
    QLabel& noPointerLine() const { return *m_noPointer; }
    // Present while a screen clip is selected.
    ClipSpeedRow* speedRow() const { return m_speed; }

    void refresh();

private:
    const EditorReadPort& m_reads;
    InspectorBindingsController& m_bindings;
    const ScreenCursorCommands& m_cursor;
    QVBoxLayout* m_layout = nullptr;
    QLabel* m_noPointer = nullptr;
    ZoomChipStrip* m_chips = nullptr;
    ZoomAnchorPad* m_pad = nullptr;
    InspectorSliderRow* m_zoom = nullptr;
    ZoomTimingRows* m_timing = nullptr;
    ZoomPresentationRows* m_presentation = nullptr;
    ClipSpeedRow* m_speed = nullptr;
    std::optional<QUuid> m_speedClipID;
};

} // namespace frambolt
