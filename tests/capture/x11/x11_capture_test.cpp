// Targets, window list and screenshots against a private Xvfb.
#include "capture/screen/screen_capture_service.h"
#include "capture/geometry/screen_geometry.h"
#include "capture/x11/x11_session.h"

#include "capture/private_x_server.h"
#include "support/temp_home.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <vector>

using namespace frambolt;
using frambolt::test::PrivateXServer;
using Code = ScreenCaptureServiceError::Code;

namespace {

// Records which picker calls arrive and answers with queued results. The overlays are
// the capture UI's; the service only maps their results, so a scripted stand-in is enough.
class ScriptedPickers : public CaptureSelectionPickers {
public:
    // Each result starts as that picker's own cancellation, so a test that scripts nothing sees
    // every selection cancelled. A result is returned by copy and stays in place, so it answers
    // each later call until the test assigns another.
    std::expected<DisplayCaptureSelectionResult, PickerError> display =
        std::unexpected(PickerError::displayCancelled());
    std::expected<WindowSelectionServiceResult, PickerError> window =
        std::unexpected(PickerError::windowCancelled());
    std::expected<RegionSelectionResult, PickerError> region =
        std::unexpected(PickerError::regionCancelled());
    // The picker calls in the order they arrived. Tests compare the exact strings, or check that
    // the list is empty to show that no picker was reached, so a changed label must change in the
    // tests too.
    QStringList calls;

    std::expected<DisplayCaptureSelectionResult, PickerError>
    selectDisplayAction(const QImage&) override
    {
        calls << QStringLiteral("display");
        return display;
    }
    std::expected<WindowSelectionServiceResult, PickerError>
    selectWindow(const QSet<std::int32_t>&, WindowSelectionPurpose purpose) override
    {
        calls << (purpose == WindowSelectionPurpose::target ? QStringLiteral("window-target")
                                                            : QStringLiteral("window-action"));
        return window;
    }
    std::expected<RegionSelectionResult, PickerError>
    selectRegion(AspectRatioPreset, RegionSelectionPurpose purpose,
                 std::function<void(CaptureOutputKind)>) override
    {
        // The purpose is logged as its enumerator's number, so reordering that enum changes the
        // label. The output-kind callback is never called: an output kind reaches the service only
        // inside the returned result.
        calls << QStringLiteral("region-%1").arg(int(purpose));
        return region;
    }
    void finishDisplay(const PickerError& e) override
    {
        // The message is logged with the prefix, so a test sees both which selection was ended and
        // with which error.
        calls << QStringLiteral("finish-display:") + e.message;
    }
    void finishWindow(const PickerError& e) override
    {
        calls << QStringLiteral("finish-window:") + e.message;
    }
    void finishRegion(const PickerError& e) override
    {
        calls << QStringLiteral("finish-region:") + e.message;
    }
};

// Turns any of a screenshot's three error types into its words, so that tests can compare or print
// it without knowing which type came back. Once both get_if checks have failed, QString is the one
// alternative left for std::get to take.
QString describe(const std::variant<ScreenCaptureServiceError, PickerError, QString>& error)
{
    if (const auto* e = std::get_if<ScreenCaptureServiceError>(&error))
        return e->description();
    if (const auto* p = std::get_if<PickerError>(&error))
        return p->description();
    return std::get<QString>(error);
}

} // namespace

// GoogleTest builds a new fixture for each test, so each one gets its own X server and its own
// empty folder. The tests that count windows or files rely on this: nothing from one test is left
// for the next.
class X11Capture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test's body from running, so the bodies can take a
        // running server for granted.
        if (!server.isRunning())
            GTEST_SKIP() << "Xvfb could not be started";
    }
    // A body's locals, such as a service or a session, are destroyed before the fixture's members,
    // so the server outlives the connections that a test opens to it.
    PrivateXServer server;
    QTemporaryDir folder;
};

