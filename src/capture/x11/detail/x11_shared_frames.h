#pragma once

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <QImage>
#include <QSize>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <unordered_map>

namespace frambolt::detail {

// A System V shared-memory segment attached to the X server, which writes grabs into it.
struct AttachedSegment {
    xcb_shm_seg_t id = 0;
    std::uint8_t* data = nullptr;
    std::size_t size = 0;
};

// A segment of `size` bytes attached to the server on `connection`; none when the server
// cannot share memory with this process (a remote server) or the system gives no segment.
std::optional<AttachedSegment> attachSharedMemory(xcb_connection_t* connection, std::size_t size);

// Lets the server go of a segment and unmaps it here.
void detachSharedMemory(xcb_connection_t* connection, const AttachedSegment& segment);

// Frames whose pixels are segments the X server writes grabs into, so a steady capture never
// copies a frame on this side. Each frame is a QImage over a segment of its own that lives as
// long as the image and its copies do; an image handed back to a grab that nothing else shares
// any more is written again in place.
//
// Thread contract: every call is safe from any thread; a frame may be made and released on any
// thread, also after its session is gone (the server lets go of every segment when the
// connection closes, so only the mapping here is undone then). Making one (a round trip and
// the pages) never holds up a lookup on another thread.
class X11SharedFrames : public std::enable_shared_from_this<X11SharedFrames> {
public:
    explicit X11SharedFrames(xcb_connection_t* connection) : m_connection(connection) {}

    // A fresh frame of `size` pixels (32 bits each, rows without padding) in `format`; a null
    // image when no segment could be attached.
    QImage create(QSize size, QImage::Format format);

    // The segment `frame`'s pixels live in when it is a frame of these that nothing else
    // shares (its pixels may then be written again).
    std::optional<AttachedSegment> segmentOf(const QImage& frame) const;

    // The connection is closing: segments released from now on are only unmapped.
    void connectionClosing();

private:
    struct Release;
    void release(std::uint8_t* data);

    std::shared_mutex m_connectionMutex;
    xcb_connection_t* m_connection = nullptr; // guarded by m_connectionMutex
    mutable std::mutex m_mutex;
    std::unordered_map<const std::uint8_t*, AttachedSegment> m_segments; // m_mutex
};

} // namespace frambolt::detail
