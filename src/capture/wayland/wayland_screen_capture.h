#pragma once

// A Wayland desktop's screen as the capture layer records it: the first stream of a started
// screen-cast portal session, read from PipeWire, as a source of pictures for a screen capture
// stream and as the pointer for the pointer trace (from the stream's cursor metadata).

#include "capture/mouse/pointer_source.h"
#include "capture/screen/screen_frame_source.h"
#include "capture/wayland/pipewire_screen_feed.h"
#include "platform/screen_cast/screen_cast_portal.h"

#include <QRect>
#include <QString>

#include <expected>
#include <memory>
#include <optional>

namespace frambolt {

struct WaylandScreenCapture {
    std::shared_ptr<PipeWireScreenFeed> feed;
    // Where the pictures lie on the desktop (pixels, root space: y grows downward); for an
    // area, the area's part of the monitor.
    QRect frame;
};

// Opens the session's first stream. With `area` (pixels of the monitor's picture, from its
// top-left), pictures are that crop of the monitor's.
std::expected<WaylandScreenCapture, QString>
openWaylandScreenCapture(const ScreenCastSession& session, std::optional<QRect> area = {});

// The pictures of the feed, for ScreenCaptureStream: the last one the desktop sent, for every
// frame slot until the next (a desktop sends a frame only when the screen changes).
std::shared_ptr<ScreenFrameSource>
makePipeWireFrameSource(std::shared_ptr<PipeWireScreenFeed> feed);

// The pointer of the feed's cursor metadata, placed on the desktop at `frame` (screen space
// as every pointer source gives it). The shape's kind is told from the last bitmap the
// metadata sent (the arrow before any, or when the picture shows none of the kinds).
std::unique_ptr<PointerSource> makePipeWirePointerSource(std::shared_ptr<PipeWireScreenFeed> feed,
                                                         QRect frame);

} // namespace frambolt
