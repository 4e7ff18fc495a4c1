#include "editor/ui/editor_icons.h"

#include "core/tinted_svg.h"

#include <QCache>
#include <QPainter>
#include <QSvgRenderer>
#include <QtGlobal>

#include <map>
#include <memory>

// The symbols are compiled into the editor's static library, whose resources are registered
// by hand.
static void registerEditorIconResources()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(editor_icons);
        return true;
    }();
    (void)registered;
}

namespace frambolt::editor_icons {

namespace {

QSvgRenderer* renderer(const QString& symbol)
{
    registerEditorIconResources();
    static std::map<QString, std::unique_ptr<QSvgRenderer>> cache;
    auto found = cache.find(symbol);
    if (found == cache.end()) {
        auto loaded = std::make_unique<QSvgRenderer>(QStringLiteral(":/icons/%1.svg").arg(symbol));
        if (!loaded->isValid())
            loaded.reset();
        found = cache.emplace(symbol, std::move(loaded)).first;
    }
    return found->second.get();
}

} // namespace

bool hasIcon(const QString& symbol)
{
    return renderer(symbol) != nullptr;
}

void drawIcon(QPainter& painter, const QString& symbol, const QRectF& target, const QColor& tint)
{
    QSvgRenderer* svg = renderer(symbol);
    if (!svg || target.isEmpty())
        return;
    // Rendering an SVG costs far more than drawing its image: the silhouettes are kept by
    // symbol, size, pixel ratio and colour. The editor draws a few dozen of them.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QString key = QStringLiteral("%1|%2x%3|%4|%5")
                            .arg(symbol)
                            .arg(target.width(), 0, 'g', 6)
                            .arg(target.height(), 0, 'g', 6)
                            .arg(ratio, 0, 'g', 6)
                            .arg(quint64(tint.rgba64()), 0, 16);
    static QCache<QString, QImage> images(256);
    QImage* image = images.object(key);
    if (!image) {
        image = new QImage(tintedSvgImage(*svg, target.size(), ratio, tint));
        images.insert(key, image); // one of 256: never refused
    }
    drawTintedSvgImage(painter, *image, target);
}

} // namespace frambolt::editor_icons
