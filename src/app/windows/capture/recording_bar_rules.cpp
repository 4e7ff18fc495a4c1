/*
 * Computes the bar's layout, meter and wording from its arguments, keeping no state between calls.
 * Places are offsets from default centres in layer coordinates, with y growing downwards, and
 * restoring, dragging and resizing share the same clamp. The close button's state is derived once
 * from the recording flags, and its tooltip and active look follow from that.
 */
#include "app/windows/capture/recording_bar_rules.h"

#include "app/model/state/capture_input_record.h"
#include "app/services/global_hot_key_registration.h"

#include <QKeySequence>

#include <algorithm>
#include <cmath>

namespace frambolt::recording_bar {

// Leaves 20 on each side of a centred bar until kWidestBar takes over: a 700 wide screen gives at
// most 660.
double barWidth(double screenWidth)
{
    return std::min(screenWidth - 40, kWidestBar);
}

QPointF defaultBarCentre(QSizeF layer, QSizeF bar)
{
    return {layer.width() * 0.5, layer.height() - bar.height() * 0.5 - kBarBottomInset};
}

// The bubble's right edge lies kCameraTrailingInset from the layer's edge, its lower edge
// bar.height() plus kCameraBottomSpacingFromBar above the bottom.
QPointF defaultCameraCentre(QSizeF layer, QSizeF bar)
{
    return {layer.width() - kCameraTrailingInset - kCameraBubbleSize * 0.5,
            layer.height() - bar.height() - kCameraBottomSpacingFromBar - kCameraBubbleSize * 0.5};
}

// Keeps the whole window inside the layer. With extent 1000, size 200 and centre 500 the offset
// may run from -400 to 400, so 450 becomes 400.
QPointF clampedOffset(QPointF offset, QSizeF size, QPointF centre, QSizeF layer)
{
    const auto axis = [](double v, double half, double c, double extent) {
        // When the window is larger than the layer the lower limit exceeds the upper one. The
        // outer min then wins and aligns the right or bottom edge; std::clamp would be undefined
        // there.
        return std::min(std::max(v, half - c), extent - half - c);
    };
    return {axis(offset.x(), size.width() / 2, centre.x(), layer.width()),
            axis(offset.y(), size.height() / 2, centre.y(), layer.height())};
}

OverlayOffsets BarLayer::clamped(const OverlayOffsets& offsets) const
{
    return {clampedOffset(offsets.bar, bar, barCentre(), layer),
            clampedOffset(offsets.camera, bubble(), cameraCentre(), layer)};
}

OverlayOffsets restoredOffsets(const CapturePreferences& stored, const BarLayer& layer)
{
    return layer.clamped({{stored.overlayBarOffsetX, stored.overlayBarOffsetY},
                          {stored.overlayCameraOffsetX, stored.overlayCameraOffsetY}});
}

ResizedOffsets offsetsAfterResize(const OverlayOffsets& current, const BarLayer& layer)
{
    ResizedOffsets result;
    result.offsets = layer.clamped(current);
    // Tells the caller which offsets the clamp changed.
    result.barMoved = result.offsets.bar != current.bar;
    result.cameraMoved = result.offsets.camera != current.camera;
    return result;
}

int meterDotCount(double width)
{
    // Width 83 gives 16 dots; width 40 would give 8 and is raised to 10. The minimum also keeps
    // the count from being zero where it is a divisor.
    return std::max(10, int(std::floor(width / 5)));
}

double meterDotOpacity(double level, int index, int count, MeterStyle style)
{
    // NaN would pass through std::clamp, so it is turned into silence first.
    const double clampedLevel = std::clamp(std::isnan(level) ? 0.0 : level, 0.0, 1.0);
    const double threshold = double(index + 1) / double(count);
    const bool lit = clampedLevel >= threshold;
    if (style == MeterStyle::cameraStatus)
        return lit ? 0.9 : 0.16;
    if (!lit)
        return 0.18;
    // The newest lit dot fades in over one dot's share of the level. With 10 dots and level 0.45,
    // dot 3 has threshold 0.4 and fill 0.5, so its opacity is 0.42 + 0.24 = 0.66.
    const double fill = (clampedLevel - threshold) * count;
    return fill < 1 ? 0.42 + 0.48 * fill : 0.9;
}

// True once one dot changes by 0.04 or more. With 10 monochrome dots, 0.45 to 0.455 moves dot 3 by
// 0.024 and is ignored; 0.45 to 0.46 moves it by 0.048.
bool meterLooksDifferent(double shown, double level, int count, MeterStyle style)
{
    constexpr double kVisibleOpacityStep = 0.04;
    for (int i = 0; i < count; ++i) {
        if (std::abs(meterDotOpacity(level, i, count, style) -
                     meterDotOpacity(shown, i, count, style)) >= kVisibleOpacityStep)
            return true;
    }
    return false;
}

CloseButtonState closeButtonState(const RecordingState& state)
{
    // The order decides when flags overlap: a recording that is also stopping is finalizing and
    // cannot be stopped again.
    if (state.isStoppingRecording)
        return CloseButtonState::finalizing;
    if (state.isRecording)
        return CloseButtonState::stop;
    if (state.isCapturing || state.isPreparingRecordingStart)
        return CloseButtonState::cancel;
    return CloseButtonState::hide;
}

QString closeButtonToolTip(CloseButtonState state)
{
    switch (state) {
    case CloseButtonState::finalizing: return QStringLiteral("Finalizing recording");
    case CloseButtonState::stop: return QStringLiteral("Stop recording");
    case CloseButtonState::cancel: return QStringLiteral("Cancel capture");
    case CloseButtonState::hide: break;
    }
    return QStringLiteral("Hide overlay");
}

bool closeButtonIsActive(const RecordingState& state)
{
    return closeButtonState(state) != CloseButtonState::hide;
}

QString modeButtonTitle(CaptureMode mode)
{
    switch (mode) {
    case CaptureMode::display: return QStringLiteral("Display");
    case CaptureMode::window: return QStringLiteral("Window");
    case CaptureMode::region: break;
    }
    return QStringLiteral("Area");
}

QString modeButtonToolTip(CaptureMode mode)
{
    return QStringLiteral("Select ") + modeButtonTitle(mode).toLower();
}

QString modeHoverID(CaptureMode mode)
{
    return QStringLiteral("mode_") + rawValue(mode);
}

QString shortcutTitle(const ShortcutSettings& settings, CaptureMode mode)
{
    // Portable text keeps the key names the same in every language.
    return selectionKeySequence(settings, mode).toString(QKeySequence::PortableText);
}

QString sourceToggleTitle(RecordingDevice device, bool on, const QString& deviceName, bool missing)
{
    // The mark goes first: a long name is cut short at the end.
    if (on && missing)
        return QStringLiteral("Missing: ") + sourceToggleTitle(device, on, deviceName);
    const CaptureInputRecord::BarToggle& toggle = captureInputRecord(device).barToggle;
    // Off wins over a stored name, and a source that is on without a name gets the record's
    // unnamed title.
    return !on ? toggle.offTitle : deviceName.isEmpty() ? toggle.unnamedTitle : deviceName;
}

QString sourceToggleToolTip(RecordingDevice device, bool on, bool missing)
{
    const CaptureInputRecord& input = captureInputRecord(device);
    if (on && missing)
        return QStringLiteral("The chosen %1 is not connected. Turn the %1 off")
            .arg(input.missingNoun);
    if (on)
        return QStringLiteral("Turn the %1 off").arg(input.barToggle.noun);
    return input.barToggle.chooseToolTip;
}

QString openButtonToolTip()
{
    return QStringLiteral("Open a project, a recent capture or a media file");
}

QString optionsButtonToolTip()
{
    return QStringLiteral("Capture options");
}

QString appMenuButtonToolTip()
{
    return QStringLiteral("Frambolt menu: projects, logs, settings and Quit");
}

QString cameraBubbleTitle(const QString& cameraName)
{
    return cameraName.isEmpty() ? QStringLiteral("Camera") : cameraName;
}

QString releaseVersionPill(const FramboltAppRelease& release)
{
    // Version 1.4.0 with build 52 reads "v1.4.0 (52)".
    return QStringLiteral("v%1 (%2)").arg(release.version).arg(release.buildNumber);
}

QString releaseSubtitle(const FramboltAppRelease& release)
{
    const QStringList lines = release.changelogLines();
    // Only the first changelog line fits the banner's subtitle; an empty changelog gets a general
    // sentence.
    return lines.isEmpty() ? QStringLiteral("Includes improvements and fixes.") : lines.front();
}

} // namespace frambolt::recording_bar
