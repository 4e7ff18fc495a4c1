// The region picker on the test's X server: overlays, grabs and input are real; keys and the
// pointer come from xdotool.
#include "app/windows/capture/capture_selection_pickers_widget.h"
#include "app/windows/capture/picker_beep.h"
#include "app/windows/capture/region_selection_service.h"
#include "app/windows/capture/region_selection_view.h"
#include "app/windows/capture/selection_action_button.h"
#include "platform/settings_store.h"
#include "app/support/capture_ui_test_support.h"
#include "support/event_loop_waits.h"

#include <QGuiApplication>
#include <QMenu>
#include <QScreen>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace frambolt;
using namespace frambolt::test;

namespace {

// Drives a RegionSelectionService, or the pickers object that wraps one, through real key and
// pointer input and checks what comes back. The usual path is to seed the stored region under this
// key or leave it unset, open the picker through the fixture, wait for the keyboard, send input,
// then wait for the callback to fill the fixture's result. Input arrives through the X server, so
// its effects are polled for, not read straight after sending. Rectangles are in a y-up space,
// while pointer positions are y-down.
const QString lastRegionKey = QStringLiteral("frambolt.pref.lastRegionSelection");

class RegionPickerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The beep becomes a counter, so a refusal can be asserted. The lambda holds this fixture,
        // which is why TearDown has to take it out again before the fixture is destroyed.
        picker_beep::setBeepForTesting([this] { ++beeps; });
        height = QGuiApplication::primaryScreen()->geometry().height();
    }
    void TearDown() override { picker_beep::setBeepForTesting({}); }

    // Opens the picker and waits until it holds the keyboard.
    void open(RegionSelectionService& service, AspectRatioPreset preset,
              RegionSelectionPurpose purpose, std::function<void(CaptureOutputKind)> onSwitch = {})
    {
        // Cleared before the request, because the service may call back before selectRegion
        // returns, as it does for a second request.
        result.reset();
        service.selectRegion(preset, purpose, std::move(onSwitch),
                             [this](RegionSelectionService::Result r) { result = std::move(r); });
        // The view is tested for null first because the condition is polled from the moment of the
        // request. Keys sent before the picker holds the keyboard would not reach it.
        ASSERT_TRUE(waitFor([&] { return service.view() && service.view()->holdsKeyboard(); }));
        spinEventLoop(100); // first paint
    }
    // A point of the screen's y-up space in Qt's global coordinates (one screen at 0, 0).
    QPoint global(double x, double y) const { return QPoint(int(x), int(height - y)); }
    bool finished() const { return result.has_value(); }

    std::shared_ptr<SettingsStore> settings = SettingsStore::isolated();
    // Two levels: the optional is empty until the callback has run, and the value inside it is
    // either a selection or an error. Hence finished() first, then result->has_value().
    std::optional<RegionSelectionService::Result> result;
    int beeps = 0;
    int height = 0;
};

TEST_F(RegionPickerTest, EscapeCancelsAndKeepsTheStoredRegion)
{
    // The stored form is {{x, y}, {width, height}}, so this one reads back as QRectF(100, 100,
    // 400, 300).
    settings->setValue(lastRegionKey, QStringLiteral("{{100, 100}, {400, 300}}"));
    RegionSelectionService service(settings);
    open(service, AspectRatioPreset::free, RegionSelectionPurpose::screenshot);
    EXPECT_EQ(service.view()->selectionRect(), QRectF(100, 100, 400, 300));
    EXPECT_TRUE(service.view()->startButton().isHidden());
    EXPECT_TRUE(service.view()->captureButton().isHidden());
    saveScreenshot(QStringLiteral("region-picker-screenshot"));

    pressKeys(QStringLiteral("Escape"));
    ASSERT_TRUE(waitFor([&] { return finished(); }));
    ASSERT_FALSE(result->has_value());
    EXPECT_EQ(result->error().description(), "Region selection cancelled.");
    EXPECT_EQ(settings->value(lastRegionKey).toString(), "{{100, 100}, {400, 300}}");
    EXPECT_FALSE(service.isOpen());
}

