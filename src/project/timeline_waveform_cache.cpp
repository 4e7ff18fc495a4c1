/*
 * Supplies normalised loudness levels for an audio file from memory, from a record on disk or by
 * reading its PCM samples. A request is keyed by an identity built from the path, the file's size
 * and time and the sampling constants; it returns a remembered result, joins a load in progress or
 * queues a new one on the pool. An extraction sizes three parallel bucket arrays when the track is
 * announced, fills them buffer by buffer and finally turns them into levels from 0 to 1. One mutex
 * guards the remembered results and the table of running loads together, another the process-wide
 * default source. Failed loads are not remembered, so a later request tries again.
 */
#include "project/timeline_waveform_cache.h"

#include "project/file_system.h"

#include "core/atomic_file.h"
#include "core/sha256.h"
#include "core/thread_hand_off.h"

#include <plist/plist.h>

#include <QDir>
#include <QFileInfo>
#include <QPromise>
#include <QStandardPaths>
#include <QThread>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace frambolt {

namespace {

using PlistPtr = std::unique_ptr<void, decltype(&plist_free)>;

// Hands out a reference to shared state, so callers hold defaultSourceMutex while they read or
// replace it. As a function-local static it is built on first use, whatever the order of static
// initialisation.
WaveformPcmSource& defaultSource()
{
    static WaveformPcmSource source;
    return source;
}

std::mutex defaultSourceMutex;

// Negative, infinite and not-a-number lengths become 0, so they cannot spoil the span computed in
// extractWaveform.
double finiteLengthOrZero(double value)
{
    return std::isfinite(value) && value >= 0 ? value : 0;
}

} // namespace

TimelineWaveformCacheService::TimelineWaveformCacheService(QString cacheDirectory,
                                                           WaveformPcmSource source)
    : m_cacheDirectory(std::move(cacheDirectory)), m_source(std::move(source))
{
    QDir().mkpath(m_cacheDirectory);
    m_pool.setThreadPriority(QThread::LowPriority);
}

TimelineWaveformCacheService::~TimelineWaveformCacheService()
{
    // Queued jobs capture this and use m_source, m_mutex and both tables, so they must end before
    // the members are destroyed. Destruction can therefore block for as long as the remaining
    // loads take.
    m_pool.waitForDone();
}

TimelineWaveformCacheService& TimelineWaveformCacheService::shared()
{
    // The default source is looked up at each extraction rather than once here, so
    // setDefaultPcmSource still takes effect after the first call of shared(). It is copied under
    // the lock but run outside it; otherwise a long read would block the setter and every other
    // extraction. With no source set the call returns false, which counts as a failed load.
    static TimelineWaveformCacheService instance(
        defaultCacheDirectory(), [](const QString& path, const WaveformTrackHandler& onTrack,
                                    const WaveformBufferHandler& onBuffer) {
            WaveformPcmSource source;
            {
                std::lock_guard lock(defaultSourceMutex);
                source = defaultSource();
            }
            return source && source(path, onTrack, onBuffer);
        });
    return instance;
}

void TimelineWaveformCacheService::setDefaultPcmSource(WaveformPcmSource source)
{
    std::lock_guard lock(defaultSourceMutex);
    defaultSource() = std::move(source);
}

QString TimelineWaveformCacheService::defaultCacheDirectory()
{
    const QString caches = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (caches.isEmpty())
        return QDir(QDir::tempPath()).filePath(QStringLiteral("Frambolt/Waveforms"));
    return QDir(caches).filePath(QStringLiteral("Waveforms"));
}

QString TimelineWaveformCacheService::cacheIdentity(const QString& path)
{
    const QString standardized = FileSystem::standardizedFilePath(path);
    // A file whose facts cannot be read keeps -1 for both values, so it still gets an identity,
    // one that differs from the identity it has once it can be read.
    qint64 size = -1;
    double modified = -1;
    struct stat facts {};
    if (::stat(QFile::encodeName(standardized).constData(), &facts) == 0) {
        size = facts.st_size;
        modified = double(facts.st_mtim.tv_sec) + double(facts.st_mtim.tv_nsec) / 1e9;
    }
    // Anything that changes the stored levels belongs in this text. A new size, time, record
    // version or sampling constant gives another identity and so another file name, and outdated
    // records are simply no longer found. The time is printed with six fixed decimals, so changes
    // below a microsecond do not count.
    return QStringLiteral(
               "%1|size=%2|mtime=%3|v=%4|minSamples=%5|samplesPerSecond=%6|maxSamples=%7")
        .arg(standardized)
        .arg(size)
        .arg(QString::asprintf("%.6f", modified))
        .arg(recordVersion)
        .arg(minSamples)
        .arg(samplesPerSecond)
        .arg(maxSamples);
}

