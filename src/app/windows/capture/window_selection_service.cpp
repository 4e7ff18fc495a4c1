/*
 * Runs one window-picking session at a time across all screens. `selectWindow` stores the
 * completion, builds an overlay per screen and shows them; whichever overlay reports first reaches
 * `finish`, which tears all of them down and passes the result on. A stored completion is what
 * marks a session as open.
 */
#include "app/windows/capture/window_selection_service.h"

#include "app/windows/capture/window_selection_view.h"
#include "capture/x11/x11_window_stack.h"
#include "core/main_thread_check.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace frambolt {

WindowSelectionService::WindowSelectionService(std::shared_ptr<WindowStackProvider> stack)
    : m_stack(std::move(stack))
{
}

WindowSelectionService::~WindowSelectionService()
{
    *m_alive = false;
}

void WindowSelectionService::selectWindow(const QSet<std::int32_t>& excludingPIDs,
                                          WindowSelectionPurpose purpose, Completion completion)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // The refused request gets its own error at once, and the session already open is left
    // untouched.
    if (m_completion) {
        completion(std::unexpected(PickerError::windowCancelled()));
        return;
    }
    const auto screens = QGuiApplication::screens();
    if (screens.isEmpty()) {
        completion(std::unexpected(PickerError::windowNoScreen()));
        return;
    }
    // Opened on first need and kept for later sessions; if opening fails the pointer stays null,
    // so the next request tries again.
    if (!m_stack) {
        if (auto opened = X11WindowStack::open())
            m_stack = std::shared_ptr<WindowStackProvider>(std::move(*opened));
    }
    m_completion = std::move(completion);
    // The overlays' callback holds only a weak reference, which expires with the service, so a
    // late result does not touch a destroyed object.
    std::weak_ptr<bool> alive = m_alive;
    for (QScreen* screen : screens)
        m_windows.push_back(std::make_unique<WindowSelectionView>(
            screen, purpose, m_stack, excludingPIDs, [this, alive](WindowSelectionView::Result r) {
                if (!alive.expired())
                    finish(std::move(r));
            }));
    // Only one window can hold the pointer; with several screens each overlay takes the
    // pointer events over its own screen.
    const bool single = m_windows.size() == 1;
    for (auto it = m_windows.rbegin(); it != m_windows.rend(); ++it)
        (*it)->showAndGrab(single);
    // A resting pointer sends no move event, so the overlay beneath it is told the position once
    // to start with the right hover.
    const QPoint pointer = QCursor::pos();
    for (const auto& view : m_windows)
        if (view->overlayScreen() && view->overlayScreen()->geometry().contains(pointer))
            view->updateHover(pointer);
}

void WindowSelectionService::finish(Result result)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Later results of the same session, for example from a second overlay, end here, so the
    // completion runs only once.
    if (!m_completion)
        return;
    // Moved out and cleared first, and run last, so that a completion may call `selectWindow`
    // again and find no session open and no old overlays in the list.
    Completion completion = std::move(m_completion);
    m_completion = nullptr;
    for (auto& view : m_windows)
        closeLater(view);
    m_windows.clear();
    completion(std::move(result));
}

} // namespace frambolt
