/*
 * Creates the first progress snapshot of an export, then moves it forward in place and derives the
 * screen's texts from it. makeExportProgressSnapshot fixes the render window and the planned frame
 * total, which later decide how a progress value reads as frames and phase. Job steps and exporter
 * updates both pass through applyProgressAndFrames, so frame counting follows one set of rules.
 * The timing, activity and subtitle texts are worked out from the snapshot, and the passed time
 * where needed, without changing it.
 */
#include "export/progress/export_progress_model.h"

#include "core/clock_text.h"

#include "export/formats/export_profile.h"
#include "export/formats/export_stage_size.h"
#include "export/stills/still_image_export.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

const QString kSetUpDestinationDetail =
    QStringLiteral("Setting up the destination and export settings.");

// An absent segment count and a count of 1 both mean a plain encode with nothing to merge.
bool isSegmentedMerge(const EditorExportProgressSnapshot& s)
{
    return s.totalSegments && *s.totalSegments >= 2;
}

QString stageSizeText(QSize size)
{
    return QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
}

int audioOnlyKilobits(EditorExportAudioQuality quality)
{
    // The order must follow caseIndex of the audio quality, and a further quality needs its own
    // number here: the index is not checked.
    return std::array{96, 160, 256}[caseIndex(quality)];
}

// Row ids such as "quality" recur between the branches, but one call runs only one branch, so ids
// stay unique within a list. audioOnly wins over the pending target.
std::vector<EditorExportProgressSetting> settingRows(const PendingExport& pending, bool audioOnly,
                                                     const QString& folderName)
{
    const EditorExportOptionValues& o = pending.options;
    std::vector<EditorExportProgressSetting> rows;
    // Ids and titles are read as Latin-1, one byte per character, so literals passed here must
    // stay within it.
    const auto add = [&rows](const char* id, const char* title, const QString& value) {
        rows.push_back({QString::fromLatin1(id), QString::fromLatin1(title), value});
    };
    if (audioOnly) {
        add("format", "Format", rawValue(o.audioFormat));
        add("quality", "Quality", rawValue(o.audioQuality));
        add("bitrate", "Bitrate",
            QString::number(audioOnlyKilobits(o.audioQuality)) + QStringLiteral(" kbps"));
    } else if (pending.isVideo()) {
        add("format", "Format", exportFormatTitle(o.videoFormat));
        add("fps", "FPS", QString::number(rawValue(o.fps)) + QStringLiteral(" fps"));
        add("resolution", "Resolution",
            stageSizeText(videoExportStageSize(pending.canvasRatio, o.resolution)));
        add("quality", "Quality", rawValue(o.videoQuality));
        add("sound", "Sound",
            o.soundQuality == EditorExportSoundQuality::off ? QStringLiteral("Muted")
                                                            : rawValue(o.soundQuality));
    } else {
        add("format", "Format", exportFormatTitle(o.imageFormat));
        add("pixel-density", "Pixel density", rawValue(o.imagePixelDensity));
        add("resolution", "Resolution",
            stageSizeText(scaledExportStageSize(pending.canvasRatio, o.imagePixelDensity)));
        add("quality", "Quality", rawValue(o.imageQuality));
    }
    add("destination", "Destination", folderName);
    return rows;
}

// Takes the value as it comes, even a lower one, and then settles the frame count: from the
// confirmed count if there is one, else from the value.
void applyProgressAndFrames(EditorExportProgressSnapshot& s, double value,
                            std::optional<int> confirmedFrames)
{
    s.progress = value;
    if (confirmedFrames) {
        // Shown 40 of 100, a late count of 35 leaves 40 and a count of 120 gives 100.
        s.completedFrames = std::min(std::max(s.completedFrames, *confirmedFrames), s.totalFrames);
        // A confirmed count of 0 does not set the flag, so a video still reads as waiting for its
        // first frame.
        if (*confirmedFrames >= 1)
            s.hasConfirmedFrameProgress = true;
    } else if (value >= kExportProgressFinishing) {
        s.completedFrames = s.totalFrames;
    } else if (s.totalFrames >= 2) {
        // Without a confirmed count, a video's frames are not guessed from the progress: the count
        // stays 0 until one arrives, and after that the last count is kept.
        if (!s.hasConfirmedFrameProgress)
            s.completedFrames = 0;
    } else {
        s.completedFrames = completedExportFrameCount(value, s);
    }
}

} // namespace

