#include "app/windows/capture/capture_selection_pickers_widget.h"

#include "app/windows/capture/display_selection_service.h"
#include "app/windows/capture/region_selection_service.h"
#include "app/windows/capture/window_selection_service.h"
#include "core/main_thread_check.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <future>

namespace frambolt {
namespace {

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
    if (isOnMainThread()) {
        std::optional<Result> outcome;
        QEventLoop loop;
        start([&](Result r) {
            outcome = std::move(r);
            loop.quit();
        });
        if (!outcome)
            loop.exec();
        return std::move(*outcome);
    }
    auto promise = std::make_shared<std::promise<Result>>();
    std::future<Result> future = promise->get_future();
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
WidgetCaptureSelectionPickers::selectDisplayAction()
{
    using Result = DisplaySelectionService::Result;
    return waitForPicker<Result>([this](std::function<void(Result)> done) {
        m_display->selectDisplayAction(std::move(done));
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
    return waitForPicker<Result>([this, ratioPreset, purpose, onCaptureOutputSwitchRequested](
                                     std::function<void(Result)> done) {
        m_region->selectRegion(ratioPreset, purpose, onCaptureOutputSwitchRequested,
                               std::move(done));
    });
}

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
