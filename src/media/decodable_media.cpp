/*
 * Decides whether a file can be accepted as a video, a sound or a picture, running cheap checks
 * before costly ones and stopping at the first that fails. Control starts in checkDecodableMedia,
 * which looks at the file system entry and then goes either to the picture readers or to
 * checkStreams, where FFmpeg opens the container, one stream is picked and examined, and a first
 * frame is decoded. One Refusal, made from the path, goes through these steps and turns each
 * failure into an error. The order matters, since later steps use what earlier ones established,
 * such as a stream that exists.
 */
#include "media/decodable_media.h"

#include "media/detail/ffmpeg_handles.h"
#include "media/detail/readable_picture.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace frambolt {

using namespace detail;

namespace {

// The packets of the stream, and of the whole file, read while waiting for a first decoded
// frame: enough for any decoder's delay and any interleaving, few enough that a stream that
// never decodes is given up on quickly.
constexpr int kMostPacketsForFirstFrame = 256;
// Ends the search when the wanted stream hardly appears among the others, where the limit above
// would not be reached.
constexpr int kMostPacketsRead = 4096;

// Returns std::unexpected rather than a bare error, so a check can write `return refuse(...)` as
// its whole failure path.
class Refusal {
public:
    // Keeps the last path component only: "/a/b/clip.mp4" gives messages that start with
    // "clip.mp4: ".
    explicit Refusal(const QString& path) : m_name(QFileInfo(path).fileName()) {}

    std::unexpected<MediaError> operator()(MediaErrorCode code, const QString& reason) const
    {
        return std::unexpected(MediaError{code, m_name + QStringLiteral(": ") + reason});
    }

private:
    QString m_name;
};

// The file's own kind first: only a regular file with content can hold media.
std::expected<void, MediaError> checkRegularFile(const QString& path, const Refusal& refuse)
{
    struct stat info {};
    // stat follows symbolic links, so a link to a regular file passes and a dangling one counts as
    // missing.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return refuse(MediaErrorCode::fileNotFound, QStringLiteral("the file doesn't exist"));
        // Other failures, such as a parent folder without search permission, share the code
        // fileNotFound; the text alone tells them apart.
        return refuse(MediaErrorCode::fileNotFound,
                      QStringLiteral("the file can't be read (%1)")
                          .arg(QString::fromLocal8Bit(std::strerror(errno))));
    }
    if (S_ISDIR(info.st_mode))
        return refuse(MediaErrorCode::notMedia, QStringLiteral("it is a folder, not a file"));
    // Must come before anything opens the path: opening a pipe for reading can block until a
    // writer appears.
    if (!S_ISREG(info.st_mode))
        return refuse(MediaErrorCode::notMedia, QStringLiteral("it is not a regular file"));
    if (info.st_size == 0)
        return refuse(MediaErrorCode::notMedia, QStringLiteral("the file is empty"));
    // stat succeeds without read permission on the file itself, so that permission needs its own
    // test.
    if (::access(QFile::encodeName(path).constData(), R_OK) != 0)
        return refuse(MediaErrorCode::fileNotFound,
                      QStringLiteral("the file can't be read (%1)")
                          .arg(QString::fromLocal8Bit(std::strerror(errno))));
    return {};
}

// Whether FFmpeg read the file as one still picture (its image demuxers) rather than a movie.
bool isPictureDemuxer(const AVInputFormat* format)
{
    const QLatin1String name(format->name);
    // Single-format image demuxers are named like "png_pipe", which the suffix catches;
    // "mov,mp4,m4a,3gp,3g2,mj2" matches none of the three tests.
    return name == QLatin1String("image2") || name == QLatin1String("image2pipe") ||
           name.endsWith(QLatin1String("_pipe"));
}

