/*
 * Cuts a long export into segment files, renders them one by one and joins them into the output.
 * prepareSegmentFolder picks the folder and leaves a manifest of this export in it,
 * exportSegmentFiles then fills that folder, and mergeExportedSegments turns the returned list
 * into the final movie. The folder is the state shared between these steps: file names come from
 * the naming path, the segment's number, the segment count and the format, so the first two steps
 * need the same ranges and naming path. Segments stay on disk when a step fails, which lets a
 * later run pick them up; removeSegmentFolder is for after the merge.
 */
#include "export/video/segmented_video_export.h"

#include "export/reporting/export_errors.h"
#include "export/pipeline/export_stage_support.h"
#include "export/audio/mixed_audio_stage.h"
#include "export/video/range_export.h"
#include "export/video/transcode_stage.h"
#include "media/records/container_profile.h"
#include "media/media_probe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace frambolt {

namespace {

// Sound needs both the job's switch and a composition that has audio. The manifest and the reuse
// check both ask here, so they can't disagree about whether a segment should hold sound.
bool segmentsCarrySound(const VideoExportContext& context)
{
    return context.job.soundEnabled() && context.composition.hasAudio();
}

// Gathers the settings that decide whether old segments still fit. A difference in one compared
// field, say another quality over the same ranges, makes the folder count as another export's and
// its segments are rendered again.
SegmentManifest segmentManifest(const VideoExportContext& context,
                                const std::vector<ExportTimeRange>& ranges,
                                const QString& snapshotHash)
{
    const VideoExportJob& job = context.job;
    SegmentManifest manifest;
    manifest.format = job.format();
    manifest.rate = job.rate();
    manifest.stageSize = job.size();
    manifest.quality = job.quality();
    manifest.soundQuality = job.soundQuality();
    manifest.withSound = segmentsCarrySound(context);
    manifest.ranges = ranges;
    manifest.snapshotHash = snapshotHash;
    return manifest;
}

} // namespace

std::expected<QString, FeatureError>
prepareSegmentFolder(const VideoExportContext& context, VideoExportRun& run,
                     const std::vector<ExportTimeRange>& ranges, const QString& outputPath,
                     const SegmentedExportOptions& options)
{
    const int k = int(ranges.size());
    // exportVideo works out the same fallback for exportSegmentFiles. If the two differed, the
    // files removed or reused here would not be the ones rendered there.
    const QString naming = options.namingPath.isEmpty() ? outputPath : options.namingPath;
    const SegmentManifest manifest = segmentManifest(context, ranges, options.snapshotHash);
    const QString root = options.tempRoot.isEmpty() ? segmentTempRoot() : options.tempRoot;
    // A folder handed in by the caller wins without a search; the manifest check below still
    // decides whether its segments may stay.
    std::optional<QString> folder = options.resumeFolder;
    if (!folder)
        folder = findResumableSegmentDirectory(root, naming, manifest);
    if (!folder) {
        auto made = temporarySegmentDirectory(naming, root, QDateTime::currentDateTime());
        if (!made)
            return std::unexpected(made.error());
        folder = *made;
    }
    // A folder holds the segments of one export only: a resumed folder of another export
    // would merge mixed files, so its manifest is rewritten and its segments rendered again.
    if (readSegmentManifest(*folder) != manifest) {
        // The old segments go before the new manifest is written. Stopped in between, the folder
        // keeps a manifest that doesn't match and is cleared again next time; in the other order,
        // foreign segments would sit under a matching manifest.
        for (int i = 1; i <= k; ++i)
            QFile::remove(segmentOutputPath(naming, *folder, i, k, context.job.format()));
        writeSegmentManifest(*folder, manifest);
    }
    if (options.folderHandler)
        options.folderHandler(*folder);
    run.log(QStringLiteral("Long export segmentation enabled segments=%1 segmentLength=%2s "
                           "directory=%3")
                .arg(k)
                .arg(options.plan.segmentSeconds)
                .arg(*folder));
    run.report(segmentationNotice(k));
    return *folder;
}