TEST_F(RegionPickerTest, AcceptingStoresTheRegionAndTheNextOpenRestoresItClipped)
{
    // Reaches to x = 2200, past the right edge of the screen. On a screen 1920 wide the opened
    // selection is cut to a width of 120.
    settings->setValue(lastRegionKey, QStringLiteral("{{1800, 100}, {400, 300}}"));
    RegionSelectionService service(settings);
    const double width = QGuiApplication::primaryScreen()->geometry().width();
    open(service, AspectRatioPreset::free, RegionSelectionPurpose::screenshot);
    EXPECT_EQ(service.view()->selectionRect(), QRectF(1800, 100, width - 1800, 300));

    pressKeys(QStringLiteral("Return"));
    ASSERT_TRUE(waitFor([&] { return finished(); }));
    ASSERT_TRUE(result->has_value());
    EXPECT_EQ((*result)->rect, QRectF(1800, 100, width - 1800, 300));
    // The screenshot purpose leaves the kind of output unset; under captureAction the way of
    // accepting decides between image and video.
    EXPECT_EQ((*result)->outputKind, std::nullopt);
    // Accepting writes the clipped width, not the 400 it was opened with.
    EXPECT_EQ(settings->value(lastRegionKey).toString(),
              QStringLiteral("{{1800, 100}, {%1, 300}}").arg(width - 1800));

    // A new service reads the stored value back.
    RegionSelectionService again(settings);
    EXPECT_EQ(again.lastSelectionOnScreen(), QRectF(1800, 100, width - 1800, 300));
}

TEST_F(RegionPickerTest, DraggingARatioLockedSelectionAndShiftDoubleClickRecords)
{
    RegionSelectionService service(settings);
    open(service, AspectRatioPreset::ratio1x1, RegionSelectionPurpose::captureAction);
    EXPECT_FALSE(service.view()->captureButton().isHidden());
    EXPECT_FALSE(service.view()->recordButton().isHidden());
    saveScreenshot(QStringLiteral("region-picker-capture-action"));

    // The drag spans 300 by 100 points. The 1:1 lock takes the shorter side, giving 100 by 100
    // from the corner where the drag began.
    dragPointer(global(100, 100), global(400, 200));
    ASSERT_TRUE(waitFor([&] {
        return service.view()->selectionRect() == QRectF(100, 100, 100, 100);
    })) << service.view()->selectionRect().x()
        << " " << service.view()->selectionRect().width();

    // The point lies inside the selection, which spans 100 to 200 both ways. Shift makes the
    // double click choose video.
    clickAt(global(150, 150), 2, QStringLiteral("shift"));
    ASSERT_TRUE(waitFor([&] { return finished(); }));
    ASSERT_TRUE(result->has_value());
    EXPECT_EQ((*result)->rect, QRectF(100, 100, 100, 100));
    EXPECT_EQ((*result)->ratioPreset, AspectRatioPreset::ratio1x1);
    EXPECT_EQ((*result)->outputKind, CaptureOutputKind::video);
    EXPECT_EQ(settings->value(lastRegionKey).toString(), "{{100, 100}, {100, 100}}");
}

TEST_F(RegionPickerTest, ASecondRequestFailsAtOnceAndTheFirstCompletes)
{
    RegionSelectionService service(settings);
    open(service, AspectRatioPreset::free, RegionSelectionPurpose::captureAction);
    std::optional<RegionSelectionService::Result> second;
    service.selectRegion(AspectRatioPreset::free, RegionSelectionPurpose::screenshot, {},
                         [&](RegionSelectionService::Result r) { second = std::move(r); });
    // No wait here: the refusal is delivered before selectRegion returns, and the first request's
    // callback stays uncalled.
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->error().description(), "Region selection cancelled.");
    EXPECT_FALSE(finished());

    pressKeys(QStringLiteral("space"));
    ASSERT_TRUE(waitFor([&] { return finished(); }));
    ASSERT_TRUE(result->has_value());
    EXPECT_EQ((*result)->outputKind, CaptureOutputKind::image);
}

