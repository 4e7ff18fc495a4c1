#pragma once

// A bubble in the top right corner of the screen: a confirmation ("Saved to Desktop") with a
// green check mark, or a warning ("Microphone disconnected") with an orange exclamation mark;
// one line unless the message is longer than the widest bubble,
// above all windows, taking neither focus nor mouse clicks. One bubble at a time: a toast
// shown while another is visible replaces its text and restarts its time.
//
// Thread contract: main thread only.

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QPropertyAnimation;
class QTimer;
class QWidget;

namespace frambolt {

// The mark beside a toast's message.
enum class ToastMark { confirmation, warning };

// The toasts' bubble. The application makes one and hands it to whatever shows toasts: the
// model's toast service, the editor windows, the file manager commands.
//
// Thread contract: main thread only.
class ToastService : public QObject {
    Q_OBJECT
public:
    explicit ToastService(QObject* parent = nullptr);
    ~ToastService() override;

    // Shows `message` for `duration` seconds (every caller passes 1.6), fading in and out
    // over 0.12 s.
    void show(const QString& message, double duration, ToastMark mark = ToastMark::confirmation);

    // The bubble window (created on first use, reused afterwards), its message, and whether
    // it is on screen.
    QWidget* panel() const;
    QString message() const;
    ToastMark mark() const;
    bool isShowing() const;

private:
    void position();
    void hide();

    std::unique_ptr<QWidget> m_panel;
    QTimer* m_hideTimer = nullptr;
    QPointer<QPropertyAnimation> m_fade;
};

} // namespace frambolt
