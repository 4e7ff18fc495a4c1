#include "media/detail/output_file.h"

#include "media/detail/ffmpeg_handles.h"
#include "media/container_profile.h"

#include "core/disk_space.h"

#include <QFile>
#include <QFileInfo>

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

std::expected<void, MediaError> openOutputFile(AVFormatContext* format, const QString& path,
                                               ContainerFormat container)
{
    const QByteArray encoded = QFile::encodeName(path);
    // The fast-start pass reopens the file by the context's URL.
    av_freep(&format->url);
    format->url = av_strdup(encoded.constData());
    int result = avio_open(&format->pb, encoded.constData(), AVIO_FLAG_WRITE);
    if (result < 0 && isDiskFullErrno(AVUNERROR(result)))
        return std::unexpected(diskFullError(path));
    if (result < 0)
        return std::unexpected(
            makeError(MediaErrorCode::writeFailed,
                      QStringLiteral("The file “%1” could not be created (%2).")
                          .arg(QFileInfo(path).fileName(), describeAvError(result))));
    AVDictionary* options = nullptr;
    if (containerProfile(container).fastStart)
        av_dict_set(&options, "movflags", "+faststart", 0);
    result = avformat_write_header(format, &options);
    av_dict_free(&options);
    if (result < 0)
        return std::unexpected(writeError(path, result));
    return {};
}

} // namespace frambolt::detail
