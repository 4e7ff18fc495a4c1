#pragma once

// The gallery's optimisation of one library file: the options sheet's state and the run.
// The run chooses where the result goes (in place of the file, or a new file in the kind's
// folder named "<stem>-optimized.<ext>", made free with -2, -3, …), has the optimisation
// service encode it on a worker thread, and reports in the gallery's status line on success
// or in the sheet on failure. The file being replaced is only renamed over once the new one
// is complete and read back; nothing is deleted first. The open project is not touched.
//
// Thread contract: main thread only; the encode runs on a thread of its own.

#include "editor/media_gallery/media_gallery_optimization_options.h"
#include "media/media_optimization_service.h"
#include "project/media_gallery_rules.h"

#include <QFutureWatcher>
#include <QObject>
#include <QString>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace frambolt {

// "Optimized photo.png 1.2 MB -> 800 kB" or "Saved demo-optimized.mp4 …".
QString mediaOptimizationCompletionMessage(const MediaGalleryItem& item,
                                           const MediaOptimizationResult& result,
                                           const QUrl& finalOutputURL,
                                           MediaGalleryOptimizationDestinationMode mode);

class MediaGalleryOptimization : public QObject {
    Q_OBJECT
public:
    // What the run changes outside the sheet; each may be left unset.
    struct Hooks {
        std::function<void(bool)> setOptimizingMedia;
        std::function<void(bool)> setSheetShown;
        // The file the gallery's preview shows, if any; closed when that file was optimised.
        std::function<std::optional<QUrl>()> previewedFile;
        std::function<void()> dismissPreview;
        // Success: the gallery's status line and a reload of its listing (and thumbnails of
        // the changed paths).
        std::function<void(const QString& message, const std::vector<QString>& changedPaths)>
            reportSuccess;
        std::function<void()> changed;
    };

    explicit MediaGalleryOptimization(Hooks hooks,
                                      MediaOptimizationService service = MediaOptimizationService(),
                                      QObject* parent = nullptr);
    // Waits for a running encode; its result is no longer reported.
    ~MediaGalleryOptimization() override;

    // The sheet opens on an item: defaults, and formats preset from the item's extension.
    void present(const MediaGalleryItem& item);
    // Closes the sheet unless it runs.
    void dismiss();
    void setOptions(const MediaGalleryOptimizationOptions& options);
    void setCloseHovered(bool hovered);
    // Starts the run on the item with the sheet's options, which later changes do not touch.
    void optimizeSelectedMediaGalleryItem(const MediaGalleryItem& item);

    const std::optional<MediaGalleryItem>& item() const { return m_item; }
    const MediaGalleryOptimizationOptions& options() const { return m_options; }
    const std::optional<QString>& statusMessage() const { return m_statusMessage; }
    bool statusIsError() const { return m_statusIsError; }
    bool isCloseHovered() const { return m_closeHovered; }
    bool isOptimizing() const { return m_watcher != nullptr; }
    const MediaOptimizationService& service() const { return m_service; }

signals:
    // A run ended, either way.
    void finished();

private:
    struct Outcome;
    void complete(const Outcome& outcome);
    // Forgets the item and its status and hides the sheet.
    void closeSheet();
    void notifyChanged();

    Hooks m_hooks;
    MediaOptimizationService m_service;
    std::optional<MediaGalleryItem> m_item;
    MediaGalleryOptimizationOptions m_options;
    std::optional<QString> m_statusMessage;
    bool m_statusIsError = false;
    bool m_closeHovered = false;
    std::unique_ptr<QFutureWatcher<void>> m_watcher;
};

} // namespace frambolt
