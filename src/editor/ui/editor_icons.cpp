#include "editor/ui/editor_icons.h"

#include "core/tinted_svg.h"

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
    if (QSvgRenderer* svg = renderer(symbol))
        drawTintedSvg(painter, *svg, target, tint);
}

} // namespace frambolt::editor_icons
