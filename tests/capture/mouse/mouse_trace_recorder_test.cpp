/*
 * Checks how a live cursor is classified and how pointer movement becomes a recorded trace. The
 * classification and geometry cases work on built values, while the fixture cases run against a
 * private X server. There a second client moves the pointer and changes window cursors, and the
 * pointer source or recorder under test observes the result. X positions have y down and recorded
 * positions y up, so on the 1080 high display y becomes 1080 - y. The recorder is driven through
 * start, pause, resume and stop with times passed in by the test.
 */
#include "capture/x11/live_cursor_kind.h"
#include "capture/mouse/mouse_trace_recorder.h"

#include "core/cursor_asset.h"

#include "project/mouse_trace_zoom_service.h"

#include "capture/private_x_server.h"
#include "support/event_loop_waits.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <cstdlib>

namespace frambolt {
namespace {

using test::PrivateXServer;
using K = MouseTraceCursorKind;

// A second client of the private X server that moves the pointer and sets window cursors.
class XClient {
public:
    explicit XClient(const QByteArray& display) : m_c(xcb_connect(display.constData(), nullptr))
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
        // XFixes expects a client to negotiate a version before it uses other requests. Waiting
        // for the reply completes that before a cursor is named.
        free(xcb_xfixes_query_version_reply(m_c, xcb_xfixes_query_version(m_c, 4, 0), nullptr));
    }
    ~XClient() { xcb_disconnect(m_c); }

    // Root-space position (y down).
    void warp(int x, int y)
    {
        // With no source window and the root as destination, the coordinates are absolute instead
        // of relative to the current position.
        xcb_warp_pointer(m_c, XCB_NONE, m_root, 0, 0, 0, 0, std::int16_t(x), std::int16_t(y));
        sync();
    }
    // A cursor of the core cursor font, named the way cursor themes name theirs (unnamed
    // without a name), black on white or white on black.
    void setNamedCursor(std::uint32_t window, std::uint16_t glyph, const char* name,
                        bool whiteOnBlack = false)
    {
        const xcb_font_t font = xcb_generate_id(m_c);
        xcb_open_font(m_c, font, 6, "cursor");
        const xcb_cursor_t cursor = xcb_generate_id(m_c);
        const std::uint16_t fore = whiteOnBlack ? 0xffff : 0;
        const std::uint16_t back = whiteOnBlack ? 0 : 0xffff;
        // In the cursor font each shape is followed by its mask, hence glyph + 1. Swapping the two
        // colours changes the picture but not the silhouette.
        xcb_create_glyph_cursor(m_c, cursor, font, font, glyph, glyph + 1, fore, fore, fore, back,
                                back, back);
        if (name)
            xcb_xfixes_set_cursor_name(m_c, cursor, std::uint16_t(strlen(name)), name);
        const std::uint32_t value = cursor;
        xcb_change_window_attributes(m_c, window, XCB_CW_CURSOR, &value);
        sync();
    }
    // The server handles one client's requests in order, so a reply to this harmless query means
    // that everything sent before it has been processed. Without the round trip a request might
    // still sit in the output buffer when the test looks for its effect.
    void sync() { free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr)); }

private:
    xcb_connection_t* m_c;
    xcb_window_t m_root;
};

