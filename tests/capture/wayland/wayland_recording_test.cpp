// Recording a Wayland desktop through its screen-cast portal: a private headless desktop (sway,
// PipeWire, WirePlumber, xdg-desktop-portal) with the tests' own portal backend, since the
// desktop's own (xdg-desktop-portal-wlr 0.7) starts no stream on a compositor that renders in
// software and sends no cursor metadata (see helpers/test_screen_cast_portal.cpp). What runs
// here is real but for that backend: the portal front end, PipeWire and its shared-memory
// buffers, and Frambolt's encoder.

#include "capture/mouse/mouse_trace_recorder.h"
#include "capture/screen/screen_capture_stream.h"
#include "capture/wayland/wayland_screen_capture.h"
#include "media/frame_reader.h"
#include "platform/screen_cast/screen_cast_portal.h"

#include "support/event_loop_waits.h"
#include "support/private_wayland_desktop.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace frambolt {
namespace {

using test::PrivateWaylandDesktop;

// The session the portal hands out for the whole monitor (or a window), or a failure's words.
std::expected<ScreenCastSession, QString>
startSession(ScreenCastPortal& portal, ScreenCastSourceKind source = ScreenCastSourceKind::monitor)
{
    std::optional<std::expected<ScreenCastSession, QString>> outcome;
    ScreenCastRequest request;
    request.source = source;
    portal.start(
        request, [&](const ScreenCastSession& session) { outcome = session; },
        [&](const ScreenCastFailure& failure) { outcome = std::unexpected(failure.message); });
    if (!test::waitFor([&] { return outcome.has_value(); }, 30000))
        return std::unexpected(QStringLiteral("the portal never answered"));
    return *outcome;
}

// The left edge of the test picture's white square on the row through it; none when the row
// shows no white.
std::optional<int> squareLeft(const QImage& frame)
{
    const int y = frame.height() * 360 / 720;
    for (int x = 0; x < frame.width(); ++x)
        if (qRed(frame.pixel(x, y)) > 200 && qGreen(frame.pixel(x, y)) > 200 &&
            qBlue(frame.pixel(x, y)) > 200)
            return x;
    return std::nullopt;
}

// Sets variables of this process's environment for a scope.
class ScopedEnvironment {
public:
    ScopedEnvironment(std::initializer_list<std::pair<const char*, const char*>> values)
    {
        for (const auto& [name, value] : values) {
            m_saved.emplace_back(name, qEnvironmentVariableIsSet(name)
                                           ? std::optional<QByteArray>(qgetenv(name))
                                           : std::nullopt);
            qputenv(name, value);
        }
    }
    ~ScopedEnvironment()
    {
        for (const auto& [name, value] : m_saved)
            value ? qputenv(name, *value) : qunsetenv(name);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::vector<std::pair<const char*, std::optional<QByteArray>>> m_saved;
};

class WaylandRecording : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_desktop =
            std::make_unique<PrivateWaylandDesktop>(PrivateWaylandDesktop::Backend::testService);
        FRAMBOLT_REQUIRE_WAYLAND_DESKTOP(*m_desktop);
        m_portal = std::make_unique<ScreenCastPortal>(m_desktop->bus());
        auto session = startSession(*m_portal);
        ASSERT_TRUE(session) << session.error().toStdString();
        m_session = *session;
    }

    void TearDown() override
    {
        m_portal.reset();
        m_desktop.reset();
    }

    std::unique_ptr<PrivateWaylandDesktop> m_desktop;
    std::unique_ptr<ScreenCastPortal> m_portal;
    ScreenCastSession m_session;
};

