/*
 * Lets a blocking caller talk to the desktop's portals, whose objects are created and used on the
 * application's thread. Each request makes an answer object, keeps it in m_wait so that it can be
 * cancelled, hands the work to that thread and blocks in awaitAnswer(). The session and the open
 * capture are kept under m_mutex: open() sets both, crop() replaces the capture within the same
 * session, and close() clears them. Pointer sources handed out look up the current capture at each
 * query.
 */
#include "capture/wayland/wayland_desktop_screen.h"

#include "capture/capture_log.h"
#include "core/thread_hand_off.h"

#include <QCoreApplication>
#include <QThread>

namespace frambolt {
namespace {

// Follows the desktop screen's open stream: a new recording's stream replaces the last. It holds
// no stream: a closed one ends with its take.
class FollowingPointerSource final : public PointerSource {
public:
    explicit FollowingPointerSource(std::weak_ptr<WaylandDesktopScreen> screen)
        : m_screen(std::move(screen))
    {
    }

    std::optional<QPointF> pointerLocation() override
    {
        auto source = current();
        return source ? source->pointerLocation() : std::nullopt;
    }
    MouseTraceCursorKind currentSystemCursorKind() override
    {
        auto source = current();
        return source ? source->currentSystemCursorKind() : MouseTraceCursorKind::arrow;
    }
    std::vector<QRectF> screenFrames() override
    {
        auto source = current();
        return source ? source->screenFrames() : std::vector<QRectF>{};
    }

private:
    // Gives null when the screen is gone or has no open stream; the queries then answer no
    // position, an arrow and no frames. The source is built once per feed and made anew when the
    // feed differs. An expired m_feed locks to null, which never equals an open capture's feed.
    std::unique_ptr<PointerSource> current()
    {
        const auto screen = m_screen.lock();
        const auto capture = screen ? screen->current() : std::nullopt;
        if (!capture) {
            m_feed.reset();
            m_source.reset();
            return nullptr;
        }
        if (capture->feed != m_feed.lock() || !m_source) {
            m_feed = capture->feed;
            m_source = makePipeWirePointerSource(*capture);
        }
        // Valid only until the next current(), which may replace m_source; the queries above use
        // it and drop it at once.
        return std::make_unique<Forward>(*m_source);
    }

    // A borrowed view of the kept source, so the caller's handle never owns it.
    struct Forward final : PointerSource {
        explicit Forward(PointerSource& to) : to(to) {}
        std::optional<QPointF> pointerLocation() override { return to.pointerLocation(); }
        MouseTraceCursorKind currentSystemCursorKind() override
        {
            return to.currentSystemCursorKind();
        }
        std::vector<QRectF> screenFrames() override { return to.screenFrames(); }
        PointerSource& to;
    };

    std::weak_ptr<WaylandDesktopScreen> m_screen;
    std::weak_ptr<PipeWireScreenFeed> m_feed;
    std::unique_ptr<PointerSource> m_source;
};

} // namespace

// The object must be owned by a shared_ptr: handed-over work reaches it through weak_from_this(),
// and with an empty weak pointer that work returns without doing anything.
WaylandDesktopScreen::WaylandDesktopScreen(std::function<QDBusConnection()> bus,
                                           DesktopDeadlines deadlines)
    : m_bus(std::move(bus)), m_deadlines(deadlines)
{
}

// A QObject must be deleted on its own thread, so on another thread both portals are left to their
// parent.
WaylandDesktopScreen::~WaylandDesktopScreen()
{
    // The portal is the application object's child: it goes with it, or here on its thread.
    if (m_portal && QThread::currentThread() == m_portal->thread())
        delete m_portal.data();
    if (m_stills && QThread::currentThread() == m_stills->thread())
        delete m_stills.data();
}

void WaylandDesktopScreen::setTokenStore(TokenStore store)
{
    std::lock_guard lock(m_mutex);
    m_tokens = std::move(store);
}

void WaylandDesktopScreen::setWaitWatcher(WaitWatcher watcher)
{
    std::lock_guard lock(m_mutex);
    m_watcher = std::move(watcher);
}

// Work may run at once inside this call or later on the other thread. It may lock m_mutex, so
// callers release the mutex first, and it holds the screen weakly because the screen may be gone
// by then.
void WaylandDesktopScreen::onApplicationThread(std::function<void()> work)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        work();
    else
        invokeOnThreadOf(app, std::move(work));
}

// An empty step says that the wait is over.
void WaylandDesktopScreen::tellWatcher(std::optional<DesktopWaitStep> step)
{
    onApplicationThread([weak = weak_from_this(), step] {
        const auto self = weak.lock();
        if (!self)
            return;
        // Copied under the lock and called after its release, so a watcher can call back into the
        // screen without meeting a held mutex.
        WaitWatcher watcher;
        {
            std::lock_guard lock(self->m_mutex);
            watcher = self->m_watcher;
        }
        if (watcher)
            watcher(step);
    });
}