TEST(LiveCursorKind, NamesThenSizeAndHotspot)
{
    // Several names may lead to one kind. The watch cursor has no kind of its own here and counts
    // as an arrow.
    const struct {
        const char* name;
        K kind;
    } names[] = {{"xterm", K::iBeam},         {"text", K::iBeam},
                 {"hand2", K::pointingHand},  {"pointer", K::pointingHand},
                 {"grabbing", K::closedHand}, {"crosshair", K::crosshair},
                 {"dnd-copy", K::dragCopy},   {"not-allowed", K::operationNotAllowed},
                 {"left_ptr", K::arrow},      {"watch", K::arrow}};
    for (const auto& c : names) {
        LiveCursorImage cursor;
        cursor.name = QString::fromLatin1(c.name);
        EXPECT_EQ(LiveCursorKind::kindOf(cursor), c.kind) << c.name;
    }
    // The hotspot has to fit closely: at 32 x 32, (13, 8) is a pointing hand, while (14, 8)
    // already falls back to the arrow.
    const struct {
        QSize size;
        QPointF hot;
        K kind;
    } shapes[] = {{{32, 32}, {13, 8}, K::pointingHand}, {{32, 32}, {16, 17}, K::openHand},
                  {{24, 24}, {11, 11}, K::crosshair},   {{32, 32}, {14, 8}, K::arrow},
                  {{28, 40}, {5, 5}, K::dragCopy},      {{16, 16}, {0, 0}, K::arrow}};
    for (const auto& c : shapes) {
        LiveCursorImage cursor;
        cursor.image = QImage(c.size, QImage::Format_ARGB32_Premultiplied);
        // A blank picture has no silhouette to compare, which leaves size and hotspot to decide.
        cursor.image.fill(Qt::transparent);
        cursor.hotspot = c.hot.toPoint();
        EXPECT_EQ(LiveCursorKind::kindOf(cursor), c.kind);
    }
    EXPECT_EQ(LiveCursorKind::kindOf(std::nullopt), K::arrow);
}

// An unnamed cursor that shows one of the application's own pictures is told by comparing it
// with each picture drawn at its size; sizes, hotspot and silhouette must all agree.
TEST(LiveCursorKind, UnnamedPicturesAreComparedWithTheApplicationsCursors)
{
    const auto& assets = CursorAssets::systemBaseCursorAssets();
    const auto drawn = [&](K kind, int size) {
        const CursorAsset& asset = assets.at(kind);
        LiveCursorImage cursor;
        cursor.image = *CursorAssets::renderedSourceImage(asset, size, size, false);
        // The hotspot is scaled along with the picture. For an asset 32 wide, a hotspot at 12
        // would move to 12 * 48 / 32 = 18 at size 48.
        cursor.hotspot = (asset.hotspotTopLeft * size / asset.logicalSize.width()).toPoint();
        return cursor;
    };
    // The arrow is left out because it is also the answer when nothing matches, so it would prove
    // little.
    for (K kind : {K::iBeam, K::pointingHand, K::closedHand, K::crosshair, K::dragCopy,
                   K::operationNotAllowed}) {
        EXPECT_EQ(LiveCursorKind::kindOf(drawn(kind, 32)), kind)
            << MouseTraceCursorKinds::rawValue(kind).toStdString();
        EXPECT_EQ(LiveCursorKind::kindOf(drawn(kind, 48)), kind)
            << MouseTraceCursorKinds::rawValue(kind).toStdString();
    }
    // A hotspot more than 1.4 points away, or a picture nothing like any shape: no match.
    LiveCursorImage moved = drawn(K::pointingHand, 32);
    // The shift is about 7 points, so the silhouette still agrees but the hotspot does not.
    moved.hotspot += QPoint(5, 5);
    EXPECT_EQ(LiveCursorKind::kindOf(moved), K::arrow);
    LiveCursorImage block;
    block.image = QImage(32, 32, QImage::Format_ARGB32_Premultiplied);
    block.image.fill(Qt::black);
    block.hotspot = QPoint(13, 8);
    EXPECT_EQ(LiveCursorKind::kindOf(block), K::pointingHand); // only size and hotspot left
    // A known name wins over the picture.
    LiveCursorImage named = drawn(K::pointingHand, 32);
    named.name = QStringLiteral("xterm");
    EXPECT_EQ(LiveCursorKind::kindOf(named), K::iBeam);
    // A standard cursor's exact signature is answered from the table.
    const LiveCursorImage hand = drawn(K::pointingHand, 32);
    // The hand's picture is entered under a different kind on purpose: dragLink can then come only
    // from the table, not from the picture comparison.
    const auto table = LiveCursorKind::signatureTable({{K::dragLink, hand.image, hand.hotspot}});
    EXPECT_EQ(LiveCursorKind::kindOf(hand, table), K::dragLink);
}