// The windows are made in an order other than the expected one (beta before Alpha, the ownerless
// one last), so the list matches only if the service sorts by display name.
TEST_F(X11Capture, WindowListIsSortedSkipsTinyWindowsAndNamesUnknownOwners)
{
    server.createWindow(
        {QRect(10, 10, 300, 200), QStringLiteral("beta"), QByteArray("Viewer"), Qt::red});
    server.createWindow(
        {QRect(400, 10, 300, 200), QStringLiteral("Alpha"), QByteArray("Viewer"), Qt::green});
    // Taller than the listed windows (300 against 200) but only 60 wide, so being small in one
    // direction is enough to be left out.
    server.createWindow(
        {QRect(800, 10, 60, 300), QStringLiteral("narrow"), QByteArray("Viewer"), Qt::blue});
    // The empty class name is what makes the owner unknown and brings up "Unknown App". The
    // process id is given here so that windowInfo has a value to report.
    const auto nameless = server.createWindow(
        {QRect(10, 400, 200, 200), QStringLiteral("nameless"), {}, Qt::yellow, 4242});

    ScreenCaptureService service;
    const auto windows = service.availableWindows();
    ASSERT_TRUE(windows) << windows.error().description().toStdString();
    QStringList names;
    for (const CaptureWindow& w : *windows)
        names << w.displayName();
    EXPECT_EQ(names,
              (QStringList{QStringLiteral("Unknown App - nameless"),
                           QStringLiteral("Viewer - Alpha"), QStringLiteral("Viewer - beta")}));

    const auto info = service.windowInfo(nameless);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->pid, 4242);
    EXPECT_EQ(info->bounds, QRect(10, 400, 200, 200));
    // Screen space is y-up: the window's bottom edge at root y 600 is screen y 480.
    EXPECT_EQ(service.screenBoundsForWindowID(nameless), QRectF(10, 480, 200, 200));
    // An id that belongs to no window gives an empty optional, not an error.
    EXPECT_EQ(service.windowInfo(0x7fffff), std::nullopt);
}

// The three successful shots share one folder, and the closing count of files depends on that: a
// shot that overwrote another, or a refused one that left a file, would change it.
TEST_F(X11Capture, ScreenshotsOfDisplayWindowAndRegionShowTheirPixels)
{
    // Window 0 stands for the root. Painting it first gives the pixels outside both windows a
    // known colour.
    server.fill(0, QRect(0, 0, 1920, 1080), Qt::black);
    const auto covered = server.createWindow(
        {QRect(100, 100, 400, 300), QStringLiteral("covered"), QByteArray("T"), Qt::red});
    // Created second, this window lies on top and hides the part of the red one from x 300 to 499
    // and y 200 to 399.
    server.createWindow(
        {QRect(300, 200, 400, 300), QStringLiteral("cover"), QByteArray("T"), Qt::blue});

    ScreenCaptureService service;
    CaptureOptions options;
    options.mode = CaptureMode::display;
    auto display = service.captureScreenshot(options, folder.path());
    ASSERT_TRUE(display) << describe(display.error()).toStdString();
    EXPECT_TRUE(QFileInfo(display->path).fileName().startsWith(QStringLiteral("screenshot-")));
    EXPECT_EQ(display->size, (FrameSizeInfo{1920, 1080}));
    const QImage screen(display->path);
    EXPECT_EQ(screen.pixelColor(150, 150), QColor(Qt::red));
    EXPECT_EQ(screen.pixelColor(450, 350), QColor(Qt::blue));
    EXPECT_EQ(screen.pixelColor(1000, 900), QColor(Qt::black));

    // A window shot shows the whole window, also where another window covers it.
    options.mode = CaptureMode::window;
    options.selectedWindowID = covered;
    auto window = service.captureScreenshot(options, folder.path());
    ASSERT_TRUE(window) << describe(window.error()).toStdString();
    EXPECT_NE(window->path, display->path); // same second, new name
    const QImage windowImage(window->path);
    ASSERT_EQ(windowImage.size(), QSize(400, 300));
    // Pixel (350, 250) of the window is root (450, 350), which was blue in the display's shot
    // above. Red here shows that the pixels came from the window itself and not from a crop of the
    // screen.
    EXPECT_EQ(windowImage.pixelColor(350, 250), QColor(Qt::red));

    // Region (screen space, y up): root (50, 50, 100, 100) straddles black and red.
    options.mode = CaptureMode::region;
    // The rectangle's y is its lower edge measured from the bottom of the screen: root y 150
    // becomes 1080 - 150 = 930.
    options.selectedRegionOnScreen = QRectF(50, 1080 - 150, 100, 100);
    options.imageFormat = ImageExportFormat::jpg;
    options.quality = CaptureQuality::compact;
    auto region = service.captureScreenshot(options, folder.path());
    ASSERT_TRUE(region) << describe(region.error()).toStdString();
    EXPECT_TRUE(region->path.endsWith(QStringLiteral(".jpg")));
    // Compact quality scales the 100-pixel region to 70. The red window starts 50 pixels into the
    // region, so its edge falls at 35 in the image, between the two points sampled below. Their
    // bounds are loose because JPEG does not keep exact colours.
    EXPECT_EQ(region->size, (FrameSizeInfo{70, 70}));
    EXPECT_EQ(region->regionRatioPreset, std::nullopt);
    const QImage regionImage(region->path);
    EXPECT_LT(regionImage.pixelColor(5, 5).lightness(), 30); // black corner
    EXPECT_GT(regionImage.pixelColor(60, 60).red(), 200);    // red window

    // A region off every display is taken from the main display's image and crops nothing.
    options.selectedRegionOnScreen = QRectF(5000, 5000, 100, 100);
    auto off = service.captureScreenshot(options, folder.path());
    ASSERT_FALSE(off);
    EXPECT_EQ(describe(off.error()), QStringLiteral("Capture cancelled."));
    // One file each for the display, the window and the region; the refused shot added none.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 3);
}

