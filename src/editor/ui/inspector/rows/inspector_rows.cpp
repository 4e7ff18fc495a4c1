/*
 * Builds rows of controls that show and edit values living behind bindings. A user's change goes
 * from the control through the binding's `set`, and `refresh` then reads the value back with
 * `get`, so the control shows what was stored and not what was asked for. Setting a slider or the
 * auto check box from `refresh` emits the same signals as a user's change, so the rows with
 * sliders raise `m_refreshing` meanwhile and their handlers return early. Drags are bracketed by
 * the binding's optional gesture callbacks. The colour well and the alignment strip read their
 * binding when they paint, so a repaint is enough to refresh them.
 */
#include "editor/ui/inspector/rows/inspector_rows.h"

#include "editor/ui/editor_palette.h"
#include "core/main_thread_check.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QColorDialog>
#include <QFontDatabase>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSlider>

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace palette = editor_palette;

namespace {

// QSlider holds whole numbers, so a value is mapped onto 0 to 1000. Over a range of 0 to 2 one
// step is 0.002.
constexpr int kSliderSteps = 1000;

QLabel* textLabel(const QString& text, const QFont& font, double opacity, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, palette::white(opacity));
    label->setPalette(p);
    return label;
}

QPushButton* makeResetButton(QWidget* parent)
{
    auto* button = new QPushButton(QStringLiteral("Reset"), parent);
    button->setFlat(true);
    button->setFont(inspector_rows::titleFont());
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { color: rgba(255,255,255,166); border: "
                                         "none; padding: 0 2px; background: transparent; }"));
    return button;
}

QSlider* indigoSlider(QWidget* parent)
{
    auto* slider = new QSlider(Qt::Horizontal, parent);
    QPalette p = slider->palette();
    p.setColor(QPalette::Highlight, palette::indigo(1));
    slider->setPalette(p);
    return slider;
}

QVBoxLayout* rowLayout(QWidget* row)
{
    auto* layout = new QVBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(inspector_rows::kLineSpacing);
    return layout;
}

// `alignment` is 0 for left, 1 for center and 2 for right. The 14 wide lines fill the box in each
// case, so only the 9 wide ones show the difference: they start 0, 2.5 or 5 from the box's left
// edge.
void drawAlignmentSymbol(QPainter& p, const QRectF& frame, const QColor& ink, int alignment)
{
    // Four lines of alternating length, aligned like the text they stand for.
    const QRectF box(frame.center() - QPointF(7, 6), QSizeF(14, 12));
    p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap));
    for (int line = 0; line < 4; ++line) {
        const double length = line % 2 == 0 ? 14 : 9;
        const double y = box.top() + line * 4;
        double x = box.left();
        if (alignment == 1)
            x = box.center().x() - length / 2;
        else if (alignment == 2)
            x = box.right() - length;
        p.drawLine(QPointF(x, y), QPointF(x + length, y));
    }
}

} // namespace

namespace inspector_rows {

QFont titleFont()
{
    QFont font;
    font.setPointSizeF(11);
    font.setWeight(QFont::Medium);
    return font;
}

QFont valueFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(11);
    return font;
}

} // namespace inspector_rows

// --- slider row ------------------------------------------------------------------------------