TEST(MouseTraceRecorderGeometry, CaptureAreaAndNormalisedPoints)
{
    const std::vector<QRectF> screens = {QRectF(0, 0, 1920, 1080), QRectF(1920, 0, 1280, 1024)};
    // A usable area is taken as it is. One only 2 wide, or none, is replaced by the rectangle
    // around all screens: 1920 + 1280 = 3200 wide and 1080 high. If that is too small as well,
    // there is no area.
    EXPECT_EQ(MouseTraceRecorder::resolvedCaptureArea(QRectF(10, 10, 300, 200), screens),
              QRectF(10, 10, 300, 200));
    EXPECT_EQ(MouseTraceRecorder::resolvedCaptureArea(QRectF(10, 10, 2, 200), screens),
              QRectF(0, 0, 3200, 1080));
    EXPECT_EQ(MouseTraceRecorder::resolvedCaptureArea(std::nullopt, screens),
              QRectF(0, 0, 3200, 1080));
    EXPECT_EQ(MouseTraceRecorder::resolvedCaptureArea(std::nullopt, {QRectF(0, 0, 2, 2)}),
              std::nullopt);

    const QRectF area(100, 100, 400, 200);
    // The result has y down and is clamped to 0..1. For y = 150 it is 1 - (150 - 100) / 200 =
    // 0.75, and x = 0 lies left of the area and becomes 0.
    EXPECT_EQ(MouseTraceRecorder::normalizedPoint({0, 150}, area), QPointF(0, 0.75));
    EXPECT_EQ(MouseTraceRecorder::normalizedPoint({300, 300}, area), QPointF(0.5, 0));
    EXPECT_EQ(MouseTraceRecorder::normalizedPoint({500, 100}, area), QPointF(1, 1));
}

// The server is declared before the client, so it starts first and is destroyed last, and the
// client disconnects while the server still runs.
class MouseTraceRecorderX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!server.isRunning())
            GTEST_SKIP() << "no private X server";
        client = std::make_unique<XClient>(server.displayName());
        client->warp(200, 880); // screen space (200, 200) on a 1920 × 1080 display
    }
    std::unique_ptr<MouseTraceRecorder> makeRecorder()
    {
        auto source = makeX11PointerSource();
        // An ASSERT would not compile here, since it returns without a value and this method
        // returns a recorder.
        EXPECT_NE(source, nullptr);
        return std::make_unique<MouseTraceRecorder>(std::move(source));
    }

    PrivateXServer server;
    std::unique_ptr<XClient> client;
    // A fixed start time lets a test state pauses and stops as exact offsets without waiting for
    // them.
    const QDateTime t0 = QDateTime(QDate(2026, 1, 2), QTime(10, 0), Qt::UTC);
};

TEST_F(MouseTraceRecorderX11, CursorNamesOfTheWindowUnderThePointer)
{
    const std::uint32_t window = server.createWindow({QRect(0, 0, 400, 400)});
    auto source = makeX11PointerSource();
    ASSERT_NE(source, nullptr);
    const struct {
        std::uint16_t glyph;
        const char* name;
        K kind;
    } cases[] = {{152, "xterm", K::iBeam},
                 {60, "hand2", K::pointingHand},
                 {34, "crosshair", K::crosshair},
                 {68, "left_ptr", K::arrow}};
    for (const auto& c : cases) {
        client->setNamedCursor(window, c.glyph, c.name);
        client->warp(150, 150);
        K kind = K::arrow;
        // The cursor change may take a moment to arrive, so the source is polled for up to 2
        // seconds. The last answer is kept in kind for the check below. Neighbouring cases expect
        // different kinds, so a stale answer from the case before cannot pass.
        test::waitFor([&] { return (kind = source->currentSystemCursorKind()) == c.kind; }, 2000);
        EXPECT_EQ(kind, c.kind) << c.name;
    }
    const auto location = source->pointerLocation();
    ASSERT_TRUE(location.has_value());
    EXPECT_EQ(*location, QPointF(150, 1080 - 150));
}

