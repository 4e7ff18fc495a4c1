/*
 * Shows two times as sliders and an easing as a menu, and writes the user's changes back through
 * bindings. ZoomTimingRows::refresh() reads the selected keyframe's model and gives each seconds
 * row a binding with its maximum, or no binding when there is no model. The seconds row keeps that
 * binding and maximum, and its slider's slots use them until the next present(). Values set by a
 * refresh are kept from coming back as edits.
 */
#include "editor/ui/inspector/zoom/zoom_timing_rows.h"

#include "core/clock_text.h"
#include "editor/ui/editor_palette.h"
#include "editor/ui/inspector/rows/inspector_rows.h"
#include "editor/bindings/inspector_bindings_controller.h"
#include "editor/model/look/zoom_keyframe_editor.h"
#include "editor/model/look/zoom_keyframe_timing.h"
#include "core/main_thread_check.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace palette = editor_palette;

namespace {

// QSlider holds whole numbers, so a row's range is cut into this many steps; over 10 s one step is
// 0.01 s.
constexpr int kSecondsSliderSteps = 1000;

QString zoomTimingTitle(ZoomAnimationTiming timing)
{
    switch (timing) {
    case ZoomAnimationTiming::linear: return QStringLiteral("Linear");
    case ZoomAnimationTiming::easeIn: return QStringLiteral("Ease In");
    case ZoomAnimationTiming::easeOut: return QStringLiteral("Ease Out");
    case ZoomAnimationTiming::easeInOut: return QStringLiteral("Ease In Out");
    case ZoomAnimationTiming::bounce: return QStringLiteral("Bounce");
    case ZoomAnimationTiming::spring: return QStringLiteral("Spring");
    case ZoomAnimationTiming::wordByWord: return QStringLiteral("Word by Word");
    }
    // Reached only by a value outside the enumerators, which gets an empty title.
    return {};
}

// Changes just the text colour: the widget's palette is copied, altered and set back, so its other
// roles stay as they were.
void setZoomRowInk(QWidget* widget, double opacity)
{
    QPalette p = widget->palette();
    p.setColor(QPalette::WindowText, palette::white(opacity));
    widget->setPalette(p);
}

QLabel* zoomRowTitle(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(inspector_rows::titleFont());
    setZoomRowInk(label, 0.82);
    return label;
}

} // namespace

// --- ZoomSecondsRow ----------------------------------------------------------------------------

ZoomSecondsRow::ZoomSecondsRow(const QString& title, const QString& hint, QWidget* parent)
    : QWidget(parent)
{
    setAccessibleName(title);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(inspector_rows::kLineSpacing);
    auto* header = new QHBoxLayout;
    header->addWidget(zoomRowTitle(title, this));
    header->addStretch(1);
    m_valueLabel = new QLabel(this);
    m_valueLabel->setFont(inspector_rows::valueFont());
    header->addWidget(m_valueLabel);
    layout->addLayout(header);

    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setRange(0, kSecondsSliderSteps);
    QPalette tint = m_slider->palette();
    tint.setColor(QPalette::Highlight, palette::indigo(1));
    m_slider->setPalette(tint);
    layout->addWidget(m_slider);
    m_hint = new QLabel(hint, this);
    QFont hintFont;
    hintFont.setPointSizeF(11);
    m_hint->setFont(hintFont);
    // Wrapped onto a second line in a narrow sidebar rather than cut.
    m_hint->setWordWrap(true);
    setZoomRowInk(m_hint, 0.5);
    layout->addWidget(m_hint);

    // Pressing the slider begins the edit; a key or click step outside a drag is its own.
    connect(m_slider, &QSlider::sliderPressed, this, [this] {
        // Both the binding and its gesture callback may be absent, so each is tested before the
        // call.
        if (m_value && m_value->beginGesture)
            m_value->beginGesture();
    });
    // The binding is looked up at the release, so after a refresh in mid-drag the gesture ends on
    // the one presented last.
    connect(m_slider, &QSlider::sliderReleased, this, [this] {
        if (m_value && m_value->endGesture)
            m_value->endGesture();
    });
    connect(m_slider, &QSlider::valueChanged, this, [this](int position) {
        // Positions set by present() are not edits, and without a binding there is nothing to
        // write to.
        if (m_refreshing || !m_value)
            return;
        // The position is turned back into seconds: with a maximum of 8, position 250 writes 2.
        // The last step writes the maximum itself, so the end of the range is reached exactly,
        // with no rounding.
        m_value->set(position >= kSecondsSliderSteps ? m_maximum
                                                     : m_maximum * position / kSecondsSliderSteps);
    });
    // Starts in the empty state, with the hint shown and the slider hidden, until the owner
    // presents a binding.
    present(std::nullopt, 1);
}