QString TimelineWaveformCacheService::cacheFileName(const QString& identity)
{
    // Hashing turns a path of any length and with any characters into a valid file name of fixed
    // length.
    return Sha256::hexDigestOf(identity.toUtf8()) + QStringLiteral(".plist");
}

int TimelineWaveformCacheService::bucketCount(double spanSeconds)
{
    const double span = std::isnan(spanSeconds) ? 0.05 : std::max(spanSeconds, 0.05);
    // The limit is tested on the double, because converting a huge or infinite value to an integer
    // is undefined.
    const double raw = std::ceil(span * samplesPerSecond);
    int64_t count = raw >= double(maxSamples) ? maxSamples : int64_t(raw);
    count = std::clamp<int64_t>(count, minSamples, maxSamples);
    // Rounds up to a multiple of 128: 1000 becomes 1024, while 1024 stays. This follows the clamp,
    // so the result exceeds maxSamples if that is not itself a multiple of 128.
    return int((count + 127) / 128 * 128);
}

// Adds one buffer to the running bucket totals; it can be called any number of times before
// finalizedWaveformLevels. The three arrays must have the same size, otherwise the buffer is
// ignored.
void TimelineWaveformCacheService::accumulateWaveformLevels(
    const int16_t* interleaved, int64_t frameCount, double sampleRate, int channels,
    double presentationTime, double segmentStartSeconds, double segmentDurationSeconds,
    std::vector<double>& bucketPeaks, std::vector<double>& bucketSumSquares,
    std::vector<int64_t>& bucketFrameCounts)
{
    const size_t buckets = bucketPeaks.size();
    if (!interleaved || frameCount <= 0 || buckets == 0 || bucketSumSquares.size() != buckets ||
        bucketFrameCounts.size() != buckets || !(segmentDurationSeconds > 0.0001))
        return;
    const double rate = std::isnan(sampleRate) ? 1 : std::max(sampleRate, 1.0);
    const int c = channels <= 0 ? 1 : channels;
    double t0 = presentationTime - segmentStartSeconds;
    // Written as a negated comparison so that a time that is not a number also becomes 0. A buffer
    // stamped before the segment's start is counted from the start.
    if (!(t0 >= 0))
        t0 = 0;
    const double span = segmentDurationSeconds;
    for (int64_t i = 0; i < frameCount; ++i) {
        // Computed from the frame index instead of by repeated addition, so rounding errors do not
        // build up over a long buffer. Times only grow, which is why the first frame past the span
        // ends the loop.
        const double t = t0 + double(i) / rate;
        if (t >= span)
            break;
        // With a span of 2 s and 1024 buckets, a frame at 0.5 s falls into bucket 256. The limit
        // on k catches a time just below the span that rounds up to the bucket count.
        const double position = t / span * double(buckets);
        const size_t k = position < 0 ? 0 : std::min(size_t(position), buckets - 1);
        double peak = 0;
        double squares = 0;
        const int16_t* frame = interleaved + i * c;
        for (int ch = 0; ch < c; ++ch) {
            const double x = double(frame[ch]) / 32768.0;
            peak = std::max(peak, std::abs(x));
            squares += x * x;
        }
        bucketPeaks[k] = std::max(bucketPeaks[k], peak);
        // Averaged over the channels while frames, not samples, are counted, so a stereo file with
        // equal channels gives the same RMS as its mono version. The peak takes the loudest
        // channel instead.
        bucketSumSquares[k] += squares / c;
        bucketFrameCounts[k] += 1;
    }
}

// Levels are relative to the loudest bucket of the same file, so a quiet recording also fills the
// range and levels of different files cannot be compared.
std::vector<double>
TimelineWaveformCacheService::finalizedWaveformLevels(const std::vector<double>& bucketPeaks,
                                                      const std::vector<double>& bucketSumSquares,
                                                      const std::vector<int64_t>& bucketFrameCounts)
{
    const size_t buckets =
        std::min({bucketPeaks.size(), bucketSumSquares.size(), bucketFrameCounts.size()});
    std::vector<double> rms(buckets, 0.0);
    double peakReference = 0;
    double rmsReference = 0;
    for (size_t i = 0; i < buckets; ++i) {
        if (bucketFrameCounts[i] > 0)
            rms[i] = std::sqrt(bucketSumSquares[i] / double(bucketFrameCounts[i]));
        peakReference = std::max(peakReference, bucketPeaks[i]);
        rmsReference = std::max(rmsReference, rms[i]);
    }
    // The floors keep the divisions below defined: a fully silent file gives 0 / 0.00001 = 0 in
    // each bucket.
    if (!(peakReference > 0.00001))
        peakReference = 0.00001;
    if (!(rmsReference > 0.00001))
        rmsReference = 0.00001;
    std::vector<double> levels(buckets, 0.0);
    for (size_t i = 0; i < buckets; ++i) {
        if (bucketFrameCounts[i] < 1)
            continue;
        // A bucket with half the top peak and half the top RMS gives max(0.41, 0.5) = 0.5, and the
        // exponent lifts that to about 0.54. The factor 0.82 keeps a lone spike below the level of
        // sustained sound.
        double level =
            std::pow(std::max(0.82 * bucketPeaks[i] / peakReference, rms[i] / rmsReference), 0.9);
        if (!(level >= 0))
            level = 0;
        levels[i] = std::min(level, 1.0);
    }
    return levels;
}

