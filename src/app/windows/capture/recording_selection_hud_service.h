#pragma once

#include "capture/capture_options.h"
#include "capture/hud/recording_hud_layout.h"

#include <QObject>
#include <QRectF>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QScreen;

namespace frambolt {

class RecordingHUDControls;
class RecordingHUDOverlay;

// The heads-up display of a running recording: the frame and badges around a recorded window
// or region, and the PAUSE / STOP strip. X11 cannot keep a window out of a screen grab, so the
// HUD keeps out of the recorded area instead: the frame lies outside it, the row goes below
// it (above when there is no room, else onto another screen), and a display recording shows
// its strip only on another screen (with one screen the tray menu, the global shortcut and
// Escape stop it). On a Wayland desktop Escape pressed elsewhere never reaches Frambolt, so a
// display recording on one screen shows its strip at the top of that screen, recorded with it.
//
// Thread contract: main thread only.
class RecordingSelectionHUDService : public QObject {
    Q_OBJECT
public:
    // Whether a compositing manager runs (translucency and dimming); null: ask the X server.
    explicit RecordingSelectionHUDService(std::function<bool()> hasCompositingManager = {},
                                          QObject* parent = nullptr);
    ~RecordingSelectionHUDService() override;

    // Shows the HUD for a started recording around `hudFrameOnScreen` (screen space); no
    // frame, a frame under 4 × 4 or no screen shows nothing.
    void show(std::optional<QRectF> hudFrameOnScreen, CaptureMode mode,
              AspectRatioPreset ratioPreset, std::function<void()> onStop,
              std::function<void()> onTogglePause);
    // Hides and closes both panels; safe at any time.
    void dismiss();

    // Whether Escape stops a recording wherever it is pressed (a key grab of the X server),
    // as on an X11 desktop; not on a Wayland one. Set from the session at construction.
    void setGlobalStopKey(bool global) { m_globalStopKey = global; }

    const RecordingHUDStopButtonState& stopButtonState() const { return m_state; }
    void setReadyToStop();
    // After a successful pause (true) or resume (false).
    void setPaused(bool paused);
    // Shows `text` beside the strip ("Microphone disconnected") until the HUD is dismissed;
    // false when no strip is shown to put it beside.
    bool showNotice(const QString& text);

    // The first screen containing the centre of a screen-space rect, else the primary one.
    static QScreen* screen(const QRectF& rectOnScreen);

    RecordingHUDOverlay* overlayPanel() const { return m_overlayPanel.get(); }
    RecordingHUDControls* stopPanel() const { return m_stopPanel.get(); }
    QLabel* noticePanel() const { return m_noticePanel.get(); }

signals:
    void stateChanged();

private:
    void publish();

    std::function<bool()> m_hasCompositingManager;
    std::unique_ptr<RecordingHUDOverlay> m_overlayPanel;
    std::unique_ptr<RecordingHUDControls> m_stopPanel;
    std::unique_ptr<QLabel> m_noticePanel;
    RecordingHUDStopButtonState m_state;
    bool m_globalStopKey = true;
};

} // namespace frambolt
