#pragma once

// The recording HUD as the recording flow calls it, with an inert default that remembers what
// it was asked to show and can press its controls as a click would.
//
// Thread contract: main thread.

#include "app/model/services/app_service.h"
#include "capture/capture_options.h"

#include <QRectF>
#include <QString>

#include <functional>
#include <optional>
#include <vector>
#include <utility>

namespace frambolt {

// The recording HUD: the frame around the recorded area and the PAUSE / STOP strip.
class RecordingSelectionHUD : public AppService {
public:
    QString name() const override { return QStringLiteral("RecordingSelectionHUDService"); }
    bool isInert() const override { return true; }
    virtual void present(std::optional<QRectF> hudFrameOnScreen, CaptureMode mode,
                         AspectRatioPreset ratioPreset, std::function<void()> onStop,
                         std::function<void()> onTogglePause)
    {
        Q_UNUSED(mode);
        Q_UNUSED(ratioPreset);
        presentedFrame = hudFrameOnScreen;
        m_onStop = std::move(onStop);
        m_onTogglePause = std::move(onTogglePause);
        ++presentations;
    }
    virtual void dismiss() { ++dismissals; }
    // After a successful pause (true) or resume (false).
    virtual void setPaused(bool paused) { isPaused = paused; }
    // Says something about the running recording ("Microphone disconnected") until the HUD
    // is dismissed; false when the HUD shows no panel to say it on.
    virtual bool showNotice(const QString& text)
    {
        notices.push_back(text);
        return showsNotices;
    }
    // Presses the strip's controls as a click would.
    void pressStop() const
    {
        if (m_onStop)
            m_onStop();
    }
    void pressTogglePause() const
    {
        if (m_onTogglePause)
            m_onTogglePause();
    }
    bool showsNotices = true; // what showNotice answers
    int presentations = 0;
    int dismissals = 0;
    bool isPaused = false;
    std::optional<QRectF> presentedFrame;
    std::vector<QString> notices;

protected:
    std::function<void()> m_onStop;
    std::function<void()> m_onTogglePause;
};

} // namespace frambolt