TEST_F(WaylandRecording, ATakeShowsTheMovingPictureAtTheRecordingsOwnFrameRate)
{
    auto capture = openWaylandScreenCapture(m_session);
    ASSERT_TRUE(capture) << capture.error().toStdString();
    EXPECT_EQ(capture->frame, QRect(0, 0, 1280, 720));
    EXPECT_TRUE(capture->feed->formatDescription().contains(QStringLiteral("BGRx")))
        << capture->feed->formatDescription().toStdString();

    std::atomic<bool> stoppedByItself = false;
    ScreenCaptureStreamEvents events;
    events.streamStoppedExternally = [&](const QString&) { stoppedByItself = true; };
    auto stream = ScreenCaptureStream::create(makePipeWireFrameSource(capture->feed),
                                              QSize(1280, 720), 30, events);
    ASSERT_TRUE(stream) << stream.error().toStdString();
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("take.mp4"));
    ASSERT_TRUE((*stream)->startCapture());
    RecordingOutputConfig output;
    output.path = path;
    ASSERT_TRUE((*stream)->addRecordingOutput(output));
    const std::int64_t picturesBefore = capture->feed->framesReceived();
    ASSERT_TRUE(test::waitFor([&] { return (*stream)->stats().framesWritten >= 75; }, 30000));
    const std::int64_t pictures = capture->feed->framesReceived() - picturesBefore;
    ASSERT_TRUE((*stream)->stopCapture());
    EXPECT_FALSE(stoppedByItself);
    const ScreenCaptureStreamStats stats = (*stream)->stats();

    // The desktop sent 15 pictures a second; the take holds each until the next, at 30.
    EXPECT_GT(stats.framesWritten, pictures * 3 / 2)
        << stats.framesWritten << " frames from " << pictures << " pictures";
    auto reader = FrameReader::open(path);
    ASSERT_TRUE(reader) << reader.error().message.toStdString();
    EXPECT_NEAR(reader.value()->info().frameRate(), 30.0, 0.5);
    std::set<int> positions;
    int frames = 0;
    while (true) {
        auto frame = reader.value()->nextFrame();
        ASSERT_TRUE(frame);
        if (!*frame)
            break;
        ++frames;
        const QImage& image = (**frame).image;
        const QRgb background = image.pixel(20, 20);
        EXPECT_NEAR(qRed(background), 0x20, 12);
        EXPECT_NEAR(qGreen(background), 0x50, 12);
        EXPECT_NEAR(qBlue(background), 0xc0, 12);
        const auto left = squareLeft(image);
        ASSERT_TRUE(left) << "frame " << frames << " shows no square";
        positions.insert(*left / 8);
    }
    EXPECT_EQ(frames, stats.framesWritten);
    EXPECT_GT(positions.size(), std::size_t(pictures / 2)) << "the square did not move";
}

