/*
 * Draws and sizes the buttons of the recording bar, with one class whose kind selects the width,
 * the click area and the look. Setters store state and ask for a repaint, and paintEvent() draws
 * from that state. The source kind also carries a level meter, which is repainted by itself and
 * only when its dots would look different. For that, the level last painted is kept apart from the
 * level last set, and meterArea() gives the same strip to the update request, the dot count and
 * the painting.
 */
#include "app/windows/capture/recording_bar_controls.h"

#include "app/windows/capture/capture_icons.h"

#include "editor/ui/editor_palette.h"

#include <QEnterEvent>
#include <QResizeEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace frambolt {

using namespace recording_bar;

namespace {

constexpr double kControlHeight = kBarHeight - 2 * kVerticalInset; // 52

QFont barFont(double pointSize, QFont::Weight weight)
{
    QFont font;
    // Pixel sizes are whole numbers, so 11.5 becomes 12 and 9.5 becomes 10. sizeHint() measures
    // with the same rounded font that paintEvent() draws with.
    font.setPixelSize(int(std::lround(pointSize)));
    font.setWeight(weight);
    return font;
}

void drawIconCentred(QPainter& painter, const QString& name, const QRectF& box, const QColor& tint)
{
    QSizeF size = capture_icons::iconSize(name);
    // An icon without a known size fills the box; otherwise it keeps its proportions, so a 20 x 10
    // icon in a 16 x 16 box is drawn 16 x 8.
    if (size.isEmpty())
        size = box.size();
    size.scale(box.size(), Qt::KeepAspectRatio);
    capture_icons::drawIcon(
        painter, name, QRectF(box.center() - QPointF(size.width(), size.height()) / 2, size), tint);
}

} // namespace

void paintLevelMeter(QPainter& painter, const QRectF& area, double level, MeterStyle style)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(editor_palette::white(0.08));
    painter.drawRoundedRect(area, area.height() / 2, area.height() / 2);
    const int count = meterDotCount(area.width());
    const double dot = 2.2;
    double x = area.left() + 2;
    const double y = area.center().y() - dot / 2;
    // Dots start 4.2 apart, and one that would cross the right end is left out. A strip 48 wide
    // has room for at most 11: the eleventh ends at 46.2, a twelfth would end at 50.4. The 0.01
    // absorbs the rounding that builds up in x.
    for (int i = 0; i < count && x + dot <= area.right() + 0.01; ++i, x += dot + 2) {
        QColor color = style == MeterStyle::cameraStatus ? QColor(52, 199, 89) : QColor(Qt::white);
        color.setAlphaF(float(meterDotOpacity(level, i, count, style)));
        painter.setBrush(color);
        painter.drawEllipse(QRectF(x, y, dot, dot));
    }
    painter.restore();
}

BarControl::BarControl(Kind kind, QString hoverID, BarHover& hover, QWidget* parent)
    : QAbstractButton(parent), m_kind(kind), m_hoverID(std::move(hoverID)), m_hover(hover)
{
    setObjectName(m_hoverID);
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::NoFocus);
    // Qt repaints the widget when the pointer enters or leaves it, which is why enterEvent() and
    // leaveEvent() ask for no update.
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void BarControl::setIconName(const QString& name)
{
    m_iconName = name;
    update();
}

void BarControl::setSubtitle(const QString& subtitle)
{
    m_subtitle = subtitle;
    update();
}

void BarControl::setActive(bool active)
{
    if (m_active != active) {
        m_active = active;
        update();
    }
}

void BarControl::setSourceOn(bool on)
{
    if (m_sourceOn != on) {
        m_sourceOn = on;
        // Turning a source on or off moves its icon and title, since the meter below them comes or
        // goes, so the whole control is repainted.
        updateGeometry();
        update();
    }
}

void BarControl::setMeter(double level, MeterStyle style)
{
    if (m_level == level && m_style == style)
        return;
    // The new level is stored even when no repaint follows, so that a repaint for another reason
    // draws the latest one.
    m_level = level;
    m_style = style;
    const QRectF meter = meterArea();
    // The comparison is with the level last painted, not the one last set. Otherwise a slow rise
    // in steps too small to show would never reach the screen.
    if (style == m_paintedStyle && !meterLooksDifferent(m_paintedLevel, level, meterDots(), style))
        return;
    m_paintedLevel = level;
    m_paintedStyle = style;
    // Only the meter's strip: the icon and the title stay as they were drawn.
    update(meter.toAlignedRect());
}