// A desktop of two displays side by side, the second smaller: a display's screenshot is that
// display's area of the root alone, at its own size.
TEST_F(X11Capture, ADisplayScreenshotOnTwoMonitorsIsThatDisplaysAreaOnly)
{
    ASSERT_TRUE(server.setMonitors(
        {{"LEFT", QRect(0, 0, 1280, 1080), true}, {"RIGHT", QRect(1280, 0, 640, 480)}}));
    server.fill(0, QRect(0, 0, 1280, 1080), Qt::red);
    server.fill(0, QRect(1280, 0, 640, 480), Qt::green);
    // Blue shows up only if the right display's shot is cut to the root's height of 1080 instead
    // of the display's own 480.
    server.fill(0, QRect(1280, 480, 640, 600), Qt::blue); // off both displays

    auto session = X11Session::open();
    ASSERT_TRUE(session);
    // The server hands out the display ids, so the test finds the second display by its name.
    std::optional<std::uint32_t> right;
    for (const DisplayInfo& display : (*session)->displays())
        if (display.name == QStringLiteral("RIGHT"))
            right = display.id;
    ASSERT_TRUE(right) << "the server lists no second monitor";

    struct Case {
        const char* name;
        std::optional<std::uint32_t> display;
        QSize size;
        QColor color;
    };
    ScreenCaptureService service;
    for (const Case& c :
         {Case{"the chosen one", right, QSize(640, 480), Qt::green},
          Case{"none chosen: the primary", std::nullopt, QSize(1280, 1080), Qt::red}}) {
        SCOPED_TRACE(c.name);
        CaptureOptions options;
        options.mode = CaptureMode::display;
        // An empty id is a request in its own right: it selects the primary display, which is LEFT
        // here.
        options.selectedDisplayID = c.display;
        auto shot = service.captureScreenshot(options, folder.path());
        ASSERT_TRUE(shot) << describe(shot.error()).toStdString();
        EXPECT_EQ(shot->size, (FrameSizeInfo{c.size.width(), c.size.height()}));
        const QImage image(shot->path);
        // The size has to match before the corners are read, since their coordinates come from the
        // expected size.
        ASSERT_EQ(image.size(), c.size);
        // Each display is one flat colour, so a cut that is off by a single pixel towards its
        // neighbour shows at a corner: a shot of LEFT moved one pixel right would have green at
        // its top right.
        for (const QPoint corner :
             {QPoint(0, 0), QPoint(c.size.width() - 1, 0), QPoint(0, c.size.height() - 1),
              QPoint(c.size.width() - 1, c.size.height() - 1)})
            EXPECT_EQ(image.pixelColor(corner), c.color) << corner.x() << "," << corner.y();
    }
}

