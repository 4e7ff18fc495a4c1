#pragma once

#include <QImage>
#include <QPixmap>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QScreen>
#include <QWidget>

#include <memory>

namespace frambolt {

// A picker's full-screen overlay on one screen: a frameless override-redirect window that
// paints a frozen grab of the screen (so dimming needs no compositing manager) and holds
// the keyboard, and optionally the pointer, while it is shown. The grabs are released when
// it hides and when it is destroyed, so a picker that ends in any way gives the input back.
//
// Subclasses work in the screen's local y-up space and convert with upPoint()/downRect().
// Thread contract: main thread only.
class PickerOverlay : public QWidget {
    Q_OBJECT
public:
    // `backdrop`, when given, is painted in place of a grab of the screen: on a Wayland desktop
    // an X client's grab sees only the other X clients, so the desktop's own still is shown.
    explicit PickerOverlay(QScreen* screen, QWidget* parent = nullptr, const QImage& backdrop = {});
    ~PickerOverlay() override;

    QScreen* overlayScreen() const { return m_screen; }
    // Shows the overlay above everything and grabs the keyboard (and the pointer when asked).
    void showAndGrab(bool grabPointer);
    void releaseGrabs();
    // Takes the grabs again after a popup (a menu) took them over.
    void regrab();
    bool holdsKeyboard() const { return m_holdsKeyboard; }

    // Between the widget's own y-down points and the screen's local y-up points.
    QPointF upPoint(QPointF widgetPoint) const;
    QRectF downRect(const QRectF& upRect) const;
    QRectF upBounds() const { return QRectF(0, 0, width(), height()); }

protected:
    // The frozen screen, dimmed with black at `dimAlpha`, with `clear` (y-up) undimmed.
    void paintFrozenScreen(QPainter& painter, double dimAlpha, const QRectF& clear = {}) const;
    void hideEvent(QHideEvent* event) override;

private:
    void tryGrab();

    QPointer<QScreen> m_screen;
    QPixmap m_frozen;
    bool m_wantsPointer = false;
    bool m_holdsKeyboard = false;
    bool m_holdsPointer = false;
    int m_grabAttempts = 0;
};

// Hides a window and deletes it once control is back in the event loop: a picker or HUD often
// ends from inside one of its own event handlers.
template <typename Window>
void closeLater(std::unique_ptr<Window>& window)
{
    if (!window)
        return;
    window->hide();
    window.release()->deleteLater();
}

} // namespace frambolt
