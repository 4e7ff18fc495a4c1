#pragma once

// One frameless, translucent top-level window that is kept for the application's life and
// gets fresh content at each opening: the old content goes, the new one sizes the window.
// The window manager still closes and minimises it. Main thread only.

#include <QWidget>

namespace frambolt {

class AccountWindowHost : public QWidget {
    Q_OBJECT
public:
    explicit AccountWindowHost(const QString& title, QWidget* parent = nullptr);

    // Replaces the content (the host takes it), shows the window and brings it forward.
    void present(QWidget* content);
    QWidget* content() const { return m_content; }

private:
    QWidget* m_content = nullptr;
};

} // namespace frambolt
