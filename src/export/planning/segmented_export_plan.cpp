/*
 * Splits a long export into time ranges and manages the folder that holds their files, so that a
 * later run can pick up finished segments. A new folder gets its name from the output stem and the
 * time, and its manifest records which export it belongs to. Looking for a folder to resume goes
 * by the same name prefix and then by manifest equality. The manifest says nothing about which
 * segments are finished; that is decided file by file, by probing duration and tracks.
 */
#include "export/planning/segmented_export_plan.h"

#include "export/reporting/export_errors.h"
#include "media/records/container_profile.h"
#include "media/media_probe.h"
#include "project/project_file_naming.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSaveFile>
#include <QStandardPaths>

#include <cmath>

namespace frambolt {

namespace {

// Seconds are summed as doubles, so the last cursor may stop a hair before the end; this margin
// keeps that remainder from becoming a segment of its own.
constexpr double kEndMargin = 0.0001;

MediaTime frameTime(double seconds, int32_t timescale, MediaTimeRounding rounding)
{
    return MediaTime::fromSeconds(seconds, timescale).convertScale(timescale, rounding);
}

QString formatName(VideoExportFormat format)
{
    return containerProfile(format).extension;
}

// Stores the integer value and timescale rather than seconds, so a time reads back exactly and
// manifests can be compared for equality.
QJsonObject timeJson(const MediaTime& time)
{
    return {{QStringLiteral("value"), qint64(time.value)},
            {QStringLiteral("timescale"), time.timescale}};
}

// Missing or mistyped members read as 0 here; the comparison at the end of readSegmentManifest
// then turns such a manifest down.
MediaTime timeFromJson(const QJsonValue& value)
{
    const QJsonObject object = value.toObject();
    return MediaTime(object.value(QStringLiteral("value")).toInteger(),
                     object.value(QStringLiteral("timescale")).toInt());
}

// Keep this in step with readSegmentManifest and the fields of SegmentManifest. A field written
// here but not read back makes a manifest fail the round trip whenever its value differs from the
// default, and the folder is then not resumed.
QJsonObject manifestJson(const SegmentManifest& m)
{
    QJsonArray ranges;
    for (const ExportTimeRange& range : m.ranges)
        ranges.append(QJsonObject{{QStringLiteral("start"), timeJson(range.start)},
                                  {QStringLiteral("duration"), timeJson(range.duration)}});
    return {{QStringLiteral("format"), formatName(m.format)},
            {QStringLiteral("fps"), m.rate.framesPerSecond()},
            {QStringLiteral("stageWidth"), m.stageSize.width()},
            {QStringLiteral("stageHeight"), m.stageSize.height()},
            {QStringLiteral("quality"), int(m.quality)},
            {QStringLiteral("soundQuality"), int(m.soundQuality)},
            {QStringLiteral("withSound"), m.withSound},
            {QStringLiteral("ranges"), ranges},
            {QStringLiteral("snapshotHash"), m.snapshotHash}};
}

} // namespace

std::vector<ExportTimeRange> segmentRanges(const ExportTimeRange& range,
                                           const ExportFrameRate& rate,
                                           const SegmentPlanOptions& options)
{
    const double duration = range.duration.seconds();
    const int32_t timescale = rate.timescale();
    // The negated comparison also sends a NaN duration down the single-range path. A segment
    // length of zero or less must stop here, because the cursor below would never reach the end.
    if (!(duration > options.thresholdSeconds) || options.segmentSeconds <= 0 || timescale <= 0)
        return {range};
    const double start = std::max(range.start.seconds(), 0.0);
    const double end = start + duration;
    std::vector<ExportTimeRange> ranges;
    // With the default options a 650 s range gives five segments of 120 s and a last one of 50 s.
    // The cursor moves on in unrounded seconds, so rounding an edge to a frame does not shift the
    // segments after it.
    for (double cursor = start; cursor < end - kEndMargin;) {
        const double next = std::min(cursor + options.segmentSeconds, end);
        const MediaTime from = frameTime(cursor, timescale, MediaTimeRounding::towardZero);
        const MediaTime to = frameTime(next, timescale, MediaTimeRounding::up);
        // A step too short to hold a frame is dropped instead of planned as an empty segment.
        if (to > from)
            ranges.push_back({from, to - from});
        cursor = next;
    }
    if (ranges.empty())
        return {range};
    return ranges;
}

QString segmentStem(const QString& outputPath)
{
    // Only the last suffix is removed, so "talk.v2.mp4" yields "talk.v2" before sanitising.
    const QString stem = sanitizedProjectNameStem(QFileInfo(outputPath).completeBaseName());
    return stem.isEmpty() ? QStringLiteral("Frambolt export") : stem;
}

QString segmentTempRoot()
{
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        documents = QDir::home().filePath(QStringLiteral("Documents"));
    return QDir(documents).filePath(QStringLiteral("Frambolt/Temp"));
}

std::expected<QString, FeatureError>
temporarySegmentDirectory(const QString& outputPath, const QString& root, const QDateTime& now)
{
    auto failed = [](const QString& path) {
        return std::unexpected(
            exportError(ExportErrorCode::segmentFolderNotCreated,
                        QStringLiteral("Unable to create the folder %1.").arg(path)));
    };
    // mkpath also succeeds when the folder is already there, so the root can be reused from run to
    // run.
    if (!QDir().mkpath(root))
        return failed(root);
    // The text " segments " must match the prefix in findResumableSegmentDirectory, or saved
    // folders are no longer found. The time uses dots because Windows does not allow colons in
    // file names.
    const QString name = segmentStem(outputPath) + QStringLiteral(" segments ") +
                         QLocale::system().toString(now, QStringLiteral("yyyy-MM-dd HH.mm.ss"));
    QString candidate = QDir(root).filePath(name);
    // Existence has to be tested here, since mkpath would report success for a folder that is
    // already taken and two exports would then mix their segments.
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = QDir(root).filePath(name + QLatin1Char(' ') + QString::number(n));
    if (!QDir().mkpath(candidate))
        return failed(candidate);
    return candidate;
}

QString segmentOutputPath(const QString& outputPath, const QString& folder, int index, int total,
                          VideoExportFormat format)
{
    // The index counts from 1, and two digits are the minimum width: 3 of 12 gives " segment 03 of
    // 12.", while 100 is printed in full. The extension brings no dot, so the format string ends
    // with one.
    return QDir(folder).filePath(segmentStem(outputPath) +
                                 QString::asprintf(" segment %02d of %02d.", index, total) +
                                 formatName(format));
}

bool writeSegmentManifest(const QString& folder, const SegmentManifest& manifest)
{
    // QSaveFile writes to a temporary file and puts it in place on commit, so an interrupted write
    // leaves no half manifest. A failed write also makes commit return false, which is why the
    // result of write is not looked at.
    QSaveFile file(QDir(folder).filePath(kSegmentManifestFileName));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(manifestJson(manifest)).toJson());
    return file.commit();
}

