/*
 * Loads each named SVG once, keeps its renderer for the life of the process, and serves both size
 * queries and tinted drawing from that cache.
 */
#include "app/windows/capture/capture_icons.h"

#include "app/services/resource_locator.h"
#include "core/tinted_svg.h"

#include <QSvgRenderer>

#include <map>
#include <memory>

namespace frambolt::capture_icons {
namespace {

QSvgRenderer* renderer(const QString& name)
{
    static std::map<QString, std::unique_ptr<QSvgRenderer>> cache;
    auto found = cache.find(name);
    if (found == cache.end()) {
        std::unique_ptr<QSvgRenderer> loaded;
        if (const auto url = FramboltResourceLocator::resourceURL(name, QStringLiteral("svg"),
                                                                  QStringLiteral("icons"))) {
            loaded = std::make_unique<QSvgRenderer>(url->toLocalFile());
            if (!loaded->isValid())
                loaded.reset();
        }
        // A missing or invalid file is stored as a null renderer, so it is not looked up again.
        // Callers then get an empty size or draw nothing. The cache keeps ownership of the
        // returned pointer.
        found = cache.emplace(name, std::move(loaded)).first;
    }
    return found->second.get();
}

} // namespace

QSizeF iconSize(const QString& name)
{
    const QSvgRenderer* svg = renderer(name);
    return svg ? QSizeF(svg->defaultSize()) : QSizeF();
}

void drawIcon(QPainter& painter, const QString& name, const QRectF& target, const QColor& tint)
{
    if (QSvgRenderer* svg = renderer(name))
        drawTintedSvg(painter, *svg, target, tint);
}

} // namespace frambolt::capture_icons
