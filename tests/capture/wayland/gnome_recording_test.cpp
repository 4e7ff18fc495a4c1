// Recording a real GNOME desktop (gnome-shell 43 headless, xdg-desktop-portal-gnome, PipeWire)
// through its screen-cast portal: its "Screen Share" chooser answered and its pointer moved
// through mutter's remote-desktop API, as a user's mouse would (support/private_gnome_desktop.h).
// What mutter sends is what the tests' own backend imitates elsewhere: a 384x384 cursor block
// beside the picture, window streams the monitor's size with the window's region as a crop.
// Each case has a desktop of its own; the pictures of the takes are kept in
// FRAMBOLT_SCREENSHOT_DIR when it is set.

#include "capture/mouse/mouse_trace_recorder.h"
#include "capture/screen/screen_capture_stream.h"
#include "capture/wayland/wayland_screen_capture.h"
#include "media/frame_reader.h"
#include "platform/screen_cast/screen_cast_portal.h"

#include "support/event_loop_waits.h"
#include "support/ffprobe_json.h"
#include "support/private_gnome_desktop.h"

#include <QColor>
#include <QDateTime>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

namespace frambolt {
namespace {

using test::PrivateGnomeDesktop;

// The take's video size and frame count, and its last picture.
struct Take {
    QSize size;
    int frames = 0;
    QImage last;
};

Take readTake(const QString& path)
{
    Take take;
    const QJsonObject video = test::ffprobeStream(test::probeWithFfprobe(path), "video");
    take.size = QSize(video.value("width").toInt(), video.value("height").toInt());
    auto reader = FrameReader::open(path);
    if (!reader)
        return take;
    while (true) {
        auto frame = reader.value()->nextFrame();
        if (!frame || !*frame)
            break;
        ++take.frames;
        take.last = (**frame).image;
    }
    return take;
}

void keepPicture(const QImage& picture, const QString& name)
{
    const QString folder = qEnvironmentVariable("FRAMBOLT_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        picture.save(folder + QStringLiteral("/gnome-") + name + QStringLiteral(".png"));
}

class GnomeRecording : public ::testing::Test {
protected:
    void SetUp() override
    {
        FRAMBOLT_REQUIRE_GNOME_DESKTOP(desktop);
        const auto nodes = desktop.pipeWireNodes();
        ASSERT_TRUE(nodes) << "pw-dump failed";
        nodesBefore = *nodes;
        portal = std::make_unique<ScreenCastPortal>(desktop.bus());
    }

    // Opens `session` for the source, the desktop's chooser answered as a user would; the
    // failure's words, empty when it opened.
    QString startSession(ScreenCastSourceKind source)
    {
        std::optional<std::expected<ScreenCastSession, QString>> outcome;
        ScreenCastRequest request;
        request.source = source;
        portal->start(
            request, [&](const ScreenCastSession& session) { outcome = session; },
            [&](const ScreenCastFailure& failure) { outcome = std::unexpected(failure.message); });
        // The chooser shows once the shell has drawn it; until then the clicks reach the
        // empty desktop. Answers are spaced wider than a double click, which the chooser's list
        // would take for another gesture.
        QElapsedTimer sinceAnswer;
        if (!test::waitFor(
                [&] {
                    if (!outcome && (!sinceAnswer.isValid() || sinceAnswer.elapsed() > 800)) {
                        desktop.answerChooser();
                        sinceAnswer.start();
                    }
                    return outcome.has_value();
                },
                60000))
            return QStringLiteral("the portal never answered\n") + desktop.logTails();
        if (!*outcome)
            return outcome->error();
        session = std::move(**outcome);
        return {};
    }

    // Records the capture for `frames` frames at 30 a second while `during` runs between
    // polls; the take's path.
    QString record(const WaylandScreenCapture& capture, int frames,
                   const std::function<void()>& during = {})
    {
        ScreenCaptureStreamEvents events;
        auto stream = ScreenCaptureStream::create(makePipeWireFrameSource(capture.feed),
                                                  capture.frame.size(), 30, events);
        EXPECT_TRUE(stream) << stream.error().toStdString();
        if (!stream)
            return {};
        const QString path = folder.filePath(QStringLiteral("take.mp4"));
        EXPECT_TRUE((*stream)->startCapture());
        RecordingOutputConfig output;
        output.path = path;
        EXPECT_TRUE((*stream)->addRecordingOutput(output));
        if (during)
            during();
        EXPECT_TRUE(
            test::waitFor([&] { return (*stream)->stats().framesWritten >= frames; }, 60000));
        EXPECT_TRUE((*stream)->stopCapture());
        return path;
    }

    // Once the capture is let go and the portal's session closed, the PipeWire server holds the
    // nodes it held before: neither the desktop's stream nor Frambolt's is left. Frambolt's
    // goes with the session's PipeWire connection, whose socket the session holds.
    void expectNoNodeLeft()
    {
        capture.reset();
        portal->close();
        session.reset();
        std::optional<QStringList> nodes;
        EXPECT_TRUE(test::waitFor(
            [&] {
                nodes = desktop.pipeWireNodes();
                return nodes && *nodes == nodesBefore;
            },
            20000))
            << "nodes before: " << nodesBefore.join(", ").toStdString()
            << "; after: " << (nodes ? nodes->join(", ").toStdString() : "(no pw-dump)");
    }

    PrivateGnomeDesktop desktop;
    QStringList nodesBefore;
    std::unique_ptr<ScreenCastPortal> portal;
    std::optional<ScreenCastSession> session;
    std::optional<WaylandScreenCapture> capture;
    QTemporaryDir folder;
};

TEST_F(GnomeRecording, ADisplayTakeTracesThePointerMovedOverItInEveryFrame)
{
    const QString failed = startSession(ScreenCastSourceKind::monitor);
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
    ASSERT_EQ(session->cursorMode, ScreenCastCursorMode::metadata);
    auto opened = openWaylandScreenCapture(*session);
    ASSERT_TRUE(opened) << opened.error().toStdString();
    capture = std::move(*opened);
    EXPECT_EQ(capture->frame, QRect(QPoint(0, 0), PrivateGnomeDesktop::monitorSize));
    auto pointer = makePipeWirePointerSource(*capture);
    // The cursor track is sampled at the take's rate; the position track at its own, slower.
    auto recorder = std::make_unique<MouseTraceRecorder>(std::move(pointer), 0.1, 1.0 / 30);

    // The pointer crosses the monitor in steps, each seen by the trace before the next.
    std::vector<QPoint> path;
    for (int step = 0; step <= 10; ++step)
        path.emplace_back(200 + step * 150, 150 + step * 75);
    int stepsTraced = 0;
    const QString take = record(*capture, 90, [&] {
        recorder->start(RecordingOptions{}, QRectF(QPoint(0, 0), PrivateGnomeDesktop::monitorSize),
                        QDateTime::currentDateTimeUtc());
        for (const QPoint& at : path) {
            ASSERT_TRUE(desktop.input().movePointer(at.x(), at.y()));
            // Screen space grows upward from the monitor's bottom edge.
            const bool traced = test::waitFor([&] {
                const auto& samples = recorder->cursorSamples();
                return !samples.empty() && samples.back().screenX == at.x() &&
                       samples.back().screenY == 1080 - at.y();
            });
            EXPECT_TRUE(traced) << "the trace never saw the pointer at " << at.x() << "," << at.y();
            stepsTraced += traced;
        }
    });
    const auto trace = recorder->stop(QDateTime::currentDateTimeUtc());
    ASSERT_TRUE(trace);
    EXPECT_TRUE(capture->feed->carriesCursorMetadata()) << "mutter's cursor block was refused";
    // The pointer's own picture came beside the stream's (mutter's theme's arrow), where the
    // pointer was left.
    const auto cursor = capture->feed->pointer();
    ASSERT_TRUE(cursor);
    EXPECT_TRUE(cursor->visible);
    EXPECT_EQ(cursor->position, path.back());
    ASSERT_FALSE(cursor->shape.isNull());
    EXPECT_LE(cursor->shape.width(), 384);
    keepPicture(cursor->shape, QStringLiteral("display-pointer-shape"));
    const Take recorded = readTake(take);
    EXPECT_EQ(recorded.size, PrivateGnomeDesktop::monitorSize);
    EXPECT_GE(recorded.frames, 90);
    EXPECT_EQ(stepsTraced, int(path.size()));
    // A cursor sample a frame, within a few; the last where the pointer was left.
    const double perFrame = double(trace->cursorSamples.size()) / recorded.frames;
    EXPECT_NEAR(perFrame, 1.0, 0.2)
        << trace->cursorSamples.size() << " samples, " << recorded.frames << " frames";
    EXPECT_NEAR(trace->cursorSamples.back().normalizedX.value_or(-1), 1700.0 / 1920, 0.01);
    EXPECT_NEAR(trace->cursorSamples.back().normalizedY.value_or(-1), 900.0 / 1080, 0.01);
    keepPicture(recorded.last, QStringLiteral("display-take-last-frame"));
    recorder.reset(); // its pointer source holds the stream
    expectNoNodeLeft();
}

TEST_F(GnomeRecording, AWindowTakeIsTheWindowAtItsSize)
{
    ASSERT_TRUE(desktop.openWindow(QStringLiteral("Frambolt test window"), QSize(640, 400),
                                   QStringLiteral("#3080e0")))
        << desktop.error().toStdString();
    const QString failed = startSession(ScreenCastSourceKind::window);
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
    auto opened = openWaylandScreenCapture(*session);
    ASSERT_TRUE(opened) << opened.error().toStdString();
    capture = std::move(*opened);
    EXPECT_EQ(capture->frame.size(), QSize(640, 400));
    const Take recorded = readTake(record(*capture, 30));
    EXPECT_EQ(recorded.size, QSize(640, 400));
    EXPECT_GE(recorded.frames, 30);
    ASSERT_FALSE(recorded.last.isNull());
    keepPicture(recorded.last, QStringLiteral("window-take-last-frame"));
    // The window's blue to its corners, none of the desktop around it.
    for (const QPoint at :
         {QPoint(2, 2), QPoint(637, 2), QPoint(2, 397), QPoint(637, 397), QPoint(320, 200)}) {
        const QColor colour = recorded.last.pixelColor(at);
        EXPECT_NEAR(colour.red(), 0x30, 16) << at.x() << "," << at.y();
        EXPECT_NEAR(colour.green(), 0x80, 16) << at.x() << "," << at.y();
        EXPECT_NEAR(colour.blue(), 0xe0, 16) << at.x() << "," << at.y();
    }
    expectNoNodeLeft();
}

TEST_F(GnomeRecording, AnAreaTakeIsThatPartOfTheMonitor)
{
    const QString failed = startSession(ScreenCastSourceKind::monitor);
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
    // From the monitor's top edge: the shell's black top bar is the take's first rows.
    const QRect area(300, 0, 800, 450);
    auto opened = openWaylandScreenCapture(*session, area);
    ASSERT_TRUE(opened) << opened.error().toStdString();
    capture = std::move(*opened);
    EXPECT_EQ(capture->frame, area);
    const Take recorded = readTake(record(*capture, 30));
    EXPECT_EQ(recorded.size, area.size());
    EXPECT_GE(recorded.frames, 30);
    ASSERT_FALSE(recorded.last.isNull());
    keepPicture(recorded.last, QStringLiteral("area-take-last-frame"));
    const QColor bar = recorded.last.pixelColor(10, 8);
    EXPECT_LT(std::max({bar.red(), bar.green(), bar.blue()}), 0x30) << bar.name().toStdString();
    const QColor desktopBelow = recorded.last.pixelColor(10, 200);
    EXPECT_GT(desktopBelow.blue(), 0x60) << desktopBelow.name().toStdString();
    expectNoNodeLeft();
}

} // namespace
} // namespace frambolt