// Runs on the application's thread, as it touches the portal objects. `still` chooses which of the
// two portals is told.
void WaylandDesktopScreen::withdrawRequests(bool still)
{
    if (still && m_stills)
        m_stills->cancel();
    if (!still && m_portal)
        m_portal->close();
}

void WaylandDesktopScreen::cancelWait()
{
    std::shared_ptr<DesktopWait> wait;
    {
        std::lock_guard lock(m_mutex);
        wait = m_wait;
    }
    if (!wait)
        return;
    const bool still = wait->step() == DesktopWaitStep::still;
    // Cancelled before the withdrawal is handed over: if the request's own work has not started
    // yet, it sees cancelled() and sends nothing.
    wait->cancel();
    onApplicationThread([weak = weak_from_this(), still] {
        if (const auto self = weak.lock())
            self->withdrawRequests(still);
    });
}

template <typename T>
std::expected<T, ScreenCastFailure>
WaylandDesktopScreen::awaitAnswer(const std::shared_ptr<DesktopAnswer<T>>& wait)
{
    auto result = wait->wait();
    {
        std::lock_guard lock(m_mutex);
        // Another call may have put its own wait here meanwhile; that one must stay cancellable.
        if (m_wait == wait)
            m_wait.reset();
    }
    // Past its deadline the request is withdrawn, so that an answer coming late opens nothing.
    if (!wait->answered()) {
        const bool still = wait->step() == DesktopWaitStep::still;
        onApplicationThread([weak = weak_from_this(), still] {
            if (const auto self = weak.lock())
                self->withdrawRequests(still);
        });
    }
    // Only a wait that got as far as a step was shown to the watcher, so only then is there an end
    // to tell.
    if (wait->step())
        tellWatcher(std::nullopt);
    return result;
}

std::expected<ScreenCastSession, ScreenCastFailure>
WaylandDesktopScreen::startSession(ScreenCastSourceKind kind, bool pointerAsMetadata,
                                   const QString& restoreToken)
{
    TokenStore tokens;
    auto wait = std::make_shared<DesktopAnswer<ScreenCastSession>>();
    {
        std::lock_guard lock(m_mutex);
        tokens = m_tokens;
        // Set before the work is handed over, so that cancelWait() finds the wait even while the
        // request is still queued.
        m_wait = wait;
    }
    // The token store is the owner's settings, read and written on the application's thread.
    onApplicationThread([weak = weak_from_this(), wait, tokens, kind, pointerAsMetadata,
                         restoreToken, deadline = m_deadlines.streamStart] {
        const auto self = weak.lock();
        if (!self || wait->cancelled())
            return;
        if (!self->m_portal) {
            // Made at the first request and reused for later ones, so the handler below is set
            // once. It asks for the current capture when called, and so ends whichever stream is
            // open then.
            self->m_portal = new ScreenCastPortal(self->m_bus(), QCoreApplication::instance());
            // The user stopped sharing in the desktop's own controls: the recording's stream
            // ends, and the recording with it (its file is kept).
            self->m_portal->setClosedByDesktop([weak] {
                if (const auto screen = weak.lock())
                    if (const auto capture = screen->current())
                        capture->feed->end(
                            QStringLiteral("The desktop stopped sharing the screen."));
            });
        }
        ScreenCastRequest request;
        request.source = kind;
        request.pointerAsMetadata = pointerAsMetadata;
        request.restoreToken = restoreToken;
        // A token passed in wins over the stored one; open() passes one when it starts a second
        // time.
        if (request.restoreToken.isEmpty() && tokens.load)
            request.restoreToken = tokens.load(kind);
        // Without a kept token the desktop shows its chooser, which waits for the user: no
        // deadline. With one the start is the backend's own work.
        const bool asks = request.restoreToken.isEmpty();
        const DesktopWaitStep step = asks ? DesktopWaitStep::chooser : DesktopWaitStep::streamStart;
        // Recorded before the request goes out, and so before an answer can come. With a token the
        // step is streamStart with its deadline; without one it is chooser with none.
        wait->sent(step, asks ? std::nullopt : std::optional(deadline));
        self->tellWatcher(step);
        // The callbacks hold the wait and the save function, not the screen.
        self->m_portal->start(
            request,
            [wait, save = tokens.save, kind](const ScreenCastSession& session) {
                // Saved before the answer releases the waiting thread, so the token is stored by
                // the time startSession() returns. An empty token never overwrites a kept one.
                if (save && !session.restoreToken.isEmpty())
                    save(kind, session.restoreToken);
                wait->answer(session);
            },
            [wait](const ScreenCastFailure& failure) { wait->answer(std::unexpected(failure)); });
    });
    return awaitAnswer(wait);
}

