/*
 * Turns the callback-style display, window and region pickers into calls that block until the user
 * has chosen or cancelled. Each selection starts its service on the main thread and waits there in
 * a nested event loop, or on another thread through a future. Picks made over a frozen image share
 * one helper, which maps the chosen region from the screen to the monitor's coordinates. The
 * finish calls end a pick from outside, and the destructor does the same for all three services so
 * that waiting callers are released.
 */
#include "app/windows/capture/capture_selection_pickers_widget.h"

#include "app/windows/capture/capture_screen_space.h"
#include "app/windows/capture/display_selection_service.h"
#include "app/windows/capture/region_selection_service.h"
#include "app/windows/capture/window_selection_service.h"
#include "capture/screen/screenshot_image.h"
#include "core/main_thread_check.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <future>

namespace frambolt {
namespace {

// Returns only after the work has run. The direct call on the main thread is required, since a
// blocking queued call to one's own thread would deadlock.
void runOnMain(std::function<void()> work)
{
    if (isOnMainThread())
        work();
    else
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work),
                                  Qt::BlockingQueuedConnection);
}

// Starts a picker on the main thread and waits for the result it completes with.
template <typename Result>
Result waitForPicker(const std::function<void(std::function<void(Result)>)>& start)
{
    // Blocking the main thread outright would freeze the picker's own windows, so a nested event
    // loop keeps handling events while waiting.
    if (isOnMainThread()) {
        std::optional<Result> outcome;
        QEventLoop loop;
        start([&](Result r) {
            outcome = std::move(r);
            loop.quit();
        });
        // A picker may complete before its start call returns, for example when there is no
        // screen. Quitting a loop that is not yet running has no effect, so entering it then would
        // wait forever.
        if (!outcome)
            loop.exec();
        return std::move(*outcome);
    }
    // Shared because the callback is stored in a copyable function, while a promise can only be
    // moved. It also keeps the promise alive until the picker completes. The callback must be
    // called exactly once: a second call throws, and dropping it uncalled makes the waiting get()
    // throw.
    auto promise = std::make_shared<std::promise<Result>>();
    std::future<Result> future = promise->get_future();
    // From another thread this is queued, so the main thread's event loop has to be running for
    // the picker to start.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [start, promise] {
        start([promise](Result r) { promise->set_value(std::move(r)); });
    });
    return future.get();
}

} // namespace

WidgetCaptureSelectionPickers::WidgetCaptureSelectionPickers(
    std::shared_ptr<SettingsStore> settings, std::shared_ptr<WindowStackProvider> windowStack)
    : m_display(std::make_unique<DisplaySelectionService>()),
      m_region(std::make_unique<RegionSelectionService>(std::move(settings))),
      m_window(std::make_unique<WindowSelectionService>(std::move(windowStack)))
{
}

WidgetCaptureSelectionPickers::~WidgetCaptureSelectionPickers()
{
    // Anyone still waiting gets a cancellation rather than waiting forever.
    m_display->finish(std::unexpected(PickerError::displayCancelled()));
    m_region->finish(std::unexpected(PickerError::regionCancelled()));
    m_window->finish(std::unexpected(PickerError::windowCancelled()));
}

std::expected<DisplayCaptureSelectionResult, PickerError>
WidgetCaptureSelectionPickers::selectDisplayAction(const QImage& desktopStill)
{
    using Result = DisplaySelectionService::Result;
    return waitForPicker<Result>([this, desktopStill](std::function<void(Result)> done) {
        m_display->selectDisplayAction(std::move(done), desktopStill);
    });
}

std::expected<WindowSelectionServiceResult, PickerError>
WidgetCaptureSelectionPickers::selectWindow(const QSet<std::int32_t>& excludingPIDs,
                                            WindowSelectionPurpose purpose)
{
    using Result = WindowSelectionService::Result;
    return waitForPicker<Result>([this, excludingPIDs, purpose](std::function<void(Result)> done) {
        m_window->selectWindow(excludingPIDs, purpose, std::move(done));
    });
}

std::expected<RegionSelectionResult, PickerError> WidgetCaptureSelectionPickers::selectRegion(
    AspectRatioPreset ratioPreset, RegionSelectionPurpose purpose,
    std::function<void(CaptureOutputKind)> onCaptureOutputSwitchRequested)
{
    using Result = RegionSelectionService::Result;
    // No backdrop is passed here, unlike the picks over a still.
    return waitForPicker<Result>([this, ratioPreset, purpose, onCaptureOutputSwitchRequested](
                                     std::function<void(Result)> done) {
        m_region->selectRegion(ratioPreset, purpose, onCaptureOutputSwitchRequested,
                               std::move(done));
    });
}

std::expected<WidgetCaptureSelectionPickers::RegionOverStill, PickerError>
WidgetCaptureSelectionPickers::selectRegionOverStill(
    const QImage& still, QRect monitor, AspectRatioPreset ratioPreset,
    RegionSelectionPurpose purpose,
    std::function<void(CaptureOutputKind)> onCaptureOutputSwitchRequested)
{
    using Result = std::expected<RegionOverStill, PickerError>;
    return waitForPicker<Result>(
        [this, still, monitor, ratioPreset, purpose,
         onCaptureOutputSwitchRequested](std::function<void(Result)> done) {
            // The monitor is matched to a Qt screen by its centre, with the primary screen as
            // fallback. If that is missing as well, the helper reports that there is no screen.
            QScreen* screen = QGuiApplication::screenAt(monitor.center());
            if (!screen)
                screen = QGuiApplication::primaryScreen();
            pickOverStill(screen, still, monitor, ratioPreset, purpose,
                          onCaptureOutputSwitchRequested, std::move(done));
        });
}

