/*
 * Lays the sounds of a request out as a mix plan and has the mixer write it to a temporary file on
 * a pool thread. Each request() gets a new generation number and asks the previous build to stop.
 * The job probes the sources, builds the plan and mixes, then checks its generation on the pool
 * thread and once more on the main thread before the handler runs. The counter, the stop source
 * and the alive flag sit in one mutex-guarded block that jobs share with the builder. Until the
 * handler receives the file, the job's own code has to delete it.
 */
#include "editor/preview_audio_mix.h"

#include "editor/timeline_rebase.h"

#include "media/audio_mixer.h"
#include "media/media_probe.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QThreadPool>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <stop_token>

namespace frambolt {

namespace {

constexpr double kShortestTimeline = 0.1;
constexpr double kShortestSpan = 0.05;
constexpr int64_t kPreviewBitRate = 160000;

MediaTime seconds(double value)
{
    return MediaTime::fromSeconds(value);
}

double clampedVolume(double volume)
{
    // A volume that is not a number counts as silence.
    return std::isnan(volume) ? 0.0 : std::clamp(volume, 0.0, 1.0);
}

// The segment of one descriptor, or nothing when it cannot be placed.
std::optional<AudioMixSegment> placedSegment(const PreviewAudioClipDescriptor& descriptor,
                                             double timelineDuration)
{
    const QString path = descriptor.sourceURL.toLocalFile();
    const auto info = MediaProbe::probe(path);
    if (!info || !info->hasAudio)
        return std::nullopt;
    const double end = std::max(timelineDuration, kShortestTimeline);
    // A file of unknown length is taken to be as long as the timeline, so its sound is still
    // placed.
    const double sourceLength = std::isfinite(info->durationSeconds) && info->durationSeconds > 0
                                    ? info->durationSeconds
                                    : std::max(timelineDuration, kShortestSpan);
    const double start = std::max(descriptor.startTime, 0.0);
    // The negated test also drops a start that is NaN, which std::max lets through above.
    if (!(start < end))
        return std::nullopt;
    const double rate = clampedPlaybackRate(descriptor.playbackRate);
    const double length = std::max(descriptor.duration, kShortestSpan);
    const double sourceStart = std::max(descriptor.sourceStartOffset, 0.0);
    const double timelineSpan = std::min(length, std::max(end - start, 0.0));
    const double sourceRoom = std::max(sourceLength - sourceStart, 0.0);
    // On a 10 s timeline, a 5 s clip at 8 s with rate 2 has 2 s of room and wants 4 s of source. A
    // 30 s file entered at 27 s has 3 s left, so 3 s are taken and last 1.5 s.
    const double sourceSpan = std::min(sourceRoom, std::max(rate * timelineSpan, kShortestSpan));
    if (!(sourceSpan > 0))
        return std::nullopt;
    // A sliver of source still takes the shortest span on the timeline.
    const double placed = std::max(sourceSpan / rate, kShortestSpan);
    // The rate is derived again from the placed length: 0.02 s of source at rate 1 is stretched to
    // 0.05 s and gets rate 0.4. Without a sliver it equals the clamped rate.
    return AudioMixSegment{path, seconds(sourceStart), seconds(sourceSpan), seconds(start),
                           sourceSpan / placed};
}

// Puts `segment` onto the shared screen track: what the track holds from its start on gives
// way to it.
void placeOnScreenTrack(AudioMixTrack& track, const AudioMixSegment& segment)
{
    std::vector<AudioMixSegment> kept;
    for (AudioMixSegment existing : track.segments) {
        // Dropped whole, whatever its length. When descriptors come in rising order of start, this
        // meets a segment with the same start and no other.
        if (existing.outputStart >= segment.outputStart)
            continue;
        const MediaTime existingEnd = existing.outputStart + existing.outputDuration();
        // Output time is turned back into source time by the rate: a segment from 0 at rate 2, cut
        // at 4 s, keeps 8 s of source.
        if (existingEnd > segment.outputStart)
            existing.sourceDuration = MediaTime::fromSeconds(
                (segment.outputStart - existing.outputStart).seconds() * existing.rate);
        kept.push_back(existing);
    }
    kept.push_back(segment);
    track.segments = std::move(kept);
}

FeatureError previewAudioError(int code, const QString& ownMessage = {})
{
    static const char* const sentences[] = {
        "",
        "Preview audio export session could not be created.",
        "Preview audio export failed.",
        "Preview audio export ended unexpectedly.",
    };
    // The bound 4 must follow the length of the table; a code outside 1 to 3 gets an empty
    // sentence unless the caller brings its own message.
    const QString sentence = code > 0 && code < 4 ? QString::fromUtf8(sentences[code]) : QString();
    return {QString::fromLatin1(kPreviewAudioErrorDomain), code,
            ownMessage.isEmpty() ? sentence : ownMessage};
}

} // namespace

std::optional<AudioMixPlan> buildPreviewAudioComposition(const PreviewAudioBuildRequest& request)
{
    AudioMixPlan plan;
    plan.duration = seconds(std::max(request.timelineDuration, kShortestTimeline));
    std::optional<size_t> screenTrack;
    int placedCount = 0;
    for (const PreviewAudioClipDescriptor& descriptor : request.screenDescriptors) {
        const auto segment = placedSegment(descriptor, request.timelineDuration);
        if (!segment)
            continue;
        // The track is made when the first segment is placed, so a request without screen sound
        // gets no empty track.
        if (!screenTrack) {
            screenTrack = plan.tracks.size();
            plan.tracks.emplace_back();
        }
        AudioMixTrack& track = plan.tracks[*screenTrack];
        placeOnScreenTrack(track, *segment);
        // Clips of different volume share this track, so each placed one adds its volume at its
        // own start.
        track.volumes.push_back({segment->outputStart, clampedVolume(descriptor.volume)});
        ++placedCount;
    }
    for (const auto* list : {&request.cameraDescriptors, &request.audioDescriptors}) {
        for (const PreviewAudioClipDescriptor& descriptor : *list) {
            const auto segment = placedSegment(descriptor, request.timelineDuration);
            if (!segment)
                continue;
            plan.tracks.push_back(AudioMixTrack{
                {*segment}, {{segment->outputStart, clampedVolume(descriptor.volume)}}});
            ++placedCount;
        }
    }
    // Returning nothing instead of an empty plan lets the builder report "no sound" without
    // writing a file.
    if (placedCount == 0)
        return std::nullopt;
    return plan;
}

QString previewAudioTemporaryPath()
{
    // A fresh name keeps a new mix from overwriting a file that may still be playing.
    return QDir(QDir::tempPath())
        .filePath(QStringLiteral("frambolt-preview-audio-%1.m4a")
                      .arg(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()));
}

// Jobs hold this through a shared pointer, so the mutex and the counter are still there for a job
// that ends after the builder.
struct PreviewAudioMixBuilder::Shared {
    std::mutex mutex;
    std::uint64_t latest = 0;  // guarded by mutex
    bool alive = true;         // guarded by mutex
    std::stop_source inFlight; // guarded by mutex: of the latest request

