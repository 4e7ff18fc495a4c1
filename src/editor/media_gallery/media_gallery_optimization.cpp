/*
 * Drives the options sheet and one encode at a time for a single gallery item. A run checks the
 * options, settles the output URL, then encodes on a pool thread while a future watcher waits for
 * the end. An output that could not be settled and a finished encode both end in complete(), which
 * leaves the reason in the sheet or reports success and closes it. The watcher doubles as the busy
 * flag: while it is held, present(), dismiss() and a second run return at once. The worker gets
 * copies and a shared Outcome, so it never reads the object's members.
 */
#include "editor/media_gallery/media_gallery_optimization.h"

#include "editor/media_gallery/media_optimization_estimates.h"
#include "core/main_thread_check.h"
#include "media/records/container_profile.h"
#include "project/file_system.h"
#include "project/frambolt_media_folder.h"
#include "core/thread_hand_off.h"

#include <QFileInfo>
#include <QLocale>
#include <QThreadPool>

namespace frambolt {

namespace {


// Negative sizes count as zero. SI units step by 1000, so 1200000 bytes read "1.20 MB" in an
// English locale.
QString byteCount(std::int64_t bytes)
{
    return QLocale().formattedDataSize(std::max<std::int64_t>(bytes, 0), 2,
                                       QLocale::DataSizeSIFormat);
}

// Sheet presets from the item's own extension.
MediaGalleryOptimizationOptions presetOptions(const QUrl& url)
{
    // All three formats are looked up whatever the item's kind; a lookup that does not know the
    // extension leaves its format at the default.
    MediaGalleryOptimizationOptions options;
    const QString ext = QFileInfo(url.path()).suffix();
    options.imageFormat = mediaOptimizationImageFormat(ext).value_or(options.imageFormat);
    options.videoFormat = mediaOptimizationVideoFormat(ext).value_or(options.videoFormat);
    options.audioFormat = mediaOptimizationAudioFormat(ext).value_or(options.audioFormat);
    return options;
}

} // namespace

// One run's data, shared by the main thread and the worker. An empty finalURL means there is
// nothing to encode and result already holds the reason. The worker writes result and the main
// thread reads it only after the watcher reports the end, so no lock is needed.
struct MediaGalleryOptimization::Outcome {
    MediaGalleryItem item;
    MediaGalleryOptimizationDestinationMode mode{};
    QUrl finalURL;
    std::expected<MediaOptimizationResult, QString> result = std::unexpected(QString());
};

QString mediaOptimizationCompletionMessage(const MediaGalleryItem& item,
                                           const MediaOptimizationResult& result,
                                           const QUrl& finalOutputURL,
                                           MediaGalleryOptimizationDestinationMode mode)
{
    const QString sizes = byteCount(result.originalSizeBytes) + QStringLiteral(" -> ") +
                          byteCount(result.optimizedSizeBytes);
    // Replacing keeps the item's name; saving as new has to name the output, whose name was made
    // for this run.
    if (mode == MediaGalleryOptimizationDestinationMode::replace)
        return QStringLiteral("Optimized ") + QFileInfo(item.url.path()).fileName() +
               QLatin1Char(' ') + sizes;
    return QStringLiteral("Saved ") + QFileInfo(finalOutputURL.path()).fileName() +
           QLatin1Char(' ') + sizes;
}

MediaGalleryOptimization::MediaGalleryOptimization(Hooks hooks, MediaOptimizationService service,
                                                   QObject* parent)
    : QObject(parent), m_hooks(std::move(hooks)), m_service(std::move(service))
{
}

MediaGalleryOptimization::~MediaGalleryOptimization()
{
    // Disconnecting comes first, so the finished handler cannot run on an object being destroyed.
    // The wait then blocks until the encode ends.
    if (m_watcher) {
        m_watcher->disconnect(this);
        m_watcher->waitForFinished();
    }
}

void MediaGalleryOptimization::present(const MediaGalleryItem& item)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (isOptimizing())
        return;
    m_item = item;
    m_options = presetOptions(item.url);
    m_statusMessage.reset();
    m_statusIsError = false;
    m_closeHovered = false;
    // The item and its options are in place before the hook runs, so a sheet that reads them on
    // opening gets the new state.
    if (m_hooks.setSheetShown)
        m_hooks.setSheetShown(true);
    notifyChanged();
}

// Does not look at isOptimizing() itself: dismiss() checks it first, and complete() runs only when
// no watcher is held.
void MediaGalleryOptimization::closeSheet()
{
    m_item.reset();
    m_statusMessage.reset();
    m_statusIsError = false;
    m_closeHovered = false;
    if (m_hooks.setSheetShown)
        m_hooks.setSheetShown(false);
    notifyChanged();
}

void MediaGalleryOptimization::dismiss()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (isOptimizing())
        return;
    closeSheet();
}

void MediaGalleryOptimization::setOptions(const MediaGalleryOptimizationOptions& options)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_options = options;
    notifyChanged();
}

void MediaGalleryOptimization::setCloseHovered(bool hovered)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_closeHovered = hovered;
    notifyChanged();
}