InspectorSliderRow::InspectorSliderRow(const QString& title, EditorBinding<double> value,
                                       double minimum, double maximum, double reset,
                                       InspectorValueFormatter formatter, QWidget* parent)
    : QWidget(parent), m_value(std::move(value)), m_minimum(minimum), m_maximum(maximum),
      m_resetValue(reset), m_formatter(std::move(formatter))
{
    setAccessibleName(title);
    auto* layout = rowLayout(this);
    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(10);
    titleLine->addWidget(textLabel(title, inspector_rows::titleFont(), 0.82, this));
    titleLine->addStretch(1);
    m_valueLabel = textLabel({}, inspector_rows::valueFont(), 0.55, this);
    titleLine->addWidget(m_valueLabel);
    layout->addLayout(titleLine);

    auto* controlLine = new QHBoxLayout;
    controlLine->setSpacing(10);
    m_slider = indigoSlider(this);
    m_slider->setRange(0, kSliderSteps);
    m_reset = makeResetButton(this);
    controlLine->addWidget(m_slider, 1);
    controlLine->addWidget(m_reset);
    layout->addLayout(controlLine);

    // The gesture callbacks are optional in a binding, so they are tested before the call. `get`
    // and `set` are called without a test and have to be there.
    connect(m_slider, &QSlider::sliderPressed, this, [this] {
        if (m_value.beginGesture)
            m_value.beginGesture();
    });
    // During the drag `refresh` leaves the handle where the pointer holds it. The slider no longer
    // counts as down when this signal arrives, so the refresh here can move the handle to the
    // value the binding really has.
    connect(m_slider, &QSlider::sliderReleased, this, [this] {
        if (m_value.endGesture)
            m_value.endGesture();
        refresh();
    });
    // Without the guard, `refresh` moving the handle would write the value back rounded to a
    // slider step, or clamped to the range, although nobody touched the slider.
    connect(m_slider, &QSlider::valueChanged, this, [this](int position) {
        if (m_refreshing)
            return;
        m_value.set(sliderValue(position));
        refresh();
    });
    // The auto flag goes off before the value is written, so the reset value arrives with the
    // binding already in manual mode. The value does not pass through the slider's steps and is
    // stored exactly.
    connect(m_reset, &QPushButton::clicked, this, [this] {
        if (m_auto && m_isAuto.set)
            m_isAuto.set(false);
        m_value.set(m_resetValue);
        refresh();
    });
    refresh();
}

// May be called again: the new binding and title replace the old ones, while the check box, its
// connection and the opacity effect are made only the first time. The handler reads `m_isAuto`
// through `this`, so it follows the replacement.
void InspectorSliderRow::setAutoBinding(const QString& autoTitle, EditorBinding<bool> isAuto)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_isAuto = std::move(isAuto);
    if (!m_auto) {
        m_auto = new QCheckBox(autoTitle, this);
        m_auto->setFont(inspector_rows::titleFont());
        // Relies on the constructor adding the title line to the row's layout first. That line
        // holds the title, the stretch and the value label, so index 2 puts the check box between
        // the stretch and the value.
        auto* titleLine = static_cast<QHBoxLayout*>(layout()->itemAt(0)->layout());
        titleLine->insertWidget(2, m_auto);
        connect(m_auto, &QCheckBox::toggled, this, [this](bool on) {
            if (m_refreshing)
                return;
            m_isAuto.set(on);
            refresh();
        });
        // Has to be in place before the `refresh` below, which casts the slider's effect and uses
        // it as soon as `m_auto` is set. The slider owns the effect.
        m_slider->setGraphicsEffect(new QGraphicsOpacityEffect(m_slider));
    }
    m_auto->setText(autoTitle);
    refresh();
}

// Only the handle moves: the binding's value stays as it is even when it lies outside the new
// range, and the label goes on showing it unclamped.
void InspectorSliderRow::setRange(double minimum, double maximum)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_minimum = minimum;
    m_maximum = maximum;
    refresh();
}

// Maps a value to the nearest slider step, with values outside the range at the nearer end. For a
// range of 2 to 4, 2.5 lies a quarter of the way along and gives 250.
int InspectorSliderRow::sliderPosition(double value) const
{
    const double span = m_maximum - m_minimum;
    // Written as a negation so that a NaN span is caught together with an empty or reversed one. A
    // NaN or infinite value also puts the handle at 0 and never reaches `lround`.
    if (!(span > 0) || !std::isfinite(value))
        return 0;
    return int(std::lround(std::clamp((value - m_minimum) / span, 0.0, 1.0) * kSliderSteps));
}

// The inverse of `sliderPosition`: in a range of 2 to 4, position 250 gives 2 + 2 * 250 / 1000 =
// 2.5. The last step returns the maximum itself, so the end of the range is reached without
// floating point error.
double InspectorSliderRow::sliderValue(int position) const
{
    if (position >= kSliderSteps)
        return m_maximum;
    return m_minimum + (m_maximum - m_minimum) * position / kSliderSteps;
}

QString InspectorSliderRow::valueText() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_valueLabel->text();
}

