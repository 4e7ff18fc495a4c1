// The display and window pickers on the test's X server, driven with xdotool.
#include "app/windows/capture/capture_selection_pickers_widget.h"
#include "app/windows/capture/display_selection_service.h"
#include "app/windows/capture/display_selection_view.h"
#include "app/windows/capture/picker_beep.h"
#include "app/windows/capture/selection_action_button.h"
#include "app/windows/capture/window_selection_service.h"
#include "app/windows/capture/window_selection_view.h"
#include "capture/screen/screen_capture_service.h"
#include "capture/x11/x11_window_stack.h"
#include "platform/settings_store.h"
#include "app/support/capture_ui_test_support.h"
#include "support/event_loop_waits.h"
#include "support/fixtures.h"
#include "support/x_monitors.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>
#include <QScopeGuard>

#include <gtest/gtest.h>

using namespace frambolt;
using namespace frambolt::test;

namespace {

// Opens the display and window pickers for real, drives them with pointer and key input, and
// checks what comes back. A request to a selection service opens a view; the test waits until that
// view holds the keyboard, sends input, then runs the event loop until the callback has stored a
// result. Both pickers share a fixture that replaces the beep with a counter. Where a test must
// know the display ID in advance, it gives the service a lookup that returns a constant. One test
// runs the picker in a child process on a second X server, and another splits the screen into two
// displays and checks the saved pixels.
DisplaySelectionService::DisplayIDLookup fixedID(std::uint32_t id)
{
    return [id](const QScreen*) { return std::optional<std::uint32_t>(id); };
}

// A plain top-level window of one colour.
std::unique_ptr<QWidget> colouredWindow(const QRect& geometry, const QColor& colour)
{
    // The caller owns the window, so it leaves the screen when the caller's variable goes out of
    // scope. show() only asks for the window to be mapped, which is why the tests wait or spin the
    // event loop before they rely on it.
    auto window = std::make_unique<QWidget>();
    window->setAutoFillBackground(true);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, colour);
    window->setPalette(palette);
    window->setGeometry(geometry);
    window->show();
    return window;
}

// Counts beeps instead of sounding them. gtest builds a new fixture object for each test, so the
// count starts at zero every time.
class PickerBeeps : public ::testing::Test {
protected:
    void SetUp() override
    {
        picker_beep::setBeepForTesting([this] { ++beeps; });
    }
    // The installed function captures this fixture, so it has to be replaced before the fixture is
    // destroyed; a later beep would otherwise reach a dead object.
    void TearDown() override { picker_beep::setBeepForTesting({}); }
    int beeps = 0;
};

using DisplayPickerTest = PickerBeeps;
using WindowPickerTest = PickerBeeps;

TEST_F(DisplayPickerTest, ReturnShiftReturnAndDoubleClickChooseTheDisplay)
{
    struct Case {
        QString input;
        CaptureOutputKind expected;
    };
    // The same three gestures appear with and without Shift, apart from the keypad's Enter, which
    // is tried plain only. Shift turns an image into a video.
    const Case cases[] = {{"Return", CaptureOutputKind::image},
                          {"shift+Return", CaptureOutputKind::video},
                          {"KP_Enter", CaptureOutputKind::image},
                          {"double-click", CaptureOutputKind::image},
                          {"shift double-click", CaptureOutputKind::video}};
    DisplaySelectionService service(fixedID(77));
    const QPoint centre = QGuiApplication::primaryScreen()->geometry().center();
    for (const Case& c : cases) {
        // Two layers: the outer optional says whether the callback has run, the inner value
        // whether it brought a choice or an error. That is why the result is unwrapped twice
        // below.
        std::optional<DisplaySelectionService::Result> result;
        // The buttons are only 26 high and sit in a centred row, so a point 200 below the centre
        // lets the double click land on the picker itself rather than on a button.
        movePointer(centre + QPoint(0, 200));
        service.selectDisplayAction([&](DisplaySelectionService::Result r) { result = r; });
        // view() can still be null, so it is tested first. Keys go to whichever window has the
        // keyboard, and one sent before the picker holds it would be lost.
        ASSERT_TRUE(waitFor([&] { return service.view() && service.view()->holdsKeyboard(); }));
        if (c.input == "Return") {
            spinEventLoop(200);
            saveScreenshot(QStringLiteral("display-picker"));
        }
        // Both mouse cases contain "double-click", and the prefix decides the modifier.
        // "shift+Return" does not contain it, so it is passed on unchanged as a key combination.
        if (c.input.contains("double-click"))
            clickAt(centre + QPoint(0, 200), 2, c.input.startsWith("shift") ? "shift" : "");
        else
            pressKeys(c.input);
        ASSERT_TRUE(waitFor([&] { return result.has_value(); })) << c.input.toStdString();
        ASSERT_TRUE(result->has_value()) << c.input.toStdString();
        // 77 is the ID the lookup returned, so this also shows that the looked-up ID reaches the
        // result.
        EXPECT_EQ(**result, (DisplayCaptureSelectionResult{77, c.expected}))
            << c.input.toStdString();
    }
}

