#pragma once

// The rows the timing blocks of screen clips, camera clips and annotations share: a row header
// (title left, monospaced value right), the "Animation Timing" picker, the "Transition" range
// row over a layer's intro and outro moments, and the "Start animation" section of five
// start-value sliders. Rows hold no values: they read through the functions their block
// passes and write through its commands; `refresh` shows the editor's state again.
//
// Thread contract: main thread only.

#include "editor/model/bindings/editor_pane_bindings.h"
#include "editor/model/timing/transition_start_values.h"
#include "editor/ui/inspector/timing/range_track.h"
#include "render/editor_options.h"
#include "render/transitions/transition_models.h"

#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;

namespace frambolt {

class InspectorSliderRow;

QString zoomAnimationTimingTitle(ZoomAnimationTiming timing);
QString textStartAnimationModeTitle(TextStartAnimationMode mode);
// "%d:%02d.%02d" of minutes, seconds and hundredths; a negative time shows as 0.
QString formattedTimingText(double seconds);

// Title on the left, value in an 11-point monospaced font on the right.
class TimingRowHeader : public QWidget {
    Q_OBJECT
public:
    explicit TimingRowHeader(const QString& title, QWidget* parent = nullptr);
    QLabel& value() const { return *m_value; }
    // The value text and its opacity (0.62 for a value, 0.45 for a placeholder).
    void setValue(const QString& text, double opacity = 0.62);

private:
    QLabel* m_value = nullptr;
};

// "Animation Timing": a picker of fixed width aligned to the trailing edge.
class TimingPickerRow : public QWidget {
    Q_OBJECT
public:
    // `options` may change with the selection (read on every refresh).
    TimingPickerRow(const QString& title, int pickerWidth,
                    std::function<std::vector<ZoomAnimationTiming>()> options,
                    EditorBinding<ZoomAnimationTiming> selection, QWidget* parent = nullptr);
    void refresh();
    QComboBox& picker() const { return *m_picker; }

private:
    std::function<std::vector<ZoomAnimationTiming>()> m_options;
    EditorBinding<ZoomAnimationTiming> m_selection;
    std::vector<ZoomAnimationTiming> m_shown;
    QComboBox* m_picker = nullptr;
};

// "Transition": the intro (start handle) and outro (end handle) moments of a layer, with
// "0:00.50 - 0:03.00" (seconds from the layer's start) in the header. The moving handle stops
// at the other one and at the layer's ends; the moments may coincide.
class TransitionRangeRow : public QWidget {
    Q_OBJECT
public:
    struct Hooks {
        std::function<std::optional<LayerTransitionModel>()> model; // none: the row is disabled
        // Intro and outro start, seconds from the layer's start.
        std::function<void(double in, double out)> apply;
        std::function<void()> beginGesture;
        std::function<void()> endGesture;
    };
    explicit TransitionRangeRow(Hooks hooks, QWidget* parent = nullptr);
    void refresh();
    RangeTrack& track() const { return *m_track; }
    QString valueText() const;

private:
    void dragStarted();
    void dragMoved(RangeHandle handle, double delta);
    void dragFinished();

    Hooks m_hooks;
    TimingRowHeader* m_header = nullptr;
    RangeTrack* m_track = nullptr;
    double m_dragIn = 0;
    double m_dragOut = 0;
    double m_dragLength = 0;
    bool m_dragging = false;
};

// "Start animation": Opacity, X, Y, Blur and Scale, each a slider row with "Reset".
class TransitionStartValuesSection : public QWidget {
    Q_OBJECT
public:
    struct Hooks {
        std::function<TransitionVisualState()> resolved;
        std::function<void(TransitionStartField, double)> set;
        std::function<void()> beginGesture;
        std::function<void()> endGesture;
    };
    explicit TransitionStartValuesSection(Hooks hooks, QWidget* parent = nullptr);
    void refresh();
    InspectorSliderRow& row(TransitionStartField field) const;

private:
    std::array<InspectorSliderRow*, 5> m_rows{};
};

} // namespace frambolt