EditorExportProgressSnapshot makeExportProgressSnapshot(const PendingExport& pending,
                                                        const QUrl& outputURL, bool audioOnly,
                                                        const QDateTime& now)
{
    const EditorExportOptionValues& o = pending.options;
    const double T = pending.timelineDuration;
    const QFileInfo output(outputURL.toLocalFile());

    EditorExportProgressSnapshot s;
    s.id = QUuid::createUuid();
    s.fileName = output.fileName();
    s.startedAt = now;
    s.progress = 0;
    s.phase = QStringLiteral("Preparing export");
    s.phaseDetail = kSetUpDestinationDetail;
    // Only the last folder's name is shown, not the whole path.
    s.settings = settingRows(pending, audioOnly, output.dir().dirName());
    if (audioOnly) {
        s.title = QStringLiteral("Exporting audio");
        s.estimatedDurationSeconds = estimatedAudioOnlyExportDurationSeconds(o.audioQuality, T);
        s.estimatedFileSizeBytes = estimatedAudioOnlyExportFileSizeBytes(o.audioQuality, T);
        // A total of 1 keeps audio out of the frame counting and frame wording, which start at 2.
        s.totalFrames = 1;
        s.renderProgressStart = 0.18;
        s.renderProgressEnd = 0.96;
        s.phaseDetail = QStringLiteral("Setting up the destination and audio mix.");
        return s;
    }
    s.estimatedDurationSeconds = estimatedExportDurationSeconds(pending);
    s.estimatedFileSizeBytes = estimatedExportFileSizeBytes(pending);
    if (pending.isVideo()) {
        s.title = QStringLiteral("Exporting video");
        // A hair below the product keeps 0.1 s × 30 at 3 frames despite binary fractions.
        const double frames = std::max(T, 0.1) * double(rawValue(o.fps));
        // A part of a frame counts as a whole one: 2.01 s at 30 fps is 60.3 and gives 61 frames.
        // An empty timeline counts as 0.1 s.
        s.totalFrames = std::max(int(std::ceil(frames - 1e-9)), 1);
        s.renderProgressStart = 0.22;
        // Beyond ten minutes the window ends at 0.91 for every format, leaving the stretch up to
        // kExportProgressFinishing to the merging or encoding phase. Exactly 600 s still uses the
        // format's own end.
        if (T > 600)
            s.renderProgressEnd = 0.91;
        else
            s.renderProgressEnd = exportProfile(o.videoFormat).renderProgressEnd;
    } else {
        s.title = QStringLiteral("Exporting image");
        s.totalFrames = 1;
        s.renderProgressStart = 0.25;
        s.renderProgressEnd = 0.96;
    }
    return s;
}

// Maps the progress linearly onto the render window. With a window of 0.22 to 0.91 and 100 frames,
// a progress of 0.6 is 0.38 / 0.69, about 0.55 of the window, so 55 frames.
int completedExportFrameCount(double progress, const EditorExportProgressSnapshot& s)
{
    if (progress >= kExportProgressFinishing)
        return s.totalFrames;
    // The floor keeps the division defined when the window's end is not above its start.
    const double window = std::max(s.renderProgressEnd - s.renderProgressStart, 0.0001);
    const double fraction = (progress - s.renderProgressStart) / window;
    if (s.totalFrames >= 2) {
        const double done = std::floor(std::clamp(fraction, 0.0, 1.0) * s.totalFrames);
        return std::clamp(int(done), 0, s.totalFrames);
    }
    // A single frame counts as done as soon as the progress passes the window's start.
    return fraction > 0 ? 1 : 0;
}

