#pragma once

#include "capture/capture_options.h"
#include "core/aspect_ratio_preset.h"

#include <QRectF>
#include <QSizeF>
#include <QString>

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <vector>

// The recording heads-up display's layout and control state. Screen-local coordinates of one
// screen: origin at its bottom-left corner, y up. Pure, any thread.
namespace frambolt {

struct RecordingSelectionHUDLayout {
    struct Badge {
        QString text;
        QRectF frame;
        bool operator==(const Badge&) const = default;
    };

    QRectF selectionRect;      // the recorded area
    std::vector<Badge> badges; // display mode: none; window: "Window" and the size; region:
                               // the ratio preset and the size
    QRectF stopFrame;          // the 220 × 24 control strip

    // The row 8 below the area (display mode: centred, 18 below the screen's top), clamped
    // to the screen. `textWidth` measures a badge text in the badge font.
    static RecordingSelectionHUDLayout
    build(const QRectF& selectionRect, const QSizeF& bounds, CaptureMode mode,
          AspectRatioPreset ratioPreset, const std::function<double(const QString&)>& textWidth);

    // The badges and the strip together (null without either).
    QRectF rowRect() const;

    bool operator==(const RecordingSelectionHUDLayout&) const = default;
};

inline constexpr double recordingHUDStripWidth = 220;
inline constexpr double recordingHUDRowHeight = 24;

// Where the controls go so that they stay out of the recording, since X11 cannot keep a window
// out of a screen grab.
struct RecordingHUDPlacement {
    RecordingSelectionHUDLayout layout; // the row moved above the area when it had to be
    // The screen the strip lies on when not the recorded one (index into the other screens
    // handed in), with the strip's frame in that screen's local space.
    std::optional<std::size_t> stripScreen;
    QRectF stripFrameOnOtherScreen;
    bool showsStrip = true;  // false: no room anywhere outside the recording
    bool showsBadges = true; // false: the badges would cover the recorded area
};

// A display recording shows its control strip only on another screen: over the recorded display
// it would be recorded. With no other screen, Escape (and the tray menu, where there is one) is
// what stops it, where Escape reaches Frambolt wherever it is pressed (`globalStopKey`: an X11
// key grab). On a Wayland desktop a key reaches only the program whose window is active, so
// there the strip stays over the recorded display, recorded with it, as the one way to stop.
inline bool displayRecordingShowsStopStrip(std::size_t otherScreens, bool globalStopKey = true)
{
    return otherScreens > 0 || !globalStopKey;
}

// Window and region mode: the row below the area; when clamped over it, above it; when that
// overlaps too, the strip goes to another screen (top centre) and the badges are left out;
// with no other screen the strip stays where the layout put it. Display mode: the strip on
// another screen when there is one, else none, or without a global stop key the layout's strip
// at the top of the recorded display.
RecordingHUDPlacement placeRecordingHUD(const RecordingSelectionHUDLayout& layout,
                                        const QSizeF& bounds, CaptureMode mode,
                                        std::span<const QSizeF> otherScreens,
                                        bool globalStopKey = true);

// The control strip's observable state.
struct RecordingHUDStopButtonState {
    QString label = QStringLiteral("STOP");
    bool showsStopIcon = true;
    bool isEnabled = true;
    bool isPaused = false;
    bool isPauseEnabled = true;

    void setReadyToStop();
    QString pauseTitle() const
    {
        return isPaused ? QStringLiteral("RESUME") : QStringLiteral("PAUSE");
    }
    // Icon names of the pause control: "play.fill" while paused, else "pause.fill".
    QString pauseIconName() const;
    bool isPauseControlEnabled() const { return isEnabled && isPauseEnabled; }

    bool operator==(const RecordingHUDStopButtonState&) const = default;
};

} // namespace frambolt