// Cursors without a name, or with a name nobody knows, are told by their picture: the X
// server's own cursors for the standard names, in either colouring.
TEST_F(MouseTraceRecorderX11, UnnamedCursorsAreToldByTheirPicture)
{
    const std::uint32_t window = server.createWindow({QRect(0, 0, 400, 400)});
    auto source = makeX11PointerSource();
    ASSERT_NE(source, nullptr);
    // A null name leaves the cursor unnamed, and the made-up name must be treated the same way.
    // Keep neighbouring cases of different kinds when adding one, or a leftover cursor could
    // satisfy the wait.
    const struct {
        std::uint16_t glyph;
        const char* name;
        bool whiteOnBlack;
        K kind;
    } cases[] = {{152, nullptr, false, K::iBeam},
                 {60, nullptr, false, K::pointingHand},
                 {34, nullptr, true, K::crosshair},
                 {24, nullptr, false, K::operationNotAllowed},
                 {152, "frambolt-unknown", true, K::iBeam},
                 {60, nullptr, true, K::pointingHand},
                 {68, nullptr, false, K::arrow}};
    for (const auto& c : cases) {
        client->setNamedCursor(window, c.glyph, c.name, c.whiteOnBlack);
        client->warp(150, 150);
        K kind = K::arrow;
        test::waitFor([&] { return (kind = source->currentSystemCursorKind()) == c.kind; }, 2000);
        EXPECT_EQ(kind, c.kind) << "glyph " << c.glyph;
    }
}