QString exportProgressPhase(double p, const EditorExportProgressSnapshot& s)
{
    const bool frames = s.totalFrames >= 2;
    // Tested ahead of the render window, because a window reaching 1, the snapshot's default,
    // would otherwise hide the finishing phase.
    if (p >= kExportProgressFinishing)
        return QStringLiteral("Finishing up");
    // The limits must stay in rising order, since each test relies on the ones before it having
    // failed. They match those in exportProgressDetail, so a phase and its explanation change
    // together.
    if (p < 0.03)
        return QStringLiteral("Preparing destination");
    if (p < 0.04)
        return QStringLiteral("Collecting media");
    if (p < 0.11)
        return QStringLiteral("Building timeline");
    if (p < 0.2)
        return frames ? QStringLiteral("Preparing frames") : QStringLiteral("Preparing image");
    // For a video this covers 0.2 up to 0.22, for an image 0.2 up to 0.25.
    if (p < s.renderProgressStart)
        return QStringLiteral("Validating export");
    if (p <= s.renderProgressEnd)
        return frames ? QStringLiteral("Rendering frames") : QStringLiteral("Rendering image");
    return isSegmentedMerge(s) ? QStringLiteral("Merging segments")
                               : QStringLiteral("Encoding final video");
}

// Has no finishing case: past the render window the last text simply stays while the phase moves
// on to "Finishing up".
QString exportProgressDetail(double p, const EditorExportProgressSnapshot& s)
{
    const bool frames = s.totalFrames >= 2;
    if (p < 0.03)
        return QStringLiteral("Checking the output folder and file name.");
    if (p < 0.04)
        return QStringLiteral("Loading source clips, audio, camera layers, and export settings.");
    if (p < 0.11)
        return QStringLiteral("Assembling the edit timeline before frame rendering begins.");
    if (p < 0.2)
        return frames ? QStringLiteral("Preparing compositor instructions, annotations, "
                                       "transitions, and cursor data.")
                      : QStringLiteral("Preparing the image render.");
    if (p < s.renderProgressStart)
        return QStringLiteral("Checking the video composition and compatible export presets.");
    if (p <= s.renderProgressEnd)
        return frames ? QStringLiteral(
                            "Frames start counting once the compositor begins writing video.")
                      : QStringLiteral("Rendering the image file.");
    return isSegmentedMerge(s)
               ? QStringLiteral(
                     "Combining the completed temporary segment files into the final video.")
               : QStringLiteral(
                     "Writing the final movie container and checking the exported file.");
}

void applyExportProgressStep(EditorExportProgressSnapshot& s, double value, const QString& phase,
                             const std::optional<QString>& detail)
{
    // A value of kExportProgressFinishing or more also fills the frame count up to the total.
    applyProgressAndFrames(s, value, std::nullopt);
    s.phase = phase;
    s.phaseDetail = detail;
}

void applyExportProgressUpdate(EditorExportProgressSnapshot& s,
                               const EditorExportProgressUpdate& update, double value,
                               std::optional<int> confirmedFrames)
{
    // Stills and audio keep their total of 1 whatever the update carries.
    if (update.totalFrames && s.totalFrames >= 2) {
        s.totalFrames = std::max(*update.totalFrames, 1);
        // The new total has to be in place before the count is applied, as it is the cap. If the
        // total drops from 300 to 290 with 295 frames shown, the count becomes 290.
        s.completedFrames = std::min(s.completedFrames, s.totalFrames);
    }
    applyProgressAndFrames(s, value, confirmedFrames);
    if (update.currentSegment)
        s.currentSegment = update.currentSegment;
    if (update.totalSegments)
        s.totalSegments = update.totalSegments;
    if (update.savedSegmentFileName)
        s.savedSegmentFileName = update.savedSegmentFileName;
    // Comes after the segment fields, because exportProgressPhase reads totalSegments to choose
    // between merging and encoding.
    if (update.phase) {
        s.phase = *update.phase;
        s.phaseDetail = update.detail;
    } else {
        s.phase = exportProgressPhase(value, s);
        s.phaseDetail = exportProgressDetail(value, s);
    }
}

