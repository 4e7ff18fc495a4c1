/*
 * Turns an area the user draws over a still into a picture, or into a stream cropped to it. For a
 * stream the order is fixed: the whole monitor is opened to learn its frame and stream size, the
 * still is taken and picked on, and the same session is then cropped. A screenshot takes the still
 * and the pick alone. Failures come back as a picker cancel or as a text to show.
 */
#include "capture/wayland/wayland_area_picker.h"

#include "capture/screen/screenshot_image.h"
#include "capture/wayland/wayland_desktop_screen.h"

#include <QImage>
#include <QRect>

namespace frambolt {
namespace {

ScreenCaptureFailure stepError(const ScreenCastFailure& failure)
{
    if (failure.kind == ScreenCastFailure::Kind::cancelled)
        return PickerError{PickerError::Kind::cancelled, failure.message};
    return failure.message;
}

// The desktop's answer when it gives no still to pick the area on.
ScreenCaptureFailure stillRefused(const ScreenCastFailure& failure)
{
    // A cancel stays a cancel; wrapped in the sentence below it would reach the caller as a
    // refusal.
    if (failure.kind == ScreenCastFailure::Kind::cancelled)
        return stepError(failure);
    return QString(
        QStringLiteral("Frambolt needs a still of the screen to choose the area on, and the "
                       "desktop gave none: %1")
            .arg(failure.message));
}

} // namespace

WaylandAreaPicker::WaylandAreaPicker(std::shared_ptr<WaylandDesktopScreen> desktop,
                                     std::shared_ptr<DesktopStillPickers> pickers)
    : m_desktop(std::move(desktop)), m_pickers(std::move(pickers))
{
}

ScreenCaptureResult<WaylandAreaPicker::Picked>
WaylandAreaPicker::pick(AspectRatioPreset ratioPreset, RegionSelectionPurpose purpose,
                        std::function<void(CaptureOutputKind)> onCaptureOutputSwitchRequested)
{
    QRect monitor;
    QSize streamSize;
    {
        // The scope drops this copy of the capture and its share of the feed. Kept longer, it
        // would hold the whole stream open while crop() opens the next.
        auto whole = m_desktop->open(ScreenCastSourceKind::monitor);
        if (!whole)
            return std::unexpected(stepError(whole.error()));
        monitor = whole->frame;
        streamSize = whole->feed->streamSize();
    }
    auto still = m_desktop->still();
    if (!still) {
        m_desktop->close();
        return std::unexpected(stillRefused(still.error()));
    }
    const QImage shown = monitorPartOfStill(*still, monitor);
    auto picked = m_pickers->selectRegionOverStill(shown, monitor, ratioPreset, purpose,
                                                   std::move(onCaptureOutputSwitchRequested));
    if (!picked) {
        m_desktop->close();
        return std::unexpected(ScreenCaptureFailure(picked.error()));
    }
    // The pick is in the monitor's units, the crop in stream pixels: a monitor of 1920x1080
    // streamed at 3840x2160 doubles both axes.
    const QRect area = scaledArea(picked->onMonitor, monitor.size(), streamSize);
    if (area.isEmpty()) {
        m_desktop->close();
        return std::unexpected(ScreenCaptureFailure(
            QStringLiteral("The chosen area lies outside the monitor the desktop shares.")));
    }
    // Scaled anew, since the still can have another pixel size than the stream.
    const QImage chosenOn = shown.copy(scaledArea(picked->onMonitor, monitor.size(), shown.size()));
    // The desktop may send the cropped stream's first frame only once the screen changes.
    auto cropped = m_desktop->crop(area, chosenOn);
    // No close() here: crop() closes the session itself when the stream fails to open.
    if (!cropped)
        return std::unexpected(stepError(cropped.error()));
    return Picked{picked->region, *cropped, chosenOn};
}

ScreenCaptureResult<WaylandAreaPicker::PickedStill> WaylandAreaPicker::pickOnStill(
    AspectRatioPreset ratioPreset,
    std::function<void(CaptureOutputKind)> onCaptureOutputSwitchRequested)
{
    // No session is opened on this path, so the early returns have none to close.
    auto still = m_desktop->still();
    if (!still)
        return std::unexpected(stillRefused(still.error()));
    auto picked = m_pickers->selectRegionOfDesktopStill(*still, ratioPreset,
                                                        RegionSelectionPurpose::screenshot,
                                                        std::move(onCaptureOutputSwitchRequested));
    if (!picked)
        return std::unexpected(ScreenCaptureFailure(picked.error()));
    return PickedStill{picked->region, picked->picture};
}

} // namespace frambolt
