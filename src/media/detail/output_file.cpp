#include "media/detail/output_file.h"

#include "media/detail/ffmpeg_handles.h"
#include "media/records/container_profile.h"

#include "core/disk_space.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

namespace frambolt::detail {

const char* muxerName(ContainerFormat container)
{
    return containerProfile(container).muxer;
}

void setContainerCodecTag(AVCodecParameters& parameters)
{
    parameters.codec_tag = parameters.codec_id == AV_CODEC_ID_HEVC ? MKTAG('h', 'v', 'c', '1') : 0;
}

MediaError diskFullError(const QString& path)
{
    return makeError(MediaErrorCode::diskFull, diskFullMessage(QFileInfo(path).absolutePath()));
}

MediaError writeError(const QString& path, int result)
{
    if (result < 0 && isDiskFullErrno(AVUNERROR(result)))
        return diskFullError(path);
    return makeError(MediaErrorCode::writeFailed,
                     QStringLiteral("Writing “%1” failed (%2).")
                         .arg(QFileInfo(path).fileName(), describeAvError(result)));
}

bool isDiskFullResult(int result)
{
    return result < 0 && isDiskFullErrno(AVUNERROR(result));
}

std::expected<void, MediaError> openOutputFile(AVFormatContext* format, const QString& path,
                                               ContainerFormat container, OutputLayout layout)
{
    const QByteArray encoded = QFile::encodeName(path);
    // The fast-start pass reopens the file by the context's URL.
    av_freep(&format->url);
    format->url = av_strdup(encoded.constData());
    int result = avio_open(&format->pb, encoded.constData(), AVIO_FLAG_WRITE);
    if (result < 0 && isDiskFullErrno(AVUNERROR(result)))
        return std::unexpected(diskFullError(path));
    // Removed since the file was planned (a folder deleted while an export runs).
    if (const QString folder = QFileInfo(path).absolutePath();
        result < 0 && !QFileInfo(folder).isDir())
        return std::unexpected(
            makeError(MediaErrorCode::folderMissing, missingFolderMessage(folder)));
    if (result < 0)
        return std::unexpected(
            makeError(MediaErrorCode::writeFailed,
                      QStringLiteral("The file “%1” could not be created (%2).")
                          .arg(QFileInfo(path).fileName(), describeAvError(result))));
    AVDictionary* options = nullptr;
    if (layout == OutputLayout::growing) {
        // Every fragment starts with its own index (moof) after an empty one up front, so what
        // is on disk plays without the end of the file. A fragment closes at a key frame or
        // after half a second, and goes to the disk as it closes (a flush point of the muxer):
        // with the encoder's own delay (its frame threads hold most of a second at 30 fps on
        // a many-core machine), what is on disk stays within about a second of the picture.
        av_dict_set(&options, "movflags", "+frag_keyframe+empty_moov+default_base_moof", 0);
        av_dict_set(&options, "frag_duration", "500000", 0);
        // A track that has no packet yet (sound held until its place is known, a quiet
        // source) holds the others back no longer than this, in microseconds.
        format->max_interleave_delta = 500'000;
        format->flush_packets = 1;
        // The stamps are made non-negative up front (Encoder's time offset); the muxer's own
        // shift to zero would undo that for the tracks that start later.
        format->avoid_negative_ts = AVFMT_AVOID_NEG_TS_MAKE_NON_NEGATIVE;
    } else if (containerProfile(container).fastStart) {
        av_dict_set(&options, "movflags", "+faststart", 0);
    }
    result = avformat_write_header(format, &options);
    av_dict_free(&options);
    if (result < 0)
        return std::unexpected(writeError(path, result));
    return {};
}

} // namespace frambolt::detail
