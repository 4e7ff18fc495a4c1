/*
 * Covers one screen with a frozen picture of it and holds the keyboard, and the pointer if asked,
 * until it is hidden or destroyed. showAndGrab() shows the window and starts tryGrab(), which
 * repeats itself on a timer until the wanted grabs are held or its tries run out. The flags for
 * what is wanted and what is held are shared by these steps and by releaseGrabs(), which resets
 * them.
 */
#include "app/windows/capture/picker_overlay.h"

#include "app/windows/capture/capture_screen_space.h"
#include "app/windows/capture/floating_window.h"
#include "core/main_thread_check.h"

#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace frambolt {

PickerOverlay::PickerOverlay(QScreen* screen, QWidget* parent, const QImage& backdrop)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint |
                          Qt::WindowStaysOnTopHint),
      m_screen(screen)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    if (screen) {
        // Taken before the overlay shows, so it holds what the user is pointing at.
        m_frozen = backdrop.isNull() ? screen->grabWindow(0) : QPixmap::fromImage(backdrop);
        setGeometry(screen->geometry());
    }
}

PickerOverlay::~PickerOverlay()
{
    // The hideEvent() override no longer runs once the QWidget destructor begins, so the grabs are
    // given back here.
    releaseGrabs();
}

void PickerOverlay::showAndGrab(bool grabPointer)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_wantsPointer = grabPointer;
    m_grabAttempts = 0;
    show();
    raise();
    keepFloatingAbove(*this);
    activateWindow();
    tryGrab();
}

void PickerOverlay::tryGrab()
{
    QWindow* window = windowHandle();
    // This also ends the retries: a timer that fires after the overlay was hidden stops here.
    if (!isVisible() || !window)
        return;
    // A grab already held is not asked for again, so a retry goes after the missing one alone.
    if (!m_holdsKeyboard)
        m_holdsKeyboard = window->setKeyboardGrabEnabled(true);
    if (m_wantsPointer && !m_holdsPointer)
        m_holdsPointer = window->setMouseGrabEnabled(true);
    const bool done = m_holdsKeyboard && (!m_wantsPointer || m_holdsPointer);
    // The server refuses a grab until the window is viewable, or while another client
    // holds one; keep asking for a moment.
    if (!done && ++m_grabAttempts < 100)
        QTimer::singleShot(20, this, [this] { tryGrab(); });
    if (m_holdsKeyboard)
        setFocus(Qt::OtherFocusReason);
}

void PickerOverlay::releaseGrabs()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (QWindow* window = windowHandle()) {
        if (m_holdsKeyboard)
            window->setKeyboardGrabEnabled(false);
        if (m_holdsPointer)
            window->setMouseGrabEnabled(false);
    }
    m_holdsKeyboard = false;
    m_holdsPointer = false;
    m_wantsPointer = false;
}

void PickerOverlay::regrab()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // releaseGrabs() clears the wish for the pointer, so it is saved and put back before the new
    // tries.
    const bool pointer = m_wantsPointer;
    releaseGrabs();
    m_wantsPointer = pointer;
    m_grabAttempts = 0;
    tryGrab();
}

void PickerOverlay::hideEvent(QHideEvent* event)
{
    releaseGrabs();
    QWidget::hideEvent(event);
}

QPointF PickerOverlay::upPoint(QPointF widgetPoint) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return capture_screen_space::flipped(widgetPoint, height());
}

QRectF PickerOverlay::downRect(const QRectF& upRect) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return capture_screen_space::flipped(upRect, height());
}

void PickerOverlay::paintFrozenScreen(QPainter& painter, double dimAlpha, const QRectF& clear) const
{
    if (!m_frozen.isNull())
        painter.drawPixmap(rect(), m_frozen);
    else
        painter.fillRect(rect(), Qt::black);
    QRegion dimmed(rect());
    // The clear area is rounded outwards to whole pixels, so its edges are not left partly dimmed:
    // 10.4 to 20.6 becomes 10 to 21.
    if (!clear.isEmpty())
        dimmed -= QRegion(downRect(clear).toAlignedRect());
    // The clip must not leak into what a subclass paints next with the same painter.
    painter.save();
    painter.setClipRegion(dimmed);
    painter.fillRect(rect(), QColor::fromRgbF(0, 0, 0, float(dimAlpha)));
    painter.restore();
}

} // namespace frambolt
