#pragma once

// A Wayland desktop's screen as the capture layer records it: the first stream of a started
// screen-cast portal session, read from PipeWire, as a source of pictures for a screen capture
// stream and as the pointer for the pointer trace (from the stream's cursor metadata).

#include "capture/mouse/pointer_source.h"
#include "capture/screen/screen_frame_source.h"
#include "capture/wayland/pipewire_screen_feed.h"
#include "platform/screen_cast/screen_cast_portal.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <expected>
#include <memory>
#include <optional>

namespace frambolt {

struct WaylandScreenCapture {
    std::shared_ptr<PipeWireScreenFeed> feed;
    // Where the pictures lie on the desktop (pixels, root space: y grows downward); for an
    // area, the area's part of the monitor; for a window, the window's size at the start (the
    // desktop does not say where a window lies: its origin is the stream's).
    QRect frame;
    // The whole stream's place: the monitor for an area; its bottom edge is where screen space
    // (y grows upward) starts.
    QRect monitor;
    // What the user should know of the pointer in this take: set when the desktop draws it
    // into the picture, which zooms cannot follow.
    std::optional<QString> pointerNotice;
};

// Opens the session's first stream. With `area` (pixels of the monitor's picture, from its
// top-left), pictures are that crop of the monitor's; a window's stream that names the window's
// part of it is cropped to that part. `shownUntilFirstFrame`, when given, is the picture until
// the desktop sends one (see PipeWireScreenFeed::open).
std::expected<WaylandScreenCapture, QString>
openWaylandScreenCapture(const ScreenCastSession& session, std::optional<QRect> area = {},
                         const QImage& shownUntilFirstFrame = {});

// The pictures of the feed, for ScreenCaptureStream: the last one the desktop sent, for every
// frame slot until the next (a desktop sends a frame only when the screen changes).
std::shared_ptr<ScreenFrameSource>
makePipeWireFrameSource(std::shared_ptr<PipeWireScreenFeed> feed);

// The pointer of the capture's cursor metadata, placed on the desktop at its frame (screen space
// as every pointer source gives it, from the monitor's bottom edge), in the take's pixels when
// a window's picture changes size. The shape's kind is told from the last bitmap the metadata
// sent (the arrow before any, or when the picture shows none of the kinds). The source holds
// the feed weakly: it keeps no stream open, and the pointer of a feed that is gone is none.
std::unique_ptr<PointerSource> makePipeWirePointerSource(const WaylandScreenCapture& capture);

} // namespace frambolt
