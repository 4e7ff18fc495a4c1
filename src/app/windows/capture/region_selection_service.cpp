/*
 * Runs one region selection at a time and remembers the last accepted region. selectRegion()
 * chooses a screen, clips the remembered region to it and opens a view, whose result comes back
 * through finish() to be stored and passed to the caller. A filled m_completion is what marks a
 * selection as open, so the moments it is set and cleared matter. Without settings the region is
 * remembered only as long as the service lives.
 */
#include "app/windows/capture/region_selection_service.h"

#include "app/windows/capture/capture_screen_space.h"
#include "app/windows/capture/region_selection_view.h"
#include "core/main_thread_check.h"
#include "platform/settings_store.h"
#include "capture/geometry/region_selection_geometry.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace frambolt {
namespace {

const QString lastRegionKey = QStringLiteral("frambolt.pref.lastRegionSelection");

} // namespace

RegionSelectionService::RegionSelectionService(std::shared_ptr<SettingsStore> settings)
    : m_settings(std::move(settings))
{
    if (!m_settings)
        return;
    // A value that is not text, does not parse or has a side under the minimum is ignored, and the
    // service starts with no last region.
    const QVariant stored = m_settings->value(lastRegionKey);
    if (!settings_reading::isText(stored))
        return;
    if (const auto rect = region_selection::rectFromString(stored.toString())) {
        const QRectF r = region_selection::standardized(*rect);
        if (r.width() >= region_selection::minimumAcceptedSide &&
            r.height() >= region_selection::minimumAcceptedSide)
            m_lastSelectionOnScreen = r;
    }
}

RegionSelectionService::~RegionSelectionService()
{
    *m_alive = false;
}

QScreen* RegionSelectionService::preferredScreen(QPointF pointerGlobal) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const auto screens = QGuiApplication::screens();
    // The last region is in y-up screen space and is tested against screenFrame(); the pointer
    // below is in Qt global coordinates and is tested against geometry(). The two must not be
    // mixed.
    if (m_lastSelectionOnScreen) {
        const QPointF centre = m_lastSelectionOnScreen->center();
        for (QScreen* screen : screens)
            if (capture_screen_space::screenFrame(screen).contains(centre))
                return screen;
    }
    for (QScreen* screen : screens)
        if (QRectF(screen->geometry()).contains(pointerGlobal))
            return screen;
    return QGuiApplication::primaryScreen();
}

void RegionSelectionService::selectRegion(
    AspectRatioPreset ratioPreset, RegionSelectionPurpose purpose,
    std::function<void(CaptureOutputKind)> onCaptureOutputSwitchRequested, Completion completion,
    std::optional<RegionPickerBackdrop> backdrop)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (m_completion) {
        completion(std::unexpected(PickerError::regionCancelled()));
        return;
    }
    // A backdrop shows one particular screen, so neither the last region nor the pointer may
    // choose another. Its QPointer also turns null if that screen goes away, and the primary one
    // is used then.
    QScreen* screen = !backdrop          ? preferredScreen(QCursor::pos())
                      : backdrop->screen ? backdrop->screen.data()
                                         : QGuiApplication::primaryScreen();
    if (!screen) {
        completion(std::unexpected(PickerError::regionNoScreen()));
        return;
    }
    // Taken only after the screen check, so a refusal there leaves isOpen() false.
    m_completion = std::move(completion);

    std::optional<QRectF> initial;
    if (m_lastSelectionOnScreen) {
        // On a screen from x 0 to 1920, a region 300 wide at x 1800 is offered as 120 wide. A
        // region on another screen leaves nothing, and the view falls back to its default
        // selection.
        const QRectF onScreen = region_selection::standardized(*m_lastSelectionOnScreen)
                                    .intersected(capture_screen_space::screenFrame(screen));
        if (onScreen.width() >= region_selection::minimumAcceptedSide &&
            onScreen.height() >= region_selection::minimumAcceptedSide)
            initial = onScreen;
    }
    // The weak pointer expires together with the service's members, so a result that arrives later
    // is dropped before `this` is touched.
    std::weak_ptr<bool> alive = m_alive;
    m_view = std::make_unique<RegionSelectionView>(
        screen, purpose, ratioPreset, initial, std::move(onCaptureOutputSwitchRequested),
        m_settings.get(),
        [this, alive](RegionSelectionView::Result result) {
            if (!alive.expired())
                finish(std::move(result));
        },
        backdrop ? backdrop->still : QImage());
    m_view->showAndGrab(true);
}

void RegionSelectionService::finish(Result result)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Keeps the completion to a single call: a second result for the same selection finds it
    // empty.
    if (!m_completion)
        return;
    if (result) {
        m_lastSelectionOnScreen = result->rect;
        if (m_settings)
            m_settings->setValue(lastRegionKey, region_selection::rectString(result->rect));
    }
    // Moved out and cleared before the call, so isOpen() is already false and the caller may start
    // a new selection from its completion. The explicit null is needed because a moved-from
    // std::function need not be empty.
    Completion completion = std::move(m_completion);
    m_completion = nullptr;
    // The result usually arrives from inside one of the view's own event handlers, which still has
    // to return through the view.
    closeLater(m_view);
    completion(std::move(result));
}

} // namespace frambolt
