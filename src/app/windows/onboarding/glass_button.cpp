/*
 * Paints a translucent rounded button by layering colours over whatever lies behind it. The style
 * gives the fixed colours, and the look eased by the base class gives the scale and the opacities
 * that change with the state. paintEvent() sets the scale first, then draws from the body up to
 * the label.
 */
#include "app/windows/onboarding/glass_button.h"

#include "app/flows/onboarding/button_looks.h"
#include "app/windows/onboarding/onboarding_colors.h"
#include "core/main_thread_check.h"

#include <QPainter>
#include <QPainterPath>

namespace frambolt {

namespace {

QFont labelFont(QFont base)
{
    base.setPixelSize(13);
    base.setWeight(QFont::DemiBold);
    return base;
}

using onboarding::fadedBy;

} // namespace

GlassButton::GlassButton(const QString& text, GlassButtonStyle style, QWidget* parent)
    : AnimatedLookButton(140, parent), m_style(style)
{
    setText(text);
    setFont(labelFont(font()));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize GlassButton::sizeHint() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const QFontMetrics metrics(font());
    // Short labels share a minimum width: a label 90 wide needs 130 and gets 148, while one 120
    // wide gets 160. The return adds 2 to either.
    const int width = std::max(148, metrics.horizontalAdvance(text()) + 40);
    return {width + 2, metrics.height() + 24 + 2}; // 1 point around for the hover growth
}

ButtonLook GlassButton::targetLook() const
{
    return glassButtonLook(isEnabled(), isDown(), isHovered());
}

void GlassButton::paintEvent(QPaintEvent*)
{
    const ButtonLook& look = this->look();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF body = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.translate(body.center());
    p.scale(look.scale, look.scale);
    p.translate(-body.center());
    QPainterPath shape;
    // The further half point keeps the outline's outer edge on the edge of body, as a pen 1 wide
    // is centred on its path.
    shape.addRoundedRect(body.adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    // The translucent dark material stands in for a live blur, which X11 does not offer.
    p.fillPath(shape, QColor::fromRgbF(0.12f, 0.12f, 0.14f, 0.35f));
    // The order matters, as each layer blends over the last: the tint colours the dark base, and
    // the white wash lightens both.
    p.fillPath(shape, fadedBy(m_style.fill, look.fillOpacity));
    p.fillPath(shape, QColor::fromRgbF(1, 1, 1, float(look.washOpacity)));
    p.setPen(QPen(m_style.stroke, 1));
    p.drawPath(shape);
    // Runs along the same path as the style's stroke, which shows through as far as strokeOpacity
    // stays below 1.
    p.setPen(QPen(QColor::fromRgbF(1, 1, 1, float(look.strokeOpacity)), 1));
    p.drawPath(shape);
    p.setPen(fadedBy(m_style.foreground, look.labelOpacity));
    p.setFont(font());
    p.drawText(body, Qt::AlignCenter, text());
}

} // namespace frambolt