// The first stream of `type`; for video a cover picture is passed over.
const AVStream* firstStream(const AVFormatContext* context, AVMediaType type)
{
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream* stream = context->streams[i];
        if (stream->codecpar->codec_type != type)
            continue;
        // FFmpeg presents embedded cover art as a video stream. Without this test a song with a
        // cover would count as a video.
        if (type == AVMEDIA_TYPE_VIDEO && (stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
            continue;
        return stream;
    }
    return nullptr;
}

bool hasDuration(const AVFormatContext* context, const AVStream* stream)
{
    // One known, positive duration is enough, from the container or from the stream.
    return (context->duration != AV_NOPTS_VALUE && context->duration > 0) ||
           (stream->duration != AV_NOPTS_VALUE && stream->duration > 0);
}

// Whether the container's index places sample data past the file's end: the file was cut
// short after an index that comes first (a movie written for streaming keeps it there).
bool indexRunsPastEnd(AVFormatContext* context)
{
    const int64_t size = context->pb ? avio_size(context->pb) : -1;
    // Without a known size nothing can be compared, so the file gets the benefit of the doubt.
    if (size <= 0)
        return false;
    // All streams are examined, not just the promised one, so a cut audio track also refuses a
    // video.
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        AVStream* stream = context->streams[i];
        const int count = avformat_index_get_entries_count(stream);
        // Looks at no more than the last eight entries of each stream: with 100 entries, 99 down
        // to 92; with 3, all of them.
        for (int entry = count - 1; entry >= 0 && entry >= count - 8; --entry) {
            const AVIndexEntry* found = avformat_index_get_entry(stream, entry);
            // An entry may end exactly at the file's end: in a file of 1000 bytes, 100 bytes at
            // position 900 pass and 101 do not.
            if (found && found->pos >= 0 && found->pos + found->size > size)
                return true;
        }
    }
    return false;
}

// Decodes the stream's first frame (or first samples); the decoder's error when none comes.
std::expected<void, QString> decodeFirstFrame(AVFormatContext* context, const AVStream* stream)
{
    // One thread: a frame comes out of the first packets, without a frame-thread delay.
    auto decoder = openDecoder(stream, 1);
    if (!decoder)
        return std::unexpected(decoder.error().message);
    const PacketPtr packet = makePacket();
    const FramePtr frame = makeFrame();
    // Reported when the packets run out without any call naming a more specific failure.
    int lastError = AVERROR_INVALIDDATA;
    int sent = 0;
    int read = 0;
    const auto received = [&] {
        const int result = avcodec_receive_frame(decoder->get(), frame.get());
        // EAGAIN (more input needed) and EOF (fully drained) are normal decoder states and must
        // not hide a real error.
        if (result < 0 && result != AVERROR(EAGAIN) && result != AVERROR_EOF)
            lastError = result;
        return result >= 0;
    };
    while (sent < kMostPacketsForFirstFrame && read++ < kMostPacketsRead) {
        const int result = av_read_frame(context, packet.get());
        if (result < 0) {
            // The end of the file is no error here: a short file may still yield its frame in the
            // drain after the loop.
            if (result != AVERROR_EOF)
                lastError = result;
            break;
        }
        if (packet->stream_index != stream->index) {
            av_packet_unref(packet.get());
            continue;
        }
        ++sent;
        const int accepted = avcodec_send_packet(decoder->get(), packet.get());
        av_packet_unref(packet.get());
        // A rejected packet does not end the search, because a later one may decode; its error is
        // kept for the message if none does.
        if (accepted < 0 && accepted != AVERROR(EAGAIN))
            lastError = accepted;
        if (received())
            return {};
    }
    // The frames the decoder still holds.
    avcodec_send_packet(decoder->get(), nullptr);
    // The null packet put the decoder into draining mode, so a clip with a single delayed frame
    // still passes.
    if (received())
        return {};
    return std::unexpected(describeAvError(lastError));
}