double estimatedExportRemainingSeconds(const EditorExportProgressSnapshot& s, const QDateTime& now)
{
    const double p = s.progress;
    if (p >= kExportProgressFinishing)
        return 0;
    const double estimate = std::max(s.estimatedDurationSeconds, 1.0);
    // A clock set back gives 0 rather than a negative time, which leads to the early branch below.
    const double elapsed = std::max(double(s.startedAt.msecsTo(now)) / 1000.0, 0.0);
    // A negative progress would otherwise stretch the result beyond the estimate.
    if (p < 0)
        return estimate;
    // Too little has happened to measure a pace, so only the estimate counts: 30 s at a progress
    // of 0.02 leaves 29.4 s.
    if (p < 0.04 || elapsed < 1)
        return std::max(estimate * (1 - std::min(p, 1.0)), 1.0);
    // The pace so far, projected to the whole export, weighs more than the estimate. With an
    // estimate of 30 s and 10 s elapsed at 0.25, the projection is 40 s, the total 10.5 + 26 =
    // 36.5 s, and 26.5 s remain.
    const double projected = elapsed / std::max(p, 0.01);
    const double total = 0.35 * estimate + 0.65 * projected;
    // An export that has outrun its blended total still reports 1 s: with an estimate of 10 s and
    // 40 s elapsed at 0.9, the total is about 32.4 s and is raised to 41 s.
    return std::max(total, elapsed + 1) - elapsed;
}

ExportProgressTimingText exportProgressTimingText(const EditorExportProgressSnapshot& s,
                                                  const QDateTime& now, const QLocale& locale)
{
    const double remaining = estimatedExportRemainingSeconds(s, now);
    // Built from the same remaining seconds as the text below, so the two always agree.
    const QDateTime completion = now.addMSecs(std::llround(remaining * 1000)).toLocalTime();
    ExportProgressTimingText text;
    text.completion = locale.toString(completion.time(), QLocale::ShortFormat);
    text.remaining = s.progress >= kExportProgressFinishing || remaining <= 0.5
                         ? QStringLiteral("Almost done")
                         : QStringLiteral("About ") + formattedExportDurationText(remaining) +
                               QStringLiteral(" remaining");
    return text;
}

QString exportProgressActivityText(const EditorExportProgressSnapshot& s, const QLocale& locale)
{
    // Frames take precedence over segments, so a segmented video shows its segment only while no
    // frame has been counted.
    if (s.totalFrames >= 2 && s.completedFrames >= 1)
        return QStringLiteral("Frame %1 of %2")
            .arg(locale.toString(s.completedFrames), locale.toString(s.totalFrames));
    if (s.currentSegment && s.totalSegments && *s.totalSegments >= 2)
        return QStringLiteral("Segment %1 of %2").arg(*s.currentSegment).arg(*s.totalSegments);
    return s.totalFrames >= 2 ? QStringLiteral("Frames pending") : QStringLiteral("Preparing");
}

QString formattedExportElapsedTimerText(const QDateTime& since, const QDateTime& now)
{
    // The difference goes on unclamped, negative if the clock was set back.
    return elapsedClockText(double(since.msecsTo(now)) / 1000.0);
}

QString exportProgressElapsedSubtitle(const EditorExportProgressSnapshot& s)
{
    // Updates replace this name but never clear it, so after the first saved segment the lines
    // below are no longer reached.
    if (s.savedSegmentFileName)
        return QStringLiteral("Saved ") + *s.savedSegmentFileName;
    if (s.currentSegment && s.totalSegments && *s.totalSegments >= 2)
        return QStringLiteral("Segment %1 of %2").arg(*s.currentSegment).arg(*s.totalSegments);
    return QStringLiteral("Timer running");
}

} // namespace frambolt