void ZoomSecondsRow::present(std::optional<EditorBinding<double>> value, double maximum)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_value = std::move(value);
    // A negative maximum counts as 0; the handle then rests at the start, and the division below
    // is skipped.
    m_maximum = std::max(maximum, 0.0);
    m_slider->setVisible(m_value.has_value());
    m_hint->setVisible(!m_value);
    if (!m_value) {
        m_valueLabel->setText(QStringLiteral("--"));
        setZoomRowInk(m_valueLabel, 0.45);
        return;
    }
    const double v = m_value->get();
    m_valueLabel->setText(formattedTime(v));
    setZoomRowInk(m_valueLabel, 0.62);
    // setValue() would otherwise emit valueChanged and write the value back rounded to a slider
    // step, turning a mere redraw into an edit.
    const QSignalBlocker blocker(m_slider);
    m_refreshing = true;
    // The value's share of the maximum picks the step: 2 s of 8 s is 0.25, so position 250. A
    // value of 9 s is clamped to position 1000, while the label above still reads the full 9 s.
    m_slider->setValue(
        m_maximum > 0 ? int(std::lround(std::clamp(v / m_maximum, 0.0, 1.0) * kSecondsSliderSteps))
                      : 0);
    m_refreshing = false;
}

void ZoomSecondsRow::setHint(const QString& hint)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_hint->setText(hint);
}

QString ZoomSecondsRow::valueText() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_valueLabel->text();
}

// --- ZoomTimingRows ----------------------------------------------------------------------------

ZoomTimingRows::ZoomTimingRows(InspectorBindingsController& bindings, QWidget* parent)
    : QWidget(parent), m_bindings(bindings)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_time = new ZoomSecondsRow(QStringLiteral("Zoom time"),
                                QStringLiteral("Add a zoom to set its transition time"), this);
    m_time->setObjectName(QStringLiteral("zoomTimeRow"));
    m_duration =
        new ZoomSecondsRow(QStringLiteral("Animation duration"),
                           QStringLiteral("Select a layer to set animation duration"), this);
    m_duration->setObjectName(QStringLiteral("zoomAnimationDurationRow"));
    layout->addWidget(m_time);
    layout->addWidget(m_duration);

    auto* timingLine = new QHBoxLayout;
    timingLine->setSpacing(10);
    timingLine->addWidget(zoomRowTitle(QStringLiteral("Animation Timing"), this));
    timingLine->addStretch(1);
    m_timing = new QComboBox(this);
    m_timing->setObjectName(QStringLiteral("zoomAnimationTimingPicker"));
    m_timing->setFixedWidth(132);
    // Items are added in the order of the options list, so a menu index is also an index into that
    // list; the slot below and refresh() both rely on this.
    for (const ZoomAnimationTiming timing : AnimationBindings::zoomAnimationTimingOptions())
        m_timing->addItem(zoomTimingTitle(timing));
    // activated comes from the user's choice and not from setCurrentIndex(), so a refresh cannot
    // write the easing back.
    connect(m_timing, &QComboBox::activated, this, [this](int index) {
        m_bindings.zoom().zoomAnimationTimingBinding().set(
            AnimationBindings::zoomAnimationTimingOptions()[std::size_t(index)]);
    });
    timingLine->addWidget(m_timing);
    layout->addLayout(timingLine);
    refresh();
}

void ZoomTimingRows::refresh()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    ZoomInspectorBindings& zoom = m_bindings.zoom();
    const std::optional<ScreenClipZoomKeyframeModel> model =
        zoom.selectedScreenClipZoomKeyframeModel();
    if (model) {
        // The floor keeps the range above zero for a very short clip: one of 0.02 s still gets a
        // slider of 0.05 s.
        m_time->present(zoom.zoomTimeBinding(*model), std::max(model->clipDuration, 0.05));
        const ZoomKeyframeEditor& z = zoom.zoom();
        double maximum = animationDurationSliderMaximum(*model, z.keyframes(),
                                                        z.zoomKeyframeIndex(z.selectedKeyframeID()),
                                                        z.working().mediaZoomAnimationDuration);
        // The range holds still under the pointer while a drag shortens the duration; it is
        // fitted again when the handle is let go.
        if (m_duration->slider().isSliderDown() && m_durationKeyframe == model->keyframeID)
            maximum = std::max(maximum, m_duration->maximum());
        // Stored only after the comparison above, which needs the keyframe of the previous
        // refresh; stored earlier, it would let one keyframe's range carry over to another. With 4
        // s on show and 2.5 s computed during a drag of the same keyframe, the range stays at 4 s.
        m_durationKeyframe = model->keyframeID;
        // The binding and the slider get the same maximum, so both work over one range.
        m_duration->present(zoom.animationDurationBinding(maximum), maximum);
    } else {
        // With a segment selected, what is missing is a zoom of its own.
        const bool segmentSelected = zoom.selectedScreenClip().has_value();
        m_time->present(std::nullopt, 1);
        m_duration->setHint(segmentSelected
                                ? QStringLiteral("Add a zoom to set its animation duration")
                                : QStringLiteral("Select a layer to set animation duration"));
        m_duration->present(std::nullopt, 1);
        // A null ID forgets the last keyframe, so the next one to be shown starts with a freshly
        // fitted range.
        m_durationKeyframe = {};
    }
    // The list is held in a local so that the iterator found and the end it is compared with
    // belong to the same range.
    const auto options = AnimationBindings::zoomAnimationTimingOptions();
    const auto found = std::ranges::find(options, zoom.zoomAnimationTimingBinding().get());
    const QSignalBlocker blocker(m_timing);
    // An easing that is not among the options leaves the menu with no current item.
    m_timing->setCurrentIndex(found == options.end() ? -1 : int(found - options.begin()));
}

} // namespace frambolt