TEST_F(MouseTraceRecorderX11, SamplesFollowThePointer)
{
    auto recorder = makeRecorder();
    RecordingOptions options;
    options.frameRate = RecordingFrameRate::fps60;
    // This test uses the real clock because the samples are taken while time actually passes.
    recorder->start(options, QRectF(0, 0, 1920, 1080), QDateTime::currentDateTimeUtc());
    ASSERT_TRUE(recorder->isRecording());
    // Starting takes one sample for each track at once, so even a very short recording has a first
    // point.
    ASSERT_EQ(recorder->samples().size(), 1u);
    ASSERT_EQ(recorder->cursorSamples().size(), 1u);
    EXPECT_EQ(recorder->samples()[0].timeOffsetSeconds, 0);
    EXPECT_EQ(recorder->cursorSamples()[0].timeOffsetSeconds, 0);
    EXPECT_DOUBLE_EQ(recorder->cursorSampleIntervalSeconds(), 1.0 / 60.0);

    for (int step = 1; step <= 10; ++step) {
        client->warp(200 + step * 100, 880);
        // The recorder gets its chance to sample while the event loop runs. At 60 per second, 50
        // ms leaves room for about three cursor samples per step.
        test::spinEventLoop(50);
    }
    const auto recording = recorder->stop(QDateTime::currentDateTimeUtc());
    ASSERT_TRUE(recording.has_value());
    EXPECT_FALSE(recorder->isRecording());
    // Only the frame rate was set, so these two strings come from the defaults of
    // RecordingOptions.
    EXPECT_EQ(recording->captureModeRawValue, QStringLiteral("Display"));
    EXPECT_EQ(recording->cursorSizeRawValue, QStringLiteral("300%"));
    // The cursor track walked the path: x never goes back, and it reaches the last point.
    ASSERT_GE(recording->cursorSamples.size(), 10u);
    for (std::size_t i = 1; i < recording->cursorSamples.size(); ++i) {
        const auto& previous = recording->cursorSamples[i - 1];
        const auto& sample = recording->cursorSamples[i];
        EXPECT_GE(sample.screenX, previous.screenX);
        EXPECT_GE(sample.timeOffsetSeconds, previous.timeOffsetSeconds);
        EXPECT_EQ(sample.screenY, 200);
        EXPECT_TRUE(sample.isInsideCaptureBounds);
    }
    EXPECT_EQ(recording->cursorSamples.front().screenX, 200);
    EXPECT_EQ(recording->cursorSamples.back().screenX, 1200);
    // The expected value is 0.625.
    EXPECT_NEAR(*recording->cursorSamples.back().normalizedX, 1200.0 / 1920.0, 1e-9);
    // The position track: the start and a closing sample (no 1 s tick in half a second).
    ASSERT_EQ(recording->samples.size(), 2u);
    EXPECT_EQ(recording->samples.back().screenX, 1200);

    // The sidecar written for the recording reads back with the same path.
    QTemporaryDir folder;
    const QUrl video = QUrl::fromLocalFile(folder.filePath(QStringLiteral("walk.mov")));
    const auto sidecar = MouseTraceZoomService::save(*recording, video, 0.5);
    ASSERT_TRUE(sidecar.has_value());
    QFile file(sidecar->toLocalFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto trace = decodeMouseTraceFile(file.readAll());
    ASSERT_TRUE(trace.has_value());
    ASSERT_TRUE(trace->cursorSamples.has_value());
    EXPECT_EQ(trace->cursorSamples->back().screenX, 1200);
    // The trace stores the bare file name, not the folder.
    EXPECT_EQ(trace->sourceVideoFilename, QStringLiteral("walk.mov"));
    // The comparison is exact, so the interval must survive writing and reading without losing
    // digits.
    EXPECT_EQ(trace->cursorSampleIntervalSeconds, 1.0 / 60.0);
}

TEST_F(MouseTraceRecorderX11, PausesLeaveNoGapAndStopsCloseTheTracks)
{
    auto recorder = makeRecorder();
    // The area covers screen x 300..700 and y 100..400. The event loop is not run in this test, so
    // the sample counts below come from the calls alone.
    recorder->start(RecordingOptions{}, QRectF(300, 100, 400, 300), t0);
    ASSERT_EQ(recorder->samples().size(), 1u);
    EXPECT_DOUBLE_EQ(recorder->cursorSampleIntervalSeconds(), 1.0 / 30.0);
    // Pointer at (200, 200): left of the area.
    EXPECT_EQ(recorder->samples()[0].normalizedX, 0.0);
    EXPECT_FALSE(recorder->samples()[0].isInsideCaptureBounds);

    recorder->pause(t0.addSecs(2));
    recorder->pause(t0.addSecs(5)); // ignored
    client->warp(400, 680);         // screen (400, 400): on the area's top edge
    // Ten seconds of pause are taken out of the clock: 12 - 10 = 2, the same offset as the pause
    // itself. The pause and the resume each add a sample, which makes three with the first.
    recorder->resume(t0.addSecs(12));
    recorder->resume(t0.addSecs(13)); // ignored
    ASSERT_EQ(recorder->samples().size(), 3u);
    EXPECT_EQ(recorder->samples()[1].timeOffsetSeconds, 2);
    EXPECT_EQ(recorder->samples()[2].timeOffsetSeconds, 2);
    EXPECT_EQ(recorder->samples()[2].normalizedY, 0.0);
    // The top edge, y = 100 + 300 = 400, does not count as inside, although the normalised y is a
    // valid 0.
    EXPECT_FALSE(recorder->samples()[2].isInsideCaptureBounds);

    // 0.2 s after the last position sample: no closing position sample, a closing cursor one.
    const auto shortly = recorder->stop(t0.addMSecs(12200));
    ASSERT_TRUE(shortly.has_value());
    EXPECT_EQ(shortly->samples.size(), 3u);
    // The four are start, pause, resume and the closing sample at 12.2 - 10 = 2.2 seconds.
    ASSERT_EQ(shortly->cursorSamples.size(), 4u);
    EXPECT_NEAR(shortly->cursorSamples.back().timeOffsetSeconds, 2.2, 1e-9);

    // A stopped recorder can be started again and begins with empty tracks. This time 0.3 s have
    // passed since the last position sample, which is enough for a closing one.
    recorder->start(RecordingOptions{}, QRectF(300, 100, 400, 300), t0);
    const auto later = recorder->stop(t0.addMSecs(300));
    ASSERT_TRUE(later.has_value());
    ASSERT_EQ(later->samples.size(), 2u);
    EXPECT_NEAR(later->samples.back().timeOffsetSeconds, 0.3, 1e-9);

    recorder->start(RecordingOptions{}, QRectF(300, 100, 400, 300), t0);
    // A stop before the start yields no recording but still ends the session, so the recorder is
    // not left running. A further stop finds nothing to end.
    EXPECT_EQ(recorder->stop(t0.addSecs(-1)), std::nullopt);
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_EQ(recorder->stop(t0), std::nullopt);
}

} // namespace
} // namespace frambolt
