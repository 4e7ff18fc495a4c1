#pragma once

// The camera pane's intro and outro rows: the "Start animation" block (opacity, X, Y, blur and
// scale the layer starts from), "Animation duration" and "Animation Timing" of the selected
// camera clip. The values live in the clip's own look (CameraLayerTransitions and the camera
// animation bindings); a borrowing clip shows the defaults.
//
// Thread contract: main thread only.

#include "editor/camera/camera_layer_transitions.h"

#include <QWidget>

#include <vector>

class QComboBox;

namespace frambolt {

class InspectorBindingsController;
class InspectorSliderRow;

class CameraTransitionSection : public QWidget {
    Q_OBJECT
public:
    CameraTransitionSection(InspectorBindingsController& bindings, const TimelineClip& clip,
                            QWidget* parent = nullptr);

    void refresh();

    // Opacity, X, Y, Blur, Scale.
    const std::vector<InspectorSliderRow*>& startValueRows() const { return m_startRows; }
    InspectorSliderRow& durationRow() const { return *m_duration; }
    QComboBox& timingPicker() const { return *m_timing; }

private:
    // The clip as the timeline has it now (the one the pane was built for while it is gone).
    TimelineClip currentClip() const;

    InspectorBindingsController& m_bindings;
    TimelineClip m_clip;
    CameraLayerTransitions m_transitions;
    std::vector<InspectorSliderRow*> m_startRows;
    InspectorSliderRow* m_duration = nullptr;
    QComboBox* m_timing = nullptr;
};

} // namespace frambolt
