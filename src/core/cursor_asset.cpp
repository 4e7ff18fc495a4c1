/*
 * Builds one picture per cursor kind, from an SVG resource or from shapes painted in code, and
 * keeps the set after first use. systemBaseCursorAssets asks buildSystemCursorAsset for each kind;
 * the vector route reads the SVG and its info.json, draws the page once to find its visible
 * pixels, and derives the crop and hotspot from them. renderedSourceImage later turns a finished
 * asset into pixels. Resource paths must start from systemCursorResourceRoot, because that call
 * registers the resources.
 */
#include "core/cursor_asset.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>

// Sits outside the namespace because Qt does not allow Q_INIT_RESOURCE inside one: the macro
// declares an external function that would then be looked up in the wrong scope.
static void initialiseCursorResources()
{
    // The resources live in a static library; referencing them keeps them linked in.
    Q_INIT_RESOURCE(cursors);
}

namespace frambolt::CursorAssets {

namespace {

constexpr int kOpaqueAlpha = 17;
constexpr double kVisibleBoundsOversampling = 8;
const QColor kFallbackFill = QColor::fromRgbF(0.1f, 0.1f, 0.11f, 0.98f);
const QColor kFallbackStroke = QColor::fromRgbF(0.98f, 0.98f, 0.98f, 0.82f);

// Raises each side to at least 1 because a zero-sized QImage is null and cannot be painted on; the
// fill is needed because a new QImage holds uninitialised memory.
QImage clearImage(int width, int height)
{
    QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Gives nothing for a file that cannot be opened, malformed JSON or a root that is not an object,
// so callers treat these cases alike.
std::optional<QJsonObject> readInfo(const QString& directory)
{
    QFile file(systemCursorResourceRoot() + QLatin1Char('/') + directory +
               QStringLiteral("/info.json"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

QPointF vectorCursorHotspot(const QString& directory)
{
    if (const auto info = readInfo(directory)) {
        if ((*info)[QStringLiteral("hotx")].isDouble() &&
            (*info)[QStringLiteral("hoty")].isDouble())
            return {(*info)[QStringLiteral("hotx")].toDouble(),
                    (*info)[QStringLiteral("hoty")].toDouble()};
    }
    return {};
}

// All or nothing: one missing or non-numeric field, or a colour without exactly four numbers,
// drops the whole style, and the asset is then built without a source shadow.
std::optional<CursorShadowStyle> vectorCursorShadowStyle(const QString& directory)
{
    const auto info = readInfo(directory);
    if (!info)
        return std::nullopt;
    const QJsonValue blur = (*info)[QStringLiteral("blur")];
    const QJsonValue dx = (*info)[QStringLiteral("shadowoffsetx")];
    const QJsonValue dy = (*info)[QStringLiteral("shadowoffsety")];
    const QJsonValue color = (*info)[QStringLiteral("shadowcolor")];
    if (!blur.isDouble() || !dx.isDouble() || !dy.isDouble() || !color.isArray())
        return std::nullopt;
    const QJsonArray rgba = color.toArray();
    if (rgba.size() != 4)
        return std::nullopt;
    for (const QJsonValue& v : rgba) {
        if (!v.isDouble())
            return std::nullopt;
    }
    const auto channel = [&](int i) { return float(std::clamp(rgba[i].toDouble(), 0.0, 1.0)); };
    return CursorShadowStyle{QSizeF(dx.toDouble(), dy.toDouble()), blur.toDouble(),
                             QColor::fromRgbF(channel(0), channel(1), channel(2), channel(3))};
}

bool isVisible(const CursorShadowStyle& shadow)
{
    return shadow.blur > 0.01 || std::abs(shadow.offset.width()) > 0.01 ||
           std::abs(shadow.offset.height()) > 0.01 || shadow.color.alphaF() > 0.01;
}

// Maps pageRect onto the full width × height, stretching each axis on its own, so undistorted
// output needs matching proportions. A null image means the SVG did not parse.
QImage renderSvg(const QByteArray& svg, const QRectF& pageRect, int width, int height)
{
    QImage image = clearImage(width, height);
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        return {};
    renderer.setViewBox(pageRect);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    renderer.render(&painter, QRectF(0, 0, width, height));
    return image;
}

// Finds the artwork by drawing the page at 8 pixels per unit and converting the opaque pixel box
// back to page units. A page 32 units wide gives 256 pixels and an sx of 0.125, so a box starting
// at pixel 40 starts 5 units from the page's left edge.
std::optional<QRectF> visibleBoundsInVectorDocument(const QByteArray& svg, const QRectF& pageRect)
{
    const auto side = [](double length) {
        const int pixels = static_cast<int>(std::lround(kVisibleBoundsOversampling * length));
        return pixels < 2 ? 1 : pixels;
    };
    const int pw = side(pageRect.width());
    const int ph = side(pageRect.height());
    const QImage image = renderSvg(svg, pageRect, pw, ph);
    const auto bounds = opaquePixelBounds(image);
    if (!bounds)
        return std::nullopt;
    const double sx = pageRect.width() / std::max(pw, 1);
    const double sy = pageRect.height() / std::max(ph, 1);
    return QRectF(pageRect.left() + sx * bounds->x(), pageRect.top() + sy * bounds->y(),
                  std::max(sx, sx * bounds->width()), std::max(sy, sy * bounds->height()));
}

// Leaves room for the shadow. An offset of (0, -1) with blur 2 gives a margin of 1 + 2.7 = 3.7, so
// u is ceil(4.7) = 5; without a shadow u is ceil(1.5) = 2. As the visible box lies inside the
// page, the result is the page grown by u on each side: 32 × 32 at the origin becomes 42 × 42 at
// (-5, -5).
QRectF expandedVectorRenderBounds(const QRectF& visible, const QRectF& page,
                                  const std::optional<CursorShadowStyle>& shadow)
{
    double margin = 0;
    if (shadow)
        margin = std::max(std::abs(shadow->offset.width()), std::abs(shadow->offset.height())) +
                 1.35 * shadow->blur;
    const double u = std::ceil(std::max(margin + 1, 1.5));
    const QRectF grown = visible.adjusted(-u, -u, u, u);
    return QRectF(std::min(page.left() - u, grown.left()), std::min(page.top() - u, grown.top()),
                  std::max(grown.width(), page.width() + 2 * u),
                  std::max(grown.height(), page.height() + 2 * u));
}

// Returns nothing when the kind has no folder, the SVG cannot be opened or parsed, or its view box
// is empty. A missing or bad info.json is not a failure: the hotspot becomes (0, 0) and the shadow
// is left out.
std::optional<CursorAsset> vectorSystemCursorAsset(MouseTraceCursorKind kind)
{
    const auto directory = vectorResourceDirectoryName(kind);
    if (!directory)
        return std::nullopt;
    QFile file(systemCursorResourceRoot() + QLatin1Char('/') + *directory +
               QStringLiteral("/cursor.svg"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    auto svg = std::make_shared<const QByteArray>(file.readAll());
    QSvgRenderer renderer(*svg);
    if (!renderer.isValid())
        return std::nullopt;
    const QRectF box = renderer.viewBoxF();
    if (box.width() <= 0 || box.height() <= 0)
        return std::nullopt;

    CursorAsset asset;
    asset.vectorDocument = svg;
    asset.logicalSize = QSizeF(std::max<double>(std::round(box.width()), 1),
                               std::max<double>(std::round(box.height()), 1));
    const QPointF hot = vectorCursorHotspot(*directory);
    asset.hotspotTopLeft = hot;
    asset.shadowStyle = vectorCursorShadowStyle(*directory);
    if (const auto visible = visibleBoundsInVectorDocument(*svg, box)) {
        const QRectF crop =
            expandedVectorRenderBounds(*visible, box, asset.shadowStyle).toAlignedRect();
        asset.renderCropRect = crop;
        asset.renderLogicalSize = crop.size();
        asset.shadowReferenceLogicalSize = crop.size();
        // Moves the hotspot from page to crop coordinates and holds it inside the crop: with the
        // crop starting at -5, a hotspot at 16 becomes 21.
        asset.renderHotspotTopLeft =
            QPointF(std::min(crop.width(), std::max(hot.x() - crop.left(), 0.0)),
                    std::min(crop.height(), std::max(hot.y() - crop.top(), 0.0)));
    } else {
        asset.renderLogicalSize = asset.logicalSize;
        asset.shadowReferenceLogicalSize = asset.logicalSize;
        asset.renderHotspotTopLeft = hot;
    }
    asset.identity = QStringLiteral("vector-system-") + MouseTraceCursorKinds::rawValue(kind);
    asset.shouldPreserveSourceColors = true;
    asset.shouldApplySourceShadow = asset.shadowStyle && isVisible(*asset.shadowStyle);
    return asset;
}

// Scales corner points given as fractions of r: in a 64 × 96 box at the origin the first lands at
// (5.76, 1.92), with y growing downward.
QPainterPath fallbackPointerPath(const QRectF& r)
{
    static const QPointF kPoints[] = {{0.09, 0.02}, {0.11, 0.78}, {0.27, 0.66}, {0.38, 0.97},
                                      {0.56, 0.90}, {0.45, 0.61}, {0.72, 0.60}};
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    bool first = true;
    for (const QPointF& p : kPoints) {
        const QPointF point(r.left() + p.x() * r.width(), r.top() + p.y() * r.height());
        if (first)
            path.moveTo(point);
        else
            path.lineTo(point);
        first = false;
    }
    path.closeSubpath();
    return path;
}

QImage drawFallback(const QPainterPath& path, int width, int height)
{
    QImage image = clearImage(width, height);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path, kFallbackFill);
    // The outline is 6 % of the width but at least 1 pixel: 3.84 at width 64, 1 at width 10.
    painter.strokePath(path, QPen(kFallbackStroke, std::max(0.06 * width, 1.0)));
    return image;
}

// Tries the SVG first for every kind but the arrow. An I-beam whose SVG fails gets the drawn
// bitmap, while the other kinds return nothing and are left out of the map.
std::optional<CursorAsset> buildSystemCursorAsset(MouseTraceCursorKind kind)
{
    if (kind != MouseTraceCursorKind::arrow) {
        if (auto vector = vectorSystemCursorAsset(kind))
            return vector;
    }
    // The platform's standard cursors have no pictures to read here; what follows are the
    // shapes drawn in code.
    if (kind == MouseTraceCursorKind::arrow) {
        QImage drawing = fallbackVectorCursorImage(64, 96);
        if (const auto bounds = opaquePixelBounds(drawing))
            drawing = drawing.copy(*bounds);
        CursorAsset asset;
        asset.sourceImage = drawing;
        asset.logicalSize = QSizeF(20, 30);
        asset.hotspotTopLeft = QPointF(2, 2);
        asset.renderLogicalSize = QSizeF(11.8, 18.7);
        asset.renderHotspotTopLeft = QPointF(1.3, 0.6);
        asset.shadowReferenceLogicalSize = QSizeF(11.8, 18.7);
        asset.shadowStyle = standardSystemCursorShadowStyle();
        asset.identity = QStringLiteral("fallback-arrow");
        asset.shouldPreserveSourceColors = false;
        asset.shouldApplySourceShadow = true;
        return asset;
    }
    if (kind == MouseTraceCursorKind::iBeam) {
        CursorAsset asset;
        asset.sourceImage = fallbackIBeamCursorImage(56, 96);
        asset.logicalSize = QSizeF(14, 24);
        asset.hotspotTopLeft = QPointF(7, 12);
        asset.identity = QStringLiteral("fallback-ibeam");
        asset.shouldPreserveSourceColors = false;
        asset.shouldApplySourceShadow = false;
        return asset;
    }
    return std::nullopt;
}

} // namespace

// The static's initialiser registers the resources on the first call, exactly once even when
// threads race, before a path is returned.
QString systemCursorResourceRoot()
{
    static const bool initialised = [] {
        initialiseCursorResources();
        return true;
    }();
    Q_UNUSED(initialised);
    return QStringLiteral(":/frambolt/cursors");
}

// Folder names can differ from the raw values, such as makealias for dragLink, so a new kind needs
// its own case here to get an SVG.
std::optional<QString> vectorResourceDirectoryName(MouseTraceCursorKind kind)
{
    switch (kind) {
    case MouseTraceCursorKind::arrow: return std::nullopt;
    case MouseTraceCursorKind::iBeam: return QStringLiteral("ibeamhorizontal");
    case MouseTraceCursorKind::pointingHand: return QStringLiteral("pointinghand");
    case MouseTraceCursorKind::openHand: return QStringLiteral("openhand");
    case MouseTraceCursorKind::closedHand: return QStringLiteral("closedhand");
    case MouseTraceCursorKind::crosshair: return QStringLiteral("cross");
    case MouseTraceCursorKind::dragLink: return QStringLiteral("makealias");
    case MouseTraceCursorKind::dragCopy: return QStringLiteral("copy");
    case MouseTraceCursorKind::operationNotAllowed: return QStringLiteral("notallowed");
    }
    return std::nullopt;
}

CursorShadowStyle standardSystemCursorShadowStyle()
{
    return {QSizeF(0, -1), 2, QColor::fromRgbF(0, 0, 0, 0.45f)};
}

// Kinds that failed to build are absent, so a lookup must allow for a miss. The outcome of the
// first call is kept, failures included; nothing is retried later.
const std::map<MouseTraceCursorKind, CursorAsset>& systemBaseCursorAssets()
{
    static const std::map<MouseTraceCursorKind, CursorAsset> assets = [] {
        std::map<MouseTraceCursorKind, CursorAsset> out;
        for (MouseTraceCursorKind kind : MouseTraceCursorKinds::allCases) {
            if (auto asset = buildSystemCursorAsset(kind))
                out.emplace(kind, std::move(*asset));
        }
        return out;
    }();
    return assets;
}

std::optional<QRect> opaquePixelBounds(const QImage& source)
{
    if (source.isNull() || source.width() <= 0 || source.height() <= 0)
        return std::nullopt;
    const QImage image = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Starts with an inverted box, so the first hit sets all four edges, and right still at -1
    // means there was no hit.
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(row[x]) >= kOpaqueAlpha) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0)
        return std::nullopt;
    // Both edges are inclusive, hence the + 1: hits from x = 3 to x = 7 give a width of 5.
    return QRect(left, top, right - left + 1, bottom - top + 1);
}

std::optional<QImage> renderedSourceImage(const CursorAsset& asset, int pixelWidth, int pixelHeight,
                                          bool useRenderCropRect)
{
    // A bitmap is returned before the size checks, so the requested size and the crop flag have no
    // effect on it; callers must be ready for other dimensions.
    if (asset.sourceImage)
        return asset.sourceImage;
    if (!asset.vectorDocument || pixelWidth <= 0 || pixelHeight <= 0)
        return std::nullopt;
    QRectF rect;
    if (useRenderCropRect && asset.renderCropRect) {
        rect = *asset.renderCropRect;
    } else {
        QSvgRenderer renderer(*asset.vectorDocument);
        rect = renderer.viewBoxF();
    }
    if (rect.width() < 0.001 || rect.height() < 0.001)
        return std::nullopt;
    QImage image = renderSvg(*asset.vectorDocument, rect, pixelWidth, pixelHeight);
    if (image.isNull())
        return std::nullopt;
    return image;
}

QImage fallbackVectorCursorImage(int width, int height)
{
    return drawFallback(fallbackPointerPath(QRectF(0, 0, width, height)), width, height);
}

QImage fallbackIBeamCursorImage(int width, int height)
{
    const double w = width;
    const double h = height;
    QPainterPath path;
    // The stem overlaps both bars. Winding fill keeps those overlaps solid, where the default
    // odd-even rule would leave holes.
    path.setFillRule(Qt::WindingFill);
    // (left, bottom, width, height, corner radius), y measured from the bottom edge.
    const double rects[3][5] = {{0.42 * w, 0.18 * h, 0.16 * w, 0.64 * h, 0.06 * w},
                                {0.12 * w, 0.68 * h, 0.76 * w, 0.14 * h, 0.08 * w},
                                {0.12 * w, 0.18 * h, 0.76 * w, 0.14 * h, 0.08 * w}};
    // Flips y into the image's top-down coordinates: at height 96 the upper bar has its bottom at
    // 65.28 and a height of 13.44, so its top edge lands at 96 - 78.72 = 17.28.
    for (const auto& r : rects)
        path.addRoundedRect(QRectF(r[0], h - (r[1] + r[3]), r[2], r[3]), r[4], r[4]);
    return drawFallback(path, width, height);
}

} // namespace frambolt::CursorAssets