// The backend sends mutter's fixed cursor block (a 384x384 shape), and draws its shapes from a
// theme it names; the desktop here is sway, whose theme is the one XCURSOR_THEME names.
TEST_F(WaylandRecording, ThePointerTraceFollowsTheStreamsCursorMetadata)
{
    const ScopedEnvironment desktopTheme{{"XDG_CURRENT_DESKTOP", "sway"},
                                         {"XCURSOR_THEME", "Adwaita"}};
    ASSERT_TRUE(m_desktop->setCursorTheme(QStringLiteral("Adwaita")));
    ASSERT_EQ(m_session.cursorMode, ScreenCastCursorMode::metadata);
    auto capture = openWaylandScreenCapture(m_session);
    ASSERT_TRUE(capture) << capture.error().toStdString();
    EXPECT_TRUE(capture->feed->carriesCursorMetadata()) << "the desktop's block was refused";
    EXPECT_FALSE(capture->pointerNotice);
    auto pointer = makePipeWirePointerSource(*capture);
    ASSERT_EQ(pointer->screenFrames(), std::vector<QRectF>{QRectF(0, 0, 1280, 720)});
    // Screen space grows upward: y 200 from the top of a 720-high desktop is 520.
    const struct {
        QPoint moved;
        QPointF traced;
    } moves[] = {{{640, 200}, {640, 520}}, {{100, 700}, {100, 20}}, {{1279, 0}, {1279, 720}}};
    for (const auto& move : moves) {
        ASSERT_TRUE(m_desktop->setPointer(move.moved.x(), move.moved.y()));
        EXPECT_TRUE(test::waitFor([&] { return pointer->pointerLocation() == move.traced; }))
            << "pointer at " << move.moved.x() << "," << move.moved.y();
    }
    const auto cursor = capture->feed->pointer();
    ASSERT_TRUE(cursor);
    EXPECT_EQ(cursor->shape.size(), QSize(16, 16)) << "the shape sent once is kept";

    // The recorder samples it as it samples the X server's pointer.
    MouseTraceRecorder recorder(std::move(pointer), 0.1, 0.02);
    RecordingOptions options;
    recorder.start(options, QRectF(0, 0, 1280, 720), QDateTime::currentDateTimeUtc());
    ASSERT_TRUE(m_desktop->setPointer(320, 360));
    ASSERT_TRUE(test::waitFor([&] {
        return !recorder.cursorSamples().empty() &&
               recorder.cursorSamples().back().screenX == 320 &&
               recorder.cursorSamples().back().screenY == 360;
    })) << "the trace never saw the pointer move";
    EXPECT_EQ(recorder.cursorSamples().back().cursorKindRawValue, QStringLiteral("arrow"));

    // A new shape: the desktop sends its bitmap once, and the trace keeps its kind from then
    // on, as it keeps the X server's cursor kinds.
    ASSERT_TRUE(m_desktop->setCursorShape(QStringLiteral("crosshair")));
    ASSERT_TRUE(test::waitFor([&] {
        return recorder.cursorSamples().back().cursorKindRawValue == QStringLiteral("crosshair");
    })) << "the trace never saw the new shape";
    const std::size_t crosshairFrom = recorder.cursorSamples().size();
    ASSERT_TRUE(m_desktop->setPointer(640, 360));
    ASSERT_TRUE(test::waitFor([&] {
        return recorder.cursorSamples().size() > crosshairFrom + 5 &&
               recorder.cursorSamples().back().screenX == 640;
    }));
    const std::size_t crosshairTo = recorder.cursorSamples().size();

    // The desktop's own shapes are its cursor theme's pictures, told by the same theme.
    const struct {
        QString name;
        QString kind;
    } themed[] = {{QStringLiteral("text"), QStringLiteral("iBeam")},
                  {QStringLiteral("pointer"), QStringLiteral("pointingHand")},
                  {QStringLiteral("default"), QStringLiteral("arrow")}};
    bool themeFound = true;
    for (const auto& shape : themed) {
        themeFound = themeFound && m_desktop->setCursorShape(shape.name);
        if (!themeFound)
            break;
        EXPECT_TRUE(test::waitFor([&] {
            return recorder.cursorSamples().back().cursorKindRawValue == shape.kind;
        })) << shape.name.toStdString()
            << " was traced as "
            << recorder.cursorSamples().back().cursorKindRawValue.value_or("?").toStdString();
    }
    const auto trace = recorder.stop(QDateTime::currentDateTimeUtc());
    ASSERT_TRUE(trace);
    for (std::size_t i = crosshairFrom; i < crosshairTo; ++i)
        EXPECT_EQ(trace->cursorSamples[i].cursorKindRawValue, QStringLiteral("crosshair"))
            << "sample " << i << " of a shape sent once";
    EXPECT_NEAR(trace->cursorSamples.back().normalizedX.value_or(-1), 0.5, 0.01);
    EXPECT_NEAR(trace->cursorSamples.back().normalizedY.value_or(-1), 0.5, 0.01);
    if (!themeFound)
        GTEST_SKIP() << "no cursor theme here (scripts/setup installs Adwaita's)";
}