    bool isCurrent(std::uint64_t generation)
    {
        // The answer can be out of date once the lock is released. It is final on the main thread,
        // where request(), cancel() and the destructor run as well.
        std::lock_guard lock(mutex);
        return alive && generation == latest;
    }
};

PreviewAudioMixBuilder::PreviewAudioMixBuilder(QObject* parent)
    : QObject(parent), m_shared(std::make_shared<Shared>())
{
}

PreviewAudioMixBuilder::~PreviewAudioMixBuilder()
{
    // Does not wait for the job, which sees `alive` false at its next check and deletes its file.
    std::lock_guard lock(m_shared->mutex);
    m_shared->alive = false;
    m_shared->inFlight.request_stop();
}

void PreviewAudioMixBuilder::setHandler(Handler handler)
{
    m_handler = std::move(handler);
}

std::uint64_t PreviewAudioMixBuilder::request(PreviewAudioBuildRequest request)
{
    std::stop_token stop;
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->inFlight.request_stop();
        // A stopped source cannot be reset, so every request needs a new one; the job keeps the
        // token of its own.
        m_shared->inFlight = std::stop_source();
        stop = m_shared->inFlight.get_token();
        generation = ++m_shared->latest;
    }
    // The job merely carries this pointer; it is read in the main-thread step, where the builder
    // is destroyed too.
    QPointer<PreviewAudioMixBuilder> self(this);
    std::shared_ptr<Shared> shared = m_shared;
    QThreadPool::globalInstance()->start(
        [shared, self, generation, stop, request = std::move(request)] {
            // Success without a path means there is no sound to mix. A build stopped before mixing
            // also leaves this value, but the generation check discards it.
            Result result = std::optional<QString>();
            QString written;
            if (const auto plan = buildPreviewAudioComposition(request);
                plan && !stop.stop_requested()) {
                const QString path = previewAudioTemporaryPath();
                auto mixed = AudioMixer(*plan).writeM4A(
                    path, AudioEncoderSettings{.bitRate = kPreviewBitRate}, stop);
                if (mixed) {
                    written = path;
                    result = std::optional<QString>(path);
                } else {
                    // A failed mix may have left part of a file behind.
                    QFile::remove(path);
                    result = std::unexpected(previewAudioError(2, mixed.error().message));
                }
            }
            // A stale or cancelled build delivers nothing and leaves no file.
            if (!shared->isCurrent(generation)) {
                if (!written.isEmpty())
                    QFile::remove(written);
                return;
            }
            // Queued on the application object, not on the builder: a call queued on the builder
            // would vanish with it, and nobody would delete the file.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [shared, self, generation, written, result] {
                    // A newer request may have come while this one was queued.
                    if (!self || !shared->isCurrent(generation) || !self->m_handler) {
                        if (!written.isEmpty())
                            QFile::remove(written);
                        return;
                    }
                    self->m_handler(generation, result);
                },
                Qt::QueuedConnection);
        });
    return generation;
}

void PreviewAudioMixBuilder::cancel()
{
    std::lock_guard lock(m_shared->mutex);
    // The stop request ends a running mix early; raising the counter also rejects one that is
    // finished and waiting in the main thread's queue.
    m_shared->inFlight.request_stop();
    ++m_shared->latest;
}

} // namespace frambolt
