#pragma once

#include <QByteArray>
#include <QFuture>
#include <QHash>
#include <QString>
#include <QThreadPool>

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace frambolt {

// The loudness levels of a media file's first audio track.
struct CachedTimelineWaveform {
    double sourceDuration = 0; // seconds of source time the levels cover
    std::vector<float> levels; // each 0…1; bucket i covers [i, i + 1) × sourceDuration / n

    bool operator==(const CachedTimelineWaveform&) const = default;
};

// Where the cache gets decoded audio. The owner hands in a source (the app passes the media
// module's `waveformPcmSource()`); it must decode the first audio track of `path` in the
// track's own rate and channel count as interleaved signed 16-bit samples: call `onTrack` once
// with the track start, track length and file length in seconds (NaN when unknown), then
// `onBuffer` per decoded buffer with its presentation time in seconds. It returns false when
// the file cannot be opened or has no audio. Called on a worker thread.
using WaveformTrackHandler =
    std::function<void(double trackStart, double trackDuration, double fileDuration)>;
using WaveformBufferHandler =
    std::function<void(double presentationTime, int sampleRate, int channels,
                       const int16_t* interleaved, int64_t frameCount)>;
using WaveformPcmSource =
    std::function<bool(const QString& path, const WaveformTrackHandler& onTrack,
                       const WaveformBufferHandler& onBuffer)>;

// Computes each file version's waveform once: kept in memory for the life of the service and
// as a binary property list in the cache folder for later runs; concurrent requests for one
// file version share one load. Failures are not reported: the result is simply empty.
//
// Thread contract: every member may be called from any thread. `m_memoryCache` and
// `m_inflightLoads` are guarded by `m_mutex`; loads run on the service's own pool at low
// priority, never while the mutex is held. The destructor waits for running loads.
class TimelineWaveformCacheService {
public:
    static constexpr int recordVersion = 2;
    static constexpr int minSamples = 2048;
    static constexpr int samplesPerSecond = 96;
    static constexpr int maxSamples = 262144;

    // Creates `cacheDirectory` (with its parents; a failure is ignored).
    TimelineWaveformCacheService(QString cacheDirectory, WaveformPcmSource source);
    ~TimelineWaveformCacheService();
    TimelineWaveformCacheService(const TimelineWaveformCacheService&) = delete;
    TimelineWaveformCacheService& operator=(const TimelineWaveformCacheService&) = delete;

    // The process-wide instance, created on first use in defaultCacheDirectory() with the
    // source given to setDefaultPcmSource() (set it before the first use).
    static TimelineWaveformCacheService& shared();
    static void setDefaultPcmSource(WaveformPcmSource source);
    // The user's cache folder + "Waveforms" (the temporary folder + "Frambolt/Waveforms"
    // when there is none).
    static QString defaultCacheDirectory();

    // The waveform of a local file, or nullopt when it has none (missing file, no audio, …).
    QFuture<std::optional<CachedTimelineWaveform>> waveform(const QString& path);

    // "path|size=N|mtime=S.ffffff|v=2|minSamples=2048|samplesPerSecond=96|maxSamples=262144"
    // for the cleaned absolute path (symbolic links kept); size and mtime are -1 when the
    // file's facts cannot be read.
    static QString cacheIdentity(const QString& path);
    // Lower-case hex SHA-256 of the identity's UTF-8 bytes + ".plist".
    static QString cacheFileName(const QString& identity);
    // 96 buckets per second of `spanSeconds` (at least 0.05 s), clamped to 2048…262144 and
    // rounded up to a multiple of 128.
    static int bucketCount(double spanSeconds);

    // Adds one buffer of interleaved 16-bit samples to the bucket arrays.
    static void accumulateWaveformLevels(const int16_t* interleaved, int64_t frameCount,
                                         double sampleRate, int channels, double presentationTime,
                                         double segmentStartSeconds, double segmentDurationSeconds,
                                         std::vector<double>& bucketPeaks,
                                         std::vector<double>& bucketSumSquares,
                                         std::vector<int64_t>& bucketFrameCounts);
    static std::vector<double>
    finalizedWaveformLevels(const std::vector<double>& bucketPeaks,
                            const std::vector<double>& bucketSumSquares,
                            const std::vector<int64_t>& bucketFrameCounts);

    // Decodes and measures `path` with `source`; nullopt when it has no usable audio.
    static std::optional<CachedTimelineWaveform> extractWaveform(const QString& path,
                                                                 const WaveformPcmSource& source);
    // Writes the disk record atomically; false when encoding or writing failed.
    static bool persistWaveform(const CachedTimelineWaveform& waveform, const QString& recordPath);
    // Reads a disk record; nullopt when it is missing, not a property list or fails a check.
    static std::optional<CachedTimelineWaveform> readDiskRecord(const QString& recordPath);
    // The disk record's bytes (a binary property list) and back; nullopt when they cannot be
    // written, or are not a property list or fail a check.
    static std::optional<QByteArray> encodeDiskRecord(const CachedTimelineWaveform& waveform);
    static std::optional<CachedTimelineWaveform> decodeDiskRecord(const QByteArray& bytes);

    QString cacheDirectory() const { return m_cacheDirectory; }

private:
    std::optional<CachedTimelineWaveform> load(const QString& recordPath,
                                               const QString& sourcePath) const;

    const QString m_cacheDirectory;
    const WaveformPcmSource m_source;
    QThreadPool m_pool;
    std::mutex m_mutex;
    QHash<QString, CachedTimelineWaveform> m_memoryCache;                           // m_mutex
    QHash<QString, QFuture<std::optional<CachedTimelineWaveform>>> m_inflightLoads; // m_mutex
};

} // namespace frambolt
