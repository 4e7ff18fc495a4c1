#pragma once

#include "app/windows/main_window/startup_parts.h"

#include <QObject>

#include <functional>

namespace frambolt {

class CaptureOverlayPanelManager;

// What the user sees first: once per process, the start-up task opens the permission guide,
// shows the recording bar or presents the sign-in gate, after the first settled
// authentication state. While that state has not settled nothing is shown, and the menus
// keep working (the task waits without blocking the event loop).
//
// Thread contract: main thread only.
class ApplicationStartup : public QObject {
    Q_OBJECT
public:
    enum class Outcome { pending, permissionGuide, recordingBar, signInGate };

    // The parts and the overlay manager outlive this object.
    ApplicationStartup(const StartupParts& parts, CaptureOverlayPanelManager& overlay,
                       QObject* parent = nullptr);

    // The first call runs `beforeTask` (wiring that belongs to start-up) and starts the task
    // on the next turn of the event loop; later calls do nothing.
    void performStartupIfNeeded(const std::function<void()>& beforeTask = {});
    bool hasCompletedStartup() const { return m_hasCompletedStartup; }
    Outcome outcome() const { return m_outcome; }

signals:
    void decided(ApplicationStartup::Outcome outcome);

private:
    void runStartupTask();
    void decide();
    void finish(Outcome outcome);

    StartupParts m_parts;
    CaptureOverlayPanelManager& m_overlay;
    bool m_hasCompletedStartup = false;
    Outcome m_outcome = Outcome::pending;
};

} // namespace frambolt
