#pragma once

// A small window of Frambolt's while it waits for a Wayland desktop (its chooser, the start of
// the stream, a still): it says what it waits for and offers Cancel (Escape too), which ends
// the wait at once. It shows a moment after the wait starts, so that an answer that comes at
// once shows nothing, and goes when the wait ends.
//
// Thread contract: main thread only.

#include "capture/wayland/desktop_wait.h"

#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace frambolt {

class DesktopWaitWindow final : public QWidget {
    Q_OBJECT
public:
    // How long a wait goes unsaid.
    static constexpr int showAfterMs = 500;

    explicit DesktopWaitWindow(std::function<void()> cancel);

    // The step now waited for; none: the wait ended.
    void follow(std::optional<DesktopWaitStep> step);

    QPushButton& cancelButton() { return *m_cancelButton; }
    QString text() const;

private:
    std::function<void()> m_cancel;
    QLabel* m_label = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QTimer m_showSoon;
};

} // namespace frambolt
