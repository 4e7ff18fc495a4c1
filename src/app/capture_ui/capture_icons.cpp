/*
 * Loads SVG icons by name and paints them in one tint colour. Size queries and drawing share a
 * cache of renderers that lasts until the process ends, so a name is looked up and parsed only
 * once.
 */
#include "app/capture_ui/capture_icons.h"

#include "app/resource_locator.h"

#include <QImage>
#include <QPainter>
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
        // Failures are stored as null too: a missing or invalid icon isn't searched for again, and
        // callers must test the result.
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
    QSvgRenderer* svg = renderer(name);
    if (!svg || target.isEmpty())
        return;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Two mask pixels per device pixel in each direction: a 20 × 20 target at ratio 1.5 gets a 60
    // × 60 mask, which is scaled down smoothly when drawn.
    QImage mask((target.size() * ratio * 2).toSize(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        svg->render(&p);
        // SourceIn keeps the alpha already painted and replaces the colour, so the fill leaves
        // transparent areas transparent.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(mask.rect(), tint);
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, mask);
    painter.restore();
}

} // namespace frambolt::capture_icons
