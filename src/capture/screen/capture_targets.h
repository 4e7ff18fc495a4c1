#pragma once

#include "capture/capture_options.h"
#include "capture/x11/x11_session.h"

#include <QImage>
#include <QPointF>
#include <QRectF>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// Target resolution over a snapshot of the X server's displays and windows. Pure functions:
// they read only their arguments.
namespace frambolt {

// The display with `displayID`; without an ID the first (primary) display. An ID that no
// longer exists gives none: a recording never silently moves to another display.
std::optional<DisplayInfo> resolvedDisplay(std::span<const DisplayInfo> displays,
                                           std::optional<std::uint32_t> displayID);

// The window with `windowID`; without an ID the first window wider and taller than
// 120 pixels. A stale ID gives none: a recording never silently captures another window.
std::optional<CapturableWindowInfo> resolveWindow(std::span<const CapturableWindowInfo> windows,
                                                  std::optional<std::uint32_t> windowID);

// The display a region (screen space) is recorded from: the one holding its midpoint, else
// the one it overlaps most. None when the region lies on no display.
std::optional<DisplayInfo> displayForRegion(std::span<const DisplayInfo> displays,
                                            const QRectF& regionOnScreen, double referenceHeight);

// The pixels of a region to record, in root space: the region clipped to its display and
// rounded down to whole pixels. None when less than 3 x 3 pixels of it lie on the display.
std::optional<QRect> regionSourceRect(const DisplayInfo& display, const QRectF& regionOnScreen,
                                      double referenceHeight);

// Capturable windows for the user's list: wider and taller than 60 pixels, owner
// "Unknown App" without WM_CLASS, sorted case-insensitively by display name (stable).
std::vector<CaptureWindow> capturableWindowList(std::span<const CapturableWindowInfo> windows);

// The first display whose frame (root space) contains the point.
std::optional<std::uint32_t> displayIDContaining(std::span<const DisplayInfo> displays,
                                                 QPointF rootPoint);

} // namespace frambolt