// On a Wayland desktop the screenshot is cut from the desktop's still of every display, and the
// picker names the display in the X screen (XWayland's, here the private Xvfb). The still here
// is drawn by the test at half the X screen's scale, one colour per display, in place of the
// portal's (whose test picture is one colour, which cannot show which part was cut).
TEST_F(X11Capture, ADisplayScreenshotFromTheDesktopsStillIsThatDisplaysShareOfIt)
{
    ASSERT_TRUE(server.setMonitors(
        {{"LEFT", QRect(0, 0, 1280, 1080), true}, {"RIGHT", QRect(1280, 0, 640, 480)}}));
    auto session = X11Session::open();
    ASSERT_TRUE(session);
    std::map<QString, std::uint32_t> ids;
    for (const DisplayInfo& display : (*session)->displays())
        ids[display.name] = display.id;
    ASSERT_TRUE(ids.contains("LEFT") && ids.contains("RIGHT"));

    // Half of 1920x1080. LEFT's 1280x1080 becomes 640x540, and RIGHT's (1280, 0, 640, 480) becomes
    // (640, 0, 320, 240), hence the change of colour at x 640 and y 240. Blue again marks the part
    // that belongs to no display.
    QImage still(960, 540, QImage::Format_RGB32);
    still.fill(Qt::red);
    for (int y = 0; y < 540; ++y)
        for (int x = 640; x < 960; ++x)
            still.setPixelColor(x, y, y < 240 ? QColor(Qt::green) : QColor(Qt::blue));
    ScreenCaptureService service;
    // The lambda holds its own copy of the picture and gives the same one for each shot, so the
    // cases below differ only in the display they ask for.
    service.useDesktopStills([still]() -> std::expected<QImage, QString> { return still; });

    struct Case {
        const char* name;
        std::optional<std::uint32_t> display;
        QSize size; // empty: refused
        QColor color;
    };
    // With a still, choosing no display gives the whole picture, not the primary display's part as
    // in the test above. An id that no display has is refused and does not fall back to the whole
    // still.
    for (const Case& c : {Case{"RIGHT", ids["RIGHT"], QSize(320, 240), Qt::green},
                          Case{"LEFT", ids["LEFT"], QSize(640, 540), Qt::red},
                          Case{"none chosen: the whole still", std::nullopt, QSize(960, 540), {}},
                          Case{"gone", 0x7fff0000u, QSize(), {}}}) {
        SCOPED_TRACE(c.name);
        CaptureOptions options;
        options.mode = CaptureMode::display;
        options.selectedDisplayID = c.display;
        auto shot = service.captureScreenshot(options, folder.path());
        if (c.size.isEmpty()) {
            ASSERT_FALSE(shot);
            EXPECT_EQ(describe(shot.error()),
                      ScreenCaptureServiceError::of(Code::noDisplayAvailable).description());
            continue;
        }
        ASSERT_TRUE(shot) << describe(shot.error()).toStdString();
        const QImage image(shot->path);
        ASSERT_EQ(image.size(), c.size);
        // The whole still has three colours, so its case leaves the colour invalid and only the
        // size is checked.
        if (!c.color.isValid())
            continue;
        for (const QPoint corner :
             {QPoint(0, 0), QPoint(c.size.width() - 1, 0), QPoint(0, c.size.height() - 1),
              QPoint(c.size.width() - 1, c.size.height() - 1)})
            EXPECT_EQ(image.pixelColor(corner), c.color) << corner.x() << "," << corner.y();
    }
}