// A display recording with no other screen for its stop button: the picker says Esc stops it.
TEST_F(DisplayPickerTest, SaysHowARecordingStopsWhereNoStopButtonWillShow)
{
    // With one display the note must mention Esc; with two it is empty.
    EXPECT_TRUE(DisplaySelectionView::stopNote(1).contains("press Esc to stop"));
    EXPECT_EQ(DisplaySelectionView::stopNote(2), QString());
}

// A 3840 x 2160 display scaled x2, which Qt shows as 1920 x 1080 points: the picker names the
// pixels a capture of it holds. The scale is read once when an application starts, so the
// picker runs in a process of its own, on an X server of that size.
TEST_F(DisplayPickerTest, TheSizeLabelOfADisplayScaledTwiceNamesItsPixels)
{
    QProcess server;
    // With -displayfd 1 the server picks a free display number itself and writes it to its
    // standard output, so it cannot collide with a server that is already running.
    server.start(QStringLiteral("Xvfb"),
                 {"-displayfd", "1", "-screen", "0", "3840x2160x24", "-nolisten", "tcp"});
    ASSERT_TRUE(server.waitForStarted());
    // A failed ASSERT returns from the test at once, so stopping the server is tied to the scope.
    // The picker process is declared later and is therefore destroyed before the server stops.
    const auto stop = qScopeGuard([&] {
        server.terminate();
        server.waitForFinished();
    });
    QByteArray number;
    ASSERT_TRUE(waitFor(
        [&] {
            // The number may arrive in pieces, so output is collected until the newline shows that
            // it is complete. Reading "10" too early, for example, would give the wrong display
            // when "103" was on its way.
            server.waitForReadyRead(20);
            number += server.readAllStandardOutput();
            return number.contains('\n');
        },
        20'000));

    QProcess picker;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The newline is trimmed off, so "103\n" becomes ":103".
    environment.insert(QStringLiteral("DISPLAY"), ':' + QString::fromLatin1(number.trimmed()));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    picker.setProcessEnvironment(environment);
    picker.start(helperProgram(QStringLiteral("display_picker_child")));
    ASSERT_TRUE(picker.waitForFinished(60'000));
    const QString said = QString::fromUtf8(picker.readAllStandardOutput());
    EXPECT_EQ(picker.exitCode(), 0) << picker.readAllStandardError().toStdString();
    // The newline is part of the expected text, so a longer number that merely starts with 1080
    // does not match.
    EXPECT_TRUE(said.contains("points 1920x1080\n")) << said.toStdString();
    EXPECT_TRUE(said.contains("size 3840 x 2160\n")) << said.toStdString();
}

TEST_F(DisplayPickerTest, ButtonsSecondRequestAndOutsideCancel)
{
    DisplaySelectionService service(fixedID(5));
    std::optional<DisplaySelectionService::Result> first;
    service.selectDisplayAction([&](DisplaySelectionService::Result r) { first = r; });
    ASSERT_TRUE(waitFor([&] { return service.view() && service.view()->holdsKeyboard(); }));
    DisplaySelectionView& view = *service.view();

    // The row is centred; the label sits 8 above it.
    const QRect screen = view.geometry();
    const QRect capture = view.captureButton().geometry();
    EXPECT_EQ(capture.size(), QSize(112, 26));
    // On a screen 1920 wide the row starts at (1920 - 270) / 2 = 825. The capture button then
    // covers 825 to 936, and the record button starts at 945. QRect::right() is the last pixel
    // inside, hence the + 1 before the gap of 8.
    EXPECT_EQ(capture.x(), (screen.width() - 270) / 2);
    EXPECT_EQ(view.recordButton().geometry().left(), capture.right() + 1 + 8);

    std::optional<DisplaySelectionService::Result> second;
    service.selectDisplayAction([&](DisplaySelectionService::Result r) { second = r; });
    // There is no wait here: the second request must be refused before the call returns, while the
    // first stays open and unanswered.
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->error().description(), "Display selection cancelled.");
    EXPECT_FALSE(first.has_value());

    // The pointer works in screen coordinates, so the button's own centre has to be mapped first.
    clickAt(view.recordButton().mapToGlobal(view.recordButton().rect().center()));
    ASSERT_TRUE(waitFor([&] { return first.has_value(); }));
    EXPECT_EQ(**first, (DisplayCaptureSelectionResult{5, CaptureOutputKind::video}));
    service.finish(std::unexpected(PickerError::displayCancelled())); // nothing waits
    EXPECT_FALSE(service.isOpen());
}

TEST_F(DisplayPickerTest, NoDisplayIDFailsBeforeShowingAnything)
{
    DisplaySelectionService service([](const QScreen*) { return std::optional<std::uint32_t>(); });
    std::optional<DisplaySelectionService::Result> result;
    service.selectDisplayAction([&](DisplaySelectionService::Result r) { result = r; });
    // The failure is delivered inside the call, without the event loop running.
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->error().description(), "No active display is available for selection.");
    EXPECT_EQ(service.view(), nullptr);
}

// The picker's Capture on a desktop of two displays, through the capture service as the
// application runs it: the picker opens on the display under the pointer, and the screenshot
// is that display's area at its own size.
TEST_F(DisplayPickerTest, CaptureOnTheSecondOfTwoDisplaysSavesThatDisplayOnly)
{
    const QRect left(0, 0, 1280, 1080);
    const QRect right(1280, 0, 640, 480);
    {
        // Declared first in this block, so it is undone last, after the windows, the service and
        // the pickers are gone. The check after the block depends on that.
        XMonitorSplit split({{"LEFT", left, true}, {"RIGHT", right}});
        ASSERT_TRUE(split.isSet());
        ASSERT_TRUE(waitFor([] { return QGuiApplication::screens().size() == 2; }));
        // Different colours on the two displays make any pixel taken from the wrong one show up as
        // red.
        const auto leftWindow = colouredWindow(left, Qt::red);
        const auto rightWindow = colouredWindow(right, Qt::green);
        spinEventLoop(200);

        auto pickers = std::make_shared<WidgetCaptureSelectionPickers>(SettingsStore::isolated());
        ScreenCaptureService service(pickers);
        // The centre is (1599, 239), well inside the right display, and the pointer has to be
        // there before the picker opens.
        movePointer(right.center());
        // The call returns only once a choice is made, so it runs on a pool thread. This thread
        // has to keep running the event loop, or the picker could neither appear nor take the key.
        auto choosing = QtConcurrent::run([&] { return service.selectDisplayCaptureAction(); });
        DisplaySelectionService& display = pickers->displaySelectionService();
        ASSERT_TRUE(waitFor([&] { return display.view() && display.view()->holdsKeyboard(); }));
        EXPECT_EQ(display.view()->geometry(), right);
        pressKeys(QStringLiteral("Return"));
        // Polling keeps the event loop running; asking for result() now would block the thread the
        // picker needs.
        ASSERT_TRUE(waitFor([&] { return choosing.isFinished(); }));
        const auto chosen = choosing.result();
        ASSERT_TRUE(chosen) << chosen.error().description().toStdString();
        EXPECT_EQ(chosen->outputKind, CaptureOutputKind::image);
        ASSERT_TRUE(waitFor([&] { return display.view() == nullptr; }));
        spinEventLoop(200); // the picker's window gone from the screen

        const QTemporaryDir folder;
        CaptureOptions options;
        options.mode = CaptureMode::display;
        options.selectedDisplayID = chosen->displayID;
        const auto shot = service.captureScreenshot(options, folder.path());
        ASSERT_TRUE(shot);
        const QImage image(shot->path);
        // An image that failed to load has an empty size, so it stops here before any pixel is
        // read.
        ASSERT_EQ(image.size(), right.size());
        // Points are relative to the image, not the desktop: 20 pixels in from each corner of 640
        // x 480, and the centre.
        for (const QPoint at :
             {QPoint(20, 20), QPoint(620, 20), QPoint(20, 460), QPoint(620, 460), QPoint(320, 240)})
            EXPECT_EQ(image.pixelColor(at), QColor(Qt::green)) << at.x() << "," << at.y();
    }
    // With the split gone the one display is back, for the tests that follow.
    EXPECT_TRUE(waitFor([] { return QGuiApplication::screens().size() == 1; }));
}

TEST_F(WindowPickerTest, HoverFramesTheTopWindowAndReturnPicksIt)
{
    auto below = colouredWindow({200, 200, 700, 500}, Qt::darkGreen);
    auto above = colouredWindow({400, 300, 600, 400}, Qt::darkBlue);
    ASSERT_TRUE(waitFor([&] { return below->isVisible() && above->isVisible(); }));
    // Stacking order is not left to the order of creation. The windows overlap from (400, 300) to
    // (899, 699), which holds the first pointer position, while (250, 250) lies in the lower one
    // alone.
    above->raise();
    spinEventLoop(200);
    const auto aboveID = std::uint32_t(above->winId());
    const auto belowID = std::uint32_t(below->winId());

    WindowSelectionService service;
    std::optional<WindowSelectionService::Result> result;
    movePointer({700, 500});
    service.selectWindow({}, WindowSelectionPurpose::captureAction,
                         [&](WindowSelectionService::Result r) { result = r; });
    ASSERT_FALSE(service.views().empty());
    WindowSelectionView& view = *service.views().front();
    ASSERT_TRUE(waitFor([&] { return view.holdsKeyboard(); }));
    // The pointer was already over the window before the picker opened, so a short move gives the
    // view a motion event to react to.
    movePointer({710, 510});
    ASSERT_TRUE(waitFor([&] { return view.hoveredWindowID() == aboveID; }));
    EXPECT_FALSE(view.captureButton().isHidden());
    spinEventLoop(200); // the highlight's paint
    saveScreenshot(QStringLiteral("window-picker-capture-action"));

    // Over the part of the lower window the upper one leaves free.
    movePointer({250, 250});
    ASSERT_TRUE(waitFor([&] { return view.hoveredWindowID() == belowID; }));
    // Moving again within the same window does not redraw or move anything.
    const QRect buttons = view.captureButton().geometry();
    movePointer({260, 260});
    // No change is expected, so there is no condition to wait for; pending events are let through
    // before the comparison.
    settle();
    EXPECT_EQ(view.captureButton().geometry(), buttons);

    pressKeys(QStringLiteral("Return"));
    ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
    ASSERT_TRUE(result->has_value());
    // A captureAction request answers with this alternative, which carries the output kind, and a
    // target request with a bare window ID. std::get throws if the other one is held.
    EXPECT_EQ(std::get<WindowCaptureSelectionResult>(**result),
              (WindowCaptureSelectionResult{belowID, CaptureOutputKind::image}));
}

TEST_F(WindowPickerTest, SingleClickRetargetsAndBeepsShiftDoubleClickRecords)
{
    auto target = colouredWindow({300, 300, 500, 300}, Qt::darkCyan);
    ASSERT_TRUE(waitFor([&] { return target->isVisible(); }));
    target->raise();
    spinEventLoop(200);
    const auto id = std::uint32_t(target->winId());

    WindowSelectionService service;
    std::optional<WindowSelectionService::Result> result;
    movePointer({1700, 1000}); // over no window
    service.selectWindow({}, WindowSelectionPurpose::captureAction,
                         [&](WindowSelectionService::Result r) { result = r; });
    WindowSelectionView& view = *service.views().front();
    ASSERT_TRUE(waitFor([&] { return view.holdsKeyboard(); }));
    EXPECT_EQ(view.hoveredWindowID(), std::nullopt);

    // A click over nothing beeps; a single click on the window only targets it, and beeps.
    clickAt({1700, 1000});
    // The count runs on through the test, so the next click is expected to bring it to exactly 2.
    ASSERT_TRUE(waitFor([&] { return beeps == 1; }));
    clickAt({320, 320});
    ASSERT_TRUE(waitFor([&] { return beeps == 2; }));
    EXPECT_EQ(view.hoveredWindowID(), id);
    EXPECT_FALSE(result.has_value());

    clickAt({330, 330}, 2, QStringLiteral("shift"));
    ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
    ASSERT_TRUE(result->has_value());
    EXPECT_EQ(std::get<WindowCaptureSelectionResult>(**result),
              (WindowCaptureSelectionResult{id, CaptureOutputKind::video}));
}

TEST_F(WindowPickerTest, TargetModeCompletesOnTheFirstClickAndEscapeCancels)
{
    auto target = colouredWindow({300, 300, 400, 300}, Qt::darkMagenta);
    ASSERT_TRUE(waitFor([&] { return target->isVisible(); }));
    target->raise();
    spinEventLoop(200);

    WindowSelectionService service;
    std::optional<WindowSelectionService::Result> result;
    service.selectWindow({}, WindowSelectionPurpose::target,
                         [&](WindowSelectionService::Result r) { result = r; });
    WindowSelectionView& view = *service.views().front();
    ASSERT_TRUE(waitFor([&] { return view.holdsKeyboard(); }));
    // A target request asks only for a window, not for an image or a video, so the capture button
    // stays hidden.
    EXPECT_TRUE(view.captureButton().isHidden());
    clickAt({350, 350});
    ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
    ASSERT_TRUE(result->has_value());
    EXPECT_EQ(std::get<std::uint32_t>(**result), std::uint32_t(target->winId()));

    // Excluding our own process makes its windows transparent to the hit test; Escape ends it.
    result.reset();
    // The old result has just been cleared; otherwise the wait after Escape would be satisfied by
    // the earlier click's answer.
    service.selectWindow({std::int32_t(QCoreApplication::applicationPid())},
                         WindowSelectionPurpose::target,
                         [&](WindowSelectionService::Result r) { result = r; });
    WindowSelectionView& again = *service.views().front();
    ASSERT_TRUE(waitFor([&] { return again.holdsKeyboard(); }));
    // This is the very point that picked the window a moment ago. Now that the process is
    // excluded, it must hit nothing.
    again.updateHover({350, 350});
    EXPECT_EQ(again.hoveredWindowID(), std::nullopt);
    pressKeys(QStringLiteral("Escape"));
    ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
    EXPECT_EQ(result->error().description(), "Window selection cancelled.");
}

} // namespace
