#pragma once

#include "capture/hud/recording_hud_layout.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>

namespace frambolt {

// One control of the HUD's strip: icon and title on a rounded fill, no platform chrome.
class RecordingHUDControlButton : public QAbstractButton {
    Q_OBJECT
public:
    RecordingHUDControlButton(const QColor& fill, QWidget* parent);
    void setIconName(const QString& name);
    QString iconName() const { return m_iconName; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_fill;
    QString m_iconName;
};

// The HUD's control strip: PAUSE (RESUME while paused) and STOP side by side, 220 × 24. It
// takes clicks but never the focus, so using it leaves the recorded application in front.
//
// Thread contract: main thread only.
class RecordingHUDControls : public QWidget {
    Q_OBJECT
public:
    RecordingHUDControls(const QRect& globalFrame, std::function<void()> onStop,
                         std::function<void()> onTogglePause);

    void setState(const RecordingHUDStopButtonState& state);
    RecordingHUDControlButton& pauseButton() const { return *m_pause; }
    RecordingHUDControlButton& stopButton() const { return *m_stop; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    RecordingHUDControlButton* m_pause;
    RecordingHUDControlButton* m_stop;
};

} // namespace frambolt
