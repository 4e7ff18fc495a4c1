/*
 * Hides the application's visible windows for a capture and shows them again afterwards. The list
 * returned by hideWindowsForCapture is what restoreWindows needs, so the caller keeps it in
 * between.
 */
#include "app/model/capture_presentation.h"

#include <QApplication>

namespace frambolt {

std::vector<QPointer<QWidget>> CapturePresentation::hideWindowsForCapture(CaptureMode mode)
{
    std::vector<QPointer<QWidget>> hidden;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || window->isMinimized())
            continue;
        const Qt::WindowType type = window->windowType();
        if (type == Qt::Popup || type == Qt::ToolTip)
            continue;
        // Outside display mode, only windows carrying the property are hidden.
        if (mode != CaptureMode::display && !window->property(kHideForAnyCaptureProperty).toBool())
            continue;
        window->hide();
        hidden.emplace_back(window);
    }
    return hidden;
}

void CapturePresentation::restoreWindows(const std::vector<QPointer<QWidget>>& windows)
{
    for (const QPointer<QWidget>& window : windows) {
        // The QPointer is null when the window was destroyed while hidden.
        if (!window)
            continue;
        // The window's own setting is put back after showing.
        const bool withoutActivating = window->testAttribute(Qt::WA_ShowWithoutActivating);
        window->setAttribute(Qt::WA_ShowWithoutActivating, true);
        window->show();
        window->raise();
        window->setAttribute(Qt::WA_ShowWithoutActivating, withoutActivating);
    }
}

} // namespace frambolt