int BarControl::meterDots() const
{
    return meterDotCount(meterArea().width());
}

void BarControl::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    // The signal is sent when the number of dots changes, not at each resize.
    if (const int dots = meterDots(); dots != m_announcedMeterDots) {
        m_announcedMeterDots = dots;
        emit meterDotsChanged();
    }
}

QRectF BarControl::meterArea() const
{
    const double contentHeight = 16 + 4 + 6;
    // The content is a row of 16, a gap of 4 and a meter of 6, centred in the height. At a height
    // of 52 the row starts at 13 and the meter fills 33 to 39. paintEvent() repeats these numbers,
    // so change both together.
    const double top = (height() - contentHeight) / 2;
    // A control narrower than its two margins of 8 gets an empty strip, not a negative width.
    return QRectF(8, top + 20, std::max(width() - 16, 0), 6);
}

QSize BarControl::sizeHint() const
{
    switch (m_kind) {
    case Kind::close: return {24, int(kControlHeight)};
    case Kind::mode: return {56, int(kControlHeight)};
    case Kind::options:
    case Kind::menu: return {32, int(kControlHeight)};
    case Kind::open: {
        const QFontMetricsF metrics(barFont(11.5, QFont::Medium));
        // Margin 9, icon 16, gap 6, the title, margin 9: a title 60 wide gives 100. paintEvent()
        // starts the title at 31, the sum of the first three.
        return {int(std::ceil(9 + 16 + 6 + metrics.horizontalAdvance(text()) + 9)),
                int(kControlHeight)};
    }
    case Kind::source: break;
    }
    const QFontMetricsF metrics(barFont(11.5, QFont::Normal));
    // The title counts for at most 96 and the control is at least 64 wide. A title of 40 gives 78,
    // one of 200 gives 134, and one of 10 gives 64 instead of 48.
    const double width = 8 + 16 + 6 + std::min(metrics.horizontalAdvance(text()), 96.0) + 8;
    return {int(std::ceil(std::max(width, 64.0))), int(kControlHeight)};
}

bool BarControl::hitButton(const QPoint& pos) const
{
    // These kinds are drawn as circles in a taller box, so a click counts within the circle alone.
    // In a close button of 24 x 52, a point 20 above the centre is inside the box but outside the
    // radius of 12.
    if (m_kind == Kind::close || m_kind == Kind::options || m_kind == Kind::menu) {
        const QPointF centre = QRectF(rect()).center();
        const double radius = (m_kind == Kind::close ? 24 : 32) / 2.0;
        return QLineF(centre, pos).length() <= radius;
    }
    return rect().contains(pos);
}

void BarControl::enterEvent(QEnterEvent* event)
{
    // The shared hover state changes before the signal goes out, so a listener that reads it finds
    // the new value.
    m_hover.enter(m_hoverID);
    emit hoverChanged();
    QAbstractButton::enterEvent(event);
}

void BarControl::leaveEvent(QEvent* event)
{
    m_hover.leave(m_hoverID);
    emit hoverChanged();
    QAbstractButton::leaveEvent(event);
}

