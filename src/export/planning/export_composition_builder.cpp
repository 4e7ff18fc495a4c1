/*
 * Lays a timeline's screen clips out into slots and fills the tracks of an export composition from
 * them. The run goes in a fixed order: screen clips first, each bringing its own sound where it
 * has any to add, then overlay audio, then camera clips. The screen pass must come first because
 * it sets the composition's duration, which the later passes use as the limit for what they place.
 * A failed probe of a screen video ends the run, while an overlay or camera clip that fails is
 * logged and passed over. All steps share one composition object, which is moved out to the caller
 * at the end.
 */
#include "export/planning/export_composition_builder.h"

#include "export/reporting/export_errors.h"
#include "export/reporting/export_log.h"
#include "export/planning/export_time.h"
#include "export/sources/frame_source_probe.h"
#include "render/compositor/frame_snapshot_builder.h"
#include "media/media_probe.h"
#include "project/file_system.h"
#include "project/frambolt_media_folder.h"
#include "project/timeline_queries.h"

#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <map>

namespace frambolt {

namespace {

constexpr double kMinimumSubstituteSeconds = 0.1;

QString fileName(const QUrl& url)
{
    return QFileInfo(url.toLocalFile()).fileName();
}

// The range the remaining-duration calculation works on. A file whose duration is not valid counts
// as zero long, so no invalid time enters the arithmetic.
ExportTimeRange wholeFile(const MediaInfo& info)
{
    return {MediaTime::zero(), info.duration.isValid() ? info.duration : MediaTime::zero()};
}

// Keeps the probe's numeric code and message and tags them with the media domain, so callers can
// tell them from export errors.
FeatureError mediaFailure(const MediaError& error)
{
    return FeatureError{QStringLiteral("Frambolt.Media"), int(error.code), error.message};
}

// Gives the clips of the main track and never returns an empty list: with no screen clips on the
// timeline, one clip made from the project source stands in.
std::vector<TimelineClip> exportScreenClips(const ExportPlanningSnapshot& snapshot)
{
    std::vector<TimelineClip> clips = editorScreenClips(snapshot.frames.timeline);
    if (!clips.empty())
        return clips;
    TimelineClip substitute;
    substitute.id = QUuid::createUuid();
    substitute.name = snapshot.projectTitleStem;
    substitute.sourceURL = snapshot.frames.projectSourceURL;
    substitute.duration = std::max(snapshot.projectBaselineDuration, kMinimumSubstituteSeconds);
    return {substitute};
}

// Tells whether a clip on the first audio track names this clip as its partner. The link alone
// counts; whether that audio clip is muted or hidden is not looked at.
bool hasLinkedAudioClip(const TimelineProject& timeline, const QUuid& clipID)
{
    const TimelineTrack* audio = firstTrack(timeline, TimelineTrackKind::audio);
    if (!audio)
        return false;
    return std::ranges::any_of(audio->clips, [&](const TimelineClip& c) {
        return c.linkedClipID && *c.linkedClipID == clipID;
    });
}

// Takes the size from the facts already in the snapshot and probes the file only when those are
// absent or describe a video. The result is empty when neither source knows the file as a picture,
// and addPictureClip then leaves the clip out.
std::optional<QSizeF> pictureSize(const ExportPlanningSnapshot& snapshot, const QUrl& url)
{
    if (const FrameSourceFacts* facts = snapshot.frames.facts(url); facts && !facts->isVideo)
        return facts->naturalSize;
    if (const auto facts = probedSourceFacts(url); facts && !facts->isVideo)
        return facts->naturalSize;
    return std::nullopt;
}

// Holds the state of one build. It keeps references to the snapshot and the reporter, so both must
// outlive it, and run() moves the composition out, so an object serves for a single run.
class CompositionAssembly {
public:
    CompositionAssembly(const ExportPlanningSnapshot& snapshot,
                        const ExportPlanningReporter& reporter)
        : m_snapshot(snapshot), m_reporter(reporter)
    {
    }

