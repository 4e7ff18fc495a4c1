/*
 * Shows a small window on top of others while the program waits for the desktop, but only if the
 * wait lasts longer than showAfterMs. follow() sets the text and starts a one-shot timer, whose
 * timeout places and shows the window; an empty step ends the wait.
 */
#include "app/windows/capture/desktop_wait_window.h"

#include "core/main_thread_check.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>

#include <utility>

namespace frambolt {

DesktopWaitWindow::DesktopWaitWindow(std::function<void()> cancel)
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint), m_cancel(std::move(cancel))
{
    setWindowTitle(QStringLiteral("Frambolt"));
    m_label = new QLabel(this);
    m_cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancelButton->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addLayout(buttons);
    // Shared by the button and Escape. The window is hidden before the callback runs.
    const auto cancelNow = [this] {
        hide();
        if (m_cancel)
            m_cancel();
    };
    connect(m_cancelButton, &QPushButton::clicked, this, cancelNow);
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
            cancelNow);
    m_showSoon.setSingleShot(true);
    m_showSoon.setInterval(showAfterMs);
    connect(&m_showSoon, &QTimer::timeout, this, [this] {
        // The size must be settled first, since width() is used for centring.
        adjustSize();
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            move(area.center().x() - width() / 2, area.top() + area.height() / 4);
        }
        show();
        raise();
        activateWindow();
    });
}

void DesktopWaitWindow::follow(std::optional<DesktopWaitStep> step)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Stopping the timer keeps a short wait from showing the window at all.
    if (!step) {
        m_showSoon.stop();
        hide();
        return;
    }
    m_label->setText(
        QStringLiteral("Waiting for the desktop… (%1)").arg(desktopWaitStepName(*step)));
    // A new step changes only the text; restarting a running timer would delay the window with
    // each step.
    if (!isVisible() && !m_showSoon.isActive())
        m_showSoon.start();
}

QString DesktopWaitWindow::text() const
{
    return m_label->text();
}

} // namespace frambolt
