// Mouse-trace sidecars on disk: naming, writing, cached loading, importing into the media
// library and finding the sidecar of a library video.

#include "project/mouse_trace_zoom_service.h"

#include "project/file_system.h"
#include "project/frambolt_media_folder.h"

#include "core/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>

namespace frambolt {

namespace {

constexpr double kMinimumSampleInterval = 0.1;        // seconds, position track as written
constexpr double kMinimumCursorSampleInterval = 0.01; // seconds, cursor track as written
const QLatin1String kSidecarSuffix(".mouse-trace.json");

// The process-wide cache of loaded and saved traces, keyed by standardized path.
struct TraceCache {
    // Guards map access alone. Reading, decoding and writing files happen outside it, so two
    // threads may load the same path at once, and the later store simply replaces the earlier one.
    std::mutex mutex;
    std::map<QString, MouseTraceFile> traces; // guarded by mutex
};

TraceCache& traceCache()
{
    // A function-local static is built on first use, and the language makes that initialisation
    // thread-safe, so no caller has to set the cache up first.
    static TraceCache cache;
    return cache;
}

void storeInCache(const QString& key, const MouseTraceFile& file)
{
    TraceCache& cache = traceCache();
    const std::lock_guard lock(cache.mutex);
    // Overwrites an existing entry, because a save to a path that was loaded earlier must not
    // leave the older trace in the cache.
    cache.traces.insert_or_assign(key, file);
}

QString standardizedFileName(const QUrl& url)
{
    return QFileInfo(FileSystem::standardizedFileURL(url).toLocalFile()).fileName();
}

// An invalid date passes through unchanged instead of turning into a real moment; a valid one
// loses its fraction, so 10:00:00.750 becomes 10:00:00.
QDateTime wholeSecondsUTC(const QDateTime& date)
{
    if (!date.isValid())
        return date;
    return QDateTime::fromSecsSinceEpoch(date.toSecsSinceEpoch(), Qt::UTC);
}

// Leaves the version at 0. load() builds the unsupported-version error itself because that one has
// to carry the number it found.
MouseTraceZoomServiceError fileError(MouseTraceZoomServiceError::Code code, const QString& detail)
{
    return {code, 0, detail};
}

} // namespace

QString MouseTraceZoomServiceError::description() const
{
    switch (code) {
    case Code::unsupportedVersion:
        return QStringLiteral("Unsupported mouse trace format version %1.").arg(version);
    case Code::invalidFile: return QStringLiteral("Invalid mouse trace JSON.");
    case Code::noUsableSamples:
        return QStringLiteral("The mouse trace does not contain any usable in-frame samples.");
    case Code::recordingTooShort:
        return QStringLiteral("The recording is too short to generate the preset zoom timing.");
    case Code::readFailed:
    // Returned word for word, so whoever creates a read or write error must supply a complete,
    // readable sentence as its detail.
    case Code::writeFailed: return detail;
    case Code::encodeFailed: return QStringLiteral("The mouse trace could not be encoded.");
    }
    return {};
}

// Only the name comes from here; callers choose the folder. For example, clip.mov gives
// clip.mouse-trace.json.
QString MouseTraceZoomService::sidecarFileName(const QUrl& videoURL)
{
    return FramboltMediaFolders::deletingPathExtension(standardizedFileName(videoURL)) +
           kSidecarSuffix;
}

std::optional<QUrl> MouseTraceZoomService::exactSidecarURL(const QUrl& videoURL)
{
    const QString path = QFileInfo(FileSystem::standardizedFileURL(videoURL).toLocalFile())
                             .dir()
                             .filePath(sidecarFileName(videoURL));
    // A directory of that name does not count as a sidecar.
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    return QUrl::fromLocalFile(QDir::cleanPath(path));
}

// Builds the file in memory, encodes it, writes it and only then caches it. A failure at either of
// the middle steps returns early and leaves the cache entry for that path as it was.
std::expected<QUrl, MouseTraceZoomServiceError>
MouseTraceZoomService::save(const MouseTraceRecording& recording, const QUrl& videoURL,
                            double recordedDuration)
{
    const QString target =
        QDir::cleanPath(QFileInfo(FileSystem::standardizedFileURL(videoURL).toLocalFile())
                            .dir()
                            .filePath(sidecarFileName(videoURL)));
    // Stays 0 unless both dates are valid, and a negative span loses to the recorded duration
    // below. With 12.0 s recorded and a span of 12.4 s, 12.4 is used, so samples from the last 0.4
    // s keep their own times.
    double span = 0;
    if (recording.startedAt.isValid() && recording.endedAt.isValid())
        span = recording.startedAt.msecsTo(recording.endedAt) / 1000.0;
    const double duration = std::max(recordedDuration, span);

    MouseTraceFile file;
    file.version = MouseTraceFile::currentVersion;
    file.sourceVideoFilename = standardizedFileName(videoURL);
    file.captureModeRawValue = recording.captureModeRawValue;
    file.cursorStyleRawValue = recording.cursorStyleRawValue;
    file.cursorSizeRawValue = recording.cursorSizeRawValue;
    // Only the stated interval is raised to the floor; the samples are not thinned to match. An
    // interval of 0.02 s is stored as 0.1 here, while 0.02 for the cursor track stays as it is.
    file.sampleIntervalSeconds = std::max(recording.sampleIntervalSeconds, kMinimumSampleInterval);
    file.cursorSampleIntervalSeconds =
        std::max(recording.cursorSampleIntervalSeconds, kMinimumCursorSampleInterval);
    file.recordedDurationSeconds = duration;
    // The file keeps whole seconds; the cached copy is what a later read gives.
    file.startedAt = wholeSecondsUTC(recording.startedAt);
    file.endedAt = wholeSecondsUTC(recording.endedAt);
    // Only the sizes lose their sign; the origin is not moved, so x 100 with width -800 is stored
    // as x 100 with width 800.
    file.captureAreaOnScreen = {recording.captureAreaOnScreen.x, recording.captureAreaOnScreen.y,
                                std::abs(recording.captureAreaOnScreen.width),
                                std::abs(recording.captureAreaOnScreen.height)};
    if (recording.cursorCustomImageURL)
        file.cursorCustomImageURL =
            FileSystem::standardizedFileURL(*recording.cursorCustomImageURL);
    file.samples = normalizedSamples(recording.samples, duration);
    file.cursorSamples = normalizedSamples(recording.cursorSamples, duration);

    const auto bytes = encodeMouseTraceFile(file);
    // Checked before the target is touched, so a trace that cannot be encoded leaves an older
    // sidecar in place.
    if (!bytes)
        return std::unexpected(fileError(MouseTraceZoomServiceError::Code::encodeFailed, {}));
    if (auto written = writeFileAtomically(target, *bytes); !written)
        return std::unexpected(
            fileError(MouseTraceZoomServiceError::Code::writeFailed, written.error()));
    // The cached copy is what a later read of the file gives, a promoted cursor track included.
    if (shouldPromoteSamplesToCursorTrack(file))
        file.cursorSamples = file.samples;
    // The key is the cleaned path that was written. load() finds this entry only when the
    // standardized path of its URL comes out as the same string.
    storeInCache(target, file);
    return QUrl::fromLocalFile(target);
}

// A cached trace is returned without looking at the disk, so a change made to the file by other
// means goes unseen until the entry is replaced or erased. Failures are not cached, and the next
// call reads the file again.
std::expected<MouseTraceFile, MouseTraceZoomServiceError>
MouseTraceZoomService::load(const QUrl& url)
{
    const QString key = FileSystem::standardizedFileURL(url).toLocalFile();
    {
        // The inner scope releases the lock before the file is read. Holding it to the end would
        // block other threads on disk access and deadlock in storeInCache(), which takes the same
        // non-recursive mutex.
        TraceCache& cache = traceCache();
        const std::lock_guard lock(cache.mutex);
        if (const auto it = cache.traces.find(key); it != cache.traces.end())
            return it->second;
    }
    const auto bytes = readWholeFile(key);
    if (!bytes)
        return std::unexpected(
            fileError(MouseTraceZoomServiceError::Code::readFailed,
                      QStringLiteral("Could not read %1. %2").arg(key, bytes.error())));
    auto decoded = decodeMouseTraceFile(*bytes);
    if (!decoded)
        return std::unexpected(fileError(MouseTraceZoomServiceError::Code::invalidFile, {}));
    MouseTraceFile file = std::move(*decoded);
    // The version is known only after decoding, so a file that does not decode is reported as
    // invalid whatever version it was written in.
    if (file.version < 1 || file.version > MouseTraceFile::currentVersion)
        return std::unexpected(MouseTraceZoomServiceError{
            MouseTraceZoomServiceError::Code::unsupportedVersion, file.version, {}});
    // The file's own duration is the limit for both tracks. A missing cursor track stays missing
    // instead of becoming an empty one, which keeps the two cases apart for the promotion check.
    file.samples = normalizedSamples(file.samples, file.recordedDurationSeconds);
    if (file.cursorSamples)
        file.cursorSamples = normalizedSamples(*file.cursorSamples, file.recordedDurationSeconds);
    if (file.cursorCustomImageURL)
        file.cursorCustomImageURL = FileSystem::standardizedFileURL(*file.cursorCustomImageURL);
    // Runs after normalising, so the copied track is already sorted and within range.
    if (shouldPromoteSamplesToCursorTrack(file))
        file.cursorSamples = file.samples;
    storeInCache(key, file);
    return file;
}

// If the library already has a file under the video's sidecar name, that file is kept or replaced.
// Otherwise a source already in the media folder is returned without a copy, and any other source
// is copied in.
std::expected<QUrl, MouseTraceZoomServiceError>
MouseTraceZoomService::importIntoMediaLibrary(const QUrl& sourceURL, const QUrl& videoURL,
                                              bool replaceExisting)
{
    using Code = MouseTraceZoomServiceError::Code;
    const QString source = FileSystem::standardizedFileURL(sourceURL).toLocalFile();
    const QString name = sidecarFileName(videoURL);

    // A failed folder lookup is not reported yet, because a source that already lies in the media
    // folder may need no copy. The second lookup below returns the error.
    if (const auto folder = FileSystem::framboltMediaDirectory(FramboltMediaFolder::json)) {
        const QString dest = QDir::cleanPath(
            FileSystem::standardizedFileURL(*folder).toLocalFile() + QLatin1Char('/') + name);
        if (QFileInfo::exists(dest)) {
            // When source and target are the same file there is nothing to replace, even if
            // replacement was asked for.
            if (!replaceExisting || dest == source)
                return QUrl::fromLocalFile(dest);
            // Copy beside the target under a hidden name, then swap it in atomically.
            const QString temporary = QFileInfo(dest).dir().filePath(
                QLatin1Char('.') + name + QLatin1Char('.') +
                QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() +
                QStringLiteral(".tmp"));
            if (!QFile::copy(source, temporary)) {
                // A failed copy may leave a partial file behind; the target has not been touched
                // at this point.
                QFile::remove(temporary);
                return std::unexpected(
                    fileError(Code::writeFailed,
                              QStringLiteral("Could not copy %1 to %2.").arg(source, dest)));
            }
            // QFile::rename() refuses an existing target, whereas the POSIX call replaces it in
            // one step. Both names lie in the same folder, as that call cannot cross file systems.
            if (std::rename(QFile::encodeName(temporary).constData(),
                            QFile::encodeName(dest).constData()) != 0) {
                QFile::remove(temporary);
                return std::unexpected(fileError(
                    Code::writeFailed, QStringLiteral("Could not replace %1.").arg(dest)));
            }
            {
                // Dropped after the rename: if it were done before, a load() in between could put
                // the old contents back into the cache.
                TraceCache& cache = traceCache();
                const std::lock_guard lock(cache.mutex);
                cache.traces.erase(dest);
            }
            return QUrl::fromLocalFile(dest);
        }
    }

    if (FileSystem::isInsideFramboltMediaDirectory(QUrl::fromLocalFile(source)))
        return FileSystem::resolveFramboltMediaURL(QUrl::fromLocalFile(source));
    const auto folder = FileSystem::framboltMediaDirectory(FramboltMediaFolder::json);
    if (!folder)
        return std::unexpected(fileError(Code::writeFailed, folder.error().description()));
    const QUrl dest = FileSystem::uniqueFileURL(name, FileSystem::standardizedFileURL(*folder));
    // QFile::copy() does not overwrite, so if another writer takes the name first, the result is
    // an error and not a lost file.
    if (!QFile::copy(source, dest.toLocalFile())) {
        return std::unexpected(
            fileError(Code::writeFailed,
                      QStringLiteral("Could not copy %1 to %2.").arg(source, dest.toLocalFile())));
    }
    return dest;
}

// Tries the strongest evidence first: a sidecar beside the video, then the exact name in the
// library, then the video name recorded inside a trace, and last a matching file stem.
std::optional<QUrl> MouseTraceZoomService::sidecarURL(const QUrl& videoURL)
{
    if (auto exact = exactSidecarURL(videoURL))
        return exact;

    // The sidecar of a media-library video lies in the library's JSON folder.
    const auto folderURL = FileSystem::framboltMediaDirectory(FramboltMediaFolder::json);
    if (!folderURL)
        return std::nullopt;
    const QDir folder(FileSystem::standardizedFileURL(*folderURL).toLocalFile());
    const QString exactPath = QDir::cleanPath(folder.filePath(sidecarFileName(videoURL)));
    if (QFileInfo(exactPath).isFile())
        return QUrl::fromLocalFile(exactPath);

    // Candidates in name order, so the choice between several matches is stable.
    QStringList candidates;
    // Looser than the sidecar suffix on purpose of matching variants: "clip.mouse-trace 2.json" is
    // a candidate although it does not end in the suffix.
    for (const QString& entry : folder.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        if (FramboltMediaFolders::pathExtension(entry).toLower() == QLatin1String("json") &&
            entry.contains(QLatin1String("mouse-trace"), Qt::CaseInsensitive))
            candidates.push_back(QDir::cleanPath(folder.filePath(entry)));
    }
    const QString videoName = standardizedFileName(videoURL);
    for (const QString& candidate : candidates) {
        // Each candidate not yet cached is read and decoded here, so a first search can touch many
        // files. One that fails to load is passed over but can still match by name below.
        const auto trace = load(QUrl::fromLocalFile(candidate));
        if (trace && trace->sourceVideoFilename &&
            trace->sourceVideoFilename->compare(videoName, Qt::CaseInsensitive) == 0)
            return QUrl::fromLocalFile(candidate);
    }
    const QString videoStem = FramboltMediaFolders::deletingPathExtension(videoName);
    for (const QString& candidate : candidates) {
        const QString name = QFileInfo(candidate).fileName();
        // The suffix is cut off whole, since removing just the last extension would leave
        // "clip.mouse-trace", which cannot equal the video stem "clip". The comparison ignores the
        // video's extension, unlike the one above.
        const QString stem = name.toLower().endsWith(kSidecarSuffix)
                                 ? name.left(name.size() - kSidecarSuffix.size())
                                 : FramboltMediaFolders::deletingPathExtension(name);
        if (stem.compare(videoStem, Qt::CaseInsensitive) == 0)
            return QUrl::fromLocalFile(candidate);
    }
    return std::nullopt;
}

} // namespace frambolt
