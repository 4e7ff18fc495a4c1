#pragma once

// The shared rows the inspector's panes build their controls from: a titled slider with its
// value text and "Reset" (optionally with an "auto" check box), a check box, a colour well
// (optionally with an opacity slider), the text alignment strip and the tab control. A row
// holds no value of its own: it reads and writes the binding its pane passes, and `refresh`
// shows the binding's value again (the pane calls it when the editor changed).
//
// Thread contract: main thread only.

#include "editor/model/bindings/editor_pane_bindings.h"
#include "editor/ui/inspector/rows/inspector_segmented_strip.h"
#include "editor/ui/inspector/rows/inspector_value_text.h"

#include <QColor>
#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;

namespace frambolt {

// The look shared by the rows.
namespace inspector_rows {
QFont titleFont();
QFont valueFont();
// Title line over control line, 6 points apart.
constexpr int kLineSpacing = 6;
} // namespace inspector_rows

class InspectorSliderRow : public QWidget {
    Q_OBJECT
public:
    // The slider only produces values inside `minimum` … `maximum`; a value from elsewhere is
    // shown unclamped. "Reset" writes `reset` once, unclamped. A drag is one gesture of the
    // binding (its begin at the press, its end at the release).
    InspectorSliderRow(const QString& title, EditorBinding<double> value, double minimum,
                       double maximum, double reset, InspectorValueFormatter formatter,
                       QWidget* parent = nullptr);
    // The automatic variant: a check box in the title line bound to `isAuto`; while it is on
    // the slider is disabled and faded, and "Reset" first turns it off, then writes `reset`.
    void setAutoBinding(const QString& autoTitle, EditorBinding<bool> isAuto);
    void setRange(double minimum, double maximum);
    // The value "Reset" writes from now on.
    void setResetValue(double reset) { m_resetValue = reset; }

    void refresh();

    QSlider& slider() const { return *m_slider; }
    QPushButton& resetButton() const { return *m_reset; }
    QCheckBox* autoCheckBox() const { return m_auto; }
    QString valueText() const;
    double minimum() const { return m_minimum; }
    double maximum() const { return m_maximum; }

private:
    int sliderPosition(double value) const;
    double sliderValue(int position) const;

    EditorBinding<double> m_value;
    EditorBinding<bool> m_isAuto;
    double m_minimum = 0;
    double m_maximum = 1;
    double m_resetValue = 0;
    InspectorValueFormatter m_formatter;
    QLabel* m_valueLabel = nullptr;
    QSlider* m_slider = nullptr;
    QPushButton* m_reset = nullptr;
    QCheckBox* m_auto = nullptr;
    bool m_refreshing = false;
};

// "Animation duration": 0 … max(maxDuration, 0.05) seconds, shown as "1.50s".
InspectorSliderRow* makeAnimationDurationRow(EditorBinding<double> value, double maxDuration,
                                             double resetValue, QWidget* parent = nullptr);

class InspectorCheckboxRow : public QWidget {
    Q_OBJECT
public:
    InspectorCheckboxRow(const QString& title, EditorBinding<bool> isOn, QWidget* parent = nullptr);
    void refresh();
    QCheckBox& checkBox() const { return *m_box; }

private:
    EditorBinding<bool> m_isOn;
    QCheckBox* m_box = nullptr;
};

// A round-cornered swatch that opens the colour dialog; with `alpha` the dialog edits
// opacity too.
class InspectorColourWell : public QWidget {
    Q_OBJECT
public:
    InspectorColourWell(EditorBinding<QColor> colour, bool alpha, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {56, 22}; }
    // The dialog's answer (tests call it directly).
    void pick(const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    EditorBinding<QColor> m_colour;
    bool m_alpha = false;
};

// A colour well; with an opacity binding also a 0…1 slider and its percentage. Colour and
// opacity stay two bindings: the well never edits opacity.
class InspectorColourRow : public QWidget {
    Q_OBJECT
public:
    InspectorColourRow(const QString& title, EditorBinding<QColor> colour,
                       std::optional<EditorBinding<double>> opacity = std::nullopt,
                       QWidget* parent = nullptr);
    void refresh();
    InspectorColourWell& well() const { return *m_well; }
    QSlider* opacitySlider() const { return m_opacitySlider; }
    QString opacityText() const;

private:
    std::optional<EditorBinding<double>> m_opacity;
    InspectorColourWell* m_well = nullptr;
    QSlider* m_opacitySlider = nullptr;
    QLabel* m_opacityLabel = nullptr;
    bool m_refreshing = false;
};

// The "Text alignment" row: left, center and right as symbols; a text that is none of the
// three lights no segment; a click writes "left", "center" or "right".
class InspectorAlignmentRow : public QWidget {
    Q_OBJECT
public:
    InspectorAlignmentRow(const QString& title, EditorBinding<QString> selection,
                          QWidget* parent = nullptr);
    void refresh();
    InspectorSegmentedStrip& strip() const { return *m_strip; }

private:
    EditorBinding<QString> m_selection;
    InspectorSegmentedStrip* m_strip = nullptr;
};

// The tab control at the head of a pane: one segment per tab in list order, the binding's tab
// lit; a click writes its tab (also the one shown already).
template <class Tab>
InspectorSegmentedStrip*
makeInspectorTabControl(std::vector<Tab> tabs, EditorBinding<Tab> selection,
                        const std::function<QString(Tab)>& title, QWidget* parent = nullptr)
{
    std::vector<InspectorStripSegment> segments;
    for (const Tab& tab : tabs)
        segments.push_back({title(tab), {}, {}});
    auto current = [tabs, get = selection.get]() -> std::optional<int> {
        const Tab shown = get();
        for (std::size_t i = 0; i < tabs.size(); ++i)
            if (tabs[i] == shown)
                return int(i);
        return std::nullopt;
    };
    auto* strip = new InspectorSegmentedStrip(std::move(segments), current, {}, parent);
    QObject::connect(strip, &InspectorSegmentedStrip::segmentClicked, strip,
                     [tabs, set = selection.set, strip](int index) {
                         set(tabs[std::size_t(index)]);
                         strip->update();
                     });
    return strip;
}

} // namespace frambolt