// Shows the binding's value in all the controls without writing anything back. The label gets the
// value as it is, while the handle is limited to the range, so the two can differ for a value set
// elsewhere.
void InspectorSliderRow::refresh()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_refreshing = true;
    const double value = m_value.get();
    m_valueLabel->setText(m_formatter ? m_formatter(value) : QString::number(value));
    // Moving the handle in the middle of a drag would pull it away from the pointer, for instance
    // when the binding stores something other than the dragged value.
    if (!m_slider->isSliderDown())
        m_slider->setValue(sliderPosition(value));
    if (m_auto) {
        // An auto binding without a `get` counts as off, which leaves the slider enabled.
        const bool isAuto = m_isAuto.get && m_isAuto.get();
        m_auto->setChecked(isAuto);
        m_slider->setEnabled(!isAuto);
        static_cast<QGraphicsOpacityEffect*>(m_slider->graphicsEffect())
            ->setOpacity(isAuto ? 0.42 : 1);
    }
    m_refreshing = false;
}

InspectorSliderRow* makeAnimationDurationRow(EditorBinding<double> value, double maxDuration,
                                             double resetValue, QWidget* parent)
{
    // The lower limit of 0.05 keeps the range from being empty when `maxDuration` is 0 or
    // negative; with an empty one the handle would stay at 0 for every value.
    return new InspectorSliderRow(QStringLiteral("Animation duration"), std::move(value), 0,
                                  std::max(maxDuration, 0.05), resetValue, formatValueText("%.2fs"),
                                  parent);
}

// --- check box row ---------------------------------------------------------------------------

InspectorCheckboxRow::InspectorCheckboxRow(const QString& title, EditorBinding<bool> isOn,
                                           QWidget* parent)
    : QWidget(parent), m_isOn(std::move(isOn))
{
    auto* layout = rowLayout(this);
    m_box = new QCheckBox(title, this);
    m_box->setFont(inspector_rows::titleFont());
    layout->addWidget(m_box);
    // `clicked` comes from a user's click and not from `setChecked`, so this row needs no refresh
    // guard. The refresh afterwards puts the box back if the binding did not take the new state.
    connect(m_box, &QCheckBox::clicked, this, [this](bool on) {
        m_isOn.set(on);
        refresh();
    });
    refresh();
}

void InspectorCheckboxRow::refresh()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_box->setChecked(m_isOn.get());
}

// --- colour rows -----------------------------------------------------------------------------

InspectorColourWell::InspectorColourWell(EditorBinding<QColor> colour, bool alpha, QWidget* parent)
    : QWidget(parent), m_colour(std::move(colour)), m_alpha(alpha)
{
    setCursor(Qt::PointingHandCursor);
    setFixedSize(56, 22);
}

// An invalid colour is what the dialog returns when it is cancelled, and it leaves the binding
// untouched. Without `m_alpha` the stored opacity is kept: picking opaque red over a colour with
// alpha 0.5 stores red with alpha 0.5.
void InspectorColourWell::pick(const QColor& colour)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!colour.isValid())
        return;
    QColor stored = colour;
    if (!m_alpha)
        stored.setAlphaF(m_colour.get().alphaF());
    m_colour.set(stored);
    update();
}

void InspectorColourWell::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half pixel inset centres the 1 wide outline on the edge pixels; on the bare rect half of
    // it would fall outside the widget and be cut off.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(palette::white(0.22), 1));
    p.setBrush(m_colour.get());
    p.drawRoundedRect(frame, 5, 5);
}

void InspectorColourWell::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    QColorDialog::ColorDialogOptions options = QColorDialog::DontUseNativeDialog;
    if (m_alpha)
        options |= QColorDialog::ShowAlphaChannel;
    // `getColor` blocks until the dialog closes while events go on being handled, so the binding
    // may have changed by the time `pick` reads it for the alpha.
    pick(QColorDialog::getColor(m_colour.get(), this, {}, options));
}

