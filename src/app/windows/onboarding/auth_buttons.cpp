/*
 * Sizes and paints the two sign-in buttons from the look their base class is easing. Each
 * targetLook() passes the widget's state to a look function, the base eases towards the result,
 * and paintEvent() turns its scale and opacities into a rounded body, an outline and a label.
 * Colours, mark and base opacity are held here and combined with the look only while painting. The
 * size hints and the painting measure text with the same fonts, so a font change has to reach
 * both.
 */
#include "app/windows/onboarding/auth_buttons.h"

#include "app/windows/onboarding/onboarding_colors.h"
#include "core/main_thread_check.h"

#include <QPainter>
#include <QPainterPath>

namespace frambolt {

namespace {

using onboarding::fadedBy;

QFont buttonFont(QFont base, int pixelSize, QFont::Weight weight)
{
    // A pixel size replaces the point size of the font passed in; the copy leaves the caller's
    // font as it was.
    base.setPixelSize(pixelSize);
    base.setWeight(weight);
    return base;
}

// Scales the painter about the centre of `area`.
void scaleAbout(QPainter& p, const QRectF& area, double scale)
{
    // The painter applies the last transform first: a point moves to the origin, is scaled, then
    // moves back. With the centre at x = 50 and a scale of 1.02, x = 100 lands at 101 and 50 stays
    // put.
    p.translate(area.center());
    p.scale(scale, scale);
    p.translate(-area.center());
}

} // namespace

AuthPrimaryButton::AuthPrimaryButton(QColor fill, QColor foreground, QWidget* parent)
    : AnimatedLookButton(140, parent), m_fill(fill), m_foreground(foreground)
{
    setFont(buttonFont(font(), 15, QFont::Medium));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void AuthPrimaryButton::setFill(QColor fill)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (fill == m_fill)
        return;
    // The fill is not part of the eased look, so a new colour shows at the next repaint without a
    // transition.
    m_fill = fill;
    update();
}

void AuthPrimaryButton::setLeadingMark(const QString& mark)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_mark = mark;
    // The mark is part of sizeHint(), so the layout has to ask for the size again.
    updateGeometry();
    update();
}

QSize AuthPrimaryButton::sizeHint() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    int width = QFontMetrics(font()).horizontalAdvance(text()) + 40;
    // The 12 is the gap paintEvent() leaves between mark and title. A title 80 wide with a mark 20
    // wide asks for 80 + 40 + 20 + 12 = 152.
    if (!m_mark.isEmpty())
        width += QFontMetrics(buttonFont(font(), 19, QFont::Bold)).horizontalAdvance(m_mark) + 12;
    return {width, 52};
}

QSize AuthPrimaryButton::minimumSizeHint() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // No minimum width, so a layout may make the button narrower than its title; without a mark,
    // the title is then elided.
    return {0, 52};
}

ButtonLook AuthPrimaryButton::targetLook() const
{
    return authPrimaryButtonLook(isEnabled(), isDown(), isHovered());
}

void AuthPrimaryButton::paintEvent(QPaintEvent*)
{
    const ButtonLook& look = this->look();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // One point of room around the body for the hover growth.
    const QRectF body = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    // Set before any drawing, so body, outline and label grow together.
    scaleAbout(p, body, look.scale);
    QPainterPath shape;
    shape.addRoundedRect(body, 16, 16);
    p.fillPath(shape, fadedBy(m_fill, look.fillOpacity));
    p.fillPath(shape, onboarding::white(look.washOpacity));
    p.setPen(QPen(onboarding::white(look.strokeOpacity), 1));
    p.drawPath(shape);

    const QColor label = fadedBy(m_foreground, look.labelOpacity);
    p.setPen(label);
    const QRectF content = body.adjusted(20, 0, -20, 0);
    if (m_mark.isEmpty()) {
        p.setFont(font());
        p.drawText(content, Qt::AlignCenter,
                   QFontMetrics(font()).elidedText(text(), Qt::ElideRight, int(content.width())));
        return;
    }
    const QFont markFont = buttonFont(font(), 19, QFont::Bold);
    const int markWidth = QFontMetrics(markFont).horizontalAdvance(m_mark);
    const int titleWidth = QFontMetrics(font()).horizontalAdvance(text());
    // Centres mark, gap and title as one group. With the centre at 200, a mark 20 wide and a title
    // 80 wide, left is 200 - 112 / 2 = 144: the mark takes 144 to 164 and the title 176 to 256.
    const double left = content.center().x() - (markWidth + 12 + titleWidth) / 2.0;
    p.setFont(markFont);
    p.drawText(QRectF(left, content.top(), markWidth, content.height()), Qt::AlignCenter, m_mark);
    p.setFont(font());
    p.drawText(QRectF(left + markWidth + 12, content.top(), titleWidth, content.height()),
               Qt::AlignCenter, text());
}

AuthInlineButton::AuthInlineButton(double baseForegroundOpacity, QWidget* parent)
    : AnimatedLookButton(120, parent), m_baseOpacity(baseForegroundOpacity)
{
    setFont(buttonFont(font(), 12, QFont::Normal));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize AuthInlineButton::sizeHint() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const QFontMetrics metrics(font());
    // A label measuring 60 by 15 gives 86 by 29, of which the pill painted at scale 1 takes 83 by
    // 26 after its 1.5 inset on each side.
    return {metrics.horizontalAdvance(text()) + 24 + 2, metrics.height() + 12 + 2};
}

ButtonLook AuthInlineButton::targetLook() const
{
    return authInlineButtonLook(m_baseOpacity, isEnabled(), isDown(), isHovered());
}

void AuthInlineButton::paintEvent(QPaintEvent*)
{
    const ButtonLook& look = this->look();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The outline is centred on the path and reaches 0.5 beyond it, so this inset leaves 1 point
    // free at scale 1.
    const QRectF pill = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    scaleAbout(p, pill, look.scale);
    QPainterPath shape;
    shape.addRoundedRect(pill, 10, 10);
    p.fillPath(shape, onboarding::white(look.fillOpacity));
    p.setPen(QPen(onboarding::white(look.strokeOpacity), 1));
    p.drawPath(shape);
    p.setPen(onboarding::white(look.labelOpacity));
    p.setFont(font());
    p.drawText(pill, Qt::AlignCenter, text());
}

} // namespace frambolt
