/*
 * Hides the application's visible windows before a capture and hands back guarded pointers to
 * exactly those, which the second function later uses to show them again.
 */
#include "app/windows/shell/capture_window_hiding.h"

#include <QApplication>
#include <QWidget>

namespace frambolt {

CaptureHiddenWindows hideApplicationWindowsForCapture(CaptureMode mode)
{
    CaptureHiddenWindows hidden;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // Windows already hidden or minimised stay out of the result, so restoring does not bring
        // them up.
        if (!window->isVisible() || window->isMinimized())
            continue;
        const Qt::WindowType type = window->windowType();
        if (type == Qt::Popup || type == Qt::ToolTip)
            continue;
        // A display capture hides each remaining window; in window or region mode only those
        // marked with the property go.
        if (mode != CaptureMode::display &&
            !window->property(CapturePresentation::kHideForAnyCaptureProperty).toBool())
            continue;
        window->hide();
        hidden.emplace_back(window);
    }
    return hidden;
}

void restoreApplicationWindows(const CaptureHiddenWindows& windows)
{
    for (const QPointer<QObject>& object : windows) {
        auto* window = qobject_cast<QWidget*>(object.data());
        if (!window)
            continue;
        // The attribute is changed only around `show()`, then put back to the window's own
        // setting.
        const bool withoutActivating = window->testAttribute(Qt::WA_ShowWithoutActivating);
        window->setAttribute(Qt::WA_ShowWithoutActivating, true);
        window->show();
        window->raise();
        window->setAttribute(Qt::WA_ShowWithoutActivating, withoutActivating);
    }
}

} // namespace frambolt