// A window's stream is monitor-sized, the window in its top-left part (24, 16, 640x400) and its
// region in crop metadata: the take is the window, at its size when the take started.
TEST_F(WaylandRecording, AWindowTakeIsTheWindowAndFollowsItsSize)
{
    // The fixture's session gives way to a window's (a session token of the same portal object:
    // the desktop's portal 1.16 fails on a token reused while its session closes).
    m_portal->close();
    auto session = startSession(*m_portal, ScreenCastSourceKind::window);
    ASSERT_TRUE(session) << session.error().toStdString();
    auto capture = openWaylandScreenCapture(*session);
    ASSERT_TRUE(capture) << capture.error().toStdString();
    EXPECT_EQ(capture->frame, QRect(0, 0, 640, 400));
    EXPECT_EQ(capture->feed->streamSize(), QSize(1280, 720));
    const auto showsOnlyTheWindow = [](const QImage& picture) {
        for (const QPoint corner :
             {QPoint(0, 0), QPoint(picture.width() - 1, 0), QPoint(0, picture.height() - 1),
              QPoint(picture.width() - 1, picture.height() - 1)})
            if (qBlue(picture.pixel(corner)) < 0x80)
                return false; // the black around the window
        return true;
    };
    auto picture = capture->feed->latest();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->size(), QSize(640, 400));
    EXPECT_TRUE(showsOnlyTheWindow(*picture));

    // The pointer in the take's pixels: the window's origin taken off.
    auto pointer = makePipeWirePointerSource(*capture);
    ASSERT_EQ(pointer->screenFrames(), std::vector<QRectF>{QRectF(0, 0, 640, 400)});
    ASSERT_TRUE(m_desktop->setPointer(24 + 100, 16 + 50));
    EXPECT_TRUE(test::waitFor([&] { return pointer->pointerLocation() == QPointF(100, 350); }))
        << "the pointer is at " << pointer->pointerLocation().value_or(QPointF()).x() << ","
        << pointer->pointerLocation().value_or(QPointF()).y();

    ScreenCaptureStreamEvents events;
    auto stream = ScreenCaptureStream::create(makePipeWireFrameSource(capture->feed),
                                              capture->frame.size(), 30, events);
    ASSERT_TRUE(stream) << stream.error().toStdString();
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("window.mp4"));
    ASSERT_TRUE((*stream)->startCapture());
    RecordingOutputConfig output;
    output.path = path;
    ASSERT_TRUE((*stream)->addRecordingOutput(output));
    ASSERT_TRUE(test::waitFor([&] { return (*stream)->stats().framesWritten >= 15; }, 30000));

    // The window shrinks: its pictures follow it, the take keeps its size and shows the window
    // whole, the pointer still in the take's pixels.
    ASSERT_TRUE(m_desktop->setWindowSize(320, 200));
    ASSERT_TRUE(test::waitFor([&] { return capture->feed->frameSize() == QSize(320, 200); }));
    ASSERT_TRUE(m_desktop->setPointer(24 + 160, 16 + 100));
    EXPECT_TRUE(test::waitFor([&] { return pointer->pointerLocation() == QPointF(320, 200); }));
    const std::int64_t resizedFrom = (*stream)->stats().framesWritten;
    ASSERT_TRUE(
        test::waitFor([&] { return (*stream)->stats().framesWritten >= resizedFrom + 15; }, 30000));
    ASSERT_TRUE((*stream)->stopCapture());

    auto reader = FrameReader::open(path);
    ASSERT_TRUE(reader) << reader.error().message.toStdString();
    EXPECT_EQ(reader.value()->info().videoSize, QSize(640, 400));
    QImage last;
    while (true) {
        auto frame = reader.value()->nextFrame();
        ASSERT_TRUE(frame);
        if (!*frame)
            break;
        last = (**frame).image;
    }
    ASSERT_FALSE(last.isNull());
    EXPECT_TRUE(showsOnlyTheWindow(last)) << "the shrunk window does not fill the take";
}

TEST_F(WaylandRecording, AnAreaIsACropOfTheMonitorsStream)
{
    auto capture = openWaylandScreenCapture(m_session, QRect(100, 200, 640, 360));
    ASSERT_TRUE(capture) << capture.error().toStdString();
    EXPECT_EQ(capture->frame, QRect(100, 200, 640, 360));
    // Screen space starts at the monitor's bottom edge (720), not the area's: the area's lower
    // edge is 160 above it.
    auto pointer = makePipeWirePointerSource(*capture);
    EXPECT_EQ(pointer->screenFrames(), std::vector<QRectF>{QRectF(100, 160, 640, 360)});
    ASSERT_TRUE(m_desktop->setPointer(300, 300));
    EXPECT_TRUE(test::waitFor([&] { return pointer->pointerLocation() == QPointF(300, 420); }));
    auto picture = capture->feed->latest();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->size(), QSize(640, 360));
    // The square's rows (280 to 440 of the monitor) are 80 to 240 of the crop.
    bool whiteAbove = false;
    for (int x = 0; x < picture->width(); ++x)
        whiteAbove |= qRed(picture->pixel(x, 70)) > 200;
    EXPECT_FALSE(whiteAbove);
    // The square crosses the crop's columns for part of its travel; wait for it there.
    EXPECT_TRUE(test::waitFor([&] {
        auto now = capture->feed->latest();
        for (int x = 0; now && x < now->width(); ++x)
            if (qRed(now->pixel(x, 160)) > 200)
                return true;
        return false;
    }));
}

} // namespace
} // namespace frambolt