// Works through the ranges in order and stops at the first failure. The order of the returned list
// is the order in which the merge joins the pictures.
std::expected<QStringList, FeatureError>
exportSegmentFiles(const VideoExportContext& context, VideoExportRun& run,
                   const std::vector<ExportTimeRange>& ranges, const QString& folder,
                   const QString& namingPath)
{
    const VideoExportJob& job = context.job;
    const int k = int(ranges.size());
    const bool withSound = segmentsCarrySound(context);
    QStringList files;
    for (int i = 1; i <= k; ++i) {
        if (run.isCancelled())
            return std::unexpected(cancelledExportError());
        const ExportTimeRange& range = ranges[size_t(i - 1)];
        // The segments share the progress from 0.22 to 0.91 equally, whatever their length. With k
        // = 4, segment 2 runs from 0.22 + 0.69 * 1/4 = 0.3925 to 0.22 + 0.69 * 2/4 = 0.565.
        const double start = 0.22 + 0.69 * double(i - 1) / k;
        const double end = 0.22 + 0.69 * double(i) / k;
        const QString file = segmentOutputPath(namingPath, folder, i, k, job.format());
        const QString name = QFileInfo(file).fileName();
        // The frame at which this segment ends in the whole export, capped at the run's total so
        // that rounding in the single ranges can't show more frames than there are.
        const int completed =
            int(std::min(rangeFrameOffset(range, job.rate()) + rangeFrameCount(range, job.rate()),
                         run.totalFrames()));
        // Reuse is decided file by file, so an export stopped in segment 5 can keep segments 1 to
        // 4. A reused segment reports the same end progress and frame count as a rendered one, and
        // the display moves on alike.
        if (existingSegmentIsUsable(file, range, job.rate(), withSound,
                                    [&run](const QString& line) { run.log(line); })) {
            run.log(QStringLiteral("Reusing existing export segment %1/%2: %3")
                        .arg(i)
                        .arg(k)
                        .arg(file));
            run.report({end, completed, QStringLiteral("Reused segment %1 of %2").arg(i).arg(k),
                        name + QStringLiteral(" was already available in ") +
                            kSegmentTempFolderText + QLatin1Char('.'),
                        i, k, name});
        } else {
            RangeExportRequest request;
            request.range = range;
            request.outputPath = file;
            request.stageLabelPrefix = QStringLiteral("Segment %1").arg(i);
            request.progressStart = start;
            request.progressEnd = end;
            request.currentSegment = i;
            request.totalSegments = k;
            if (auto rendered = exportRange(context, run, request); !rendered)
                return std::unexpected(rendered.error());
            run.log(QStringLiteral("Saved export segment %1/%2: %3").arg(i).arg(k).arg(file));
            run.report({end, completed, QStringLiteral("Saved segment %1 of %2").arg(i).arg(k),
                        name + QStringLiteral(" is available in ") + kSegmentTempFolderText +
                            QLatin1Char('.'),
                        i, k, name});
        }
        files << file;
    }
    return files;
}

