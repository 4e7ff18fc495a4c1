/*
 * Builds the strips and the button, and carries traffic both ways between them and the editor.
 * Going out, a clicked segment's index becomes a preset again and goes to the layout presets
 * controller; coming in, refresh() turns the shown presets into indices. Both directions share one
 * numbering, the order of allCases. The click handlers light nothing themselves; the lit segments
 * change only when refresh() runs.
 */
#include "editor/ui/inspector/layout/layout_preset_controls.h"
#include "editor/editor_change_follow.h"

#include "editor/editor_read_port.h"
#include "editor/ui/inspector/layout/general_segmented_control.h"
#include "editor/ui/inspector/layout/layout_preset_icons.h"
#include "editor/captions/captions_controller.h"
#include "editor/layout/layout_presets_controller.h"
#include "core/main_thread_check.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace frambolt {

namespace {

// Uses the enumerator's integer value as the segment index, so the values must count up from 0 in
// allCases order, or the wrong segment lights. An empty preset stays empty.
template <typename Preset>
std::optional<int> presetIndex(std::optional<Preset> preset)
{
    return preset ? std::optional<int>(int(*preset)) : std::nullopt;
}

template <typename Preset>
std::vector<SegmentedControlOption> presetTextOptions()
{
    std::vector<SegmentedControlOption> options;
    for (const Preset preset : allCases<Preset>())
        options.push_back({rawValue(preset), {}, {}, {}});
    return options;
}

// The way back from presetIndex: index 2 is the third case. There is no range check, so the index
// must come from a strip built over the same enum.
template <typename Preset>
Preset presetAtIndex(int index)
{
    return allCases<Preset>()[std::size_t(index)];
}

} // namespace

LayoutPresetControls::LayoutPresetControls(const EditorReadPort& reads,
                                           LayoutPresetsController& layoutPresets,
                                           CaptionsController& captions, QWidget* parent)
    : QWidget(parent), m_reads(reads), m_layoutPresets(layoutPresets), m_captions(captions)
{
    std::vector<SegmentedControlOption> presentation;
    // Each lambda copies its preset because it runs at paint time, when the loop variable is gone.
    for (const GeneralPresentationPreset preset : allCases<GeneralPresentationPreset>())
        presentation.push_back({rawValue(preset), rawValue(preset),
                                [preset](QPainter& painter, const QRectF& frame, bool selected) {
                                    drawPresentationPresetIcon(painter, frame, preset, selected);
                                },
                                presentationPresetIconSize(preset)});
    std::vector<SegmentedControlOption> position;
    // These drawings also capture the widget, to read the canvas ratio at each paint instead of
    // fixing it at construction.
    for (const GeneralPositionPreset preset : allCases<GeneralPositionPreset>())
        position.push_back({rawValue(preset), rawValue(preset),
                            [this, preset](QPainter& painter, const QRectF& frame, bool selected) {
                                drawPositionPresetIcon(painter, frame, preset, selected,
                                                       m_reads.state().canvasRatio);
                            },
                            QSizeF(42, 18)});

    m_presentation =
        new GeneralSegmentedControl(QStringLiteral("Presets"), std::move(presentation), this);
    m_cornerRadius = new GeneralSegmentedControl(
        QStringLiteral("Rounded corners"), presetTextOptions<GeneralCornerRadiusPreset>(), this);
    m_layout = new GeneralSegmentedControl(QStringLiteral("Layout"),
                                           presetTextOptions<GeneralLayoutPreset>(), this);
    m_position = new GeneralSegmentedControl(QStringLiteral("Position"), std::move(position), this);
    m_applyToAll = new QPushButton(QStringLiteral("Apply to all layers"), this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    // The casts give the braced list one element type, which it needs because the strips and the
    // button are different classes. The list order is the order from top to bottom.
    for (QWidget* control :
         {static_cast<QWidget*>(m_presentation), static_cast<QWidget*>(m_cornerRadius),
          static_cast<QWidget*>(m_layout), static_cast<QWidget*>(m_position),
          static_cast<QWidget*>(m_applyToAll)})
        layout->addWidget(control);

    // The lambdas capture this local reference by reference, which binds them to the controller
    // itself, so they stay valid after the constructor returns. The controller must live as long
    // as clicks can arrive.
    LayoutPresetsController& presets = m_layoutPresets;
    connect(m_presentation, &GeneralSegmentedControl::segmentClicked, this, [&presets](int i) {
        presets.applyGeneralPresentationPreset(presetAtIndex<GeneralPresentationPreset>(i));
    });
    connect(m_cornerRadius, &GeneralSegmentedControl::segmentClicked, this, [&presets](int i) {
        presets.applyGeneralCornerRadiusPreset(presetAtIndex<GeneralCornerRadiusPreset>(i));
    });
    connect(m_layout, &GeneralSegmentedControl::segmentClicked, this, [&presets](int i) {
        presets.applyGeneralLayoutPreset(presetAtIndex<GeneralLayoutPreset>(i));
    });
    connect(m_position, &GeneralSegmentedControl::segmentClicked, this, [&presets](int i) {
        presets.applyGeneralPositionPreset(presetAtIndex<GeneralPositionPreset>(i));
    });
    connect(m_applyToAll, &QPushButton::clicked, this,
            [this] { m_captions.applyCurrentGeneralPresetsAndSceneTransitionToAllLayers(); });
    followEditorChanges(m_reads, EditorChange::everythingButTime(), this,
                        &LayoutPresetControls::refresh);
    // The strips start with no current option, so this lights them without waiting for a change.
    // It must follow their creation, since refresh() dereferences all four.
    refresh();
}

void LayoutPresetControls::refresh()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const GeneralPresetSelection shown = m_layoutPresets.generalPresets();
    m_presentation->setCurrentIndex(presetIndex(shown.presentation));
    m_cornerRadius->setCurrentIndex(presetIndex(shown.cornerRadius));
    m_layout->setCurrentIndex(presetIndex(shown.layout));
    m_position->setCurrentIndex(presetIndex(shown.position));
    // The position preset can stay the same while the ratio changes, so the redraw is asked for
    // separately from the index.
    m_position->refreshDrawings(); // the icons follow the canvas ratio
}

} // namespace frambolt
