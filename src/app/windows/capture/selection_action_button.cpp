/*
 * Paints and styles a self-drawn push button for the capture pickers. The setters only store an
 * icon name, a base colour or a shortcut symbol and request a repaint; `paintEvent` then derives
 * everything from that state, the enabled and pressed flags of the base button and `m_isHovering`.
 * The enter, leave and change handlers keep that hover flag in step with the enabled state, and
 * `currentFillColor` turns the flags into a tone. The static configure functions load a button
 * with one of the standard looks.
 */
#include "app/windows/capture/selection_action_button.h"

#include "app/windows/capture/capture_icons.h"
#include "core/main_thread_check.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace frambolt {
namespace {

constexpr double iconGap = 7;
constexpr double shortcutGap = 10;
constexpr double maximumCornerRadius = 8;

// The size goes in as pixels, so text keeps the same size whatever the screen's DPI setting says.
QFont semibold(double pointSize)
{
    QFont font;
    font.setPixelSize(int(std::lround(pointSize))); // 1 point = 1 X pixel
    font.setWeight(QFont::DemiBold);
    return font;
}

// Rounded up to whole pixels so that a rectangle of this size is not narrower than the text drawn
// in it. Empty text gives no height either, where the font metrics alone would still report a
// line's height.
QSizeF measured(const QString& text, const QFont& font)
{
    if (text.isEmpty())
        return {0, 0};
    const QFontMetricsF metrics(font);
    return {std::ceil(metrics.horizontalAdvance(text)), std::ceil(metrics.height())};
}

QColor blended(const QColor& base, double whiteFraction)
{
    const double keep = 1 - whiteFraction;
    return QColor::fromRgbF(float(base.redF() * keep + whiteFraction),
                            float(base.greenF() * keep + whiteFraction),
                            float(base.blueF() * keep + whiteFraction), base.alphaF());
}

} // namespace

SelectionActionButton::SelectionActionButton(QWidget* parent) : QAbstractButton(parent)
{
    // A click must not pull the keyboard focus onto the button, so key presses keep going to the
    // widget that had it.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::ArrowCursor);
    // `paintEvent` both measures and draws the title with `font()`, so changing the font here
    // keeps the centring right.
    setFont(semibold(12));
}

void SelectionActionButton::setIconName(const QString& name)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_iconName = name;
    update();
}

void SelectionActionButton::setSelectionBackgroundColor(const QColor& color)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_selectionBackgroundColor = color;
    update();
}

// The symbol is only a drawn hint: no key is bound here, so the key handling elsewhere has to
// match it.
void SelectionActionButton::setShortcutSymbol(const QString& symbol)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_shortcutSymbol = symbol;
    update();
}

QColor SelectionActionButton::currentFillColor() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    double blend = 0;
    double boost = 0;
    // Pressed is tested before hovered because a pressed button is normally hovered too, and the
    // stronger tone has to win.
    if (isDown()) {
        blend = 0.14;
        boost = 0.14;
    } else if (m_isHovering) {
        blend = 0.09;
        boost = 0.10;
    }
    QColor color = blended(m_selectionBackgroundColor.toRgb(), blend);
    const double base = m_selectionBackgroundColor.alphaF();
    // A base alpha of 0.9 reaches 1.0 when hovered, and when pressed 1.04 is capped to 1.0;
    // disabled it falls to 0.495. The boost is not used while disabled.
    color.setAlphaF(float(isEnabled() ? std::min(base + boost, 1.0) : base * 0.55));
    return color;
}

QSizeF SelectionActionButton::measuredIconSize() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    QSizeF size = capture_icons::iconSize(m_iconName);
    if (size.isEmpty())
        return {0, 0};
    // The floor of 1 keeps the limit positive for buttons of 9 pixels or less. At a height of 30
    // the limit is 22, so a 20 × 44 icon shrinks to 10 × 22; smaller icons are never enlarged.
    const double limit = std::max(height() - 8.0, 1.0);
    if (size.height() > limit)
        size = QSizeF(size.width() * limit / size.height(), limit);
    return size;
}

void SelectionActionButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    // Low buttons get fully round ends: a height of 12 gives a radius of 6, while from 16 upwards
    // the radius stays at 8.
    const double radius = std::min(bounds.height() * 0.5, maximumCornerRadius);
    QPainterPath shape;
    shape.addRoundedRect(bounds, radius, radius);
    // The layer under the drawn fill carries the base colour too, so the normal state shows
    // the two translucent layers compounded; the states change only the drawn fill.
    painter.fillPath(shape, m_selectionBackgroundColor);
    // With a base alpha of 0.5 the two fills together cover 0.5 + 0.5 × 0.5 = 0.75 of what lies
    // behind.
    painter.fillPath(shape, currentFillColor());

    QColor titleColor = Qt::white;
    titleColor.setAlphaF(isEnabled() ? 1.0f : 0.55f);
    QColor shortcutColor = titleColor;
    shortcutColor.setAlphaF(titleColor.alphaF() * 0.82f);

    const QString title = text();
    const QFont shortcutFont = semibold(11);
    const QSizeF titleSize = measured(title, font());
    const QSizeF shortcutSize = measured(m_shortcutSymbol, shortcutFont);
    const QSizeF iconSize = measuredIconSize();
    const bool hasIcon = iconSize.width() > 0 && iconSize.height() > 0;
    // A gap counts only when there is something on both sides of it, so an icon on its own stays
    // exactly centred.
    const double gap1 = hasIcon && !title.isEmpty() ? iconGap : 0;
    const double gap2 = !title.isEmpty() && !m_shortcutSymbol.isEmpty() ? shortcutGap : 0;
    const double total = iconSize.width() + gap1 + titleSize.width() + gap2 + shortcutSize.width();
    // The run is centred as one piece: icon 14, title 60 and shortcut 10 make 14 + 7 + 60 + 10 +
    // 10 = 101, so it starts 50.5 left of the middle.
    double x = bounds.center().x() - total / 2;
    const double midY = bounds.center().y();

    if (hasIcon) {
        capture_icons::drawIcon(
            painter, m_iconName,
            QRectF(x, midY - iconSize.height() / 2, iconSize.width(), iconSize.height()),
            titleColor);
        x += iconSize.width() + gap1;
    }
    // The shortcut is drawn only beside a title, so an icon-only button is finished here.
    if (title.isEmpty())
        return;
    painter.setFont(font());
    painter.setPen(titleColor);
    painter.drawText(
        QRectF(x, midY - titleSize.height() / 2, titleSize.width(), titleSize.height()),
        Qt::AlignLeft | Qt::AlignVCenter, title);
    if (!m_shortcutSymbol.isEmpty()) {
        painter.setFont(shortcutFont);
        painter.setPen(shortcutColor);
        painter.drawText(QRectF(x + titleSize.width() + gap2, midY - shortcutSize.height() / 2,
                                shortcutSize.width(), shortcutSize.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, m_shortcutSymbol);
    }
}

void SelectionActionButton::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    if (isEnabled()) {
        m_isHovering = true;
        update();
    }
}

void SelectionActionButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    m_isHovering = false;
    update();
}

void SelectionActionButton::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        // `currentFillColor` looks at the hover flag without asking whether the button is enabled,
        // so a flag left set would keep a disabled button lightened.
        if (!isEnabled())
            m_isHovering = false;
        update();
    }
}

void SelectionActionButton::configureCapture(SelectionActionButton& button, double blackAlpha)
{
    button.setText(QStringLiteral("CAPTURE"));
    button.setIconName(QStringLiteral("camera.fill"));
    button.setSelectionBackgroundColor(QColor::fromRgbF(0, 0, 0, float(blackAlpha)));
    button.setShortcutSymbol(QStringLiteral("\u21B5"));
}

void SelectionActionButton::configureRecord(SelectionActionButton& button)
{
    button.setText(QStringLiteral("RECORD"));
    button.setIconName(QStringLiteral("record.circle.fill"));
    button.setSelectionBackgroundColor(QColor::fromRgbF(1.0f, 0.23f, 0.19f, 0.9f));
    button.setShortcutSymbol(QStringLiteral("\u21E7\u21B5"));
}

// Text and shortcut are emptied explicitly, so a button that was configured as another kind before
// is left with the icon alone.
void SelectionActionButton::configureCancel(SelectionActionButton& button, double blackAlpha)
{
    button.setText(QString());
    button.setIconName(QStringLiteral("xmark"));
    button.setSelectionBackgroundColor(QColor::fromRgbF(0, 0, 0, float(blackAlpha)));
    button.setShortcutSymbol(QString());
}

} // namespace frambolt
