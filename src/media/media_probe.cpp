#include "media/media_probe.h"

#include "media/detail/probed_input.h"

#include <QDateTime>
#include <QFileInfo>

#include <future>
#include <map>
#include <mutex>
#include <tuple>

namespace frambolt {

using namespace detail;

namespace {

using CacheKey = std::tuple<QString, qint64, qint64>;

using ProbeResult = std::expected<MediaInfo, MediaError>;

std::mutex cacheMutex;
std::map<CacheKey, MediaInfo>& cache()
{
    static std::map<CacheKey, MediaInfo> entries; // guarded by cacheMutex
    return entries;
}
// Reads under way: a second caller for the same file waits for the first one's answer
// instead of opening the file again (a preview's player and its facts ask at once).
std::map<CacheKey, std::shared_future<ProbeResult>>& inFlight()
{
    static std::map<CacheKey, std::shared_future<ProbeResult>> entries; // guarded by cacheMutex
    return entries;
}

AVRational streamFrameRate(const AVStream* stream)
{
    if (stream->avg_frame_rate.num > 0 && stream->avg_frame_rate.den > 0)
        return stream->avg_frame_rate;
    if (stream->r_frame_rate.num > 0 && stream->r_frame_rate.den > 0)
        return stream->r_frame_rate;
    return {0, 1};
}

std::expected<MediaInfo, MediaError> describeInput(AVFormatContext* context, const QString& path)
{
    MediaInfo info;
    info.containerName = QString::fromUtf8(context->iformat->name);
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream* stream = context->streams[i];
        const AVCodecParameters* parameters = stream->codecpar;
        if (parameters->codec_type == AVMEDIA_TYPE_VIDEO && !info.hasVideo &&
            !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC) && parameters->width > 0) {
            info.hasVideo = true;
            info.encodedSize = QSize(parameters->width, parameters->height);
            info.rotation = displayRotation(stream);
            info.videoSize =
                info.rotation % 180 == 0 ? info.encodedSize : info.encodedSize.transposed();
            const AVRational rate = streamFrameRate(stream);
            info.frameRateNumerator = rate.num;
            info.frameRateDenominator = rate.den;
            info.videoCodec = QString::fromUtf8(avcodec_get_name(parameters->codec_id));
        }
        if (parameters->codec_type == AVMEDIA_TYPE_AUDIO)
            ++info.audioTrackCount;
        if (parameters->codec_type == AVMEDIA_TYPE_AUDIO && !info.hasAudio) {
            info.hasAudio = true;
            if (stream->duration != AV_NOPTS_VALUE && stream->duration >= 0)
                info.audioDurationSeconds =
                    double(stream->duration) * stream->time_base.num / stream->time_base.den;
            info.audioCodec = QString::fromUtf8(avcodec_get_name(parameters->codec_id));
            info.audioSampleRate = parameters->sample_rate;
            info.audioChannels = parameters->ch_layout.nb_channels;
        }
    }
    if (!info.hasVideo && !info.hasAudio)
        return std::unexpected(makeError(
            MediaErrorCode::notMedia,
            QStringLiteral("“%1” holds neither video nor audio.").arg(QFileInfo(path).fileName())));
    int64_t duration = context->duration;
    if (duration == AV_NOPTS_VALUE || duration <= 0) {
        duration = 0;
        for (unsigned i = 0; i < context->nb_streams; ++i) {
            const AVStream* stream = context->streams[i];
            if (stream->duration != AV_NOPTS_VALUE)
                duration = std::max(
                    duration, av_rescale_q(stream->duration, stream->time_base, AV_TIME_BASE_Q));
        }
    }
    info.duration = MediaTime(duration, AV_TIME_BASE);
    info.durationSeconds = info.duration.seconds();
    return info;
}

// Opens the file and reads its facts from that opening.
std::expected<ProbedInput, MediaError> openAndDescribe(const QString& path)
{
    auto format = openInput(path);
    if (!format)
        return std::unexpected(format.error());
    auto info = describeInput(format->get(), path);
    if (!info)
        return std::unexpected(info.error());
    return ProbedInput{std::move(*format), std::move(*info)};
}

// The facts of `path` and, when `open` is set, the file opened for reading. A remembered
// answer is used; a read of the same file under way is waited for when only the facts are
// wanted (an opened file is wanted at once: that caller opens it meanwhile). A file read here
// has its facts remembered and handed to the callers that waited for them.
std::expected<ProbedInput, MediaError> probeAndMaybeOpen(const QString& path, bool open)
{
    const QFileInfo file(path);
    const CacheKey key{file.absoluteFilePath(), file.size(),
                       file.lastModified().toMSecsSinceEpoch()};
    if (!file.exists())
        return openAndDescribe(path); // the error, read afresh; nothing to share or keep
    std::promise<ProbeResult> promise;
    {
        std::unique_lock lock(cacheMutex);
        if (const auto found = cache().find(key); found != cache().end()) {
            MediaInfo known = found->second;
            lock.unlock();
            if (!open)
                return ProbedInput{{}, std::move(known)};
            auto format = openInput(path);
            if (!format)
                return std::unexpected(format.error());
            return ProbedInput{std::move(*format), std::move(known)};
        }
        if (const auto running = inFlight().find(key); running != inFlight().end()) {
            const std::shared_future<ProbeResult> answer = running->second;
            lock.unlock();
            if (open)
                return openAndDescribe(path);
            const ProbeResult result = answer.get();
            if (!result)
                return std::unexpected(result.error());
            return ProbedInput{{}, *result};
        }
        inFlight().emplace(key, promise.get_future().share());
    }
    auto probed = openAndDescribe(path);
    const ProbeResult info =
        probed ? ProbeResult(probed->info) : ProbeResult(std::unexpected(probed.error()));
    {
        std::lock_guard lock(cacheMutex);
        if (info)
            cache()[key] = *info;
        inFlight().erase(key);
    }
    promise.set_value(info);
    return probed;
}

} // namespace

std::expected<ProbedInput, MediaError> detail::openProbedInput(const QString& path)
{
    return probeAndMaybeOpen(path, true);
}

std::expected<MediaInfo, MediaError> MediaProbe::probe(const QString& path)
{
    auto probed = probeAndMaybeOpen(path, false);
    if (!probed)
        return std::unexpected(probed.error());
    return std::move(probed->info);
}

void MediaProbe::clearCache()
{
    std::lock_guard lock(cacheMutex);
    cache().clear(); // reads under way finish and are kept: they read the file as it is
}

} // namespace frambolt