std::expected<WaylandScreenCapture, ScreenCastFailure>
WaylandDesktopScreen::open(ScreenCastSourceKind kind, std::optional<QRect> area)
{
    // One session at a time: the earlier one is cleared, and its portal close handed over, before
    // the new start is.
    close();
    auto session = startSession(kind, true, {});
    if (!session)
        return std::unexpected(session.error());
    auto capture = openWaylandScreenCapture(*session, area);
    // Only a session that was granted metadata mode is tried again; in another cursor mode missing
    // metadata is expected.
    if (capture && session->cursorMode == ScreenCastCursorMode::metadata &&
        !capture->feed->carriesCursorMetadata()) {
        // The desktop offers the pointer beside the picture but in a block the stream could not
        // take: without it the take would show no pointer at all. The desktop draws it into the
        // picture instead, the source chosen once (its token skips the chooser).
        qCInfo(lcCapture, "The desktop's stream carries no pointer metadata; asking for the "
                          "pointer drawn into the picture");
        // Should this be empty, startSession() falls back on the stored token, and without that
        // the chooser is shown again.
        const QString token = session->restoreToken;
        // The first stream's feed goes before its session is closed and the second one started.
        capture->feed.reset();
        close();
        session = startSession(kind, false, token);
        if (!session)
            return std::unexpected(session.error());
        capture = openWaylandScreenCapture(*session, area);
    }
    if (!capture) {
        close();
        return std::unexpected(
            ScreenCastFailure{ScreenCastFailure::Kind::refused, capture.error()});
    }
    // Stored together and only on success: until here current() gives none and crop() finds no
    // session.
    std::lock_guard lock(m_mutex);
    m_session = *session;
    m_current = *capture;
    return *capture;
}

std::expected<WaylandScreenCapture, ScreenCastFailure>
WaylandDesktopScreen::crop(QRect area, const QImage& shown)
{
    std::optional<ScreenCastSession> session;
    {
        std::lock_guard lock(m_mutex);
        // The session is copied and stays in m_session, so crop() can be called again; `area`
        // counts in the whole stream's pixels each time, not in those of the last crop.
        session = m_session;
        // The whole stream goes first: the desktop's node then feeds the crop alone.
        m_current.reset();
    }
    if (!session)
        return std::unexpected(ScreenCastFailure{
            ScreenCastFailure::Kind::refused, QStringLiteral("The desktop shares no screen now.")});
    auto capture = openWaylandScreenCapture(*session, area, shown);
    if (!capture) {
        close();
        return std::unexpected(
            ScreenCastFailure{ScreenCastFailure::Kind::refused, capture.error()});
    }
    std::lock_guard lock(m_mutex);
    m_current = *capture;
    return *capture;
}

// The state is cleared at once on the calling thread, while the portal's close may follow later on
// the application's thread. Captures already handed out keep their share of the feed.
void WaylandDesktopScreen::close()
{
    {
        std::lock_guard lock(m_mutex);
        m_current.reset();
        m_session.reset();
    }
    onApplicationThread([weak = weak_from_this()] {
        if (const auto self = weak.lock(); self && self->m_portal)
            self->m_portal->close();
    });
}

std::expected<QImage, ScreenCastFailure> WaylandDesktopScreen::still()
{
    // Follows the same steps as startSession() but leaves m_session and m_current alone, so a
    // still can be taken between open() and crop().
    auto wait = std::make_shared<DesktopAnswer<QImage>>();
    {
        std::lock_guard lock(m_mutex);
        m_wait = wait;
    }
    onApplicationThread([weak = weak_from_this(), wait, deadline = m_deadlines.still] {
        const auto self = weak.lock();
        if (!self || wait->cancelled())
            return;
        if (!self->m_stills)
            self->m_stills = new ScreenshotPortal(self->m_bus(), QCoreApplication::instance());
        wait->sent(DesktopWaitStep::still, deadline);
        self->tellWatcher(DesktopWaitStep::still);
        self->m_stills->take(
            [wait](const std::expected<QImage, ScreenCastFailure>& taken) { wait->answer(taken); });
    });
    return awaitAnswer(wait);
}

// The copy shares the feed, so it stays usable if the stream is replaced right after the lock is
// released.
std::optional<WaylandScreenCapture> WaylandDesktopScreen::current() const
{
    std::lock_guard lock(m_mutex);
    return m_current;
}

std::optional<std::uint32_t> WaylandDesktopScreen::availableSourceTypes() const
{
    return screenCastAvailableSourceTypes(m_bus());
}

std::unique_ptr<PointerSource> WaylandDesktopScreen::pointerSource()
{
    return std::make_unique<FollowingPointerSource>(weak_from_this());
}

} // namespace frambolt
