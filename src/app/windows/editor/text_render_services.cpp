/*
 * Connects text and HTML annotation rendering to the application's fonts and resource folders. The
 * snapshot cache renders through the shared renderer, which takes its script and driver locations
 * from the resource search context. Cache and renderer are function-local statics, so each is
 * built once, on first request.
 */
#include "app/windows/editor/text_render_services.h"

#include "app/services/font_catalog.h"
#include "app/services/resource_locator.h"
#include "render/text/html_annotation_snapshot.h"

namespace frambolt {

TextFontResolver catalogTextFontResolver()
{
    return [](const std::optional<QString>& family, double pointSize, int appKitWeight) {
        return FramboltFontCatalog::resolvedFont(family, pointSize, appKitWeight);
    };
}

ChromiumHTMLRendererLocations applicationHTMLRendererLocations()
{
    const ResourceSearchContext context = ResourceSearchContext::current();
    // Only a developer build also loads the driver from the checkout it was built from.
    const std::optional<QString> sourceTree =
        context.developerBuild && !context.sourceTreeDir.isEmpty()
            ? std::optional(context.sourceTreeDir)
            : std::nullopt;
    return chromiumHTMLRendererLocations(FramboltResourceLocator::resourceRoots(context),
                                         sourceTree);
}

ChromiumHTMLRendererService& sharedChromiumHTMLRenderer()
{
    // The locations are looked up during this one initialisation; later changes to the search
    // context do not reach the service.
    static ChromiumHTMLRendererService service(applicationHTMLRendererLocations());
    return service;
}

std::shared_ptr<HTMLSnapshotCache> sharedHTMLSnapshotCache()
{
    // The static holds a reference of its own, so the cache stays when the last window lets go of
    // it. The callbacks look the renderer up as they run instead of storing it.
    static const auto cache = [] {
        auto made = std::make_shared<HTMLSnapshotCache>([](const QString& document, QSizeF size,
                                                           double scale) {
            return renderedHTMLSnapshotImage(sharedChromiumHTMLRenderer(), document, size, scale);
        });
        made->setMissingHelperNotice(
            [] { return sharedChromiumHTMLRenderer().missingHelperNotice(); });
        made->setFailureReason([] { return sharedChromiumHTMLRenderer().failureReason(); });
        return made;
    }();
    return cache;
}

} // namespace frambolt
