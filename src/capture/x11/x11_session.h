#pragma once

#include <QImage>
#include <QRect>
#include <QString>

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace frambolt {

// One monitor of the X server, bounds in root space.
struct DisplayInfo {
    std::uint32_t id = 0; // RandR output of the monitor (the root window without RandR)
    QString name;
    QRect frame;
    bool primary = false;

    bool operator==(const DisplayInfo&) const = default;
};

// One window as the X server lists it.
struct CapturableWindowInfo {
    std::uint32_t id = 0;
    std::int32_t pid = 0;           // _NET_WM_PID, 0 when unknown
    std::optional<QString> title;   // _NET_WM_NAME, else WM_NAME
    std::optional<QString> appName; // class part of WM_CLASS
    QRect bounds;                   // root space

    bool operator==(const CapturableWindowInfo&) const = default;
};

// Where a grab's pixels end up.
enum class GrabBuffer {
    // An ordinary image of its own (or the `reuse` one): the pixels are copied out of the
    // memory the server wrote them to.
    copied,
    // The memory the server wrote them to, shared with it (MIT-SHM), for a steady capture that
    // hands its frames on: no copy on this side. The image holds a segment of its own for as
    // long as it and its copies live, so a capture hands spent frames back as `reuse`, which
    // the server then writes again. Without shared memory (a remote server), as `copied`.
    shared,
};

// A connection to the X server with the extensions screen capture needs (SHM, Composite,
// RandR, XFixes). Every call is safe from any thread (guarded by m_mutex); a grab on one
// session blocks other calls on it, so a recorder opens a session of its own.
class X11Session {
public:
    // Connects to `displayName` (DISPLAY when empty). Fails with a readable sentence when
    // there is no X server or when Composite is missing (SHM and RandR are optional).
    static std::expected<std::shared_ptr<X11Session>, QString>
    open(const QByteArray& displayName = {});
    ~X11Session();
    X11Session(const X11Session&) = delete;
    X11Session& operator=(const X11Session&) = delete;

    // Active monitors, the primary one first. Without RandR, one display for the screen.
    std::vector<DisplayInfo> displays() const;

    // Viewable top-level client windows (override-redirect popups excluded), frontmost
    // first: the window manager's client list when there is one, else the root's children.
    std::vector<CapturableWindowInfo> windows() const;

    // The window with this id, absent when it does not exist.
    std::optional<CapturableWindowInfo> windowInfo(std::uint32_t id) const;

    // Asks the window manager to activate the window (_NET_ACTIVE_WINDOW) and raises it.
    void focusWindow(std::uint32_t id) const;

    // Pixels of a root-space rectangle as the screen shows them (clipped to the root).
    // `reuse`, an image nothing else shares, takes the pixels when its size and format fit,
    // which spares a steady capture a fresh buffer per frame. `pixelsReadAt`, when given, is
    // set to the moment the server read the pixels: when it was ready to take the grab's
    // request (a busy server waited out first), not when its answer arrived, which the copy of
    // a large screen delays.
    std::expected<QImage, QString>
    grabRootRect(const QRect& rootRect, QImage reuse = {},
                 std::chrono::steady_clock::time_point* pixelsReadAt = nullptr,
                 GrabBuffer buffer = GrabBuffer::copied) const;

    // Pixels of one window, independent of what covers it (through its Composite pixmap).
    std::expected<QImage, QString>
    grabWindow(std::uint32_t id, QImage reuse = {},
               std::chrono::steady_clock::time_point* pixelsReadAt = nullptr,
               GrabBuffer buffer = GrabBuffer::copied) const;

    // A fresh frame for grabs that answer in shared memory (GrabBuffer::shared) to write into,
    // of `size` pixels, its pages made: for a capture that makes its frames ahead of need on
    // a thread of its own. Never waits for a grab on another thread. A null image without
    // shared memory.
    QImage createSharedFrame(QSize size) const;

    QRect rootBounds() const;

private:
    struct Impl;
    explicit X11Session(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl; // guarded by m_mutex
    mutable std::mutex m_mutex;
};

} // namespace frambolt
