/*
 * Runs one display pick at a time, from the screen under the pointer to the answer for the caller.
 * A request looks up that screen's capture ID and opens a view, whose callback leads to finish(),
 * which closes the view and runs the stored completion. The stored completion doubles as the open
 * flag, so it is set before the view is made and cleared before the caller hears the result.
 */
#include "app/windows/capture/display_selection_service.h"

#include "app/windows/capture/display_selection_view.h"
#include "capture/screen/screenshot_image.h"
#include "capture/x11/x11_session.h"
#include "core/main_thread_check.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace frambolt {

std::optional<std::uint32_t> x11DisplayID(const QScreen* screen)
{
    if (!screen)
        return std::nullopt;
    auto session = X11Session::open();
    if (!session)
        return std::nullopt;
    const auto displays = (*session)->displays();
    for (const DisplayInfo& display : displays)
        if (display.name == screen->name())
            return display.id;
    // With no match by name, the first display whose frame equals the screen's geometry exactly is
    // taken.
    for (const DisplayInfo& display : displays)
        if (display.frame == screen->geometry())
            return display.id;
    return std::nullopt;
}

DisplaySelectionService::DisplaySelectionService(DisplayIDLookup lookup)
    : m_lookup(lookup ? std::move(lookup) : DisplayIDLookup(x11DisplayID))
{
}

DisplaySelectionService::~DisplaySelectionService()
{
    *m_alive = false;
}

QScreen* DisplaySelectionService::screenAt(QPointF pointerGlobal)
{
    for (QScreen* screen : QGuiApplication::screens())
        if (QRectF(screen->geometry()).contains(pointerGlobal))
            return screen;
    return QGuiApplication::primaryScreen();
}

void DisplaySelectionService::selectDisplayAction(Completion completion, const QImage& desktopStill)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (m_completion) {
        completion(std::unexpected(PickerError::displayCancelled()));
        return;
    }
    QScreen* screen = screenAt(QCursor::pos());
    const auto id = screen ? m_lookup(screen) : std::nullopt;
    if (!id) {
        completion(std::unexpected(PickerError::displayNoScreen()));
        return;
    }
    m_completion = std::move(completion);
    // A closed view is deleted later and may outlive the service; the weak pointer expires with
    // the service, so a late answer is dropped.
    std::weak_ptr<bool> alive = m_alive;
    const QImage backdrop =
        desktopStill.isNull() ? QImage() : monitorPartOfStill(desktopStill, screen->geometry());
    m_view = std::make_unique<DisplaySelectionView>(
        screen, *id,
        [this, alive](DisplaySelectionView::Result r) {
            if (!alive.expired())
                finish(std::move(r));
        },
        backdrop);
    m_view->showAndGrab(true);
}

void DisplaySelectionService::finish(Result result)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!m_completion)
        return;
    // The completion is taken out and the view let go before the call, so the caller may open the
    // next picker from inside its completion.
    Completion completion = std::move(m_completion);
    m_completion = nullptr;
    closeLater(m_view);
    completion(std::move(result));
}

} // namespace frambolt
