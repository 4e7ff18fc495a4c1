#pragma once

// The rules of the floating recording bar, kept apart from its widgets: its size on a screen,
// where the bar and the camera bubble sit and how far they may be dragged, the dot meters,
// the close button's states, the texts of its controls and of the update banner.
//
// Thread contract: pure functions, any thread.

#include "app/model/state/app_model_state.h"
#include "capture/capture_options.h"
#include "capture/recording/recording_input_records.h"
#include "cloud/app_version.h"

#include <QPointF>
#include <QSizeF>
#include <QString>

#include <optional>

namespace frambolt {
struct ShortcutSettings;
}

namespace frambolt::recording_bar {

inline constexpr double kWidestBar = 720;
inline constexpr double kBarHeight = 64;
inline constexpr double kHorizontalInset = 10;
inline constexpr double kVerticalInset = 6;
inline constexpr double kControlCornerRadius = 9;
inline constexpr double kBarCornerRadius = 20;
inline constexpr double kCameraBubbleSize = 240;
inline constexpr double kCameraBubbleCornerRadius = 28;
inline constexpr double kBarBottomInset = 10;
inline constexpr double kCameraTrailingInset = 18;
inline constexpr double kCameraBottomSpacingFromBar = 14;
// Drags shorter than these (in points) move nothing, so clicks on controls stay clicks.
inline constexpr double kBarDragThreshold = 6;
inline constexpr double kBubbleDragThreshold = 3;

// The bar is 40 points narrower than the screen, at most 720 wide.
double barWidth(double screenWidth);

// The default centres in a layer of `layer` (the screen, y downwards): the bar centred near
// the bottom edge, the bubble at the right end just above it.
QPointF defaultBarCentre(QSizeF layer, QSizeF bar);
QPointF defaultCameraCentre(QSizeF layer, QSizeF bar);

// `offset` of an element of `size` around `centre` kept inside `layer`, per axis: first no
// further left/up than the edge, then no further right/down (that bound wins when the element
// is larger than the layer).
QPointF clampedOffset(QPointF offset, QSizeF size, QPointF centre, QSizeF layer);

// The bar's and the bubble's offsets from their default centres.
struct OverlayOffsets {
    QPointF bar;
    QPointF camera;
    bool operator==(const OverlayOffsets&) const = default;
};

// The bar's geometry on one screen.
struct BarLayer {
    QSizeF layer;
    QSizeF bar;
    QPointF barCentre() const { return defaultBarCentre(layer, bar); }
    QPointF cameraCentre() const { return defaultCameraCentre(layer, bar); }
    QSizeF bubble() const { return {kCameraBubbleSize, kCameraBubbleSize}; }
    OverlayOffsets clamped(const OverlayOffsets& offsets) const;
};

// The stored offsets as the bar first shows them on `layer`: clamped, not written back.
OverlayOffsets restoredOffsets(const CapturePreferences& stored, const BarLayer& layer);

// After the layer changed size: the offsets pulled back inside, and which of them moved (only
// those are written to the preferences).
struct ResizedOffsets {
    OverlayOffsets offsets;
    bool barMoved = false;
    bool cameraMoved = false;
};
ResizedOffsets offsetsAfterResize(const OverlayOffsets& current, const BarLayer& layer);

// The level meter: n = max(10, ⌊width / 5⌋) dots of 2.2 points; dot i lights at (i + 1) / n.
enum class MeterStyle { monochrome, cameraStatus };
int meterDotCount(double width);
// The opacity of dot `index` of `count` at `level` (clamped to 0…1). Monochrome dots fade in
// over one dot's span from 0.42 to 0.9 and rest at 0.18; camera-status dots are 0.9 or 0.16.
double meterDotOpacity(double level, int index, int count, MeterStyle style);
// Whether a meter of `count` dots drawn at `shown` would look different at `level`: some dot's
// opacity moves by at least 0.04 (a twelfth of a dot's fade), as lighting or darkening a dot
// always does. A microphone's level moves a little with every buffer; the meter is redrawn
// only for what the eye can tell apart.
bool meterLooksDifferent(double shown, double level, int count, MeterStyle style);

// The close button, by the recording flags, first match wins.
enum class CloseButtonState {
    finalizing, // stopping: disabled, "Finalizing recording"
    stop,       // recording: stops it, "Stop recording"
    cancel,     // selecting or preparing: cancels, "Cancel capture"
    hide,       // idle: hides the bar, "Hide overlay"
};
CloseButtonState closeButtonState(const RecordingState& state);
QString closeButtonToolTip(CloseButtonState state);
// Whether the button is drawn red (a capture is under way).
bool closeButtonIsActive(const RecordingState& state);

// The mode buttons: "Display", "Window", "Area"; tool tips "Select display" …; hover ids
// "mode_Display", "mode_Window", "mode_Region".
QString modeButtonTitle(CaptureMode mode);
QString modeButtonToolTip(CaptureMode mode);
QString modeHoverID(CaptureMode mode);
// The shortcut hint under a mode button, in this desktop's names: "Ctrl+Shift+2".
QString shortcutTitle(const ShortcutSettings& settings, CaptureMode mode);

// The source toggles' titles, from the input's record: the chosen device's name (its
// unnamed title when empty) while on, the off title otherwise; a chosen device that is not
// attached (or was lost by the running recording) is marked, ahead of its name since a long
// title is cut short: "Missing: TestMic".
QString sourceToggleTitle(RecordingDevice device, bool on, const QString& deviceName,
                          bool missing = false);
// The source toggles' tool tips: what a click does ("Turn the camera off", "Choose a camera
// and turn it on", …), and for a missing device that it is not connected.
QString sourceToggleToolTip(RecordingDevice device, bool on, bool missing = false);
// The tool tips of the open and options buttons, and of the application menu's button (a bar
// on a desktop without a tray).
QString openButtonToolTip();
QString optionsButtonToolTip();
QString appMenuButtonToolTip();

// The bubble's title: the camera's name, or "Camera".
QString cameraBubbleTitle(const QString& cameraName);

// The update banner: "v2.0 (5)", and the first changelog line or "Includes improvements and
// fixes.".
QString releaseVersionPill(const FramboltAppRelease& release);
QString releaseSubtitle(const FramboltAppRelease& release);

} // namespace frambolt::recording_bar
