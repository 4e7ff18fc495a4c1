#pragma once

// The body of the screen layer's Zoom tab, lent to the screen layer pane: the keyframe chips,
// the anchor pad, the "Zoom" slider, the zoom time, duration and easing rows, the presentation
// block and, while a screen clip is selected, that clip's speed row. It follows the editor's
// changes itself.
//
// Thread contract: main thread only.

#include <QUuid>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace frambolt {

class ClipSpeedRow;
class EditorReadPort;
class InspectorBindingsController;
class ImportController;
class InspectorSliderRow;
class ZoomAnchorPad;
class ZoomChipStrip;
class ZoomPresentationRows;
class ZoomTimingRows;

class ZoomTab : public QWidget {
    Q_OBJECT
public:
    ZoomTab(const EditorReadPort& reads, InspectorBindingsController& bindings,
            ImportController& imports, QWidget* parent = nullptr);

    ZoomChipStrip& chipStrip() const { return *m_chips; }
    ZoomAnchorPad& anchorPad() const { return *m_pad; }
    InspectorSliderRow& zoomRow() const { return *m_zoom; }
    ZoomTimingRows& timingRows() const { return *m_timing; }
    ZoomPresentationRows& presentationRows() const { return *m_presentation; }
    // Present while a screen clip is selected.
    ClipSpeedRow* speedRow() const { return m_speed; }

    void refresh();

private:
    const EditorReadPort& m_reads;
    InspectorBindingsController& m_bindings;
    QVBoxLayout* m_layout = nullptr;
    ZoomChipStrip* m_chips = nullptr;
    ZoomAnchorPad* m_pad = nullptr;
    InspectorSliderRow* m_zoom = nullptr;
    ZoomTimingRows* m_timing = nullptr;
    ZoomPresentationRows* m_presentation = nullptr;
    ClipSpeedRow* m_speed = nullptr;
    std::optional<QUuid> m_speedClipID;
};

} // namespace frambolt
