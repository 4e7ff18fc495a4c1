#pragma once

// The screen of a Wayland desktop as the application records it: one screen-cast session of
// the desktop's portal at a time, its stream open for the recording, and the pointer of its
// cursor metadata for the pointer trace. The restore token of each kind of source is kept
// (through the store the owner sets) so that the desktop need not ask again next time.
//
// Thread contract: open() and close() from any thread but blocking; the portal itself lives on
// the application's thread, whose event loop must run meanwhile (open() on that thread runs
// a loop of its own). The other calls from any thread.

#include "capture/mouse/pointer_source.h"
#include "capture/wayland/wayland_screen_capture.h"
#include "platform/screen_cast/screen_cast_portal.h"
#include "platform/screen_cast/screenshot_portal.h"

#include <QDBusConnection>
#include <QPointer>

#include <cstdint>
#include <expected>
#include <future>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace frambolt {

class WaylandDesktopScreen : public std::enable_shared_from_this<WaylandDesktopScreen> {
public:
    // Called on the application's thread.
    struct TokenStore {
        std::function<QString(ScreenCastSourceKind)> load;
        std::function<void(ScreenCastSourceKind, const QString&)> save;
    };

    // The process's one, on the session bus.
    static std::shared_ptr<WaylandDesktopScreen> shared();

    explicit WaylandDesktopScreen(std::function<QDBusConnection()> bus);
    ~WaylandDesktopScreen();
    WaylandDesktopScreen(const WaylandDesktopScreen&) = delete;
    WaylandDesktopScreen& operator=(const WaylandDesktopScreen&) = delete;

    void setTokenStore(TokenStore store);

    // Asks the desktop for a source of `kind` (its chooser, unless the kept token lets it skip
    // that) and opens its stream, cropped to `area` (pixels of the monitor) when given. A
    // session still open is closed first. The pointer comes as the stream's cursor metadata
    // where the desktop's buffers carry it, else drawn into the picture (a second session of
    // the same source, the capture's pointer notice saying so).
    std::expected<WaylandScreenCapture, ScreenCastFailure> open(ScreenCastSourceKind kind,
                                                                std::optional<QRect> area = {});
    // Opens the open session's stream again, cropped to `area` (pixels of the whole stream's
    // picture, from its top-left), in place of the stream open now: an area chosen once the
    // desktop said which monitor. Fails when no session is open.
    std::expected<WaylandScreenCapture, ScreenCastFailure> crop(QRect area);
    // Ends the session and its stream; nothing when none is open.
    void close();
    std::optional<WaylandScreenCapture> current() const;
    // A still of the whole screen through the desktop's Screenshot portal; blocking as open().
    std::expected<QImage, ScreenCastFailure> still();

    // The source types (ScreenCastSourceKind bits) the desktop's portal offers now; none when
    // no portal answers. One blocking D-Bus call, any thread.
    std::optional<std::uint32_t> availableSourceTypes() const;

    // The pointer of whatever stream is open (none while none is).
    std::unique_ptr<PointerSource> pointerSource();

private:
    // A started session of the desktop's portal; `restoreToken` empty: the kept one.
    std::expected<ScreenCastSession, ScreenCastFailure>
    startSession(ScreenCastSourceKind kind, bool pointerAsMetadata, const QString& restoreToken);
    // Runs `work` on the application's thread and waits for it.
    void onApplicationThread(const std::function<void()>& work);

    std::function<QDBusConnection()> m_bus;
    // Waits for `answered` while the application's thread (this one, or another) runs.
    template <typename T>
    static T waitForAnswer(std::future<T>& answered);

    QPointer<ScreenCastPortal> m_portal; // on the application's thread
    QPointer<ScreenshotPortal> m_stills; // on the application's thread
    mutable std::mutex m_mutex;
    std::optional<ScreenCastSession> m_session; // of m_current
    std::optional<WaylandScreenCapture> m_current;
    TokenStore m_tokens;
};

} // namespace frambolt
