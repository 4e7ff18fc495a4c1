#pragma once

#include "app/windows/settings/settings_rules.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace frambolt {

// Watches the key presses of one window while a shortcut row records. Every key press of
// that window is swallowed: Escape calls `onCancel`, a supported key with a modifier calls
// `onCaptured`, anything else is ignored. Key presses of the application's other windows
// pass untouched. Hiding the window or its losing the activation calls `onCancel` too.
//
// Thread contract: main thread only. Installed on the application while it exists.
class ShortcutKeyMonitor : public QObject {
    Q_OBJECT
public:
    using Captured = std::function<void(const QString& key, int modifiersRaw)>;

    ShortcutKeyMonitor(QWidget& window, Captured onCaptured, std::function<void()> onCancel,
                       QObject* parent = nullptr);
    ~ShortcutKeyMonitor() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool belongsToWindow(QObject* object) const;

    QPointer<QWidget> m_window;
    Captured m_onCaptured;
    std::function<void()> m_onCancel;
};

} // namespace frambolt