std::optional<CachedTimelineWaveform>
TimelineWaveformCacheService::extractWaveform(const QString& path, const WaveformPcmSource& source)
{
    if (!source || !QFileInfo(path).isFile())
        return std::nullopt;
    double segmentStart = 0;
    double span = 0;
    bool trackSeen = false;
    std::vector<double> peaks;
    std::vector<double> sumSquares;
    std::vector<int64_t> frameCounts;
    const bool opened = source(
        path,
        [&](double trackStart, double trackDuration, double fileDuration) {
            // Must run before any buffer arrives, because it sets the span and sizes the buckets;
            // earlier buffers are dropped. A repeated call starts over with empty buckets.
            trackSeen = true;
            segmentStart = finiteLengthOrZero(trackStart);
            span = segmentStart + finiteLengthOrZero(trackDuration);
            // A file longer than its track widens the span, so the levels cover the whole file and
            // buckets without frames stay at 0.
            if (std::isfinite(fileDuration) && fileDuration >= 0.05)
                span = std::max(span, fileDuration);
            else
                span = std::max(span, 0.05);
            const size_t n = size_t(bucketCount(span));
            peaks.assign(n, 0.0);
            sumSquares.assign(n, 0.0);
            frameCounts.assign(n, 0);
        },
        [&](double presentationTime, int sampleRate, int channels, const int16_t* samples,
            int64_t frames) {
            if (!trackSeen)
                return;
            accumulateWaveformLevels(samples, frames, sampleRate, channels, presentationTime,
                                     segmentStart, span, peaks, sumSquares, frameCounts);
        });
    if (!opened || !trackSeen)
        return std::nullopt;
    // No decoded frame at all is a failure and is not stored. A silent file does have frames, so
    // it succeeds with levels of 0.
    if (std::none_of(frameCounts.begin(), frameCounts.end(), [](int64_t n) { return n >= 1; }))
        return std::nullopt;
    const std::vector<double> levels = finalizedWaveformLevels(peaks, sumSquares, frameCounts);
    if (!(span > 0.0001) || levels.empty())
        return std::nullopt;
    CachedTimelineWaveform waveform;
    waveform.sourceDuration = span;
    waveform.levels.assign(levels.begin(), levels.end());
    return waveform;
}

std::optional<QByteArray>
TimelineWaveformCacheService::encodeDiskRecord(const CachedTimelineWaveform& waveform)
{
    // Items added to the dictionary or the array belong to it from then on, so freeing the root
    // releases the whole tree.
    PlistPtr dict(plist_new_dict(), &plist_free);
    plist_dict_set_item(dict.get(), "version", plist_new_uint(recordVersion));
    plist_dict_set_item(dict.get(), "sourceDuration", plist_new_real(waveform.sourceDuration));
    plist_t levels = plist_new_array();
    for (float level : waveform.levels)
        plist_array_append_item(levels, plist_new_real(level));
    plist_dict_set_item(dict.get(), "levels", levels);
    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(dict.get(), &bytes, &length);
    if (!bytes || length == 0)
        return std::nullopt;
    // Copies the bytes, because the buffer belongs to libplist and is released on the next line.
    const QByteArray encoded(bytes, qsizetype(length));
    plist_to_bin_free(bytes);
    return encoded;
}

bool TimelineWaveformCacheService::persistWaveform(const CachedTimelineWaveform& waveform,
                                                   const QString& recordPath)
{
    const auto encoded = encodeDiskRecord(waveform);
    return encoded && writeFileAtomically(recordPath, *encoded).has_value();
}