void MediaGalleryOptimization::optimizeSelectedMediaGalleryItem(const MediaGalleryItem& item)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (isOptimizing())
        return;
    m_item = item;
    // A run the sheet would refuse does not start: its reason stands in the footer.
    if (const auto refusal =
            mediaOptimizationValidationMessage(item, m_options, m_service.isFFmpegAvailable())) {
        // A refused run still emits finished(), though setOptimizingMedia was not called for it.
        m_statusMessage = *refusal;
        m_statusIsError = true;
        notifyChanged();
        emit finished();
        return;
    }
    m_statusMessage.reset();
    m_statusIsError = false;
    // The matching false comes from complete(), on the early return below as well as after an
    // encode.
    if (m_hooks.setOptimizingMedia)
        m_hooks.setOptimizingMedia(true);
    auto outcome = std::make_shared<Outcome>();
    outcome->item = item;
    // Standardized because complete() compares it with the standardized URL of the previewed file.
    outcome->item.url = FileSystem::standardizedFileURL(item.url);
    outcome->mode = m_options.destinationMode;
    const MediaGalleryOptimizationOptions options = m_options;

    // Where the result goes: the item's own file, or a free name in its kind's folder.
    if (item.kind == MediaGalleryAssetKind::json) {
        outcome->result = std::unexpected(mediaOptimizationJsonRefusal());
    } else if (outcome->mode == MediaGalleryOptimizationDestinationMode::replace) {
        outcome->finalURL = outcome->item.url;
    } else {
        const auto extension = saveAsNewExtension(item.kind, options);
        const auto folder =
            FileSystem::framboltMediaDirectory(MediaGalleryRules::folder(item.kind));
        if (!folder) {
            outcome->result = std::unexpected(folder.error().description());
        } else {
            const QString stem =
                FramboltMediaFolders::deletingPathExtension(QFileInfo(item.url.path()).fileName());
            // With "photo.jpg" and the extension png the name asked for is "photo-optimized.png".
            outcome->finalURL = FileSystem::uniqueFileURL(
                stem + QStringLiteral("-optimized.") + *extension, *folder);
        }
    }
    // Nothing to encode: complete() runs right here, before this call returns, and no watcher is
    // made.
    if (outcome->finalURL.isEmpty()) {
        complete(*outcome);
        return;
    }

    const MediaOptimizationService service = m_service;
    m_watcher = std::make_unique<QFutureWatcher<void>>();
    // Connected before setFuture(), so an encode that ends at once is not missed. release() clears
    // the busy flag before complete() runs its hooks; deleteLater() is needed because the watcher
    // is still emitting this very signal.
    connect(m_watcher.get(), &QFutureWatcher<void>::finished, this, [this, outcome] {
        m_watcher.release()->deleteLater();
        complete(*outcome);
    });
    m_watcher->setFuture(runOnPool(*QThreadPool::globalInstance(), [service, options, outcome] {
        const QUrl& source = outcome->item.url;
        const QUrl& output = outcome->finalURL;
        std::expected<MediaOptimizationResult, MediaOptimizationError> result;
        switch (outcome->item.kind) {
        case MediaGalleryAssetKind::image:
            result = service.optimizeImage(source, output, options.quality, options.resolution);
            break;
        case MediaGalleryAssetKind::video:
            result = service.optimizeVideo(source, output, options.quality, options.resolution,
                                           options.fps);
            break;
        case MediaGalleryAssetKind::sound:
            result = service.optimizeAudio(source, output, options.quality);
            break;
        // Not reached in a run: a JSON item left finalURL empty and returned above.
        case MediaGalleryAssetKind::json: break;
        }
        if (result)
            outcome->result = *result;
        else
            outcome->result = std::unexpected(result.error().description());
    }));
    // Comes after the watcher is set, so listeners already see isOptimizing() as true.
    notifyChanged();
}

void MediaGalleryOptimization::complete(const Outcome& outcome)
{
    if (m_hooks.setOptimizingMedia)
        m_hooks.setOptimizingMedia(false);
    if (!outcome.result) {
        // The sheet stays open on the item with the reason.
        m_statusMessage = outcome.result.error();
        m_statusIsError = true;
        notifyChanged();
        emit finished();
        return;
    }
    // Applies in both modes: the preview closes when it shows the source item, even if the result
    // went to a new file.
    if (m_hooks.previewedFile && m_hooks.dismissPreview) {
        const auto previewed = m_hooks.previewedFile();
        if (previewed && FileSystem::standardizedFileURL(*previewed) == outcome.item.url)
            m_hooks.dismissPreview();
    }
    // When replacing, both changed paths are the same file, so it is listed twice.
    if (m_hooks.reportSuccess)
        m_hooks.reportSuccess(mediaOptimizationCompletionMessage(outcome.item, *outcome.result,
                                                                 outcome.finalURL, outcome.mode),
                              {outcome.item.url.toLocalFile(), outcome.finalURL.toLocalFile()});
    // Clears the item only after the success report; finished() goes last, when the sheet's state
    // is already reset.
    closeSheet();
    emit finished();
}

void MediaGalleryOptimization::notifyChanged()
{
    if (m_hooks.changed)
        m_hooks.changed();
}

} // namespace frambolt
