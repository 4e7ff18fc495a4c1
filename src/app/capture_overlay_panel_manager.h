#pragma once

namespace frambolt {

class AppModel;

// Owner of the floating recording bar: one per process, created by the application and
// handed to whoever shows the bar (start-up, the main window, a finished sign-in).
//
// Thread contract: main thread only.
class CaptureOverlayPanelManager {
public:
    virtual ~CaptureOverlayPanelManager() = default;
    // Shows the recording bar for the model.
    virtual void show(AppModel& model) = 0;
    // Orders the bar out; it can be shown again.
    virtual void hide() = 0;
    virtual bool isVisible() const = 0;
};

} // namespace frambolt
