#pragma once

// The screen of a Wayland desktop as the application records it: one screen-cast session of
// the desktop's portal at a time, its stream open for the recording, and the pointer of its
// cursor metadata for the pointer trace. The restore token of each kind of source is kept
// (through the store the owner sets) so that the desktop need not ask again next time.
//
// Each wait for the desktop (its chooser, the start of a stream, a still) is told to the owner's
// watcher and ends at once on cancelWait(); the backend's own steps have a deadline (see
// DesktopDeadlines), the chooser none: it waits for the user.
//
// Thread contract: open(), crop() and still() from any thread but blocking; the portal itself
// lives on the application's thread, whose event loop must run meanwhile (a call on that thread
// runs a loop of its own). None of them waits for that thread other than for the desktop's
// answer, so a cancel ends them while that thread is blocked. The other calls from any thread.

#include "capture/mouse/pointer_source.h"
#include "capture/wayland/desktop_wait.h"
#include "capture/wayland/wayland_screen_capture.h"
#include "platform/screen_cast/screen_cast_portal.h"
#include "platform/screen_cast/screenshot_portal.h"

#include <QDBusConnection>
#include <QPointer>

#include <cstdint>
#include <expected>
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

    // Called on the application's thread: the step waited for as a wait starts, none as it ends.
    using WaitWatcher = std::function<void(std::optional<DesktopWaitStep>)>;

    explicit WaylandDesktopScreen(std::function<QDBusConnection()> bus,
                                  DesktopDeadlines deadlines = {});
    ~WaylandDesktopScreen();
    WaylandDesktopScreen(const WaylandDesktopScreen&) = delete;
    WaylandDesktopScreen& operator=(const WaylandDesktopScreen&) = delete;

    void setTokenStore(TokenStore store);
    void setWaitWatcher(WaitWatcher watcher);
    // Ends the wait for the desktop under way, if any, at once as cancelled (the portal's request
    // and session closed); a call blocked in it returns.
    void cancelWait();

    // Asks the desktop for a source of `kind` (its chooser, unless the kept token lets it skip
    // that) and opens its stream, cropped to `area` (pixels of the monitor) when given. A
    // session still open is closed first. The pointer comes as the stream's cursor metadata
    // where the desktop's buffers carry it, else drawn into the picture (a second session of
    // the same source, the capture's pointer notice saying so).
    std::expected<WaylandScreenCapture, ScreenCastFailure> open(ScreenCastSourceKind kind,
                                                                std::optional<QRect> area = {});
    // Opens the open session's stream again, cropped to `area` (pixels of the whole stream's
    // picture, from its top-left), in place of the stream open now: an area chosen once the
    // desktop said which monitor. `shown` is what the area showed as it was chosen (its part of
    // the still): the picture until the desktop sends one, which a desktop that sends frames
    // only when the screen changes may not do for long. Fails when no session is open.
    std::expected<WaylandScreenCapture, ScreenCastFailure> crop(QRect area,
                                                                const QImage& shown = {});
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
    // Runs `work` on the application's thread: now on it, else later, without waiting.
    static void onApplicationThread(std::function<void()> work);
    // Waits for `wait`'s answer as the wait under way; tells the watcher of its end.
    template <typename T>
    std::expected<T, ScreenCastFailure> awaitAnswer(const std::shared_ptr<DesktopAnswer<T>>& wait);
    void tellWatcher(std::optional<DesktopWaitStep> step);
    // Withdraws the portal's waiting request: the still's, else the session's start;
    // application thread.
    void withdrawRequests(bool still);

    std::function<QDBusConnection()> m_bus;
    const DesktopDeadlines m_deadlines;

    QPointer<ScreenCastPortal> m_portal; // on the application's thread
    QPointer<ScreenshotPortal> m_stills; // on the application's thread
    mutable std::mutex m_mutex;
    std::optional<ScreenCastSession> m_session; // of m_current
    std::optional<WaylandScreenCapture> m_current;
    TokenStore m_tokens;                 // guarded by m_mutex
    WaitWatcher m_watcher;               // guarded by m_mutex
    std::shared_ptr<DesktopWait> m_wait; // the wait under way; guarded by m_mutex
};

} // namespace frambolt