// A steady capture's grabs land in memory shared with the server: a spent frame handed back is
// written again in place, but one still shared (an encoder reading it) is never written over.
TEST_F(X11Capture, SharedGrabsReuseSpentFramesAndNeverOverwriteOneInUse)
{
    const QRect area(0, 0, 64, 48);
    server.fill(0, area, Qt::red);
    // The session is a second connection, and the server keeps no order between requests of
    // different connections. Without this wait the grab could be answered before the fill is
    // drawn.
    server.sync();
    auto session = X11Session::open();
    ASSERT_TRUE(session) << session.error().toStdString();
    // The empty image offers nothing to reuse, so this first grab has to get new memory.
    auto first = (*session)->grabRootRect(area, {}, nullptr, GrabBuffer::shared);
    ASSERT_TRUE(first) << first.error().toStdString();
    ASSERT_EQ(first->size(), area.size());
    EXPECT_EQ(first->pixelColor(10, 10), QColor(Qt::red));

    // Still shared (the copy below): the next grab gets memory of its own.
    const QImage inUse = *first;
    server.fill(0, area, Qt::blue);
    server.sync();
    auto second = (*session)->grabRootRect(area, std::move(*first), nullptr, GrabBuffer::shared);
    ASSERT_TRUE(second);
    // constBits is used throughout because bits would detach an image that is shared, and the
    // address compared would then be that of a new copy.
    EXPECT_NE(second->constBits(), inUse.constBits());
    EXPECT_EQ(second->pixelColor(10, 10), QColor(Qt::blue));
    // The server is blue by now, so red here means that the second grab left the held frame's
    // memory alone.
    EXPECT_EQ(inUse.pixelColor(10, 10), QColor(Qt::red));

    // Spent (nothing else holds it): written again in place.
    const uchar* memory = second->constBits();
    server.fill(0, area, Qt::green);
    server.sync();
    auto third = (*session)->grabRootRect(area, std::move(*second), nullptr, GrabBuffer::shared);
    ASSERT_TRUE(third);
    EXPECT_EQ(third->constBits(), memory);
    EXPECT_EQ(third->pixelColor(10, 10), QColor(Qt::green));

    // A frame made ahead of need takes a grab the same way, and frames outlive their session.
    QImage made = (*session)->createSharedFrame(area.size());
    // The timing test below takes a null frame to mean that the server shares no memory; here it
    // is a failure, since reuse of this memory is what is being checked.
    ASSERT_FALSE(made.isNull());
    memory = made.constBits();
    auto fourth = (*session)->grabRootRect(area, std::move(made), nullptr, GrabBuffer::shared);
    ASSERT_TRUE(fourth);
    EXPECT_EQ(fourth->constBits(), memory);
    EXPECT_EQ(fourth->pixelColor(10, 10), QColor(Qt::green));
    // This resets the smart pointer inside the expected, which ends the session. The reads after
    // it touch shared memory that the session made, so they work only if each frame keeps its own
    // memory alive.
    session->reset();
    EXPECT_EQ(fourth->pixelColor(10, 10), QColor(Qt::green));
    EXPECT_EQ(third->pixelColor(10, 10), QColor(Qt::green));
}