void BarControl::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // A disabled control gets no highlight under the pointer.
    const bool hovered = isHovered() && isEnabled();
    const QRectF box = rect();
    switch (m_kind) {
    case Kind::close: {
        const QRectF circle(box.center() - QPointF(12, 12), QSizeF(24, 24));
        QColor fill = m_active ? QColor(255, 59, 48) : QColor(Qt::white);
        // The active state changes the tint to red and makes it stronger; hovering raises the
        // opacity by 0.10 in either state.
        fill.setAlphaF(m_active ? (hovered ? 0.34f : 0.24f) : (hovered ? 0.24f : 0.14f));
        painter.setBrush(fill);
        painter.drawEllipse(circle);
        drawIconCentred(painter, QStringLiteral("xmark"),
                        QRectF(circle.center() - QPointF(5, 5), QSizeF(10, 10)),
                        editor_palette::white(0.86));
        return;
    }
    case Kind::options:
    case Kind::menu: {
        const QRectF circle(box.center() - QPointF(16, 16), QSizeF(32, 32));
        if (hovered) {
            painter.setBrush(editor_palette::white(0.10));
            painter.drawEllipse(circle);
        }
        drawIconCentred(painter,
                        m_kind == Kind::options ? QStringLiteral("gearshape")
                                                : QStringLiteral("line.3.horizontal"),
                        QRectF(circle.center() - QPointF(8, 8), QSizeF(16, 16)),
                        editor_palette::white(0.72));
        return;
    }
    case Kind::mode: {
        // The opacity stays set for the rest of this paint, so the icon and the title fade
        // together.
        if (!isEnabled())
            painter.setOpacity(0.4); // a mode this desktop cannot record
        if (hovered) {
            painter.setBrush(editor_palette::white(0.10));
            painter.drawRoundedRect(box, kControlCornerRadius, kControlCornerRadius);
        }
        const QColor ink = editor_palette::white(hovered ? 0.95 : 0.72);
        // An icon name without a known size falls back to a plain square, so the mode is not left
        // without a picture.
        const QString icon =
            capture_icons::iconSize(m_iconName).isEmpty() ? QStringLiteral("square") : m_iconName;
        drawIconCentred(painter, icon, QRectF(box.center().x() - 9, 9, 18, 14), ink);
        painter.setPen(ink);
        painter.setFont(barFont(9.5, QFont::Medium));
        painter.drawText(QRectF(0, 27, box.width(), 12), Qt::AlignHCenter | Qt::AlignTop, text());
        if (hovered) {
            painter.setPen(editor_palette::white(0.58));
            painter.setFont(barFont(8, QFont::Normal));
            // The subtitle runs from 39 to 50, right below the title, which ends at 39. It is cut
            // in the middle if too wide, so its start and its end stay readable.
            const QRectF line(0, kControlHeight - 15 + 2, box.width(), 11);
            painter.drawText(
                line, Qt::AlignHCenter | Qt::AlignTop,
                painter.fontMetrics().elidedText(m_subtitle, Qt::ElideMiddle, int(box.width())));
        }
        return;
    }
    case Kind::open: {
        if (hovered) {
            painter.setBrush(editor_palette::white(0.10));
            painter.drawRoundedRect(QRectF(0, (box.height() - 32) / 2, box.width(), 32),
                                    kControlCornerRadius, kControlCornerRadius);
        }
        const QColor ink = editor_palette::white(0.72);
        drawIconCentred(painter, QStringLiteral("arrow.up.forward.circle"),
                        QRectF(9, box.center().y() - 8, 16, 16), ink);
        painter.setPen(ink);
        painter.setFont(barFont(11.5, QFont::Medium));
        painter.drawText(QRectF(31, 0, box.width() - 31, box.height()), Qt::AlignVCenter, text());
        return;
    }
    case Kind::source: break;
    }
    if (hovered) {
        painter.setBrush(editor_palette::white(0.10));
        painter.drawRoundedRect(box, kControlCornerRadius, kControlCornerRadius);
    }
    const QColor ink = editor_palette::white(m_sourceOn ? 0.9 : 0.55);
    // Without a meter the row alone is centred, starting at 18 instead of 13 in a control 52 high.
    const double contentHeight = m_sourceOn ? 16 + 4 + 6 : 16;
    const double top = (box.height() - contentHeight) / 2;
    // A meter's repaint asks for its strip alone; the icon and the title are left out of it.
    const QRectF row(0, top, box.width(), 16);
    // With the source on, the row ends at 29 and the meter starts at 33, so a repaint of the strip
    // skips the icon and the text layout.
    if (event->rect().intersects(row.toAlignedRect())) {
        drawIconCentred(painter, m_iconName, QRectF(8, top + 1, 16, 14), ink);
        painter.setPen(ink);
        painter.setFont(barFont(11.5, QFont::Normal));
        // What the margins, the icon and the gap leave is the title's: 96 in a control of 134, the
        // cap used by sizeHint(). A longer title is cut at its end.
        const QRectF titleBox(8 + 16 + 6, top, box.width() - 8 - 16 - 6 - 8, 16);
        painter.drawText(
            titleBox, Qt::AlignVCenter | Qt::AlignLeft,
            painter.fontMetrics().elidedText(text(), Qt::ElideRight, int(titleBox.width())));
    }
    if (m_sourceOn)
        paintLevelMeter(painter, meterArea(), m_level, m_style);
    // Repaints that setMeter() did not ask for, such as one for hovering, also record the level
    // here, so its next comparison starts from what was drawn.
    m_paintedLevel = m_level;
    m_paintedStyle = m_style;
}

} // namespace frambolt
