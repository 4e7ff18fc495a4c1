#pragma once

// The timing rows of the selected annotation, lent to the annotation pane's Animation tab, top
// to bottom: "Start time" (slider and "Reset"), a divider, "Trim", a divider, "Transition"
// (range tracks), "Start animation" (five start values), "Animate text" (text only), the
// pane's own rows ("Delay", "Animation duration") in `paneRows()`, "Animation Timing" and, for
// text timed word by word, the foldable "Word timings JSON" editor. Each slider or track drag
// is one undo step and one save.
//
// Thread contract: main thread only.

#include <QWidget>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QVBoxLayout;

namespace frambolt {

class EditorReadPort;
class InspectorBindingsController;
class LayerTimingController;
class RangeTrack;
class TimingPickerRow;
class TimingRowHeader;
class TransitionRangeRow;
class TransitionStartValuesSection;
struct EditorAnnotation;

class AnnotationAnimationRows : public QWidget {
    Q_OBJECT
public:
    AnnotationAnimationRows(const EditorReadPort& reads, LayerTimingController& layerTiming,
                            InspectorBindingsController& bindings, QWidget* parent = nullptr);

    void refresh();

    // Where the pane adds the rows it builds itself, between "Animate text" and the timing.
    QVBoxLayout& paneRows() const { return *m_paneRows; }

    QSlider& startSlider() const { return *m_startSlider; }
    QPushButton& startResetButton() const { return *m_startReset; }
    TimingRowHeader& startHeader() const { return *m_startHeader; }
    RangeTrack& trimTrack() const { return *m_trimTrack; }
    TimingRowHeader& trimHeader() const { return *m_trimHeader; }
    TransitionRangeRow& transitionRow() const { return *m_transition; }
    TransitionStartValuesSection& startValues() const { return *m_startValues; }
    QWidget& textModeRow() const { return *m_textModeRow; }
    QComboBox& textModePicker() const { return *m_textMode; }
    TimingPickerRow& timingRow() const { return *m_timing; }
    QWidget& wordTimingSection() const { return *m_wordSection; }
    QPushButton& wordTimingHead() const { return *m_wordHead; }
    QPlainTextEdit& wordTimingEditor() const { return *m_wordEditor; }
    QLabel& wordTimingMessage() const { return *m_wordMessage; }
    QPushButton& applyJSONButton() const { return *m_applyJSON; }
    QPushButton& reloadJSONButton() const { return *m_reloadJSON; }

private:
    const EditorAnnotation* selected() const;
    double timelineDuration() const;
    QWidget* buildStartTimeRow();
    QWidget* buildTrimRow();
    QWidget* buildTextModeRow();
    QWidget* buildWordTimingSection();
    void startSliderMoved(int position);
    void refreshWordTimingSection(const EditorAnnotation* annotation);

    const EditorReadPort& m_reads;
    LayerTimingController& m_layerTiming;
    InspectorBindingsController& m_bindings;
    bool m_refreshing = false;

    TimingRowHeader* m_startHeader = nullptr;
    QSlider* m_startSlider = nullptr;
    QPushButton* m_startReset = nullptr;
    bool m_startDragging = false;
    double m_startDragLength = 0; // the annotation's length, kept while the slider moves it

    TimingRowHeader* m_trimHeader = nullptr;
    RangeTrack* m_trimTrack = nullptr;
    double m_trimDragStart = 0;
    double m_trimDragEnd = 0;
    bool m_trimDragging = false;

    TransitionRangeRow* m_transition = nullptr;
    TransitionStartValuesSection* m_startValues = nullptr;
    QWidget* m_textModeRow = nullptr;
    QComboBox* m_textMode = nullptr;
    TimingPickerRow* m_timing = nullptr;
    QVBoxLayout* m_paneRows = nullptr;

    QWidget* m_wordSection = nullptr;
    QPushButton* m_wordHead = nullptr;
    QWidget* m_wordBody = nullptr;
    QPlainTextEdit* m_wordEditor = nullptr;
    QLabel* m_wordMessage = nullptr;
    QPushButton* m_applyJSON = nullptr;
    QPushButton* m_reloadJSON = nullptr;
};

} // namespace frambolt