// A grab is timed when the server read its pixels, not when its answer arrived: the answer for
// a large screen, written into fresh shared memory, comes many milliseconds after the read.
TEST(X11CaptureTiming, AGrabIsTimedWhenTheServerReadItsPixelsNotWhenItsAnswerArrived)
{
    using Clock = std::chrono::steady_clock;
    // This test has its own server because it needs a far larger screen than the fixture's
    // 1920x1080: 3840x2160 is about 8.3 million pixels, which makes the gap between read and
    // answer wide enough to measure. It therefore also checks by itself that the server runs.
    PrivateXServer server(3840, 2160);
    if (!server.isRunning())
        GTEST_SKIP() << "Xvfb could not be started";
    const QRect screen(0, 0, 3840, 2160);
    server.fill(0, screen, Qt::darkGray);
    server.sync();
    auto session = X11Session::open();
    ASSERT_TRUE(session) << session.error().toStdString();
    const auto ms = [](Clock::duration d) {
        return std::chrono::duration<double, std::milli>(d).count();
    };
    std::vector<double> read;     // ms from the call to the time the grab was given
    std::vector<double> answered; // ms from the call to its return
    for (int i = 0; i < 5; ++i) {
        // Made anew in each round, and before the clock is read, so that the time taken to create
        // the memory is not counted as part of the grab.
        QImage fresh = (*session)->createSharedFrame(screen.size());
        if (fresh.isNull())
            GTEST_SKIP() << "this X server shares no memory with the test";
        // Starts at the clock's epoch, so a grab that never sets the time fails the lower bound
        // below.
        Clock::time_point readAt{};
        const auto asked = Clock::now();
        auto grabbed =
            (*session)->grabRootRect(screen, std::move(fresh), &readAt, GrabBuffer::shared);
        const auto returned = Clock::now();
        ASSERT_TRUE(grabbed) << grabbed.error().toStdString();
        EXPECT_EQ(grabbed->pixelColor(100, 100), QColor(Qt::darkGray));
        // The two bounds keep the read time within the call, so both durations are non-negative
        // and neither can hide a time taken from another clock.
        ASSERT_GE(readAt, asked);
        ASSERT_LE(readAt, returned);
        read.push_back(ms(readAt - asked));
        answered.push_back(ms(returned - asked));
    }
    // Medians, so that one grab a busy machine held up decides nothing.
    std::ranges::sort(read);
    // Each list is sorted on its own, so the two medians may come from different grabs. Both lists
    // hold five values here, since every early exit from the loop ends the test, and index 2 is
    // the middle one.
    std::ranges::sort(answered);
    // If the answer's median is 40 ms, the read must be timed at 20 ms or earlier. A time taken
    // when the answer arrived would be close to the full 40 and fail.
    EXPECT_LE(read[2], answered[2] / 2)
        << "timed " << read[2] << " ms into a grab that took " << answered[2] << " ms";
}

