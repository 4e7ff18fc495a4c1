#pragma once

#include "app/capture_overlay_panel_manager.h"

#include <QPointer>
#include <QWidget>

class QMenu;

namespace frambolt {

// Stands in for the floating recording bar until the capture interface provides it: a small
// frameless bar at the top centre of the primary screen (object name "frambolt.recordingBar")
// saying that Frambolt is ready, with the application menu behind its "Menu" button.
//
// Thread contract: main thread only.
class RecordingBarPlaceholder final : public CaptureOverlayPanelManager {
public:
    // `menu` is the application menu; it must outlive the bar.
    explicit RecordingBarPlaceholder(QMenu* menu);
    ~RecordingBarPlaceholder() override;

    void show(AppModel& model) override;
    void hide() override;
    bool isVisible() const override;
    QWidget* panel() const { return m_panel; }

private:
    QMenu* m_menu;
    QPointer<QWidget> m_panel;
};

} // namespace frambolt
