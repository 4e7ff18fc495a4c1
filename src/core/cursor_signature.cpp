/*
 * Reduces a cursor picture to sizes, hotspot and two hashes, then names an unknown cursor by
 * comparing it with the application's own pictures. signature describes the live cursor;
 * inferredCursorKind takes that result and, kind by kind, has candidateSignature draw the matching
 * asset at the live pixel size and hash it the same way. Candidates are kept in a shared map under
 * a mutex, so repeated lookups at one size skip the drawing.
 */
#include "core/cursor_signature.h"

#include "core/cursor_asset.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>

namespace frambolt::CursorSignatures {

namespace {

// Inclusive and applied to each axis separately: a difference of 140 still matches, 141 does not.
constexpr std::int64_t kHotspotTolerance = 140; // hundredths of a point
// 8 × 8 cells fill the 64 bits of the hash exactly; a larger grid would need a wider type.
constexpr int kShapeGrid = 8;
constexpr int kShapeAlphaThreshold = 160;

std::int64_t hundredths(double points)
{
    return std::llround(points * 100);
}

// Candidates by kind and live size; grows for the life of the process.
using CandidateKey =
    std::tuple<MouseTraceCursorKind, std::int64_t, std::int64_t, std::int64_t, std::int64_t>;
std::mutex candidateMutex;
std::map<CandidateKey, CursorSignature> candidateCache; // guarded by candidateMutex

} // namespace

std::optional<std::uint64_t> pixelHash(const QImage& image)
{
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return std::nullopt;
    // One fixed format makes the byte order independent of the source image's format. Hashing row
    // by row leaves out any padding at the end of a scan line.
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    std::uint64_t hash = 14695981039346656037ull;
    const std::size_t rowBytes = std::size_t(rgba.width()) * 4;
    for (int y = 0; y < rgba.height(); ++y) {
        const uchar* row = rgba.constScanLine(y);
        for (std::size_t i = 0; i < rowBytes; ++i) {
            hash ^= row[i];
            hash *= 1099511628211ull;
        }
    }
    return hash;
}

std::optional<std::uint64_t> shapeHash(const QImage& image)
{
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return std::nullopt;
    const QImage small =
        image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
            .scaled(kShapeGrid, kShapeGrid, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    std::uint64_t bits = 0;
    for (int y = 0; y < kShapeGrid; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(small.constScanLine(y));
        for (int x = 0; x < kShapeGrid; ++x) {
            // Cell x = 3, y = 2 sets bit 2 * 8 + 3 = 19. A picture with no cell at the threshold
            // hashes to 0, which is still a value and not an absent hash.
            if (qAlpha(row[x]) >= kShapeAlphaThreshold)
                bits |= std::uint64_t(1) << (y * kShapeGrid + x);
        }
    }
    return bits;
}

std::optional<CursorSignature> signature(const QImage& image, QPointF hotspot,
                                         std::optional<QSizeF> pointSize)
{
    const bool hasPixels = !image.isNull() && image.width() > 0 && image.height() > 0;
    const QSizeF size = pointSize   ? *pointSize
                        : hasPixels ? QSizeF(image.width(), image.height())
                                    : QSizeF();
    CursorSignature out;
    out.pointWidth = hundredths(size.width());
    out.pointHeight = hundredths(size.height());
    out.hotSpotX = hundredths(hotspot.x());
    out.hotSpotY = hundredths(hotspot.y());
    if (hasPixels) {
        out.pixelWidth = image.width();
        out.pixelHeight = image.height();
        out.pixelHash = pixelHash(image);
        out.shapeHash = shapeHash(image);
        return out;
    }
    if (std::max(size.width(), size.height()) <= 0.5 && hotspot == QPointF(0, 0))
        return std::nullopt;
    return out;
}

std::optional<CursorSignature> candidateSignature(MouseTraceCursorKind kind,
                                                  const CursorSignature& live)
{
    const CandidateKey key{kind, live.pointWidth, live.pointHeight, live.pixelWidth,
                           live.pixelHeight};
    {
        // The lock covers the lookup alone. Two threads can therefore miss on the same key and
        // both draw; each stores an equal result, so the later write does no harm.
        std::lock_guard lock(candidateMutex);
        if (const auto found = candidateCache.find(key); found != candidateCache.end())
            return found->second;
    }
    const auto& assets = CursorAssets::systemBaseCursorAssets();
    const auto asset = assets.find(kind);
    // Failures return before the store below, so they are not cached and are tried again on the
    // next call.
    if (asset == assets.end() || live.pixelWidth <= 0 || live.pixelHeight <= 0)
        return std::nullopt;
    // Passing false draws the whole page instead of the crop, which matches the hotspot below,
    // since that is scaled against the full logical size.
    const auto image = CursorAssets::renderedSourceImage(asset->second, int(live.pixelWidth),
                                                         int(live.pixelHeight), false);
    if (!image)
        return std::nullopt;
    const CursorAsset& picture = asset->second;
    CursorSignature candidate;
    candidate.pointWidth = live.pointWidth;
    candidate.pointHeight = live.pointHeight;
    candidate.pixelWidth = live.pixelWidth;
    candidate.pixelHeight = live.pixelHeight;
    // Live sizes are in hundredths, hence the / 100. A live width of 4800 (48 points) against a
    // 24-point picture with its hotspot at 12 gives 48 / 24 * 12 = 24 points, stored as 2400.
    candidate.hotSpotX =
        hundredths(double(live.pointWidth) / 100 / std::max(picture.logicalSize.width(), 0.001) *
                   picture.hotspotTopLeft.x());
    candidate.hotSpotY =
        hundredths(double(live.pointHeight) / 100 / std::max(picture.logicalSize.height(), 0.001) *
                   picture.hotspotTopLeft.y());
    candidate.pixelHash = pixelHash(*image);
    candidate.shapeHash = shapeHash(*image);
    std::lock_guard lock(candidateMutex);
    candidateCache[key] = candidate;
    return candidate;
}

std::optional<MouseTraceCursorKind> inferredCursorKind(const CursorSignature& live)
{
    for (MouseTraceCursorKind kind : MouseTraceCursorKinds::allCases) {
        if (kind == MouseTraceCursorKind::arrow)
            continue;
        const auto candidate = candidateSignature(kind, live);
        if (!candidate)
            continue;
        const bool hotspotClose =
            std::abs(live.hotSpotX - candidate->hotSpotX) <= kHotspotTolerance &&
            std::abs(live.hotSpotY - candidate->hotSpotY) <= kHotspotTolerance;
        const bool sameSize = live.pointWidth == candidate->pointWidth &&
                              live.pointHeight == candidate->pointHeight &&
                              live.pixelWidth == candidate->pixelWidth &&
                              live.pixelHeight == candidate->pixelHeight;
        // Both hashes must be present: two absent ones do not count as equal.
        const bool sameShape =
            live.shapeHash && candidate->shapeHash && *live.shapeHash == *candidate->shapeHash;
        const bool samePixels =
            live.pixelHash && candidate->pixelHash && *live.pixelHash == *candidate->pixelHash;
        if (hotspotClose && sameSize && (sameShape || samePixels))
            return kind;
    }
    return std::nullopt;
}

} // namespace frambolt::CursorSignatures