InspectorColourRow::InspectorColourRow(const QString& title, EditorBinding<QColor> colour,
                                       std::optional<EditorBinding<double>> opacity,
                                       QWidget* parent)
    : QWidget(parent), m_opacity(std::move(opacity))
{
    auto* layout = rowLayout(this);
    layout->addWidget(textLabel(title, inspector_rows::titleFont(), 0.82, this));
    auto* controlLine = new QHBoxLayout;
    controlLine->setSpacing(10);
    m_well = new InspectorColourWell(std::move(colour), false, this);
    controlLine->addWidget(m_well);
    // The slider and its label exist only when there is an opacity binding, so the other methods
    // may use them after checking `m_opacity`.
    if (m_opacity) {
        m_opacitySlider = indigoSlider(this);
        m_opacitySlider->setRange(0, kSliderSteps);
        m_opacityLabel = textLabel({}, inspector_rows::valueFont(), 0.55, this);
        // A fixed width keeps the slider from changing length while the percentage gains or loses
        // digits.
        m_opacityLabel->setFixedWidth(40);
        m_opacityLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        controlLine->addWidget(m_opacitySlider, 1);
        controlLine->addWidget(m_opacityLabel);
        connect(m_opacitySlider, &QSlider::sliderPressed, this, [this] {
            if (m_opacity->beginGesture)
                m_opacity->beginGesture();
        });
        connect(m_opacitySlider, &QSlider::sliderReleased, this, [this] {
            if (m_opacity->endGesture)
                m_opacity->endGesture();
        });
        connect(m_opacitySlider, &QSlider::valueChanged, this, [this](int position) {
            if (m_refreshing)
                return;
            m_opacity->set(double(position) / kSliderSteps);
            refresh();
        });
    } else {
        controlLine->addStretch(1);
    }
    layout->addLayout(controlLine);
    refresh();
}

QString InspectorColourRow::opacityText() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_opacityLabel ? m_opacityLabel->text() : QString();
}

// The well reads its colour as it paints and only needs an update. The opacity text gets the value
// as it is, while the handle is clamped to 0 to 1 and a value that is not finite puts it at 0:
// 0.256 gives position 256.
void InspectorColourRow::refresh()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_refreshing = true;
    m_well->update();
    if (m_opacity) {
        const double opacity = m_opacity->get();
        m_opacityLabel->setText(percentValueText(opacity));
        if (!m_opacitySlider->isSliderDown())
            m_opacitySlider->setValue(int(std::lround(
                std::clamp(std::isfinite(opacity) ? opacity : 0, 0.0, 1.0) * kSliderSteps)));
    }
    m_refreshing = false;
}

// --- alignment row ---------------------------------------------------------------------------

InspectorAlignmentRow::InspectorAlignmentRow(const QString& title, EditorBinding<QString> selection,
                                             QWidget* parent)
    : QWidget(parent), m_selection(std::move(selection))
{
    // The order is shared by the tips, the segment indexes and the numbers `drawAlignmentSymbol`
    // takes, so all have to change together. Being static, the arrays outlive the constructor and
    // the lambdas below can use them without a capture.
    static const QString values[] = {QStringLiteral("left"), QStringLiteral("center"),
                                     QStringLiteral("right")};
    static const QString tips[] = {QStringLiteral("Left"), QStringLiteral("Center"),
                                   QStringLiteral("Right")};
    std::vector<InspectorStripSegment> segments;
    for (int i = 0; i < 3; ++i)
        segments.push_back(
            {tips[i], tips[i], [i](QPainter& p, const QRectF& frame, const QColor& ink) {
                 drawAlignmentSymbol(p, frame, ink, i);
             }});
    InspectorStripStyle style;
    style.sideInset = 0;
    style.plateInsetX = 4.5;
    // Holds its own copy of `get`, which the strip calls when it paints. A text that matches none
    // of the values gives no index.
    auto current = [get = m_selection.get]() -> std::optional<int> {
        const QString shown = get();
        for (int i = 0; i < 3; ++i)
            if (shown == values[i])
                return i;
        return std::nullopt;
    };
    auto* layout = rowLayout(this);
    layout->addWidget(textLabel(title, inspector_rows::titleFont(), 0.82, this));
    m_strip = new InspectorSegmentedStrip(std::move(segments), current, style, this);
    layout->addWidget(m_strip);
    // A click on the segment already lit writes its value again. The text is written first, so the
    // repaint finds the new selection.
    connect(m_strip, &InspectorSegmentedStrip::segmentClicked, this, [this](int index) {
        m_selection.set(values[index]);
        refresh();
    });
}

void InspectorAlignmentRow::refresh()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_strip->update();
}

} // namespace frambolt