std::optional<CachedTimelineWaveform>
TimelineWaveformCacheService::decodeDiskRecord(const QByteArray& bytes)
{
    // libplist takes a 32-bit length; a larger size would be cut short by the cast below.
    if (bytes.isEmpty() || bytes.size() > qsizetype(UINT32_MAX))
        return std::nullopt;
    plist_t raw = nullptr;
    plist_from_bin(bytes.constData(), uint32_t(bytes.size()), &raw);
    if (!raw)
        return std::nullopt;
    // Frees the tree on every return from here on. The nodes fetched below are borrowed from it
    // and must not be freed separately.
    PlistPtr root(raw, &plist_free);
    if (plist_get_node_type(raw) != PLIST_DICT)
        return std::nullopt;
    plist_t version = plist_dict_get_item(raw, "version");
    plist_t duration = plist_dict_get_item(raw, "sourceDuration");
    plist_t levels = plist_dict_get_item(raw, "levels");
    if (!version || !duration || !levels || plist_get_node_type(version) != PLIST_UINT ||
        plist_get_node_type(duration) != PLIST_REAL || plist_get_node_type(levels) != PLIST_ARRAY)
        return std::nullopt;
    uint64_t versionValue = 0;
    plist_get_uint_val(version, &versionValue);
    CachedTimelineWaveform waveform;
    plist_get_real_val(duration, &waveform.sourceDuration);
    const uint32_t count = plist_array_get_size(levels);
    // The negated comparison also rejects a duration that is not a number.
    if (versionValue != uint64_t(recordVersion) || !(waveform.sourceDuration > 0.0001) ||
        count == 0)
        return std::nullopt;
    waveform.levels.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        plist_t item = plist_array_get_item(levels, i);
        // One entry of the wrong type rejects the whole record, which makes load() extract the
        // file again and replace it.
        if (!item || plist_get_node_type(item) != PLIST_REAL)
            return std::nullopt;
        double value = 0;
        plist_get_real_val(item, &value);
        waveform.levels.push_back(float(value));
    }
    return waveform;
}

std::optional<CachedTimelineWaveform>
TimelineWaveformCacheService::readDiskRecord(const QString& recordPath)
{
    auto bytes = readWholeFile(recordPath);
    if (!bytes)
        return std::nullopt;
    return decodeDiskRecord(*bytes);
}

std::optional<CachedTimelineWaveform>
TimelineWaveformCacheService::load(const QString& recordPath, const QString& sourcePath) const
{
    // The record's name already carries the file's size and time, so no further check for
    // staleness is needed. A missing and an unreadable record are treated alike: both lead to a
    // new extraction.
    if (auto stored = readDiskRecord(recordPath))
        return stored;
    auto extracted = extractWaveform(sourcePath, m_source);
    if (extracted)
        persistWaveform(*extracted, recordPath); // a failed write only costs a later re-read
    return extracted;
}

QFuture<std::optional<CachedTimelineWaveform>>
TimelineWaveformCacheService::waveform(const QString& path)
{
    // Different spellings of one path share an identity this way, and so a single load.
    const QString sourcePath = FileSystem::standardizedFilePath(path);
    const QString identity = cacheIdentity(sourcePath);
    auto promise = std::make_shared<QPromise<std::optional<CachedTimelineWaveform>>>();
    {
        // Both lookups and the registration happen under one lock, so two simultaneous requests
        // for the same file cannot both start a load.
        std::lock_guard lock(m_mutex);
        if (auto found = m_memoryCache.constFind(identity); found != m_memoryCache.constEnd())
            return QtFuture::makeReadyFuture(std::optional<CachedTimelineWaveform>(*found));
        if (auto running = m_inflightLoads.constFind(identity);
            running != m_inflightLoads.constEnd())
            return *running;
        // Registered before the job is queued; a job that finished first would find nothing to
        // remove and leave a finished load in the table for good.
        promise->start();
        m_inflightLoads.insert(identity, promise->future());
    }
    const QString recordPath = QDir(m_cacheDirectory).filePath(cacheFileName(identity));
    startOnPool(m_pool, [this, promise, identity, recordPath, sourcePath]() mutable {
        std::optional<CachedTimelineWaveform> result = load(recordPath, sourcePath);
        {
            // Registration ends and the result is remembered in one step.
            std::lock_guard lock(m_mutex);
            // Were the lock released between these two steps, a request arriving there would find
            // neither entry and load the file a second time.
            m_inflightLoads.remove(identity);
            if (result)
                m_memoryCache.insert(identity, *result);
        }
        // Completed only after the lock is released: a continuation may run right here and call
        // waveform() again, which takes the same mutex.
        promise->addResult(std::move(result));
        promise->finish();
        releaseOnMainThread(std::move(promise));
    });
    // The job holds its own shared pointer to the promise, so this one is still valid even if the
    // job has already finished.
    return promise->future();
}

} // namespace frambolt