std::optional<SegmentManifest> readSegmentManifest(const QString& folder)
{
    QFile file(QDir(folder).filePath(kSegmentManifestFileName));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Text that is not valid JSON gives a null document, which is not an object and so ends here
    // as well.
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject o = document.object();
    SegmentManifest m;
    // An unknown extension becomes mp4 for the moment; written back it no longer equals the stored
    // text, so the manifest is still rejected.
    m.format = videoExportFormatForExtension(o.value(QStringLiteral("format")).toString())
                   .value_or(VideoExportFormat::mp4);
    m.rate = ExportFrameRate::perSecond(o.value(QStringLiteral("fps")).toInt());
    m.stageSize = QSize(o.value(QStringLiteral("stageWidth")).toInt(),
                        o.value(QStringLiteral("stageHeight")).toInt());
    m.quality = EditorExportQuality(o.value(QStringLiteral("quality")).toInt());
    m.soundQuality = EditorExportSoundQuality(o.value(QStringLiteral("soundQuality")).toInt());
    m.withSound = o.value(QStringLiteral("withSound")).toBool();
    for (const QJsonValue& value : o.value(QStringLiteral("ranges")).toArray()) {
        const QJsonObject range = value.toObject();
        m.ranges.push_back({timeFromJson(range.value(QStringLiteral("start"))),
                            timeFromJson(range.value(QStringLiteral("duration")))});
    }
    m.snapshotHash = o.value(QStringLiteral("snapshotHash")).toString();
    // A manifest that does not read back to what it says is treated as foreign.
    if (manifestJson(m) != o)
        return std::nullopt;
    return m;
}

