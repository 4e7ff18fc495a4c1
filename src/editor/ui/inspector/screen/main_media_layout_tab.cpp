/*
 * Builds a fixed column of rows in the constructor and afterwards only copies editor state back
 * into it. A user's edit goes from a row into a binding from MainMediaLayoutCommands, the editor
 * reports a change, and refresh() makes the rows read their values again. Plain sliders also go
 * into m_sliders in the order they are built, which sliderRow() relies on to find one by title.
 * The widgets are children of the tab, so the raw member pointers own nothing.
 */
#include "editor/ui/inspector/screen/main_media_layout_tab.h"
#include "editor/editor_change_follow.h"

#include "editor/editor_read_port.h"
#include "editor/ui/inspector/layout/general_segmented_control.h"
#include "editor/ui/inspector/layout/position_picker_widget.h"
#include "editor/ui/inspector/rows/inspector_rows.h"
#include "editor/ui/inspector/screen/screen_pane_parts.h"
#include "editor/screen/screen_layer_controller.h"
#include "core/main_thread_check.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>

namespace frambolt {

namespace {

// Labels Width and Height, so 50 reads "50%"; the other sliders in m_sliders use
// wholeNumberValueText and show the bare number.
QString wholePercentText(double value)
{
    return wholeNumberValueText(value) + QLatin1Char('%');
}

// Without a default case the compiler can point out a preset that has no title here; a value
// outside the enumerators gives an empty string.
QString mainMediaPresetTitle(MainMediaPreset preset)
{
    switch (preset) {
    case MainMediaPreset::defaultPreset: return QStringLiteral("Default");
    case MainMediaPreset::twoThirds: return QStringLiteral("2/3");
    case MainMediaPreset::half: return QStringLiteral("1/2");
    case MainMediaPreset::full: return QStringLiteral("Full");
    }
    return {};
}

} // namespace

MainMediaLayoutTab::MainMediaLayoutTab(const EditorReadPort& reads,
                                       ScreenLayerController& screenLayer,
                                       InspectorBindingsController& bindings, QWidget* parent)
    : QWidget(parent), m_reads(reads), m_screenLayer(screenLayer)
{
    setObjectName(QStringLiteral("mainMediaLayoutTab"));
    // The lambdas below capture this by reference, which reaches the object layout() returned and
    // not a local of the constructor, so that object has to outlive the tab's connections.
    MainMediaLayoutCommands& commands = screenLayer.layout();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);

    // The two cells.
    m_position = new PositionPickerWidget(QStringLiteral("Position"), this);
    m_contentPosition = new PositionPickerWidget(QStringLiteral("Image Position"), this);
    // One loop wires both pickers: false addresses the window's cell, true the media's place
    // inside it. Each lambda copies its own flag, so the two connections stay apart.
    for (auto [picker, content] :
         {std::pair{m_position, false}, std::pair{m_contentPosition, true}}) {
        connect(picker, &PositionPickerWidget::positionPicked, this,
                [&commands, content](PositionGridPlacement placement) {
                    commands.positionBinding(content).set(placement);
                });
        layout->addWidget(picker);
    }

    // The size preset.
    std::vector<SegmentedControlOption> presets;
    // A segment's index is the preset's position in allCases, and the click handler turns it back
    // the same way: index 2 gives the third preset. refresh() selects with int(preset), so the
    // enumerators' numeric values have to match these positions too.
    for (const MainMediaPreset preset : allCases<MainMediaPreset>())
        presets.push_back({mainMediaPresetTitle(preset), {}, {}, {}});
    m_preset = new GeneralSegmentedControl(QStringLiteral("Preset"), std::move(presets), this);
    m_preset->setObjectName(QStringLiteral("mainMediaPresetControl"));
    connect(m_preset, &GeneralSegmentedControl::segmentClicked, this, [&commands](int index) {
        commands.presetBinding().set(allCases<MainMediaPreset>()[std::size_t(index)]);
    });
    layout->addWidget(m_preset);

    m_keepAspect = new InspectorCheckboxRow(QStringLiteral("Keep aspect ratio"),
                                            commands.keepsAspectRatioBinding(), this);
    layout->addWidget(m_keepAspect);

