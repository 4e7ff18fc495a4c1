/*
 * Serves pictures for a given source and time from lanes that are opened on first use and kept. A
 * lane belongs to one pair of URL and role and ends up holding a still picture, a reader, a reader
 * with a background provider, or the error from opening. Both public calls go through one locked
 * read, which finds the lane and answers from whichever of these it holds.
 */
#include "export/sources/reader_frame_source.h"

#include "export/sources/background_video_source.h"
#include "media/thumbnail.h"

#include <QMimeDatabase>

namespace frambolt {

namespace {

bool isBackgroundRole(SourceFrameRole role)
{
    return role == SourceFrameRole::backgroundVideo ||
           role == SourceFrameRole::transitionBackgroundVideo;
}

// QMimeDatabase's default matching may look at the file's content as well as its name.
bool isPictureFile(const QString& path)
{
    return QMimeDatabase().mimeTypeForFile(path).name().startsWith(QLatin1String("image/"));
}

} // namespace

ReaderFrameSource::ReaderFrameSource(FrameReaderOptions options, QSize pictureBound)
    : m_options(options), m_pictureBound(pictureBound)
{
}

// The caller must hold m_mutex. The lane is stored before its file is opened, so a failure is
// remembered and later calls return it without trying again. With the role in the key, a file used
// in two roles gets a separate reader for each.
ReaderFrameSource::Lane& ReaderFrameSource::lane(const SourceFrameNeed& need)
{
    const LaneKey key{need.sourceURL, need.role};
    auto found = m_lanes.find(key);
    if (found != m_lanes.end())
        return found->second;
    Lane& lane = m_lanes[key];
    const QString path = need.sourceURL.toLocalFile();
    if (!isBackgroundRole(need.role) && isPictureFile(path)) {
        // When both limits are set, the smaller of each side counts: 1920 × 1080 with 1280 × 1280
        // gives 1280 × 1080. When one is empty, the other applies alone.
        QSize bound = m_pictureBound;
        if (!m_options.maximumSize.isEmpty())
            bound =
                bound.isEmpty() ? m_options.maximumSize : bound.boundedTo(m_options.maximumSize);
        auto picture = imageThumbnail(path, bound);
        if (picture)
            lane.picture = std::move(*picture);
        else
            lane.openError = FrameSourceError{picture.error().description()};
        return lane;
    }
    FrameReaderOptions options = m_options;
    // Only the main window draws from planes.
    options.planarPictures = m_options.planarPictures && need.role == SourceFrameRole::main;
    auto opened = FrameReader::open(path, options);
    if (!opened) {
        lane.openError = FrameSourceError{opened.error().description()};
        return lane;
    }
    // The reader has to be stored first, because the background provider is built on the same
    // shared reader.
    lane.reader = std::move(*opened);
    if (isBackgroundRole(need.role))
        lane.background = makeBackgroundVideoFrameProvider(lane.reader);
    return lane;
}

// Asks for no planes, so the image alone is the whole answer.
std::expected<QImage, FrameSourceError> ReaderFrameSource::frame(const SourceFrameNeed& need)
{
    auto read = this->read(need, false);
    if (!read)
        return std::unexpected(std::move(read.error()));
    return std::move(read->image);
}

std::expected<FrameSource::Picture, FrameSourceError>
ReaderFrameSource::picture(const SourceFrameNeed& need)
{
    return read(need, true);
}

// The lock is held through decoding, so calls from several threads take turns on the lanes and
// their readers.
std::expected<FrameSource::Picture, FrameSourceError>
ReaderFrameSource::read(const SourceFrameNeed& need, bool planes)
{
    std::lock_guard lock(m_mutex);
    Lane& source = lane(need);
    // The order matters: a failed lane has no reader to fall back on, and a background lane has
    // one but must answer through its provider.
    if (source.openError)
        return std::unexpected(*source.openError);
    if (source.picture)
        return Picture{*source.picture, std::nullopt};
    if (source.background) {
        if (auto picture = source.background->frame(need.sourceTime))
            return Picture{*picture, std::nullopt};
        return std::unexpected(
            FrameSourceError{QStringLiteral("No frame of the background video %1 could be read.")
                                 .arg(need.sourceURL.toLocalFile())});
    }
    auto decoded = source.reader->frameAt(MediaTime::fromSeconds(need.sourceTime));
    if (!decoded)
        return std::unexpected(FrameSourceError{decoded.error().description()});
    // The caller cannot use planes, so they are converted to an image here; a null result is
    // reported as an error rather than returned as an empty picture.
    if (decoded->planes && !planes) {
        QImage image = decoded->planes->image();
        if (image.isNull())
            return std::unexpected(
                FrameSourceError{QStringLiteral("Memory for a frame of %1 could not be allocated.")
                                     .arg(need.sourceURL.toLocalFile())});
        return Picture{std::move(image), std::nullopt};
    }
    return Picture{std::move(decoded->image), std::move(decoded->planes)};
}

} // namespace frambolt