TEST_F(RegionPickerTest, RecordingPurposeSwitchesOnTheCaptureShortcutAndRefusesATinyStart)
{
    RegionSelectionService service(settings);
    std::vector<CaptureOutputKind> switches;
    open(service, AspectRatioPreset::ratio16x9, RegionSelectionPurpose::recording,
         [&](CaptureOutputKind kind) { switches.push_back(kind); });
    RegionSelectionView& view = *service.view();
    EXPECT_FALSE(view.startButton().isHidden());
    EXPECT_EQ(view.startButton().text(), "START");
    saveScreenshot(QStringLiteral("region-picker-recording"));

    pressKeys(QStringLiteral("ctrl+shift+2")); // its own kind: swallowed
    pressKeys(QStringLiteral("ctrl+shift+1"));
    ASSERT_TRUE(waitFor([&] { return !switches.empty(); }));
    // Leaves time for a stray second switch to show up, so the comparison proves that exactly one
    // was reported. Switching alone does not finish the selection.
    settle();
    EXPECT_EQ(switches, std::vector<CaptureOutputKind>{CaptureOutputKind::image});
    EXPECT_FALSE(finished());

    // A 2 × 2 selection cannot be recorded: a beep, and START still reads START.
    view.selectRatioPreset(AspectRatioPreset::free);
    dragPointer(global(100, 100), global(102, 102)); // outside the selection
    ASSERT_TRUE(waitFor([&] { return view.selectionRect().width() == 2; }));
    const QPoint start = view.startButton().mapToGlobal(view.startButton().rect().center());
    clickAt(start);
    // The beep shows that the click has been handled, so the two checks after it are not made too
    // early.
    ASSERT_TRUE(waitFor([&] { return beeps == 1; }));
    EXPECT_EQ(view.startButton().text(), "START");
    EXPECT_FALSE(finished());

    pressKeys(QStringLiteral("Escape"));
    ASSERT_TRUE(waitFor([&] { return finished(); }));
}

TEST_F(RegionPickerTest, TheRatioMenuReshapesTheSelection)
{
    settings->setValue(lastRegionKey, QStringLiteral("{{200, 200}, {400, 400}}"));
    RegionSelectionService service(settings);
    open(service, AspectRatioPreset::free, RegionSelectionPurpose::screenshot);
    RegionSelectionView& view = *service.view();
    // The badge frame is in the y-up space too, so it goes through global() before the click.
    const QRectF badge = view.badgeFrames().ratioBadgeFrame;
    // 3 points outside the badge still opens the menu.
    clickAt(global(badge.right() + 3, badge.center().y()));
    ASSERT_TRUE(waitFor([&] { return view.ratioMenu() && view.ratioMenu()->isVisible(); }));
    saveScreenshot(QStringLiteral("region-picker-ratio-menu"));
    for (QAction* item : view.ratioMenu()->actions())
        if (item->text() == "4:3")
            item->trigger();
    // The width of 400 stays and 4:3 makes the height 300. The centre stays at y = 400, so the
    // lower edge moves from 200 to 250.
    EXPECT_EQ(view.selectionRect(), QRectF(200, 250, 400, 300));
    EXPECT_EQ(view.ratioPreset(), AspectRatioPreset::ratio4x3);
    if (view.ratioMenu())
        view.ratioMenu()->close();
    // The open menu may hold the keyboard, so Escape is sent only once the picker has it back.
    ASSERT_TRUE(waitFor([&] { return view.holdsKeyboard(); }));
    pressKeys(QStringLiteral("Escape"));
    ASSERT_TRUE(waitFor([&] { return finished(); }));
}

TEST_F(RegionPickerTest, AWorkerThreadWaitsForThePickerAndAnOutsideCancelEndsIt)
{
    WidgetCaptureSelectionPickers pickers(settings);
    std::optional<std::expected<RegionSelectionResult, PickerError>> outcome;
    std::atomic<bool> done = false;
    std::thread worker([&] {
        // Blocks the worker until the picker ends, while the main thread keeps handling events in
        // waitFor.
        outcome = pickers.selectRegion(AspectRatioPreset::free,
                                       RegionSelectionPurpose::captureAction, {});
        // Set after outcome is written, so a true value means the blocking call has returned.
        done = true;
    });
    ASSERT_TRUE(waitFor([&] {
        return pickers.regionSelectionService().view() &&
               pickers.regionSelectionService().view()->holdsKeyboard();
    }));
    pickers.finishRegion(PickerError::regionCancelled());
    pickers.finishRegion(PickerError::regionCancelled()); // nothing waits any more
    const bool ended = waitFor([&] { return done.load(); });
    // Joined before the assertion, since a failing ASSERT returns from the test and destroying a
    // joinable std::thread calls std::terminate. The join also makes outcome, which is not atomic,
    // readable on this thread.
    worker.join();
    ASSERT_TRUE(ended);
    EXPECT_EQ(outcome->error().description(), "Region selection cancelled.");
}

} // namespace
