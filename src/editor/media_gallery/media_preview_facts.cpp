/*
 * Turns a gallery item into file facts, and those facts into the short texts of its fact cards.
 * readMediaFileFacts() builds a key from the file's current state, answers from a process-wide
 * table when it can and otherwise reads the file by kind. mediaGalleryPreviewMetadata() opens no
 * file: it passes facts already read through the label functions and leaves the "-" defaults where
 * a fact is unset. The table is the one piece of shared state here, and a single mutex guards it.
 */
#include "editor/media_gallery/media_preview_facts.h"

#include "editor/model/versions/version_history_texts.h"
#include "media/media_probe.h"
#include "project/mouse_trace_zoom_service.h"

#include <QFileInfo>
#include <QHash>
#include <QImageReader>

#include <cmath>
#include <mutex>

namespace frambolt {

namespace {

// Held for the lookup and for the insert, but not for the disk read between them, so a slow movie
// does not block another thread's hit. Two threads that miss on the same key both read the file,
// and the later insert stays.
std::mutex g_factsMutex;
// Callers hold g_factsMutex for as long as they use the returned reference. Entries for a file's
// earlier states stay until clearMediaFileFactsCache().
QHash<QString, MediaFileFacts>& factsCache()
{
    static QHash<QString, MediaFileFacts> cache;
    return cache;
}

// Halves away from zero, at least 1.
long long wholeSide(double side)
{
    // The finite check comes first because llround gives no meaningful result for NaN or infinity.
    return std::isfinite(side) ? std::max<long long>(std::llround(side), 1) : 1;
}

MediaFileFacts readUncached(const MediaGalleryItem& item, const QString& path)
{
    MediaFileFacts facts;
    switch (item.kind) {
    case MediaGalleryAssetKind::image: {
        QImageReader reader(path);
        if (const QSize size = reader.size(); size.isValid())
            facts.imagePixelSize = QSizeF(size);
        break;
    }
    case MediaGalleryAssetKind::video: {
        const auto info = MediaProbe::probe(path);
        if (info && info->hasVideo && info->videoSize.isValid()) {
            const double rate = info->frameRate();
            // A rate that is NaN, infinite, zero or negative becomes 0 here, which the label later
            // shows as "-". video.frameRate takes 30 in that case, so code that calculates with it
            // gets a positive number.
            facts.reportedFrameRate = std::isfinite(rate) && rate > 0 ? rate : 0;
            facts.video = MediaSourceVideoFacts{
                double(info->videoSize.width()), double(info->videoSize.height()),
                facts.reportedFrameRate > 0 ? facts.reportedFrameRate : 30.0};
        }
        break;
    }
    case MediaGalleryAssetKind::json:
        if (const auto trace = MouseTraceZoomService::load(QUrl::fromLocalFile(path)))
            facts.trace = MouseTraceCounts{
                qsizetype(trace->samples.size()),
                trace->cursorSamples ? qsizetype(trace->cursorSamples->size()) : 0};
        break;
    case MediaGalleryAssetKind::sound: break;
    }
    return facts;
}

} // namespace

MediaFileFacts readMediaFileFacts(const MediaGalleryItem& item)
{
    const QFileInfo info(item.url.toLocalFile());
    const QString path = info.absoluteFilePath();
    // The kind is part of the key because the same path read as another kind fills other fields.
    // Size and time are taken before the read, so a file that changes during it has a new key at
    // the next call.
    const QString key = path + QLatin1Char('|') + QString::number(info.size()) + QLatin1Char('|') +
                        QString::number(info.lastModified().toMSecsSinceEpoch()) +
                        QLatin1Char('|') + QString::number(int(item.kind));
    {
        const std::lock_guard lock(g_factsMutex);
        if (const auto found = factsCache().constFind(key); found != factsCache().constEnd())
            return *found;
    }
    MediaFileFacts facts = readUncached(item, path);
    // Facts of a missing file are not stored. A file that exists but cannot be read is stored with
    // its facts unset, and is tried again once its size or time changes.
    if (info.exists()) {
        const std::lock_guard lock(g_factsMutex);
        factsCache().insert(key, facts);
    }
    return facts;
}

void clearMediaFileFactsCache()
{
    const std::lock_guard lock(g_factsMutex);
    factsCache().clear();
}

QString mediaGalleryResolutionLabel(QSizeF size, MediaGalleryAssetKind kind)
{
    const long long width = wholeSide(size.width());
    const long long height = wholeSide(size.height());
    const long long longSide = std::max(width, height);
    const long long shortSide = std::min(width, height);
    struct Row {
        long long longSide, shortSide;
        const char* label;
    };
    static constexpr Row rows[] = {{7680, 4320, "8K"},    {3840, 2160, "4K"},
                                   {2560, 1440, "1440p"}, {1920, 1080, "1080p"},
                                   {1280, 720, "720p"},   {854, 480, "480p"}};
    // Rows run from large to small and both sides must reach a row, so 2560 x 1080 misses 1440p on
    // its short side and reads "1080p". Portrait 1080 x 1920 gives the same label.
    for (const Row& row : rows)
        if (longSide >= row.longSide && shortSide >= row.shortSide)
            return QString::fromLatin1(row.label);
    // A 640 x 360 image has 0.2304 megapixels and reads "0.2 MP"; at 200 x 200 it has 0.04 and
    // falls through to "200 px".
    if (kind == MediaGalleryAssetKind::image) {
        const double megapixels = double(width) * double(height) / 1'000'000.0;
        if (std::isfinite(megapixels) && megapixels >= 0.1)
            return QString::asprintf("%.1f MP", megapixels);
    }
    return QString::number(width) + QStringLiteral(" px");
}

QString mediaGalleryDimensionText(QSizeF size)
{
    // Unlike wholeSide(), this does not lift a bad side to 1, so no invented dimension is shown.
    if (!std::isfinite(size.width()) || !std::isfinite(size.height()))
        return QStringLiteral("-");
    const long long width = std::llround(size.width());
    const long long height = std::llround(size.height());
    if (width < 1 || height < 1)
        return QStringLiteral("-");
    return QString::number(width) + QStringLiteral(" x ") + QString::number(height);
}

QString mediaGalleryFPSLabel(double framesPerSecond, MediaGalleryAssetKind kind)
{
    if (!std::isfinite(framesPerSecond) || framesPerSecond <= 0.01)
        return kind == MediaGalleryAssetKind::image ? QStringLiteral("Still") : QStringLiteral("-");
    const double whole = std::round(framesPerSecond);
    // 29.97 lies 0.03 from 30 and reads "30 fps"; 59.94 lies 0.06 from 60 and keeps its decimals.
    if (std::abs(framesPerSecond - whole) < 0.05)
        return QString::number(qint64(whole)) + QStringLiteral(" fps");
    return QString::asprintf("%.2f fps", framesPerSecond);
}

QString mediaGalleryPreviewFormattedDate(const MediaGalleryItem& item)
{
    const std::optional<QDateTime>& date =
        item.importedDate ? item.importedDate : item.contentModificationDate;
    if (!date || !date->isValid())
        return QStringLiteral("-");
    return versionHistoryDateText(*date);
}

MediaGalleryPreviewMetadata mediaGalleryPreviewMetadata(const MediaGalleryItem& item,
                                                        const MediaFileFacts& facts)
{
    MediaGalleryPreviewMetadata metadata;
    metadata.date = mediaGalleryPreviewFormattedDate(item);
    switch (item.kind) {
    case MediaGalleryAssetKind::image:
        if (facts.imagePixelSize) {
            metadata.resolution = mediaGalleryResolutionLabel(*facts.imagePixelSize, item.kind);
            metadata.dimensions = mediaGalleryDimensionText(*facts.imagePixelSize);
        }
        metadata.fps = QStringLiteral("Still");
        break;
    case MediaGalleryAssetKind::sound: metadata.resolution = QStringLiteral("Audio"); break;
    case MediaGalleryAssetKind::json:
        metadata.resolution = QStringLiteral("JSON");
        metadata.dimensions = facts.trace ? QStringLiteral("%1 zoom / %2 cursor")
                                                .arg(facts.trace->samples)
                                                .arg(facts.trace->cursorSamples)
                                          : QStringLiteral("Trace data");
        break;
    case MediaGalleryAssetKind::video:
        if (facts.video) {
            const QSizeF size(facts.video->width, facts.video->height);
            metadata.resolution = mediaGalleryResolutionLabel(size, item.kind);
            metadata.dimensions = mediaGalleryDimensionText(size);
            // The reported rate is used, not video->frameRate, so the assumed 30 is not shown as
            // if the file had given it.
            metadata.fps = mediaGalleryFPSLabel(facts.reportedFrameRate, item.kind);
        }
        break;
    }
    return metadata;
}

} // namespace frambolt
