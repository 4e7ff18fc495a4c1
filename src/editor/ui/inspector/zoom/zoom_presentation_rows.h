#pragma once

// The last block of the zoom tab: "Presentation" with the "Preset" menu of named poses and
// "Reset Pose", over six slider rows that move, tilt, turn and roll the zoomed recording and
// set its perspective. Each writes the working value and the selected keyframe's.
//
// Thread contract: main thread only.

#include <QWidget>

#include <vector>

class QPushButton;
class QToolButton;

namespace frambolt {

class InspectorBindingsController;
class InspectorSliderRow;

class ZoomPresentationRows : public QWidget {
    Q_OBJECT
public:
    explicit ZoomPresentationRows(InspectorBindingsController& bindings, QWidget* parent = nullptr);

    QToolButton& presetMenuButton() const { return *m_preset; }
    QPushButton& resetPoseButton() const { return *m_reset; }
    // Move X, Move Y, Tilt X, Turn Y, Roll Z, Perspective.
    const std::vector<InspectorSliderRow*>& sliderRows() const { return m_rows; }

    void refresh();

private:
    QToolButton* m_preset = nullptr;
    QPushButton* m_reset = nullptr;
    std::vector<InspectorSliderRow*> m_rows;
};

} // namespace frambolt