std::optional<QString> findResumableSegmentDirectory(const QString& root, const QString& outputPath,
                                                     const SegmentManifest& manifest)
{
    const QString prefix = segmentStem(outputPath) + QStringLiteral(" segments ");
    const QDir dir(root);
    const QStringList names =
        dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Time | QDir::Reversed);
    // The list is sorted oldest first (QDir::Time puts the newest first and Reversed flips it),
    // and walking it backwards tries the newest folder first. When several folders match, the most
    // recent one is resumed.
    for (auto it = names.crbegin(); it != names.crend(); ++it) {
        if (!it->startsWith(prefix))
            continue;
        const QString folder = dir.filePath(*it);
        // A folder without a readable manifest gives an empty optional, which never equals a
        // manifest, so it is passed over like a foreign one.
        if (readSegmentManifest(folder) == manifest)
            return folder;
    }
    return std::nullopt;
}

bool existingSegmentIsUsable(const QString& path, const ExportTimeRange& expectedRange,
                             const ExportFrameRate& rate, bool withSound,
                             const std::function<void(const QString&)>& log)
{
    if (!QFileInfo::exists(path))
        return false;
    auto info = MediaProbe::probe(path);
    // Writing the test as "not greater than 0" also refuses a NaN duration. These early refusals
    // are not logged.
    if (!info || !(info->durationSeconds > 0) || !info->hasVideo)
        return false;
    const QString name = QFileInfo(path).fileName();
    auto reject = [&](const QString& line) {
        if (log)
            log(QStringLiteral("Rejected reusable segment ") + line);
        return false;
    };
    const double expected = std::max(expectedRange.duration.seconds(), 0.0);
    const double actual = std::max(info->durationSeconds, 0.0);
    // At 24, 30 and 60 fps one frame is shorter than 0.05 s, so 0.05 s applies and a 120 s segment
    // may last from 119.95 s to 120.05 s. The inner maximum prevents a division by zero for an
    // unset rate.
    const double tolerance = std::max(1.0 / std::max(rate.framesPerSecond(), 1.0), 0.05);
    if (std::abs(actual - expected) > tolerance)
        return reject(QString::asprintf("%s expectedDuration=%.3fs actualDuration=%.3fs "
                                        "tolerance=%.3fs",
                                        qUtf8Printable(name), expected, actual, tolerance));
    if (!withSound)
        return true;
    if (info->audioTrackCount != 1)
        return reject(name + QStringLiteral(": expected one mixed audio track"));
    if (info->audioDurationSeconds < 0)
        return reject(name + QStringLiteral(": unable to inspect audio duration"));
    // The duration tolerance is at most 1 s, so this comes to 1 s. Sound is measured against the
    // file's actual length, which has already been checked against the plan.
    const double audioTolerance = std::max(tolerance, 1.0);
    const double audio = std::max(info->audioDurationSeconds, 0.0);
    if (std::abs(audio - actual) <= audioTolerance)
        return true;
    return reject(QString::asprintf("%s expectedAudioDuration=%.3fs actualAudioDuration=%.3fs "
                                    "tolerance=%.3fs",
                                    qUtf8Printable(name), actual, audio, audioTolerance));
}

// The message has the ten minutes written into it, matching the default thresholdSeconds of 600;
// change the two together.
EditorExportProgressUpdate segmentationNotice(int totalSegments)
{
    return {0.2,
            std::nullopt,
            QStringLiteral("Preparing segments"),
            QStringLiteral("This video is over 10 minutes, so Frambolt will save temporary "
                           "segment files in ") +
                kSegmentTempFolderText + QStringLiteral(" before merging."),
            1,
            totalSegments,
            std::nullopt};
}

} // namespace frambolt
