/*
 * Shows a clip's playback rate as text and as a slider position, and writes slider moves and
 * resets back through the clip speed bindings. The row keeps no rate of its own: sliderRate turns
 * a position into a rate for the write, and refresh reads the stored rate and does the reverse.
 * Editor changes other than time call refresh, so the row also follows edits made elsewhere.
 * During a drag the text keeps updating while the handle is left to the pointer.
 */
#include "editor/ui/inspector/zoom/clip_speed_row.h"
#include "editor/editor_change_follow.h"

#include "editor/editor_read_port.h"
#include "editor/model/look/zoom_keyframe_timing.h"
#include "editor/ui/editor_palette.h"
#include "editor/ui/inspector/rows/inspector_rows.h"
#include "editor/bindings/inspector_bindings_controller.h"
#include "core/main_thread_check.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace palette = editor_palette;

namespace {

constexpr double kMinimumRate = 0.5;
constexpr double kMaximumRate = 8;
constexpr int kRateSliderSteps = 1500; // 0.005x a step

} // namespace

ClipSpeedRow::ClipSpeedRow(const EditorReadPort& reads, InspectorBindingsController& bindings,
                           SpeedClipKind kind, const QUuid& clipID, QWidget* parent)
    : QWidget(parent), m_bindings(bindings), m_kind(kind), m_clipID(clipID)
{
    setObjectName(kind == SpeedClipKind::screen ? QStringLiteral("screenClipSpeedRow")
                                                : QStringLiteral("cameraClipSpeedRow"));
    setAccessibleName(QStringLiteral("Speed"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(inspector_rows::kLineSpacing);
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Speed"), this);
    title->setFont(inspector_rows::titleFont());
    QPalette ink = title->palette();
    ink.setColor(QPalette::WindowText, palette::white(0.82));
    title->setPalette(ink);
    header->addWidget(title);
    header->addStretch(1);
    m_rate = new QLabel(this);
    m_rate->setFont(inspector_rows::valueFont());
    ink.setColor(QPalette::WindowText, palette::white(0.55));
    m_rate->setPalette(ink);
    header->addWidget(m_rate);
    layout->addLayout(header);

    auto* control = new QHBoxLayout;
    control->setSpacing(10);
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setRange(0, kRateSliderSteps);
    QPalette tint = m_slider->palette();
    tint.setColor(QPalette::Highlight, palette::indigo(1));
    m_slider->setPalette(tint);
    m_reset = new QPushButton(QStringLiteral("Reset"), this);
    m_reset->setFlat(true);
    m_reset->setFont(inspector_rows::titleFont());
    m_reset->setCursor(Qt::PointingHandCursor);
    m_reset->setStyleSheet(QStringLiteral("QPushButton { color: rgba(255,255,255,166); border: "
                                          "none; padding: 0 2px; background: transparent; }"));
    control->addWidget(m_slider, 1);
    control->addWidget(m_reset);
    layout->addLayout(control);

    ClipSpeedBindings& speed = bindings.clipSpeed();
    // Pressing the slider begins the one edit of the drag.
    connect(m_slider, &QSlider::sliderPressed, this, [&bindings] { bindings.beginGesture(); });
    // The edit is closed first. The slider is no longer down when this signal arrives, so this
    // refresh can place the handle, which the refreshes during the drag had to leave alone.
    connect(m_slider, &QSlider::sliderReleased, this, [this, &bindings] {
        bindings.endGesture();
        refresh();
    });
    connect(m_slider, &QSlider::valueChanged, this, [this, &speed](int position) {
        // Only moves by the user are written. A position set by refresh is rounded to a step, and
        // writing it back would alter the stored rate.
        if (m_refreshing)
            return;
        speed.playbackRateBinding(m_kind, m_clipID).set(sliderRate(position));
    });
    connect(m_reset, &QPushButton::clicked, this, [this, &speed] {
        speed.playbackRateBinding(m_kind, m_clipID).set(1.0);
        refresh();
    });
    followEditorChanges(reads, EditorChange::everythingButTime(), this, &ClipSpeedRow::refresh);
    refresh();
}

double ClipSpeedRow::sliderRate(int position) const
{
    // The top step returns the maximum itself, so the end of the range doesn't depend on
    // floating-point rounding.
    if (position >= kRateSliderSteps)
        return kMaximumRate;
    return kMinimumRate + (kMaximumRate - kMinimumRate) * position / kRateSliderSteps;
}

QString ClipSpeedRow::rateText() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_rate->text();
}

void ClipSpeedRow::refresh()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // A clip without a rate, for example because its ID is no longer found, reads as 1.
    const double rate = m_bindings.clipSpeed().playbackRate(m_kind, m_clipID).value_or(1.0);
    m_rate->setText(formattedZoomPlaybackRate(rate));
    // Moving the handle now would pull it away from the pointer in the middle of a drag.
    if (m_slider->isSliderDown())
        return;
    const QSignalBlocker blocker(m_slider);
    m_refreshing = true;
    // The inverse of sliderRate, rounded to the nearest step: a rate of 1 gives 0.5 / 7.5 * 1500 =
    // 100, and position 100 gives 1 again. A rate outside the range puts the handle at the nearer
    // end, while the text still shows the real rate.
    m_slider->setValue(
        int(std::lround((std::clamp(rate, kMinimumRate, kMaximumRate) - kMinimumRate) /
                        (kMaximumRate - kMinimumRate) * kRateSliderSteps)));
    m_refreshing = false;
}

} // namespace frambolt
