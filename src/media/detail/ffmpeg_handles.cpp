/*
 * Opens media inputs and decoders for FFmpeg and turns its codes, matrices and timestamps into
 * this module's terms. openInput sets the process-wide log level and vector limit, checks the file
 * on disk, then opens it and, if asked, probes its streams. openDecoder takes a stream of such an
 * input and repeats only the vector limit. Failures come back as a MediaError with a readable
 * sentence, and what was allocated up to then is released by the owning pointers.
 */
#include "media/detail/ffmpeg_handles.h"

#include "core/cpu_level.h"

extern "C" {
#include <libavutil/cpu.h>
#include <libavutil/display.h>
}

#include <QFileInfo>

#include <cmath>
#include <mutex>
#include <limits>

namespace frambolt::detail {

void quietFfmpegLog()
{
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_FATAL); });
}

void holdFfmpegToCpuLevel()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const std::optional<CpuLevel> requested = requestedCpuLevel();
        // Without a request, or with one at or above the processor's own level, FFmpeg's detection
        // stays untouched.
        if (!requested || *requested >= processorCpuLevel())
            return;
        // Collects the flags to take away, not those to keep: a request for avx2 clears the two
        // AVX-512 groups, and plain adds AVX2 and FMA3 to them.
        int beyond = AV_CPU_FLAG_AVX512 | AV_CPU_FLAG_AVX512ICL;
        if (*requested == CpuLevel::plain)
            beyond |= AV_CPU_FLAG_AVX2 | AV_CPU_FLAG_FMA3;
        // Masking the detected flags can only remove abilities, so a flag this processor lacks is
        // never switched on.
        av_force_cpu_flags(av_get_cpu_flags() & ~beyond);
    });
}

int swsCoefficientsOf(ColorStandard standard)
{
    switch (standard) {
    case ColorStandard::bt601: return SWS_CS_ITU601;
    case ColorStandard::bt2020: return SWS_CS_BT2020;
    // Leaves the switch so that a value outside the enumerators ends at the same BT.709 table.
    case ColorStandard::bt709: break;
    }
    return SWS_CS_ITU709;
}

QString describeAvError(int error)
{
    char buffer[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, buffer, sizeof buffer);
    return QString::fromUtf8(buffer);
}

MediaError makeError(MediaErrorCode code, const QString& message)
{
    return MediaError{code, message};
}

std::expected<void, MediaError> probeStreamFacts(AVFormatContext* format, const QString& path)
{
    const int result = avformat_find_stream_info(format, nullptr);
    if (result < 0)
        return std::unexpected(
            makeError(MediaErrorCode::notMedia,
                      QStringLiteral("The streams of “%1” could not be read (%2).")
                          .arg(QFileInfo(path).fileName(), describeAvError(result))));
    return {};
}

std::expected<InputFormatPtr, MediaError> openInput(const QString& path, InputStreamFacts facts)
{
    quietFfmpegLog();
    holdFfmpegToCpuLevel();
    const QFileInfo info(path);
    const QString name = info.fileName();
    if (!info.exists() || !info.isFile())
        return std::unexpected(
            makeError(MediaErrorCode::fileNotFound,
                      QStringLiteral("The file “%1” does not exist.").arg(name)));
    // Checked before FFmpeg sees the file, so an empty one gets its own sentence instead of a
    // general read failure.
    if (info.size() == 0)
        return std::unexpected(makeError(MediaErrorCode::notMedia,
                                         QStringLiteral("The file “%1” is empty.").arg(name)));
    // Must start as null: avformat_open_input then allocates the context itself, and frees it
    // again when opening fails. That is why the owning pointer takes it only after the result was
    // checked.
    AVFormatContext* raw = nullptr;
    const QByteArray encoded = QFile::encodeName(path);
    int result = avformat_open_input(&raw, encoded.constData(), nullptr, nullptr);
    if (result < 0)
        return std::unexpected(
            makeError(MediaErrorCode::notMedia,
                      QStringLiteral("The file “%1” is not a media file that can be read (%2).")
                          .arg(name, describeAvError(result))));
    InputFormatPtr format(raw);
    if (facts == InputStreamFacts::probed) {
        // When probing fails, leaving here destroys the owner and so closes the input.
        if (auto probed = probeStreamFacts(format.get(), path); !probed)
            return std::unexpected(probed.error());
    }
    return format;
}

std::expected<CodecContextPtr, MediaError> openDecoder(const AVStream* stream, int threads,
                                                       bool frameThreads)
{
    holdFfmpegToCpuLevel();
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        return std::unexpected(
            makeError(MediaErrorCode::decodeFailed,
                      QStringLiteral("No decoder is available for the codec “%1”.")
                          .arg(QString::fromUtf8(avcodec_get_name(stream->codecpar->codec_id)))));
    CodecContextPtr context(avcodec_alloc_context3(codec));
    if (!context || avcodec_parameters_to_context(context.get(), stream->codecpar) < 0)
        return std::unexpected(makeError(MediaErrorCode::decodeFailed,
                                         QStringLiteral("The decoder could not be set up.")));
    // Gives the decoder the unit of the packets' timestamps. This and the thread settings have to
    // be in place before avcodec_open2, which sets up the decoder from them.
    context->pkt_timebase = stream->time_base;
    context->thread_count = threads;
    // Frame threads delay output, so they can be left out while slice threads stay on. Decoders of
    // other stream types keep FFmpeg's default thread type.
    if (codec->type == AVMEDIA_TYPE_VIDEO)
        context->thread_type = frameThreads ? FF_THREAD_FRAME | FF_THREAD_SLICE : FF_THREAD_SLICE;
    const int result = avcodec_open2(context.get(), codec, nullptr);
    if (result < 0)
        return std::unexpected(makeError(
            MediaErrorCode::decodeFailed,
            QStringLiteral("The decoder could not be opened (%1).").arg(describeAvError(result))));
    return context;
}

int displayRotation(const AVStream* stream)
{
    const uint8_t* matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr);
    if (!matrix)
        return 0;
    // av_display_rotation_get gives the counter-clockwise angle.
    const double angle = -av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
    // av_display_rotation_get gives NaN for a matrix that cannot be inverted, and rounding that to
    // an integer would have no defined value.
    if (!std::isfinite(angle))
        return 0;
    // Snaps to the nearest quarter turn. A matrix turning 90 counter-clockwise gives angle -90,
    // which rounds to -1 quarter, stays -90 after the remainder and becomes 270 below.
    int degrees = static_cast<int>(std::lround(angle / 90.0)) * 90;
    degrees %= 360;
    // The remainder keeps the sign of its left side in C++, so negative angles need one full turn
    // added.
    if (degrees < 0)
        degrees += 360;
    return degrees;
}

double streamSeconds(int64_t timestamp, AVRational timeBase)
{
    if (timestamp == AV_NOPTS_VALUE)
        return std::numeric_limits<double>::quiet_NaN();
    return static_cast<double>(timestamp) * av_q2d(timeBase);
}

double containerStartSeconds(const AVFormatContext* format)
{
    if (format->start_time == AV_NOPTS_VALUE)
        return 0;
    // The container's start counts in units of AV_TIME_BASE, not in a stream's time base: 1400000
    // gives 1.4 seconds.
    return static_cast<double>(format->start_time) / AV_TIME_BASE;
}

} // namespace frambolt::detail
