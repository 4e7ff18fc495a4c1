/*
 * Supplies the shared parts of the timing rows: value headers, an animation timing picker, the
 * transition range row and the sliders for transition start values. The parts keep no editor data
 * of their own; they read and write through bindings and hooks given at construction, and
 * refresh() pulls the current values in. In the transition row, a drag freezes its start values at
 * the press, writes each move through the apply hook and closes the gesture on release.
 */
#include "editor/ui/inspector/timing/timing_row_parts.h"

#include "core/clock_text.h"
#include "editor/ui/editor_palette.h"
#include "editor/ui/inspector/rows/inspector_rows.h"
#include "core/main_thread_check.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>
#include <utility>

namespace frambolt {

namespace palette = editor_palette;

namespace {

// Changes a copy of the label's palette and sets it back, so the other colours stay as they are.
void setTimingLabelOpacity(QLabel& label, double opacity)
{
    QPalette p = label.palette();
    p.setColor(QPalette::WindowText, palette::white(opacity));
    label.setPalette(p);
}

QVBoxLayout* timingStackedLayout(QWidget* row, int spacing)
{
    auto* layout = new QVBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

// The switch has no default, which lets the compiler point out an enumerator added without a
// title. A value outside the enumerators falls through to an empty string.
QString zoomAnimationTimingTitle(ZoomAnimationTiming timing)
{
    switch (timing) {
    case ZoomAnimationTiming::linear: return QStringLiteral("Linear");
    case ZoomAnimationTiming::easeIn: return QStringLiteral("Ease In");
    case ZoomAnimationTiming::easeOut: return QStringLiteral("Ease Out");
    case ZoomAnimationTiming::easeInOut: return QStringLiteral("Ease In Out");
    case ZoomAnimationTiming::bounce: return QStringLiteral("Bounce");
    case ZoomAnimationTiming::spring: return QStringLiteral("Spring");
    case ZoomAnimationTiming::wordByWord: return QStringLiteral("Word by word");
    }
    return {};
}

QString textStartAnimationModeTitle(TextStartAnimationMode mode)
{
    switch (mode) {
    case TextStartAnimationMode::all: return QStringLiteral("All");
    case TextStartAnimationMode::letterByLetter: return QStringLiteral("Letter by letter");
    case TextStartAnimationMode::wordByWord: return QStringLiteral("Word by word");
    }
    return {};
}

QString formattedTimingText(double seconds)
{
    return roundedClockTime(seconds);
}

// --- header ------------------------------------------------------------------------------

TimingRowHeader::TimingRowHeader(const QString& title, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* titleLabel = new QLabel(title, this);
    titleLabel->setFont(inspector_rows::titleFont());
    setTimingLabelOpacity(*titleLabel, 0.82);
    m_value = new QLabel(this);
    m_value->setFont(inspector_rows::valueFont());
    m_value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setTimingLabelOpacity(*m_value, 0.62);
    layout->addWidget(titleLabel);
    layout->addStretch(1);
    layout->addWidget(m_value);
}

// The opacity is applied on every call along with the text, so the dimming used for a placeholder
// does not carry over to the next value.
void TimingRowHeader::setValue(const QString& text, double opacity)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_value->setText(text);
    setTimingLabelOpacity(*m_value, opacity);
}

// --- timing picker -----------------------------------------------------------------------

TimingPickerRow::TimingPickerRow(const QString& title, int pickerWidth,
                                 std::function<std::vector<ZoomAnimationTiming>()> options,
                                 EditorBinding<ZoomAnimationTiming> selection, QWidget* parent)
    : QWidget(parent), m_options(std::move(options)), m_selection(std::move(selection))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(title, this);
    label->setFont(inspector_rows::titleFont());
    setTimingLabelOpacity(*label, 0.82);
    m_picker = new QComboBox(this);
    m_picker->setFixedWidth(pickerWidth);
    layout->addWidget(label);
    layout->addStretch(1);
    layout->addWidget(m_picker);
    // activated() fires for a choice made by the user, not for setCurrentIndex(), so refresh()
    // does not write the selection back. The index is looked up in m_shown, the list the box was
    // filled from, and not in a fresh call of the options, which could have changed since.
    connect(m_picker, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && std::size_t(index) < m_shown.size())
            m_selection.set(m_shown[std::size_t(index)]);
    });
    refresh();
}

void TimingPickerRow::refresh()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Clearing, filling and selecting all change the current index; the blocker keeps listeners of
    // the box from seeing these steps.
    const QSignalBlocker block(m_picker);
    const std::vector<ZoomAnimationTiming> options = m_options();
    // The box is refilled only when the options differ, so an ordinary refresh leaves its items
    // alone.
    if (options != m_shown) {
        m_shown = options;
        m_picker->clear();
        for (const ZoomAnimationTiming timing : m_shown)
            m_picker->addItem(zoomAnimationTimingTitle(timing));
    }
    // A selection that is not among the options gives index -1, which shows no entry rather than a
    // wrong one.
    const auto it = std::ranges::find(m_shown, m_selection.get());
    m_picker->setCurrentIndex(it == m_shown.end() ? -1 : int(it - m_shown.begin()));
}

// --- transition range --------------------------------------------------------------------