TEST_F(X11Capture, StartAndScreenshotRefuseTargetsThatAreGone)
{
    const auto window = server.createWindow(
        {QRect(100, 100, 400, 300), QStringLiteral("gone"), QByteArray("T"), Qt::red});
    // A second window stays open, so the refusals below cannot come from an empty window list, and
    // a service that fell back to another window would be noticed.
    server.createWindow(
        {QRect(600, 100, 400, 300), QStringLiteral("other"), QByteArray("T"), Qt::blue});
    server.destroyWindow(window);

    ScreenCaptureService service;
    RecordingOptions options;
    options.mode = CaptureMode::window;
    options.selectedWindowID = window;
    auto started = service.startRecording(options, folder.path());
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error().description(),
              QStringLiteral("No matching window available for capture."));

    // The window id of the step before is still set; the mode alone decides which target is looked
    // up, so the error is now about the display.
    options.mode = CaptureMode::display;
    options.selectedDisplayID = 0xdead;
    started = service.startRecording(options, folder.path());
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error().code, Code::noDisplayAvailable);

    options.mode = CaptureMode::region;
    // A recording of a region off every display is refused for want of a display, whereas a
    // screenshot of such a region ends as cancelled.
    options.selectedRegionOnScreen = QRectF(-5000, -5000, 300, 300);
    started = service.startRecording(options, folder.path());
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error().code, Code::noDisplayAvailable);

    CaptureOptions shot;
    shot.mode = CaptureMode::window;
    shot.selectedWindowID = window;
    auto screenshot = service.captureScreenshot(shot, folder.path());
    ASSERT_FALSE(screenshot);
    EXPECT_EQ(describe(screenshot.error()),
              QStringLiteral("No matching window available for capture."));
    // Window mode without any id has to fail as well; which error it gives is left open.
    shot.selectedWindowID.reset();
    EXPECT_FALSE(service.captureScreenshot(shot, folder.path()));

    // The three refused starts must not leave the service believing that a recording is running.
    auto stopped = service.stopRecording();
    ASSERT_FALSE(stopped);
    EXPECT_EQ(stopped.error().description(), QStringLiteral("No active recording to stop."));
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(X11Capture, SelectionActionsMapPickerResultsAndErrors)
{
    // The test shares ownership of the pickers with the service, so it can change their answers
    // between calls.
    auto pickers = std::make_shared<ScriptedPickers>();
    ScreenCaptureService service(pickers);

    // Nothing is scripted yet, so this is the default cancellation. It must map to a code other
    // than the missing screen's, which follows.
    EXPECT_EQ(service.selectDisplayCaptureAction().error().code, Code::captureCancelled);
    pickers->display = std::unexpected(PickerError::displayNoScreen());
    EXPECT_EQ(service.selectDisplayCaptureAction().error().code, Code::noDisplayAvailable);
    pickers->display = DisplayCaptureSelectionResult{7, CaptureOutputKind::video};
    EXPECT_EQ(service.selectDisplayCaptureAction(),
              (DisplayCaptureSelectionResult{7, CaptureOutputKind::video}));

    pickers->window = std::unexpected(PickerError::windowNotFound());
    EXPECT_EQ(service.selectWindowCaptureAction({}).error().code, Code::noWindowAvailable);
    pickers->window = WindowSelectionServiceResult(std::uint32_t(42));
    // The picker's result was built from an id alone; the service fills in image as the output
    // kind.
    EXPECT_EQ(service.selectWindowCaptureAction({}),
              (WindowCaptureSelectionResult{42, CaptureOutputKind::image}));
    // The target form passes the picker's own errors through.
    pickers->window = std::unexpected(PickerError::windowNotFound());
    auto id = service.selectWindowID({});
    ASSERT_FALSE(id);
    EXPECT_EQ(std::get<PickerError>(id.error()).description(),
              QStringLiteral("No selectable window was found at the clicked point."));
    pickers->window = std::unexpected(PickerError::windowCancelled());
    // std::get throws when the variant holds another type, so these checks also fix which type
    // carries the error: a missing window stays a PickerError, while a cancellation becomes the
    // service's own error.
    EXPECT_EQ(std::get<ScreenCaptureServiceError>(service.selectWindowID({}).error()).code,
              Code::captureCancelled);

    // The picker's ratio wins over the free one that the caller asked for, and a result without an
    // output kind counts as an image.
    pickers->region =
        RegionSelectionResult{QRectF(1, 2, 30, 40), AspectRatioPreset::ratio1x1, std::nullopt};
    EXPECT_EQ(service.selectRegionCaptureAction(AspectRatioPreset::free),
              (RegionCaptureSelectionResult{QRectF(1, 2, 30, 40), AspectRatioPreset::ratio1x1,
                                            CaptureOutputKind::image}));

    // A region recording without a region asks the picker; cancelling fails the start.
    pickers->region = std::unexpected(PickerError::regionCancelled());
    RecordingOptions options;
    options.mode = CaptureMode::region;
    EXPECT_EQ(service.startRecording(options, folder.path()).error().code, Code::captureCancelled);

    // The selections above have filled the log, so it is emptied to leave only what the
    // cancellation adds.
    pickers->calls.clear();
    service.cancelPendingInteractiveSelection();
    // All three pickers are told to finish although none has a selection open, each with its own
    // cancellation, in the order display, region, window.
    EXPECT_EQ(pickers->calls,
              (QStringList{QStringLiteral("finish-display:Display selection cancelled."),
                           QStringLiteral("finish-region:Region selection cancelled."),
                           QStringLiteral("finish-window:Window selection cancelled.")}));
}

TEST_F(X11Capture, WithoutAccessNothingIsShownOrWritten)
{
    auto pickers = std::make_shared<ScriptedPickers>();
    // The second argument answers whether capture is permitted. The scripted pickers would report
    // a cancellation if asked, so permissionDenied below shows that the refusal comes first.
    ScreenCaptureService service(pickers, [] { return false; });
    EXPECT_EQ(service.selectDisplayCaptureAction().error().code, Code::permissionDenied);
    EXPECT_EQ(service.selectRegionCaptureAction(AspectRatioPreset::free).error().code,
              Code::permissionDenied);
    CaptureOptions shot;
    auto screenshot = service.captureScreenshot(shot, folder.path());
    ASSERT_FALSE(screenshot);
    EXPECT_EQ(describe(screenshot.error()),
              QStringLiteral("Screen recording permission is required."));
    EXPECT_EQ(service.startRecording(RecordingOptions{}, folder.path()).error().code,
              Code::permissionDenied);
    EXPECT_TRUE(pickers->calls.isEmpty());
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());
}
