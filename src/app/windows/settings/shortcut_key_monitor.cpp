#include "app/windows/settings/shortcut_key_monitor.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace frambolt {

namespace {

// The key's character without modifiers for keys off the PC positions: letters, digits and
// the grave accent as Qt names them.
QString unmodifiedText(const QKeyEvent& event)
{
    const int key = event.key();
    if (key == Qt::Key_Escape)
        return QStringLiteral("\x1b");
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9) ||
        key == Qt::Key_QuoteLeft)
        return QString(QChar(key)).toLower();
    return {};
}

} // namespace

ShortcutKeyMonitor::ShortcutKeyMonitor(QWidget& window, Captured onCaptured,
                                       std::function<void()> onCancel, QObject* parent)
    : QObject(parent), m_window(&window), m_onCaptured(std::move(onCaptured)),
      m_onCancel(std::move(onCancel))
{
    qApp->installEventFilter(this);
}

ShortcutKeyMonitor::~ShortcutKeyMonitor()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool ShortcutKeyMonitor::belongsToWindow(QObject* object) const
{
    if (!m_window)
        return false;
    if (object->isWidgetType())
        return static_cast<QWidget*>(object)->window() == m_window;
    if (object->isWindowType())
        return object == m_window->windowHandle();
    return false;
}

bool ShortcutKeyMonitor::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == m_window && (type == QEvent::Hide || type == QEvent::WindowDeactivate)) {
        // The callback may delete this monitor; it runs after the event is delivered.
        QTimer::singleShot(0, this, [this] {
            // A copy: the callback may delete this monitor.
            if (const auto cancel = m_onCancel)
                cancel();
        });
        return false;
    }
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride && type != QEvent::KeyRelease)
        return false;
    if (!watched->isWidgetType() || !belongsToWindow(watched))
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (type == QEvent::ShortcutOverride) {
        // Accepted, so no shortcut of the window sees the keys; the press follows.
        key->accept();
        return true;
    }
    if (type == QEvent::KeyRelease || key->isAutoRepeat())
        return true;
    settings::RecorderKeyPress press;
    press.x11Keycode = key->nativeScanCode();
    press.text = unmodifiedText(*key);
    const Qt::KeyboardModifiers modifiers = key->modifiers();
    press.ctrl = modifiers.testFlag(Qt::ControlModifier);
    press.shift = modifiers.testFlag(Qt::ShiftModifier);
    press.alt = modifiers.testFlag(Qt::AltModifier);
    press.super = modifiers.testFlag(Qt::MetaModifier);
    const settings::RecorderOutcome outcome = settings::recorderOutcome(press);
    switch (outcome.kind) {
    case settings::RecorderOutcome::Kind::cancel:
        QTimer::singleShot(0, this, [this] {
            // A copy: the callback may delete this monitor.
            if (const auto cancel = m_onCancel)
                cancel();
        });
        break;
    case settings::RecorderOutcome::Kind::capture:
        QTimer::singleShot(0, this, [this, outcome] {
            if (const auto captured = m_onCaptured)
                captured(outcome.key, outcome.modifiersRaw);
        });
        break;
    case settings::RecorderOutcome::Kind::ignore: break;
    }
    return true;
}

} // namespace frambolt