TransitionRangeRow::TransitionRangeRow(Hooks hooks, QWidget* parent)
    : QWidget(parent), m_hooks(std::move(hooks))
{
    auto* layout = timingStackedLayout(this, inspector_rows::kLineSpacing);
    m_header = new TimingRowHeader(QStringLiteral("Transition"), this);
    m_track = new RangeTrack(this);
    m_track->setObjectName(QStringLiteral("transitionRangeTrack"));
    layout->addWidget(m_header);
    layout->addWidget(m_track);
    connect(m_track, &RangeTrack::dragStarted, this, [this] { dragStarted(); });
    connect(m_track, &RangeTrack::dragMoved, this,
            [this](RangeHandle handle, double delta) { dragMoved(handle, delta); });
    connect(m_track, &RangeTrack::dragFinished, this, [this] { dragFinished(); });
    // This already calls the model hook, so that hook must be set when the row is built. The
    // gesture hooks may be left empty, as they are tested before use.
    refresh();
}

QString TransitionRangeRow::valueText() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_header->value().text();
}

void TransitionRangeRow::refresh()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const std::optional<LayerTransitionModel> model = m_hooks.model();
    // Qt sends no mouse events to a disabled widget, so no drag can start while there is no model.
    // The values 0, 1, 0, 1 then park the handles at the two ends.
    m_track->setEnabled(model.has_value());
    if (!model) {
        m_header->setValue(QStringLiteral("--"), 0.45);
        m_track->setValues(0, 1, 0, 1);
        return;
    }
    // The header counts from the trim start, while the track takes the model's absolute values.
    // With trim start 4, duration 10, in 5 and out 12, the header formats 1 and 8 seconds and the
    // track shows 5 and 12 within 4 to 14.
    m_header->setValue(formattedTimingText(model->transitionInStart - model->trimStart) +
                       QStringLiteral(" - ") +
                       formattedTimingText(model->transitionOutStart - model->trimStart));
    m_track->setValues(model->trimStart, model->trimDuration, model->transitionInStart,
                       model->transitionOutStart);
}

// Records the range at the press, relative to the trim start. Every move is computed from these
// figures, so the writes made during the drag do not add up. If there is no model, m_dragging
// stays false and the moves and the release that follow are ignored.
void TransitionRangeRow::dragStarted()
{
    const std::optional<LayerTransitionModel> model = m_hooks.model();
    if (!model)
        return;
    m_dragIn = model->transitionInStart - model->trimStart;
    m_dragOut = model->transitionOutStart - model->trimStart;
    m_dragLength = model->trimDuration;
    m_dragging = true;
    if (m_hooks.beginGesture)
        m_hooks.beginGesture();
}

void TransitionRangeRow::dragMoved(RangeHandle handle, double delta)
{
    if (!m_dragging)
        return;
    double in = m_dragIn;
    double out = m_dragOut;
    // The moving handle stops at the range's edge and at the other handle. With in 1, out 8 and
    // length 10, moving the end by 5 gives 10 and by -9 gives 1; moving the start by 9 gives 8.
    // The handle at rest keeps its value from the press.
    if (handle == RangeHandle::end)
        out = std::max(std::min(m_dragOut + delta, m_dragLength), m_dragIn);
    else
        in = std::min(std::max(m_dragIn + delta, 0.0), m_dragOut);
    m_hooks.apply(in, out);
}

void TransitionRangeRow::dragFinished()
{
    // Reads and clears the flag in one step, so endGesture runs once for each drag that began and
    // not for a release without one. The refresh comes last, to show the state after the gesture
    // has closed.
    if (!std::exchange(m_dragging, false))
        return;
    if (m_hooks.endGesture)
        m_hooks.endGesture();
    refresh();
}

// --- start values ------------------------------------------------------------------------

TransitionStartValuesSection::TransitionStartValuesSection(Hooks hooks, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = timingStackedLayout(this, 12);
    auto* header = new QLabel(QStringLiteral("Start animation"), this);
    QFont font = inspector_rows::titleFont();
    font.setWeight(QFont::DemiBold);
    header->setFont(font);
    setTimingLabelOpacity(*header, 0.88);
    layout->addWidget(header);
    const auto& formats = transitionStartFieldFormats();
    // Rows are stored in the order of the format table, which row() depends on to find a slider by
    // its field.
    for (std::size_t i = 0; i < formats.size(); ++i) {
        const TransitionStartFieldFormat format = formats[i];
        // The binding copies the hooks and the field, so it does not refer to the constructor's
        // arguments later. The getter resolves the values anew on each read.
        EditorBinding<double> binding{
            [resolved = hooks.resolved, field = format.field] {
                return transitionStartValue(resolved(), field);
            },
            [set = hooks.set, field = format.field](double value) { set(field, value); },
            hooks.beginGesture, hooks.endGesture};
        // Two decimals are shown for a format that asks for exactly 2; any other count prints
        // whole numbers.
        m_rows[i] = new InspectorSliderRow(
            QString::fromLatin1(format.title), std::move(binding), format.minimum, format.maximum,
            format.defaultValue, formatValueText(format.decimals == 2 ? "%.2f" : "%.0f"), this);
        layout->addWidget(m_rows[i]);
    }
}

void TransitionStartValuesSection::refresh()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    for (InspectorSliderRow* row : m_rows)
        row->refresh();
}

InspectorSliderRow& TransitionStartValuesSection::row(TransitionStartField field) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const auto& formats = transitionStartFieldFormats();
    for (std::size_t i = 0; i < formats.size(); ++i)
        if (formats[i].field == field)
            return *m_rows[i];
    // A field missing from the table yields the first row, so the caller still gets a reference to
    // an existing slider.
    return *m_rows[0];
}

} // namespace frambolt
