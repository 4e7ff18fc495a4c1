#pragma once

// The timing rows of the zoom tab: "Zoom time" places the selected keyframe in its clip,
// "Animation duration" sets how long the move into it takes (both in clip-local seconds, shown
// as m:ss.hh; a hint and "--" without a selected screen clip and keyframe, which says to add a
// zoom while a segment is selected) and "Animation
// Timing" picks its easing (or the next keyframe's). Each refresh builds the rows' model
// afresh; a slider writes with the model it was last drawn with, and a drag is one edit.
//
// Thread contract: main thread only.

#include "editor/model/bindings/editor_pane_bindings.h"

#include <QUuid>
#include <QWidget>

class QComboBox;
class QLabel;
class QSlider;

namespace frambolt {

class InspectorBindingsController;

// A title with a seconds value over a slider, or over a hint while there is nothing to edit.
class ZoomSecondsRow : public QWidget {
    Q_OBJECT
public:
    ZoomSecondsRow(const QString& title, const QString& hint, QWidget* parent = nullptr);

    // With a binding: the slider over 0 … `maximum` shows its value; without: the hint.
    void present(std::optional<EditorBinding<double>> value, double maximum);
    // What the row says while there is nothing to edit.
    void setHint(const QString& hint);

    QSlider& slider() const { return *m_slider; }
    QLabel& hint() const { return *m_hint; }
    QString valueText() const;
    double maximum() const { return m_maximum; }

private:
    std::optional<EditorBinding<double>> m_value;
    double m_maximum = 1;
    QLabel* m_valueLabel = nullptr;
    QSlider* m_slider = nullptr;
    QLabel* m_hint = nullptr;
    bool m_refreshing = false;
};

class ZoomTimingRows : public QWidget {
    Q_OBJECT
public:
    explicit ZoomTimingRows(InspectorBindingsController& bindings, QWidget* parent = nullptr);

    ZoomSecondsRow& zoomTimeRow() const { return *m_time; }
    ZoomSecondsRow& durationRow() const { return *m_duration; }
    QComboBox& timingPicker() const { return *m_timing; }

    void refresh();

private:
    InspectorBindingsController& m_bindings;
    ZoomSecondsRow* m_time = nullptr;
    ZoomSecondsRow* m_duration = nullptr;
    QUuid m_durationKeyframe; // the keyframe the duration slider last showed
    QComboBox* m_timing = nullptr;
};

} // namespace frambolt
