#pragma once

#include <functional>

namespace frambolt {

// Owner of the floating recording bar: one per process, created by the application and
// handed to whoever shows the bar (start-up, the main window, a finished sign-in).
//
// Thread contract: main thread only.
class CaptureOverlayPanelManager {
public:
    virtual ~CaptureOverlayPanelManager() = default;
    // Shows the recording bar.
    virtual void show() = 0;
    // Orders the bar out; it can be shown again.
    virtual void hide() = 0;
    virtual bool isVisible() const = 0;
    // Runs a capture selection with the bar out of the way: `action` calls its argument once
    // the selection has ended (cancelled, failed or handed to a capture); the manager decides
    // whether the bar comes back then. Without a bar of its own the action just runs.
    virtual void performHidingOverlayForSelection(std::function<void(std::function<void()>)> action)
    {
        action([] {});
    }
};

} // namespace frambolt
