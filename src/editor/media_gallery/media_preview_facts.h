#pragma once

// What the library's preview and optimisation sheets know about one file: its pixel size,
// frame rate and (for a mouse trace) its sample counts, read once on a worker and kept per
// path, size and modification time, and the texts the preview's fact cards show.
//
// Thread contract: the label functions are pure; readMediaFileFacts() does disk work and may
// run on any thread (its cache is guarded).

#include "project/media_gallery_rules.h"

#include <QSizeF>
#include <QString>

#include <optional>

namespace frambolt {

// The four fact texts of one item (resolution class, dimensions, frame rate, date).
struct MediaGalleryPreviewMetadata {
    QString resolution = QStringLiteral("-");
    QString dimensions = QStringLiteral("-");
    QString fps = QStringLiteral("-");
    QString date = QStringLiteral("-");
    bool operator==(const MediaGalleryPreviewMetadata&) const = default;
};

struct MediaGalleryPreviewMetadataState {
    enum class Phase { ready, loading, unavailable };
    Phase phase = Phase::loading;
    MediaGalleryPreviewMetadata metadata; // when ready
    bool operator==(const MediaGalleryPreviewMetadataState&) const = default;
};

// The video of a movie as it is displayed (sides swapped for a quarter-turn rotation).
struct MediaSourceVideoFacts {
    double width = 0;
    double height = 0;
    double frameRate = 30; // frames per second; 30 when the file does not say
    bool operator==(const MediaSourceVideoFacts&) const = default;
};

struct MouseTraceCounts {
    qsizetype samples = 0;
    qsizetype cursorSamples = 0;
    bool operator==(const MouseTraceCounts&) const = default;
};

// Everything read from the file; what its kind has no use for stays unset.
struct MediaFileFacts {
    std::optional<QSizeF> imagePixelSize;       // image: the picture's pixels
    std::optional<MediaSourceVideoFacts> video; // video: the first video track
    double reportedFrameRate = 0;               // video: as the file gives it (0: none)
    std::optional<MouseTraceCounts> trace;      // json: when it reads as a mouse trace
    bool operator==(const MediaFileFacts&) const = default;
};

// Reads the facts the item's kind needs; remembered per (path, size, modification time), so a
// changed file is read again. Never fails: what cannot be read stays unset.
MediaFileFacts readMediaFileFacts(const MediaGalleryItem& item);
// Forgets every remembered read (tests).
void clearMediaFileFactsCache();

// "8K", "4K", "1440p", "1080p", "720p", "480p" by long and short side; below them an image
// reads "0.5 MP" (from 0.1 megapixels) and anything else its width "300 px".
QString mediaGalleryResolutionLabel(QSizeF size, MediaGalleryAssetKind kind);
// "1920 x 1080"; "-" when a side rounds below 1.
QString mediaGalleryDimensionText(QSizeF size);
// "30 fps" within 0.05 of a whole rate, else "23.90 fps"; no rate: "Still" for an image,
// "-" for the rest.
QString mediaGalleryFPSLabel(double framesPerSecond, MediaGalleryAssetKind kind);
// The item's date (imported, else modified) as medium date and short time; "-" for none.
QString mediaGalleryPreviewFormattedDate(const MediaGalleryItem& item);
// The four texts of an item from its facts.
MediaGalleryPreviewMetadata mediaGalleryPreviewMetadata(const MediaGalleryItem& item,
                                                        const MediaFileFacts& facts);

} // namespace frambolt
