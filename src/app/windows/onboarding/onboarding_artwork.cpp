/*
 * Loads the onboarding pictures through two uncached readers, loadLogo() and loadFolder(), and
 * wraps them in accessors that keep the result in a function-local static. The references handed
 * out therefore stay valid while the process runs, and a failed or empty result is kept just like
 * a good one.
 */
#include "app/windows/onboarding/onboarding_artwork.h"

#include "app/services/resource_locator.h"
#include "project/folder_artwork_loader.h"

#include <QPainter>
#include <QSvgRenderer>

namespace frambolt {

namespace OnboardingArtwork {

std::optional<QImage> loadLogo(const QString& path)
{
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return std::nullopt;
    QSizeF size = renderer.defaultSize();
    // A drawing without a usable default size counts as square, so the scaling below makes it
    // 160×160.
    if (size.isEmpty())
        size = QSizeF(1, 1);
    size.scale(160, 160, Qt::KeepAspectRatio);
    // Rounding can flatten a very thin drawing: 1000×2 scales to 160×0.32, which rounds to height
    // 0. The minimum of one pixel keeps the image valid to paint on.
    QImage image(size.toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(image.size())));
    // The mark is shown as a white template, whatever colours the file draws with.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // SourceIn multiplies the fill's alpha by what is already drawn, so empty pixels stay
    // transparent and smooth edges stay smooth.
    painter.fillRect(image.rect(), QColor::fromRgbF(1, 1, 1, 0.94f));
    return image;
}

const std::optional<QImage>& logoImage()
{
    static const std::optional<QImage> image = []() -> std::optional<QImage> {
        const auto url = FramboltResourceLocator::resourceURL(QStringLiteral("frambolt-logo"),
                                                              QStringLiteral("svg"));
        if (!url)
            return std::nullopt;
        return loadLogo(url->toLocalFile());
    }();
    return image;
}

std::vector<QImage> loadFolder(const QString& resourceFolder)
{
    const QList<QUrl> candidates =
        FramboltResourceLocator::candidateResourceDirectories(resourceFolder);
    return FolderArtworkLoader::loadImages(std::vector<QUrl>(candidates.begin(), candidates.end()));
}

const std::vector<QImage>& permissionWelcomeArtworks()
{
    static const std::vector<QImage> images =
        loadFolder(QStringLiteral("onboarding/PermissionWelcome"));
    return images;
}

const std::vector<QImage>& signInArtworks()
{
    static const std::vector<QImage> images = loadFolder(QStringLiteral("onboarding/Auth"));
    return images;
}

} // namespace OnboardingArtwork

} // namespace frambolt
