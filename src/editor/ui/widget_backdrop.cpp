/*
 * Paints what a widget's ancestors draw beneath it into one cached image. Each call first compares
 * a key of place, sizes and pixel ratio, and repaints when the key differs or the image was
 * invalidated.
 */
#include "editor/ui/widget_backdrop.h"

#include "core/main_thread_check.h"

#include <QPainter>
#include <QWidget>

#include <vector>

namespace frambolt {

const QImage& WidgetBackdrop::of(QWidget& widget)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    QWidget* window = widget.window();
    const Key key{window, widget.mapTo(window, QPoint(0, 0)), widget.size(), window->size(),
                  widget.devicePixelRatioF()};
    if (!m_image.isNull() && key == m_key)
        return m_image;
    m_key = key;
    m_image = QImage(widget.size() * key.pixelRatio, QImage::Format_ARGB32_Premultiplied);
    m_image.setDevicePixelRatio(key.pixelRatio);
    m_image.fill(widget.palette().color(widget.backgroundRole()));
    if (&widget == window)
        return m_image;
    std::vector<QWidget*> ancestors;
    for (QWidget* ancestor = widget.parentWidget(); ancestor;
         ancestor = ancestor->isWindow() ? nullptr : ancestor->parentWidget())
        ancestors.push_back(ancestor);
    QPainter painter(&m_image);
    // The list runs from the parent up to the window, so it is walked backwards: the window paints
    // first and nearer ancestors cover it.
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
        QWidget* ancestor = *it;
        // The ancestor's origin in the widget's coordinates.
        const QPoint origin = ancestor->mapTo(window, QPoint(0, 0)) - key.inWindow;
        // With the widget at (100, 50) in the window and the ancestor at (80, 20), origin is (-20,
        // -30), so the source starts at (20, 30) and lands at (0, 0).
        const QRect source = QRect(-origin, widget.size()) & ancestor->rect();
        if (source.isEmpty())
            continue;
        // DrawChildren is left out, so the widget cannot paint itself into its own backdrop.
        const QWidget::RenderFlags flags = ancestor->isWindow() || ancestor->autoFillBackground()
                                               ? QWidget::DrawWindowBackground
                                               : QWidget::RenderFlags();
        // The source's top-left lands on the target offset.
        ancestor->render(&painter, source.topLeft() + origin, QRegion(source), flags);
    }
    return m_image;
}

} // namespace frambolt
