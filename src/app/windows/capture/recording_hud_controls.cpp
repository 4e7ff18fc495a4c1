/*
 * Shows a small frameless window with two self-painted buttons, pause on the left and stop on the
 * right, for use during a recording. Clicks go out through the two callbacks given at
 * construction, and setState() is the way back in: it turns one state value into captions, icons
 * and enabled flags. The window decides nothing about the recording, so a click changes no caption
 * until a new state is set.
 */
#include "app/windows/capture/recording_hud_controls.h"

#include "app/windows/capture/capture_icons.h"
#include "core/main_thread_check.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace frambolt {
namespace {

constexpr int spacing = 8;

// Sized in pixels, so the text keeps its proportion to the fixed icon gap and corner radius
// whatever the desktop's font resolution is.
QFont controlFont()
{
    QFont font;
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.3);
    return font;
}

} // namespace

RecordingHUDControlButton::RecordingHUDControlButton(const QColor& fill, QWidget* parent)
    : QAbstractButton(parent), m_fill(fill)
{
    setFocusPolicy(Qt::NoFocus);
    setFont(controlFont());
}

// An empty name removes the icon, and the text is then centred alone. The repaint is requested
// here because the base class knows nothing of the icon.
void RecordingHUDControlButton::setIconName(const QString& name)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_iconName = name;
    update();
}

void RecordingHUDControlButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = m_fill;
    // Disabling halves the fill's own opacity, so the pause button goes from 0.72 to 0.36 and
    // keeps its colour.
    if (!isEnabled())
        fill.setAlphaF(fill.alphaF() * 0.5f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), 8, 8);

    const QColor ink = isEnabled() ? QColor(Qt::white) : QColor::fromRgbF(1, 1, 1, 0.5f);
    const QSizeF icon = m_iconName.isEmpty() ? QSizeF() : capture_icons::iconSize(m_iconName);
    const QFontMetricsF metrics(font());
    const double textWidth = metrics.horizontalAdvance(text());
    const double gap = icon.isEmpty() || text().isEmpty() ? 0 : 6;
    // Icon, gap and text are centred as one block. In a button 120 wide, a 12 wide icon, the gap
    // of 6 and a text of 40 start at (120 - 58) / 2 = 31, which puts the text at 49. The gap drops
    // to 0 when either part is absent.
    double x = (width() - icon.width() - gap - textWidth) / 2;
    if (!icon.isEmpty()) {
        capture_icons::drawIcon(
            painter, m_iconName,
            QRectF(x, (height() - icon.height()) / 2, icon.width(), icon.height()), ink);
        x += icon.width() + gap;
    }
    painter.setPen(ink);
    painter.drawText(QRectF(x, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter,
                     text());
}

RecordingHUDControls::RecordingHUDControls(const QRect& globalFrame, std::function<void()> onStop,
                                           std::function<void()> onTogglePause)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint |
                           Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      m_pause(new RecordingHUDControlButton(QColor::fromRgbF(0, 0, 0, 0.72f), this)),
      m_stop(new RecordingHUDControlButton(QColor::fromRgbF(1.0f, 0.23f, 0.19f, 0.9f), this))
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowTitle(QStringLiteral("Frambolt recording controls"));
    setGeometry(globalFrame);
    // Either callback may be empty; calling an empty std::function would throw. The lambdas keep
    // copies, so whatever the callbacks refer to must outlive this window.
    connect(m_pause, &QAbstractButton::clicked, this, [onTogglePause] {
        if (onTogglePause)
            onTogglePause();
    });
    connect(m_stop, &QAbstractButton::clicked, this, [onStop] {
        if (onStop)
            onStop();
    });
    // Gives both buttons their captions and enabled flags before the first real state arrives.
    setState(RecordingHUDStopButtonState{});
}

void RecordingHUDControls::setState(const RecordingHUDStopButtonState& state)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_pause->setText(state.pauseTitle());
    m_pause->setIconName(state.pauseIconName());
    m_pause->setEnabled(state.isPauseControlEnabled());
    m_stop->setText(state.label);
    m_stop->setIconName(state.showsStopIcon ? QStringLiteral("stop.fill") : QString());
    m_stop->setEnabled(state.isEnabled);
}

void RecordingHUDControls::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Integer division leaves an odd pixel to the gap: at a width of 201 each button gets 96, and
    // stop starts at 105, 9 pixels after pause ends. Placing stop from the right edge keeps it
    // flush there.
    const int half = (width() - spacing) / 2;
    m_pause->setGeometry(0, 0, half, height());
    m_stop->setGeometry(width() - half, 0, half, height());
    // Only the two buttons are part of the window, so no corner shows without a compositor.
    QPainterPath shape;
    // The radius has to equal the one used in the buttons' paintEvent(), or the mask would cut
    // into their corners or leave a rim around them.
    shape.addRoundedRect(QRectF(m_pause->geometry()), 8, 8);
    shape.addRoundedRect(QRectF(m_stop->geometry()), 8, 8);
    setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

} // namespace frambolt
