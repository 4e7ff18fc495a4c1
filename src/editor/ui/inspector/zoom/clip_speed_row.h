#pragma once

// The "Speed" row of a screen or camera clip: the clip's rate as "1.5x" over a slider of
// 0.5…8 and "Reset" (back to 1). A slider drag is one undo step; a key or click step, and
// "Reset", are one each when they change the rate. The row follows the clip by its ID.
//
// Thread contract: main thread only.

#include "editor/bindings/clip_speed_bindings.h"

#include <QUuid>
#include <QWidget>

class QLabel;
class QPushButton;
class QSlider;

namespace frambolt {

class EditorReadPort;
class InspectorBindingsController;

class ClipSpeedRow : public QWidget {
    Q_OBJECT
public:
    ClipSpeedRow(const EditorReadPort& reads, InspectorBindingsController& bindings,
                 SpeedClipKind kind, const QUuid& clipID, QWidget* parent = nullptr);

    QSlider& slider() const { return *m_slider; }
    QPushButton& resetButton() const { return *m_reset; }
    QString rateText() const;
    const QUuid& clipID() const { return m_clipID; }

    void refresh();

private:
    double sliderRate(int position) const;

    InspectorBindingsController& m_bindings;
    SpeedClipKind m_kind;
    QUuid m_clipID;
    QLabel* m_rate = nullptr;
    QSlider* m_slider = nullptr;
    QPushButton* m_reset = nullptr;
    bool m_refreshing = false;
};

} // namespace frambolt