    // Adds a slider to the layout and to m_sliders, with gesture brackets around its binding so
    // that a drag makes one undo step. The order of these calls is the order sliderRow() expects;
    // a slider inserted, moved or renamed here needs the same change in its list.
    auto addSlider = [&](const QString& title, EditorBinding<double> binding, double minimum,
                         double maximum, double reset, InspectorValueFormatter formatter) {
        auto* row = new InspectorSliderRow(title, screen_pane::continuous(bindings, binding),
                                           minimum, maximum, reset, std::move(formatter), this);
        m_sliders.push_back(row);
        layout->addWidget(row);
    };
    // The range starts at 5, not 0, so this slider cannot shrink the media to nothing; the second
    // 100 is the reset value.
    addSlider(QStringLiteral("Width"), commands.widthPercentBinding(), 5, 100, 100,
              wholePercentText);
    addSlider(QStringLiteral("Height"), commands.heightPercentBinding(), 5, 100, 100,
              wholePercentText);
    addSlider(QStringLiteral("Padding"),
              commands.lookValueBinding(&SegmentLookState::paddingAmount), 0, 96, 50,
              wholeNumberValueText);
    addSlider(QStringLiteral("Inset"), commands.lookValueBinding(&SegmentLookState::insetAmount), 0,
              120, 50, wholeNumberValueText);
    addSlider(QStringLiteral("Rounded corners"),
              commands.lookValueBinding(&SegmentLookState::cornerRadius), 0, 56, 30,
              wholeNumberValueText);
    addSlider(QStringLiteral("Stroke"),
              commands.lookValueBinding(&SegmentLookState::mediaStrokeWidth), 0, 24, 1,
              wholeNumberValueText);
    // Carries two bindings, the colour and its opacity, and only the opacity gets gesture brackets
    // here. The row sits between Stroke and Shadow on screen but stays out of m_sliders, so Shadow
    // directly follows Stroke there.
    m_strokeColour = new InspectorColourRow(
        QStringLiteral("Stroke color"), commands.strokeColourBinding(),
        screen_pane::continuous(bindings,
                                commands.lookValueBinding(&SegmentLookState::mediaStrokeOpacity)),
        this);
    layout->addWidget(m_strokeColour);
    addSlider(QStringLiteral("Shadow"),
              commands.lookValueBinding(&SegmentLookState::shadowStrength), 0, 100, 51,
              wholeNumberValueText);
    addSlider(QStringLiteral("Blur"), commands.lookValueBinding(&SegmentLookState::layerBlur), 0,
              100, 0, wholeNumberValueText);
    layout->addWidget(screen_pane::divider(this));

    // Where the intro starts from and the outro ends.
    auto* start = new QWidget(this);
    start->setObjectName(QStringLiteral("screenLayerTransitionStartValues"));
    auto* startLayout = new QVBoxLayout(start);
    startLayout->setContentsMargins(0, 0, 0, 0);
    startLayout->setSpacing(10);
    startLayout->addWidget(
        screen_pane::label(QStringLiteral("Start animation"), 11, 0.82, start, true));
    // m_startValues has five slots and is indexed without a range check, so this table must hold
    // exactly five rows: a sixth would write past the array, and a missing one would leave a null
    // pointer that refresh() follows.
    const auto& rows = transitionStartValueRows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const TransitionStartValueRow& row = rows[i];
        // Two decimals for rows that ask for 2, none for any other count: 0.5 reads "0.50" in the
        // first case, 12.4 reads "12" in the second.
        m_startValues[i] = new InspectorSliderRow(
            row.title, screen_pane::continuous(bindings, commands.transitionStartValueBinding(row)),
            row.minimum, row.maximum, row.defaultValue,
            formatValueText(row.decimals == 2 ? "%.2f" : "%.0f"), start);
        startLayout->addWidget(m_startValues[i]);
    }
    layout->addWidget(start);

    // Subscribing comes after every row exists because refresh() dereferences them all. Time
    // changes are left out, so playback alone does not refresh the rows.
    followEditorChanges(reads, EditorChange::everythingButTime(), this,
                        &MainMediaLayoutTab::refresh);
    // The subscription reports later changes, so the first values are loaded here.
    refresh();
}

// Finds the row by the title's position in a fixed list: "Shadow" is at 6, so the seventh slider
// is returned. An unknown title gives -1, which becomes a huge index, and at() throws
// std::out_of_range.
InspectorSliderRow& MainMediaLayoutTab::sliderRow(const QString& title) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // In the order the rows are built.
    static const QStringList order = {QStringLiteral("Width"),           QStringLiteral("Height"),
                                      QStringLiteral("Padding"),         QStringLiteral("Inset"),
                                      QStringLiteral("Rounded corners"), QStringLiteral("Stroke"),
                                      QStringLiteral("Shadow"),          QStringLiteral("Blur")};
    return *m_sliders.at(std::size_t(order.indexOf(title)));
}

// The pickers and the preset control are handed their selection, while the remaining rows hold a
// binding and are only told to refresh.
void MainMediaLayoutTab::refresh()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    MainMediaLayoutCommands& commands = m_screenLayer.layout();
    const SegmentLookState& look = m_reads.state().look;
    m_position->setSelection(look.mainMediaPosition);
    m_contentPosition->setSelection(look.mainMediaContentPosition);
    m_preset->setCurrentIndex(int(commands.presetBinding().get()));
    m_keepAspect->refresh();
    for (InspectorSliderRow* row : m_sliders)
        row->refresh();
    m_strokeColour->refresh();
    for (InspectorSliderRow* row : m_startValues)
        row->refresh();
}

} // namespace frambolt