    std::expected<ExportComposition, FeatureError> run();

private:
    // The timescale of the export's frame grid.
    int32_t grid() const { return m_snapshot.rate.timescale(); }
    // Returns an error only when the whole export must stop. An empty result covers both a placed
    // clip and a skipped one.
    std::optional<FeatureError> addScreenClip(const TimelineClip& clip,
                                              const ExportTimeRange& slot);
    std::optional<FeatureError> addVideoClip(const TimelineClip& clip, const ExportTimeRange& slot);
    void addPictureClip(const TimelineClip& clip, const ExportTimeRange& slot);
    void addPrimaryAudio(const TimelineClip& clip, const MediaInfo& info,
                         const MediaTime& sourceOffset, const ExportTimeRange& slot);
    void addOverlayAudio();
    void addCameraClips();
    void logSummary();
    void skipCamera(const TimelineClip& clip, const QString& reason);

    const ExportPlanningSnapshot& m_snapshot;
    const ExportPlanningReporter& m_reporter;
    // Grows step by step. Its duration is final once the screen clips are placed; overlay and
    // camera clips are cut to it and never extend it.
    ExportComposition m_composition;
    std::vector<TimelineClip> m_screenClips;
    // Lets overlay audio find the playback rate of the clip it is linked to.
    std::map<QUuid, TimelineClip> m_clipMap; // screen and camera clips by ID
};

// Builds the slots, hands each screen clip to its own step, then adds overlay sound and camera
// clips against the finished duration.
std::expected<ExportComposition, FeatureError> CompositionAssembly::run()
{
    const TimelineProject& timeline = m_snapshot.frames.timeline;
    m_screenClips = exportScreenClips(m_snapshot);
    const std::vector<TimelineClip> cameraClips = editorCameraClips(timeline);
    // Screen clips go in first, and emplace keeps an existing entry, so if a camera clip had the
    // same id the screen clip would win.
    for (const TimelineClip& clip : m_screenClips)
        m_clipMap.emplace(clip.id, clip);
    for (const TimelineClip& clip : cameraClips)
        m_clipMap.emplace(clip.id, clip);

    m_reporter.report({0.03, std::nullopt, QStringLiteral("Collecting media"),
                       QStringLiteral("Loading source clips and preparing timeline tracks."),
                       std::nullopt, std::nullopt, std::nullopt});
    // The eight-character id is made for this log line alone and is not stored.
    m_reporter.write(QStringLiteral("Video export[%1] pipeline initialized screenClips=%2 "
                                    "audioClips=%3 cameraClips=%4")
                         .arg(QUuid::createUuid().toString(QUuid::WithoutBraces).left(8))
                         .arg(m_screenClips.size())
                         .arg(editorAudioClips(timeline).size())
                         .arg(cameraClips.size()));

    // Each clip keeps the slot its place on the timeline gives it: slot edges are the
    // running sums of the clip lengths aligned to the frame grid, so rounding never adds
    // up along the track and a clip left out leaves its time empty.
    const int n = int(m_screenClips.size());
    double laidOut = 0;
    for (int i = 0; i < n; ++i) {
        const TimelineClip& clip = m_screenClips[std::size_t(i)];
        // Progress runs from 0.04 towards 0.10 without reaching it: with three clips the reports
        // are 0.04, 0.06 and 0.08.
        m_reporter.report({0.04 + 0.06 * double(i) / double(std::max(n, 1)), std::nullopt,
                           QStringLiteral("Building timeline"),
                           QStringLiteral("Adding screen clip %1 of %2.").arg(i + 1).arg(n),
                           std::nullopt, std::nullopt, std::nullopt});
        // The end of one slot and the start of the next come from the same sum, so they meet
        // exactly. Clips of 2.0 s and 1.5 s on a grid of 30 get the slots 0 to 2 and 2 to 3.5, and
        // the second stays at 2 even when the first is skipped.
        const MediaTime start = alignedSeconds(laidOut, grid());
        // A clip with a zero or negative length still counts with the shortest length, so the sum
        // never runs backwards.
        laidOut += std::max(clip.duration, kShortestExportClipSeconds);
        const MediaTime end = alignedSeconds(laidOut, grid());
        if (auto failure = addScreenClip(clip, {start, end - start}))
            return std::unexpected(*failure);
    }

    m_reporter.report({0.11, std::nullopt, QStringLiteral("Preparing audio"),
                       QStringLiteral("Adding primary and overlay audio to the export timeline."),
                       std::nullopt, std::nullopt, std::nullopt});
    m_reporter.write(QStringLiteral("Prepared composition segments=%1 duration=%2")
                         .arg(m_composition.mainSegments.size())
                         .arg(formatExportTime(m_composition.duration)));
    // Must come before the audio and camera steps, since they need a real end to cut against. It
    // is reached when every screen clip was skipped.
    if (m_composition.duration <= MediaTime::zero() || m_composition.mainSegments.empty())
        return std::unexpected(exportError(ExportErrorCode::nothingToExport,
                                           QStringLiteral("No exportable media clips found.")));

    if (m_snapshot.soundEnabled)
        addOverlayAudio();
    logSummary();
    addCameraClips();
    // The explicit move is needed because a member is not moved implicitly on return; without it
    // the whole composition would be copied.
    return std::move(m_composition);
}

// Chooses by the source file's kind. Whatever is not a video file is treated as a picture, and
// that path cannot fail the export.
std::optional<FeatureError> CompositionAssembly::addScreenClip(const TimelineClip& clip,
                                                               const ExportTimeRange& slot)
{
    if (isVideoSourceFile(clip.sourceURL))
        return addVideoClip(clip, slot);
    addPictureClip(clip, slot);
    return std::nullopt;
}

// Probes the file, works out how much of the source fits the slot, and records the segment
// together with the clip's own sound. Only a failed probe is returned as an error; a file without
// video, or with nothing left to place, is logged and its slot stays empty.
std::optional<FeatureError> CompositionAssembly::addVideoClip(const TimelineClip& clip,
                                                              const ExportTimeRange& slot)
{
    const QString name = fileName(clip.sourceURL);
    const auto info = MediaProbe::probe(clip.sourceURL.toLocalFile());
    if (!info)
        return mediaFailure(info.error());
    if (!info->hasVideo) {
        m_reporter.write(QStringLiteral("Skipped video clip without video track: %1").arg(name));
        return std::nullopt;
    }
    // A negative start offset is read as the beginning of the file, so -0.5 becomes 0.
    const MediaTime offset = alignedSeconds(std::max(clip.sourceStartOffset, 0.0), grid());
    const auto [sourceStart, remaining] =
        sourceTrackStartAndRemainingDuration(offset, wholeFile(*info));
    // The slot is the wanted length and the remaining source is what can be read, with the clip's
    // playback rate relating the two. No separate limit is passed, because the slot itself bounds
    // a screen clip.
    const auto durations = scaledTimelineInsertionDurations(slot.duration, clip.zoomPlaybackRate,
                                                            remaining, std::nullopt, grid());
    if (!durations) {
        m_reporter.write(
            QStringLiteral("Skipped video clip with zero aligned duration: %1").arg(name));
        return std::nullopt;
    }
    m_reporter.write(
        QStringLiteral("Source video clip=%1 size=%2x%3 nominalFPS=%4 codec=%5")
            .arg(name)
            .arg(info->videoSize.width())
            .arg(info->videoSize.height())
            .arg(QString::number(info->frameRate(), 'f', 2))
            .arg(info->videoCodec.isEmpty() ? QStringLiteral("unknown") : info->videoCodec));

    ExportMainSegment segment;
    segment.clip = clip;
    // The placement holds the source range, the slot and the time really filled, which is never
    // longer than the slot. When the source yields 3 s for a 4 s slot, the slot stays 4 s and the
    // last value is 3 s.
    segment.placement = {clip.sourceURL.toLocalFile(),
                         {sourceStart, durations->sourceDuration},
                         slot,
                         min(durations->timelineDuration, slot.duration)};
    segment.naturalSize = QSizeF(info->videoSize);
    segment.editorState = frameLook(m_snapshot.frames, clip);
    ++m_composition.videoSegmentCount;
    m_reporter.write(QStringLiteral("Inserted video segment clip=%1 at=%2 duration=%3")
                         .arg(name, formatExportTime(slot.start),
                              formatExportTime(durations->timelineDuration)));
    // The clip's own sound is left out when an audio clip is linked to it, as the audio track then
    // stands for that sound.
    if (m_snapshot.soundEnabled && !clip.isMuted &&
        !hasLinkedAudioClip(m_snapshot.frames.timeline, clip.id) && info->hasAudio)
        addPrimaryAudio(clip, *info, offset, slot);
    // The picture is added whether or not any sound could be placed for it.
    m_composition.mainSegments.push_back(std::move(segment));
    // The duration follows the slot and not the filled time, so a source that runs short does not
    // shorten the export. A skipped clip does not reach this line, so skipped clips at the very
    // end add no time.
    m_composition.duration = slot.end();
    return std::nullopt;
}

// A picture has no source timing to scale, so it fills its whole slot with a source range that
// starts at zero.
void CompositionAssembly::addPictureClip(const TimelineClip& clip, const ExportTimeRange& slot)
{
    const QString name = fileName(clip.sourceURL);
    const auto size = pictureSize(m_snapshot, clip.sourceURL);
    if (!size) {
        m_reporter.write(QStringLiteral("Skipped image clip that could not load: %1").arg(name));
        return;
    }
    // The shortest clip length is applied in seconds before alignment, so both slot edges can
    // still land on the same grid point. Such a slot has no frame to show.
    if (slot.duration <= MediaTime::zero()) {
        m_reporter.write(
            QStringLiteral("Skipped generated still segment with zero aligned duration: %1")
                .arg(name));
        return;
    }
    ExportMainSegment segment;
    segment.clip = clip;
    segment.isPicture = true;
    segment.placement = {
        clip.sourceURL.toLocalFile(), {MediaTime::zero(), slot.duration}, slot, slot.duration};
    segment.naturalSize = *size;
    segment.editorState = frameLook(m_snapshot.frames, clip);
    ++m_composition.pictureSegmentCount;
    m_reporter.write(QStringLiteral("Inserted still-image segment clip=%1 at=%2 duration=%3")
                         .arg(name, formatExportTime(slot.start), formatExportTime(slot.duration)));
    m_composition.mainSegments.push_back(std::move(segment));
    m_composition.duration = slot.end();
}

// Repeats the picture's duration calculation with the same offset and slot, so sound and image
// start together and run at the same rate. With nothing to place it returns quietly and the
// picture stays.
void CompositionAssembly::addPrimaryAudio(const TimelineClip& clip, const MediaInfo& info,
                                          const MediaTime& sourceOffset,
                                          const ExportTimeRange& slot)
{
    const auto [sourceStart, remaining] =
        sourceTrackStartAndRemainingDuration(sourceOffset, wholeFile(info));
    const auto durations = scaledTimelineInsertionDurations(slot.duration, clip.zoomPlaybackRate,
                                                            remaining, std::nullopt, grid());
    if (!durations)
        return;
    // The main track is made with its first segment, so its presence means there is sound on it.
    // The track ids in the log and in logSummary depend on that.
    if (!m_composition.mainAudio) {
        m_composition.mainAudio.emplace();
        m_reporter.write(QStringLiteral("Created main audio track id=2"));
    }
    ExportAudioTrack& track = *m_composition.mainAudio;
    track.segments.push_back({clip.sourceURL.toLocalFile(),
                              {sourceStart, durations->sourceDuration},
                              slot,
                              min(durations->timelineDuration, slot.duration)});
    // Each segment gets one volume entry at its slot start, limited to 0 to 1: a clip volume of
    // 1.4 is stored as 1.0.
    track.volumes.push_back({slot.start, std::clamp(clip.audioVolume, 0.0, 1.0)});
    ++m_composition.primaryAudioSegmentCount;
    m_reporter.write(QStringLiteral("Inserted primary audio segment clip=%1 at=%2 duration=%3")
                         .arg(fileName(clip.sourceURL), formatExportTime(slot.start),
                              formatExportTime(durations->timelineDuration)));
}

// Gives each usable audio clip a track of its own, cut to the end of the screen track. It relies
// on m_screenClips, m_clipMap and the composition's duration being complete.
void CompositionAssembly::addOverlayAudio()
{
    // Audio clips that point to the same file as a video screen clip are not added as overlays.
    // Both sides are standardised first, so two spellings of one path still match.
    QSet<QUrl> videoScreenFiles;
    for (const TimelineClip& clip : m_screenClips) {
        const QString extension =
            FramboltMediaFolders::pathExtension(clip.sourceURL.toLocalFile()).toLower();
        if (extension == "mov" || extension == "mp4" || extension == "m4v")
            videoScreenFiles.insert(FileSystem::standardizedFileURL(clip.sourceURL));
    }
    const MediaTime end = m_composition.duration;
    for (const TimelineClip& clip : editorAudioClips(m_snapshot.frames.timeline)) {
        if (clip.isMuted || clip.isHidden ||
            videoScreenFiles.contains(FileSystem::standardizedFileURL(clip.sourceURL)))
            continue;
        const QString name = fileName(clip.sourceURL);
        const auto info = MediaProbe::probe(clip.sourceURL.toLocalFile());
        if (!info) {
            // An unreadable audio file costs only its own clip, unlike a screen video, whose probe
            // error ends the export.
            qCWarning(lcExport).noquote() << QStringLiteral("Audio overlay export skipped (%1): %2")
                                                 .arg(name, info.error().message);
            m_reporter.write(
                QStringLiteral("Audio overlay skipped (%1): %2").arg(name, info.error().message));
            continue;
        }
        if (!info->hasAudio)
            continue;
        const MediaTime start = MediaTime::fromSeconds(std::max(clip.startTime, 0.0), grid());
        // A clip that starts at or after the end would have no room, and passing over it here
        // keeps the space left above zero.
        if (start >= end)
            continue;
        const MediaTime desired =
            MediaTime::fromSeconds(std::max(clip.duration, kShortestExportClipSeconds), grid());
        const MediaTime offset = alignedSeconds(std::max(clip.sourceStartOffset, 0.0), grid());
        const auto [sourceStart, remaining] =
            sourceTrackStartAndRemainingDuration(offset, wholeFile(*info));
        // A linked audio clip follows the rate of its screen or camera clip so that the two stay
        // in step. Without a link, or when the linked id is not in the map, it plays at normal
        // speed.
        double rate = 1.0;
        if (clip.linkedClipID) {
            if (const auto linked = m_clipMap.find(*clip.linkedClipID); linked != m_clipMap.end())
                rate = clampedPlaybackRate(linked->second.zoomPlaybackRate);
        }
        // Here the room up to the end is passed as a limit: a 5 s clip starting at 8 s in a 10 s
        // export has 2 s to use.
        const auto durations = scaledTimelineInsertionDurations(
            desired, rate, remaining, max(MediaTime::zero(), end - start), grid());
        if (!durations)
            continue;
        ExportAudioTrack track;
        track.clipID = clip.id;
        track.segments.push_back({clip.sourceURL.toLocalFile(),
                                  {sourceStart, durations->sourceDuration},
                                  {start, durations->slotDuration},
                                  min(durations->timelineDuration, durations->slotDuration)});
        track.volumes.push_back({start, std::clamp(clip.audioVolume, 0.0, 1.0)});
        m_composition.overlayAudio.push_back(std::move(track));
        // The id is worked out after the track was added. With a main audio track the first
        // overlay is 2 + 1 + 1 - 1 = 3; without one it is 2.
        m_reporter.write(
            QStringLiteral("Inserted overlay audio clip=%1 at=%2 duration=%3 trackID=%4")
                .arg(name, formatExportTime(start), formatExportTime(durations->timelineDuration))
                .arg(2 + int(m_composition.mainAudio.has_value()) +
                     int(m_composition.overlayAudio.size()) - 1));
    }
    if (!m_composition.mainAudio && m_composition.overlayAudio.empty())
        m_reporter.write(QStringLiteral("Sound enabled but no audio sources were inserted"));
}

// Writes the track counts to the log and changes nothing. It runs before the camera clips are
// placed, and the camera track is not part of the total.
void CompositionAssembly::logSummary()
{
    const int mainAudioTracks = m_composition.mainAudio ? 1 : 0;
    const int totalTracks = 1 + mainAudioTracks + int(m_composition.overlayAudio.size());
    m_reporter.write(QStringLiteral("Track summary mainVideoSegments=%1 imageSegments=%2 "
                                    "mainAudioSegments=%3 overlayAudioSegments=%4 totalTracks=%5")
                         .arg(m_composition.videoSegmentCount)
                         .arg(m_composition.pictureSegmentCount)
                         .arg(m_composition.primaryAudioSegmentCount)
                         .arg(m_composition.overlayAudioSegmentCount())
                         .arg(totalTracks));
    // Id 1 is the video track and sound ids follow from 2, in line with the ids logged on
    // insertion. A main track and one overlay give vide#1, soun#2, soun#3.
    QStringList tracks{QStringLiteral("vide#1")};
    for (int id = 2; id <= totalTracks; ++id)
        tracks << QStringLiteral("soun#%1").arg(id);
    m_reporter.write(QStringLiteral("Composition tracks: [%1]").arg(tracks.join(',')));
    const QSize stage = m_snapshot.frames.settings.stageSize;
    m_reporter.write(QStringLiteral("Video export stage size %1x%2 @ %3fps")
                         .arg(stage.width())
                         .arg(stage.height())
                         .arg(m_snapshot.rate.framesPerSecond()));
}

void CompositionAssembly::skipCamera(const TimelineClip& clip, const QString& reason)
{
    const QString line =
        QStringLiteral("Camera PiP export skipped (%1): %2").arg(fileName(clip.sourceURL), reason);
    qCWarning(lcExport).noquote() << line;
    m_reporter.write(line);
}

// Every camera clip is tried on its own: one that cannot be used is left out and logged,
// and the clips after it are still exported.
void CompositionAssembly::addCameraClips()
{
    const std::vector<TimelineClip> cameraClips = editorCameraClips(m_snapshot.frames.timeline);
    // Set from the timeline alone, so it stays true even when every camera clip is skipped below.
    m_composition.hasCameraTrack = !cameraClips.empty();
    const MediaTime end = m_composition.duration;
    for (const TimelineClip& clip : cameraClips) {
        const QString path = clip.sourceURL.toLocalFile();
        // Checked ahead of the probe so that a missing file is logged with its own plain reason.
        if (!QFileInfo::exists(path)) {
            skipCamera(clip, QStringLiteral("The file does not exist."));
            continue;
        }
        const auto info = MediaProbe::probe(path);
        if (!info) {
            skipCamera(clip, info.error().message);
            continue;
        }
        if (!info->hasVideo) {
            skipCamera(clip, QStringLiteral("The file has no video track."));
            continue;
        }
        // Start and wanted length are made without the export grid here; the grid enters through
        // the source offset and the insertion durations.
        const MediaTime start = MediaTime::fromSeconds(std::max(clip.startTime, 0.0));
        const MediaTime desired =
            MediaTime::fromSeconds(std::max(clip.duration, kShortestExportClipSeconds));
        const MediaTime offset = alignedSeconds(std::max(clip.sourceStartOffset, 0.0), grid());
        const auto [sourceStart, remaining] =
            sourceTrackStartAndRemainingDuration(offset, wholeFile(*info));
        // A camera clip can start after the end, which would make the room negative. It is held at
        // zero, and the clip is then reported as lying outside the export.
        const auto durations = scaledTimelineInsertionDurations(
            desired, clip.zoomPlaybackRate, remaining, max(MediaTime::zero(), end - start), grid());
        if (!durations) {
            skipCamera(clip, QStringLiteral("Nothing of the clip lies within the export."));
            continue;
        }
        ExportCameraSegment segment;
        segment.clip = clip;
        segment.placement = {path,
                             {sourceStart, durations->sourceDuration},
                             {start, durations->slotDuration},
                             min(durations->timelineDuration, durations->slotDuration)};
        segment.naturalSize = QSizeF(info->videoSize);
        m_composition.cameraSegments.push_back(std::move(segment));
    }
}

} // namespace

std::expected<ExportComposition, FeatureError>
buildExportComposition(const ExportPlanningSnapshot& snapshot,
                       const ExportPlanningReporter& reporter)
{
    // The temporary lives until run() has returned, so the references it holds stay valid
    // throughout.
    return CompositionAssembly(snapshot, reporter).run();
}

} // namespace frambolt
