#include "capture/wayland/wayland_desktop_screen.h"

#include "capture/capture_log.h"
#include "core/thread_hand_off.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <future>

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

std::shared_ptr<WaylandDesktopScreen> WaylandDesktopScreen::shared()
{
    static const auto screen =
        std::make_shared<WaylandDesktopScreen>([] { return QDBusConnection::sessionBus(); });
    return screen;
}

WaylandDesktopScreen::WaylandDesktopScreen(std::function<QDBusConnection()> bus)
    : m_bus(std::move(bus))
{
}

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

void WaylandDesktopScreen::onApplicationThread(const std::function<void()>& work)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        work();
        return;
    }
    std::promise<void> done;
    invokeOnThreadOf(app, [&] {
        work();
        done.set_value();
    });
    done.get_future().wait();
}

std::expected<ScreenCastSession, ScreenCastFailure>
WaylandDesktopScreen::startSession(ScreenCastSourceKind kind, bool pointerAsMetadata,
                                   const QString& restoreToken)
{
    TokenStore tokens;
    {
        std::lock_guard lock(m_mutex);
        tokens = m_tokens;
    }
    // The portal's answer, set on the application's thread.
    auto answer =
        std::make_shared<std::promise<std::expected<ScreenCastSession, ScreenCastFailure>>>();
    auto answered = answer->get_future();
    // The token store is the owner's settings, read and written on the application's thread.
    onApplicationThread([&] {
        if (!m_portal) {
            m_portal = new ScreenCastPortal(m_bus(), QCoreApplication::instance());
            // The user stopped sharing in the desktop's own controls: the recording's stream
            // ends, and the recording with it (its file is kept).
            m_portal->setClosedByDesktop([weak = weak_from_this()] {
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
        if (request.restoreToken.isEmpty() && tokens.load)
            request.restoreToken = tokens.load(kind);
        m_portal->start(
            request,
            [answer, save = tokens.save, kind](const ScreenCastSession& session) {
                if (save && !session.restoreToken.isEmpty())
                    save(kind, session.restoreToken);
                answer->set_value(session);
            },
            [answer](const ScreenCastFailure& failure) {
                answer->set_value(std::unexpected(failure));
            });
    });
    return waitForAnswer(answered);
}

std::expected<WaylandScreenCapture, ScreenCastFailure>
WaylandDesktopScreen::open(ScreenCastSourceKind kind, std::optional<QRect> area)
{
    close();
    auto session = startSession(kind, true, {});
    if (!session)
        return std::unexpected(session.error());
    auto capture = openWaylandScreenCapture(*session, area);
    if (capture && session->cursorMode == ScreenCastCursorMode::metadata &&
        !capture->feed->carriesCursorMetadata()) {
        // The desktop offers the pointer beside the picture but in a block the stream could not
        // take: without it the take would show no pointer at all. The desktop draws it into the
        // picture instead, the source chosen once (its token skips the chooser).
        qCInfo(lcCapture, "The desktop's stream carries no pointer metadata; asking for the "
                          "pointer drawn into the picture");
        const QString token = session->restoreToken;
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
    std::lock_guard lock(m_mutex);
    m_session = *session;
    m_current = *capture;
    return *capture;
}

std::expected<WaylandScreenCapture, ScreenCastFailure> WaylandDesktopScreen::crop(QRect area)
{
    std::optional<ScreenCastSession> session;
    {
        std::lock_guard lock(m_mutex);
        session = m_session;
        // The whole stream goes first: the desktop's node then feeds the crop alone.
        m_current.reset();
    }
    if (!session)
        return std::unexpected(ScreenCastFailure{
            ScreenCastFailure::Kind::refused, QStringLiteral("The desktop shares no screen now.")});
    auto capture = openWaylandScreenCapture(*session, area);
    if (!capture) {
        close();
        return std::unexpected(
            ScreenCastFailure{ScreenCastFailure::Kind::refused, capture.error()});
    }
    std::lock_guard lock(m_mutex);
    m_current = *capture;
    return *capture;
}

void WaylandDesktopScreen::close()
{
    {
        std::lock_guard lock(m_mutex);
        m_current.reset();
        m_session.reset();
    }
    onApplicationThread([this] {
        if (m_portal)
            m_portal->close();
    });
}

template <typename T>
T WaylandDesktopScreen::waitForAnswer(std::future<T>& answered)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread()) {
        while (answered.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return answered.get();
}

std::expected<QImage, ScreenCastFailure> WaylandDesktopScreen::still()
{
    auto answer = std::make_shared<std::promise<std::expected<QImage, ScreenCastFailure>>>();
    auto answered = answer->get_future();
    onApplicationThread([&] {
        if (!m_stills)
            m_stills = new ScreenshotPortal(m_bus(), QCoreApplication::instance());
        m_stills->take([answer](const std::expected<QImage, ScreenCastFailure>& taken) {
            answer->set_value(taken);
        });
    });
    return waitForAnswer(answered);
}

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
