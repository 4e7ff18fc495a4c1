/*
 * Lets the user choose an area of a shared monitor and narrows the desktop's stream to it. The
 * steps depend on their order: the monitor is opened first for its frame and stream size, then a
 * still is taken, the choice is made over that still, and the result is converted to stream pixels
 * for the crop. A failed still, a cancelled choice or an empty area closes the desktop before the
 * error is returned.
 */
#include "app/windows/capture/wayland_area_picker.h"

#include "app/windows/capture/capture_selection_pickers_widget.h"
#include "capture/wayland/wayland_desktop_screen.h"

#include <QImage>
#include <QRect>

#include <algorithm>
#include <cmath>

namespace frambolt {
namespace {

// Keeps a cancellation distinguishable from a real failure, so callers can treat the two
// differently.
CaptureStepError stepError(const ScreenCastFailure& failure)
{
    if (failure.kind == ScreenCastFailure::Kind::cancelled)
        return CaptureStepError{CaptureStepError::Kind::cancelled, failure.message};
    return CaptureStepError::failed(failure.message);
}

// The monitor's part of a still of the whole desktop (its logical pixels, as the monitor's
// frame); the whole still when it does not reach the monitor (a desktop that says no place).
QImage monitorStill(const QImage& desktop, QRect monitor)
{
    const QRect part = monitor.intersected(desktop.rect());
    // With a 3840 × 1080 still and a monitor at x 1920, the right half is copied. A still of only
    // 1920 × 1080 does not reach that monitor, so it is returned whole.
    if (part.isEmpty() || part == desktop.rect())
        return desktop;
    return desktop.copy(part);
}

// An area of the monitor's frame (its logical pixels) in the stream's own pixels.
QRect streamArea(const QRectF& onMonitor, QSize monitor, QSize stream)
{
    // The two sizes differ on a scaled monitor: 1920 logical pixels against a 2880-pixel stream
    // give a factor of 1.5, so x 101 becomes 151.5 and rounds to 152. The `max` avoids a division
    // by zero.
    const double sx = double(stream.width()) / std::max(monitor.width(), 1);
    const double sy = double(stream.height()) / std::max(monitor.height(), 1);
    const QRect area(int(std::lround(onMonitor.x() * sx)), int(std::lround(onMonitor.y() * sy)),
                     int(std::lround(onMonitor.width() * sx)),
                     int(std::lround(onMonitor.height() * sy)));
    // Rounding position and size separately can push the far edge a pixel past the stream, so the
    // result is clipped to it; an area wholly outside comes back empty.
    return area.intersected(QRect(QPoint(0, 0), stream));
}

} // namespace

WaylandAreaPicker::WaylandAreaPicker(std::shared_ptr<WaylandDesktopScreen> desktop,
                                     std::shared_ptr<WidgetCaptureSelectionPickers> pickers)
    : m_desktop(std::move(desktop)), m_pickers(std::move(pickers))
{
}

CaptureStep<WaylandAreaPicker::Picked>
WaylandAreaPicker::pick(AspectRatioPreset ratioPreset, RegionSelectionPurpose purpose,
                        std::function<void(CaptureOutputKind)> onCaptureOutputSwitchRequested)
{
    QRect monitor;
    QSize streamSize;
    {
        auto whole = m_desktop->open(ScreenCastSourceKind::monitor);
        if (!whole)
            return std::unexpected(stepError(whole.error()));
        // Only these two values outlive the block; the opened source itself is released before the
        // still is requested.
        monitor = whole->frame;
        streamSize = whole->feed->streamSize();
    }
    auto still = m_desktop->still();
    if (!still) {
        m_desktop->close();
        // A cancelled request keeps its own kind here instead of being reported as a missing
        // still.
        if (still.error().kind == ScreenCastFailure::Kind::cancelled)
            return std::unexpected(stepError(still.error()));
        return std::unexpected(CaptureStepError::failed(
            QStringLiteral("Frambolt needs a still of the screen to choose the area on, and "
                           "the desktop gave none: %1")
                .arg(still.error().message)));
    }
    auto picked =
        m_pickers->selectRegionOverStill(monitorStill(*still, monitor), monitor, ratioPreset,
                                         purpose, std::move(onCaptureOutputSwitchRequested));
    if (!picked) {
        m_desktop->close();
        return std::unexpected(CaptureStepError::of(picked.error()));
    }
    const QRect area = streamArea(picked->onMonitor, monitor.size(), streamSize);
    if (area.isEmpty()) {
        m_desktop->close();
        return std::unexpected(CaptureStepError::failed(
            QStringLiteral("The chosen area lies outside the monitor the desktop shares.")));
    }
    auto cropped = m_desktop->crop(area);
    if (!cropped)
        return std::unexpected(stepError(cropped.error()));
    // Carries both the region as the picker gave it and the outcome of the crop.
    return Picked{picked->region, *cropped};
}

} // namespace frambolt
