/*
 * Answers each frame request from a lane, the cached state for one source URL and role. The first
 * request opens the lane as a still picture, a reader, or a reader with a background provider, or
 * records why that failed; later requests go straight to the result. frame() holds the mutex
 * throughout, covering both the lane map and the decoding.
 */
#include "export/reader_frame_source.h"

#include "export/background_video_source.h"
#include "media/thumbnail.h"

#include <QMimeDatabase>

namespace frambolt {

namespace {

bool isBackgroundRole(SourceFrameRole role)
{
    return role == SourceFrameRole::backgroundVideo ||
           role == SourceFrameRole::transitionBackgroundVideo;
}

bool isPictureFile(const QString& path)
{
    return QMimeDatabase().mimeTypeForFile(path).name().startsWith(QLatin1String("image/"));
}

} // namespace

ReaderFrameSource::ReaderFrameSource(FrameReaderOptions options) : m_options(options) {}

// Call with m_mutex held. The returned reference stays valid as further lanes are added, since a
// std::map does not move its entries.
ReaderFrameSource::Lane& ReaderFrameSource::lane(const SourceFrameNeed& need)
{
    const LaneKey key{need.sourceURL, need.role};
    auto found = m_lanes.find(key);
    if (found != m_lanes.end())
        return found->second;
    // Entered before opening, so that a failure is remembered in the lane as well.
    Lane& lane = m_lanes[key];
    const QString path = need.sourceURL.toLocalFile();
    // Background roles skip the picture test and always go to FrameReader.
    if (!isBackgroundRole(need.role) && isPictureFile(path)) {
        auto picture = imageThumbnail(path, m_options.maximumSize);
        if (picture)
            lane.picture = std::move(*picture);
        else
            lane.openError = FrameSourceError{picture.error().description()};
        return lane;
    }
    auto opened = FrameReader::open(path, m_options);
    if (!opened) {
        lane.openError = FrameSourceError{opened.error().description()};
        return lane;
    }
    lane.reader = std::move(*opened);
    if (isBackgroundRole(need.role))
        lane.background = makeBackgroundVideoFrameProvider(lane.reader);
    return lane;
}

std::expected<QImage, FrameSourceError> ReaderFrameSource::frame(const SourceFrameNeed& need)
{
    std::lock_guard lock(m_mutex);
    Lane& source = lane(need);
    if (source.openError)
        return std::unexpected(*source.openError);
    // A still ignores sourceTime.
    if (source.picture)
        return *source.picture;
    if (source.background) {
        if (auto picture = source.background->frame(need.sourceTime))
            return *picture;
        return std::unexpected(
            FrameSourceError{QStringLiteral("No frame of the background video %1 could be read.")
                                 .arg(need.sourceURL.toLocalFile())});
    }
    // The reader is set here: a lane without one holds an error or a picture and has returned
    // above.
    auto decoded = source.reader->frameAt(MediaTime::fromSeconds(need.sourceTime));
    if (!decoded)
        return std::unexpected(FrameSourceError{decoded.error().description()});
    return std::move(decoded->image);
}

} // namespace frambolt
