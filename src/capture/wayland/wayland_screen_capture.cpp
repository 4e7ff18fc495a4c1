#include "capture/wayland/wayland_screen_capture.h"

#include "capture/geometry/screen_geometry.h"
#include "capture/wayland/desktop_cursor_theme.h"
#include "capture/wayland/desktop_cursor_theme_name.h"

#include <algorithm>
#include <chrono>

namespace frambolt {
namespace {

class PipeWireFrameSource final : public ScreenFrameSource {
public:
    explicit PipeWireFrameSource(std::shared_ptr<PipeWireScreenFeed> feed) : m_feed(std::move(feed))
    {
    }

    std::expected<QImage, QString> grab(QImage reuse,
                                        std::chrono::steady_clock::time_point*) override
    {
        // The time is the caller's: the last picture is what the screen shows now.
        return m_feed->latest(std::move(reuse));
    }

    bool isGone() const override { return m_feed->ended().has_value(); }

    QImage makeBuffer(QSize size) const override { return QImage(size, QImage::Format_RGB32); }

private:
    std::shared_ptr<PipeWireScreenFeed> m_feed;
};

class PipeWirePointerSource final : public PointerSource {
public:
    PipeWirePointerSource(std::weak_ptr<PipeWireScreenFeed> feed, QRect frame,
                          double referenceHeight)
        : m_feed(std::move(feed)), m_frame(frame), m_referenceHeight(referenceHeight)
    {
    }

    std::optional<QPointF> pointerLocation() override
    {
        const auto feed = m_feed.lock();
        if (!feed)
            return std::nullopt;
        const auto cursor = feed->pointer();
        const QSize picture = feed->frameSize();
        if (!cursor || !cursor->visible || picture.isEmpty())
            return std::nullopt;
        // Picture pixels to the desktop's: the stream may be scaled from the monitor's size, and
        // a window's picture follows the window's size while the take keeps its own.
        const double sx = double(m_frame.width()) / picture.width();
        const double sy = double(m_frame.height()) / picture.height();
        const QPointF root(m_frame.x() + cursor->position.x() * sx,
                           m_frame.y() + cursor->position.y() * sy);
        return rootPointFromScreen(root, m_referenceHeight);
    }

    // The metadata sends the shape's picture, not its name: the kind is told by the picture
    // (the desktop's cursor theme at its size, then as an unnamed X cursor is told), once for
    // each shape the desktop sends.
    MouseTraceCursorKind currentSystemCursorKind() override
    {
        const auto feed = m_feed.lock();
        const auto cursor = feed ? feed->pointer() : std::nullopt;
        if (!cursor || cursor->shape.isNull())
            return MouseTraceCursorKind::arrow;
        if (cursor->shape.cacheKey() != m_toldShape || cursor->hotspot != m_toldHotspot) {
            m_toldShape = cursor->shape.cacheKey();
            m_toldHotspot = cursor->hotspot;
            const int side = std::max(cursor->shape.width(), cursor->shape.height());
            if (!m_themeName)
                m_themeName = chosenCursorTheme(readCursorThemeSettings());
            if (side != m_themeSide) {
                m_themeSide = side;
                m_theme = desktopCursorThemeSignatures(side, *m_themeName);
            }
            m_toldKind =
                desktopCursorKind(LiveCursorImage{cursor->shape, cursor->hotspot, {}}, m_theme);
        }
        return m_toldKind;
    }

    std::vector<QRectF> screenFrames() override
    {
        return {screenRectFromRoot(QRectF(m_frame), m_referenceHeight)};
    }

private:
    std::weak_ptr<PipeWireScreenFeed> m_feed;
    QRect m_frame;
    double m_referenceHeight = 0;
    // The last shape told apart (its picture's cache key and hotspot) and its kind.
    qint64 m_toldShape = 0;
    QPoint m_toldHotspot;
    MouseTraceCursorKind m_toldKind = MouseTraceCursorKind::arrow;
    // The desktop's cursor theme (read once), its pictures at the side they were read for.
    std::optional<QString> m_themeName;
    int m_themeSide = 0;
    std::vector<std::pair<CursorSignature, MouseTraceCursorKind>> m_theme;
};

} // namespace

std::expected<WaylandScreenCapture, QString>
openWaylandScreenCapture(const ScreenCastSession& session, std::optional<QRect> area,
                         const QImage& shownUntilFirstFrame)
{
    if (session.streams.empty() || !session.pipeWire.isValid())
        return std::unexpected(QStringLiteral("The desktop shared no screen to record."));
    const ScreenCastStream& stream = session.streams.front();
    auto feed = PipeWireScreenFeed::open(session.pipeWire.fileDescriptor(), stream.node, area,
                                         std::chrono::seconds(10), shownUntilFirstFrame);
    if (!feed)
        return std::unexpected(feed.error());
    WaylandScreenCapture capture;
    capture.feed = std::move(*feed);
    const QSize streamSize = capture.feed->streamSize();
    const bool window = stream.sourceType == std::uint32_t(ScreenCastSourceKind::window);
    // A window's logical size, where a desktop gives one, is no measure of its stream's.
    const QSize logical = stream.size.isEmpty() || window ? streamSize : stream.size;
    capture.monitor = QRect(stream.position, logical);
    const double sx = streamSize.isEmpty() ? 1.0 : double(logical.width()) / streamSize.width();
    const double sy = streamSize.isEmpty() ? 1.0 : double(logical.height()) / streamSize.height();
    QRect frame = capture.monitor;
    if (area && !streamSize.isEmpty()) {
        const QRect crop = area->intersected(QRect(QPoint(0, 0), streamSize));
        frame = QRect(stream.position + QPoint(int(crop.x() * sx), int(crop.y() * sy)),
                      QSize(int(crop.width() * sx), int(crop.height() * sy)));
    } else if (const QSize picture = capture.feed->frameSize(); picture != streamSize) {
        // The stream names the window's part of it: the take is that part's size.
        frame =
            QRect(stream.position, QSize(int(picture.width() * sx), int(picture.height() * sy)));
        capture.monitor = frame;
    }
    capture.frame = frame;
    if (session.cursorMode == ScreenCastCursorMode::embedded)
        capture.pointerNotice = QStringLiteral("The desktop draws the pointer into the picture of "
                                               "this recording: zooms cannot follow it.");
    return capture;
}

std::shared_ptr<ScreenFrameSource> makePipeWireFrameSource(std::shared_ptr<PipeWireScreenFeed> feed)
{
    return std::make_shared<PipeWireFrameSource>(std::move(feed));
}

std::unique_ptr<PointerSource> makePipeWirePointerSource(const WaylandScreenCapture& capture)
{
    const QRect monitor = capture.monitor.isEmpty() ? capture.frame : capture.monitor;
    return std::make_unique<PipeWirePointerSource>(capture.feed, capture.frame,
                                                   double(monitor.y() + monitor.height()));
}

} // namespace frambolt