// Handles video and sound only: whatever is not video is looked up as audio, so pictures must be
// dealt with before the call.
std::expected<void, MediaError> checkStreams(const QString& path, PromisedMedia promised,
                                             const Refusal& refuse)
{
    const QString noun = promisedMediaNoun(promised);
    quietFfmpegLog();
    holdFfmpegToCpuLevel();
    AVFormatContext* raw = nullptr;
    const QByteArray encoded = QFile::encodeName(path);
    int result = avformat_open_input(&raw, encoded.constData(), nullptr, nullptr);
    if (result < 0)
        return refuse(
            MediaErrorCode::notMedia,
            QStringLiteral("can't be read as a %1 (%2)").arg(noun, describeAvError(result)));
    // avformat_open_input frees the context itself when it fails, so ownership is taken only after
    // success; from here each return closes the file.
    const InputFormatPtr format(raw);
    // Reads some packets to fill in sizes, codec parameters and durations that the header lacks;
    // the checks below depend on them.
    result = avformat_find_stream_info(format.get(), nullptr);
    if (result < 0)
        return refuse(
            MediaErrorCode::notMedia,
            QStringLiteral("can't be read as a %1 (%2)").arg(noun, describeAvError(result)));
    AVFormatContext* context = format.get();
    // FFmpeg gives a still picture a video stream too, so this must be settled before a stream is
    // chosen.
    if (isPictureDemuxer(context->iformat))
        return refuse(MediaErrorCode::notMedia,
                      QStringLiteral("it holds a picture, not a %1").arg(noun));
    const bool video = promised == PromisedMedia::video;
    const AVStream* stream = firstStream(context, video ? AVMEDIA_TYPE_VIDEO : AVMEDIA_TYPE_AUDIO);
    if (!stream)
        return refuse(video ? MediaErrorCode::noVideo : MediaErrorCode::noAudio,
                      QStringLiteral("it holds no %1").arg(noun));
    const AVCodecParameters* parameters = stream->codecpar;
    if (!avcodec_find_decoder(parameters->codec_id))
        return refuse(MediaErrorCode::decodeFailed,
                      QStringLiteral("this build has no decoder for its “%1” %2")
                          .arg(QString::fromUtf8(avcodec_get_name(parameters->codec_id)), noun));
    if (video && (parameters->width <= 0 || parameters->height <= 0))
        return refuse(MediaErrorCode::notMedia, QStringLiteral("its video has no size"));
    if (!hasDuration(context, stream))
        return refuse(MediaErrorCode::notMedia, QStringLiteral("it has no duration"));
    // Tested before decoding, because the first frame of a truncated file often decodes without
    // trouble.
    if (indexRunsPastEnd(context))
        return refuse(MediaErrorCode::notMedia,
                      QStringLiteral("the file is cut short: its %1 runs past the end of the file")
                          .arg(noun));
    // Comes last: it is the costliest check and moves the context's read position forward.
    if (const auto decoded = decodeFirstFrame(context, stream); !decoded)
        return refuse(MediaErrorCode::decodeFailed,
                      QStringLiteral("its %1 can't be decoded (%2)").arg(noun, decoded.error()));
    return {};
}

} // namespace

QString promisedMediaNoun(PromisedMedia promised)
{
    switch (promised) {
    case PromisedMedia::video: return QStringLiteral("video");
    case PromisedMedia::picture: return QStringLiteral("picture");
    case PromisedMedia::sound: return QStringLiteral("sound");
    }
    // Reached only by a value outside the enumerators; with no default label, compilers can warn
    // when a new one is not handled.
    return {};
}

std::expected<void, MediaError> checkDecodableMedia(const QString& path, PromisedMedia promised,
                                                    int file)
{
    const Refusal refuse(path);
    if (auto regular = checkRegularFile(path, refuse); !regular)
        return regular;
    if (promised == PromisedMedia::picture) {
        // The header is tried before the pixels, which separates a file that is no picture
        // (notMedia) from one whose content fails to decode (decodeFailed).
        if (!readableImageSize(path, file))
            return refuse(MediaErrorCode::notMedia, QStringLiteral("can't be read as a picture"));
        if (auto failure = pictureDecodeFailure(path, file))
            return refuse(MediaErrorCode::decodeFailed, *failure);
        return {};
    }
    // The open descriptor is not passed on: FFmpeg opens the path itself.
    return checkStreams(path, promised, refuse);
}

} // namespace frambolt