std::expected<WidgetCaptureSelectionPickers::RegionOfStill, PickerError>
WidgetCaptureSelectionPickers::selectRegionOfDesktopStill(
    const QImage& desktopStill, AspectRatioPreset ratioPreset, RegionSelectionPurpose purpose,
    std::function<void(CaptureOutputKind)> onCaptureOutputSwitchRequested)
{
    using Result = std::expected<RegionOfStill, PickerError>;
    return waitForPicker<Result>([this, desktopStill, ratioPreset, purpose,
                                  onCaptureOutputSwitchRequested](
                                     std::function<void(Result)> done) {
        // The screen is chosen from the cursor's position at the moment the picker starts.
        QScreen* screen = m_region->preferredScreen(QCursor::pos());
        if (!screen)
            return done(std::unexpected(PickerError::regionNoScreen()));
        // The monitor is the screen's own geometry here, so the helper's scale factors are 1 and
        // the result comes back in the screen's points. The step to the still's pixels follows
        // separately, once the pick is done.
        const QRect monitor = screen->geometry();
        const QImage still = monitorPartOfStill(desktopStill, monitor);
        pickOverStill(screen, still, monitor, ratioPreset, purpose, onCaptureOutputSwitchRequested,
                      [done, still, monitor](std::expected<RegionOverStill, PickerError> picked) {
                          if (!picked)
                              return done(std::unexpected(picked.error()));
                          const QRect area =
                              scaledArea(picked->onMonitor, monitor.size(), still.size());
                          // A side of 2 pixels or less counts as a cancelled pick, not as a tiny
                          // capture; 3 x 3 is the smallest area accepted. The test is made in the
                          // still's pixels, after scaling.
                          if (area.width() <= 2 || area.height() <= 2)
                              return done(std::unexpected(PickerError::regionCancelled()));
                          // The copy holds its own pixels, so the result does not keep the whole
                          // desktop image in memory.
                          done(RegionOfStill{picked->region, still.copy(area)});
                      });
    });
}

// Shows the still as the picker's backdrop and reports the region both as picked and relative to
// the monitor's top-left corner. It returns without waiting; the result arrives through the
// callback, which is also called directly if there is no screen.
void WidgetCaptureSelectionPickers::pickOverStill(
    QScreen* screen, const QImage& still, QRect monitor, AspectRatioPreset ratioPreset,
    RegionSelectionPurpose purpose,
    std::function<void(CaptureOutputKind)> onCaptureOutputSwitchRequested,
    std::function<void(std::expected<RegionOverStill, PickerError>)> done)
{
    using Result = std::expected<RegionOverStill, PickerError>;
    if (!screen)
        return done(std::unexpected(PickerError::regionNoScreen()));
    // The still fills the screen, so the region's share of the screen is its share of the
    // monitor, whatever their sizes.
    const QRect shown = screen->geometry();
    // Captures both rectangles by value because it runs after this method has returned. For a 1920
    // x 1080 screen at (1920, 0) and a 3840 x 2160 monitor, a global region at (2020, 50) sized
    // 300 x 200 becomes (100, 50) on the screen, then (200, 100) sized 600 x 400 on the monitor.
    const auto placed = [shown, monitor](RegionSelectionService::Result picked) -> Result {
        if (!picked)
            return std::unexpected(picked.error());
        const QRectF global =
            capture_screen_space::globalRectFromScreen(picked->rect).translated(-shown.topLeft());
        // The lower bound of 1 avoids dividing by zero for a screen without an extent.
        const double sx = double(monitor.width()) / std::max(shown.width(), 1);
        const double sy = double(monitor.height()) / std::max(shown.height(), 1);
        return RegionOverStill{*picked, QRectF(global.x() * sx, global.y() * sy,
                                               global.width() * sx, global.height() * sy)};
    };
    m_region->selectRegion(
        ratioPreset, purpose, std::move(onCaptureOutputSwitchRequested),
        [done = std::move(done), placed](RegionSelectionService::Result picked) {
            done(placed(std::move(picked)));
        },
        RegionPickerBackdrop{screen, still});
}

// Can be called from any thread. It returns once the service has handled the error on the main
// thread, as do the two methods below.
void WidgetCaptureSelectionPickers::finishDisplay(const PickerError& error)
{
    runOnMain([this, error] { m_display->finish(std::unexpected(error)); });
}

void WidgetCaptureSelectionPickers::finishWindow(const PickerError& error)
{
    runOnMain([this, error] { m_window->finish(std::unexpected(error)); });
}

void WidgetCaptureSelectionPickers::finishRegion(const PickerError& error)
{
    runOnMain([this, error] { m_region->finish(std::unexpected(error)); });
}

} // namespace frambolt
