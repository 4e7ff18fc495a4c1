#include "capture/x11/detail/x11_shared_frames.h"

#include "platform/detail/xcb_handles.h"

#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>

namespace frambolt::detail {

std::optional<AttachedSegment> attachSharedMemory(xcb_connection_t* connection, std::size_t size)
{
    const int id = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (id < 0)
        return std::nullopt;
    void* addr = shmat(id, nullptr, 0);
    // Marked for removal at once: the segment goes away with the last detach.
    shmctl(id, IPC_RMID, nullptr);
    if (addr == reinterpret_cast<void*>(-1))
        return std::nullopt;
    const xcb_shm_seg_t segment = xcb_generate_id(connection);
    XcbReply<xcb_generic_error_t> error(
        xcb_request_check(connection, xcb_shm_attach_checked(connection, segment, id, 0)));
    if (error) {
        shmdt(addr);
        return std::nullopt;
    }
    return AttachedSegment{segment, static_cast<std::uint8_t*>(addr), size};
}

void detachSharedMemory(xcb_connection_t* connection, const AttachedSegment& segment)
{
    if (connection) {
        // An error (none is expected) is dropped rather than left among the events.
        const xcb_void_cookie_t cookie = xcb_shm_detach_checked(connection, segment.id);
        xcb_discard_reply(connection, cookie.sequence);
        xcb_flush(connection);
    }
    shmdt(segment.data);
}

// What an image over a segment tells its owner when its pixels are let go.
struct X11SharedFrames::Release {
    std::shared_ptr<X11SharedFrames> owner;
    std::uint8_t* data = nullptr;

    static void run(void* info)
    {
        auto* release = static_cast<Release*>(info);
        release->owner->release(release->data);
        delete release;
    }
};

QImage X11SharedFrames::create(QSize size, QImage::Format format)
{
    const std::size_t bytes = std::size_t(size.width()) * std::size_t(size.height()) * 4;
    std::optional<AttachedSegment> segment;
    {
        std::shared_lock connection(m_connectionMutex);
        if (!m_connection || bytes == 0)
            return {};
        segment = attachSharedMemory(m_connection, bytes);
    }
    if (!segment)
        return {};
#if defined(MADV_POPULATE_WRITE)
    // The pages are made now, by the caller, rather than at the first grab by the server and
    // again, as this side maps them, when the frame is first read.
    madvise(segment->data, bytes, MADV_POPULATE_WRITE);
#endif
    {
        std::lock_guard lock(m_mutex);
        m_segments.emplace(segment->data, *segment);
    }
    return QImage(segment->data, size.width(), size.height(), size.width() * 4, format,
                  &Release::run, new Release{shared_from_this(), segment->data});
}

std::optional<AttachedSegment> X11SharedFrames::segmentOf(const QImage& frame) const
{
    if (frame.isNull() || !frame.isDetached())
        return std::nullopt;
    std::lock_guard lock(m_mutex);
    const auto found = m_segments.find(frame.constBits());
    if (found == m_segments.end())
        return std::nullopt;
    return found->second;
}

void X11SharedFrames::connectionClosing()
{
    std::unique_lock connection(m_connectionMutex);
    m_connection = nullptr;
}

void X11SharedFrames::release(std::uint8_t* data)
{
    std::optional<AttachedSegment> segment;
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_segments.find(data);
        if (found == m_segments.end())
            return;
        segment = found->second;
        m_segments.erase(found);
    }
    std::shared_lock connection(m_connectionMutex);
    detachSharedMemory(m_connection, *segment);
}

} // namespace frambolt::detail