// Checks the segments, mixes the sound, joins the pictures into a temporary movie and hands both
// to transcodeStage, which writes the output. The segments' own sound is not used.
std::expected<void, FeatureError> mergeExportedSegments(const VideoExportContext& context,
                                                        VideoExportRun& run,
                                                        const QStringList& segmentPaths,
                                                        const QString& outputPath,
                                                        const ExportTimeRange& wholeRange)
{
    const QString label = QStringLiteral("Merge segments");
    const int n = int(segmentPaths.size());
    const int m = std::max(n, 1);
    QStringList kept;
    double pictureSeconds = 0;
    for (int i = 1; i <= n; ++i) {
        run.report({0.92 + double(i - 1) / m * 0.02, std::nullopt,
                    QStringLiteral("Preparing final merge"),
                    QStringLiteral("Adding segment %1 of %2 to the final video.").arg(i).arg(m), i,
                    m, std::nullopt});
        const QString& path = segmentPaths[i - 1];
        auto info = MediaProbe::probe(path);
        if (!info)
            return std::unexpected(mediaFeatureError(info.error()));
        // Tested before the picture check, so a segment without a length is passed over instead of
        // ending the merge as one without video. The negated form also catches a duration that is
        // not a number.
        if (!(info->durationSeconds > 0))
            continue;
        if (!info->hasVideo)
            return std::unexpected(
                exportError(ExportErrorCode::segmentWithoutVideo,
                            QStringLiteral("Unable to merge %1: no video track found.")
                                .arg(QFileInfo(path).fileName())));
        kept << path;
        // Only segments that are kept count, so this is the length of the joined picture, against
        // which the sound is measured below.
        pictureSeconds += info->durationSeconds;
    }
    if (kept.isEmpty())
        return std::unexpected(
            exportError(ExportErrorCode::noSegmentsToMerge,
                        QStringLiteral("No completed segments were available for final "
                                       "merge.")));

    // Lies in the segments' folder, so removeSegmentFolder clears it away together with them.
    const QString audioPath =
        QFileInfo(kept.first())
            .dir()
            .filePath(segmentStem(outputPath) + QStringLiteral(" merged audio.m4a"));
    auto mixed = exportMixedAudioRange(
        context, run, wholeRange, audioPath, 0.91, 0.92,
        {QStringLiteral("Preparing final audio"),
         QStringLiteral("Mixing all export audio into one continuous track before the final "
                        "merge."),
         QStringLiteral("Prepared final audio"),
         QStringLiteral("The final merge will use one continuous mixed audio track.")},
        m, m);
    if (!mixed)
        return std::unexpected(mixed.error());
    std::optional<QString> sound;
    // The mix can succeed without giving a file; the merge then goes on with pictures only.
    if (*mixed) {
        auto info = MediaProbe::probe(**mixed);
        if (info && info->hasAudio) {
            // This shorter length is just tested and logged. The file itself is passed on uncut,
            // and the cut to the picture's length is left to transcodeStage.
            const double inserted = std::min(info->durationSeconds, pictureSeconds);
            if (inserted > 0) {
                sound = *mixed;
                run.log(QStringLiteral("Merged one mixed audio track into final segmented video "
                                       "duration=") +
                        secondsText(inserted));
            }
        }
    }
    if (run.isCancelled())
        return std::unexpected(cancelledExportError());

    // Must live until transcodeStage has returned, because that call reads the joined movie from
    // this path.
    const TemporaryFileGuard joined(temporaryExportPath(
        QStringLiteral("joined"), containerProfile(kIntermediateContainer).extension));
    // Video only: the one continuous mix replaces the segments' sound, so there are no joins in
    // the sound at the segment borders.
    if (auto done = concatenateStreams(kept, joined.path(), kIntermediateContainer,
                                       ConcatenatedStreams::videoOnly);
        !done)
        return std::unexpected(mediaFeatureError(done.error()));
    // The copy goes in front because the joined pictures are already encoded. removeDuplicates
    // keeps the first of equal entries, so a passthrough among the stage's candidates doesn't move
    // it back.
    QStringList candidates{exportpreset::passthrough};
    candidates << transcodeStageCandidates(context);
    candidates.removeDuplicates();
    const StageSpan span{
        0.94,
        0.995,
        QStringLiteral("Merging segments"),
        QStringLiteral("Writing the final video from %1 temporary segment files.").arg(n),
        n,
        n};
    return transcodeStage(context, run, label, joined.path(), sound, outputPath, span, candidates);
}

void removeSegmentFolder(VideoExportRun& run, const QString& folder)
{
    if (!QDir(folder).exists())
        return;
    // A folder that can't be removed is only logged, since the finished movie doesn't depend on
    // it.
    if (QDir(folder).removeRecursively())
        run.log(QStringLiteral("Removed temporary export segments after successful merge: ") +
                folder);
    else
        run.log(QStringLiteral("Unable to remove temporary export segments after success: "
                               "%1 error=%2")
                    .arg(folder, QStringLiteral("The folder could not be removed.")));
}

} // namespace frambolt
