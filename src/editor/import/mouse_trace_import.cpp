/*
 * Builds a clip's zoom look from recorded pointer samples, stores a trace in the library's json
 * folder, and picks the timeline clip a dropped trace describes. The three parts share no state
 * and work from their arguments. Generation goes from trace to keyframes to look fields, and fails
 * before the look is altered when no keyframe came out. Matching goes from exact names to looser
 * stems, one pass at a time, and stops at the first pass that finds a clip.
 */
#include "editor/import/mouse_trace_import.h"

#include "core/atomic_file.h"
#include "core/rename_without_replacing.h"
#include "editor/timeline/timeline_trims.h"
#include "editor/model/look/zoom_keyframe_fields.h"
#include "project/file_system.h"
#include "project/frambolt_media_folder.h"
#include "project/media_gallery_rules.h"
#include "render/zoom_keyframes.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace frambolt {

// `base` is taken by value, so the caller's look stays as it was however this ends.
std::expected<MouseTraceZoomState, MouseTraceZoomServiceError>
mouseTraceZoomState(const MouseTraceFile& trace, const TimelineClip& clip, ZelEditorState base,
                    const QString& canvasRatioRawValue)
{
    // The clip's zoom reference when set, else its duration, and at least 0.05 either way: a clip
    // of 0.02 without a reference gives 0.05, one with reference 12 and duration 4 gives 12.
    // Generation, normalizing and the field update below share this one value, so the keyframes
    // and the fields agree.
    const double reference =
        std::max(clip.zoomReferenceDuration.value_or(std::max(clip.duration, 0.05)), 0.05);
    const auto generated = MouseTraceZoomService::zoomImportResult(trace, reference, 150, 2, 2);
    if (!generated)
        return std::unexpected(generated.error());
    auto keyframes = normalizedZoomKeyframes(generated->keyframes, reference);
    // back() below needs at least one keyframe, so an empty list ends here as an error.
    if (keyframes.empty())
        return std::unexpected(
            MouseTraceZoomServiceError{MouseTraceZoomServiceError::Code::noUsableSamples, 0, {}});
    base.canvasRatioRawValue = canvasRatioRawValue;
    applyZoomKeyframeFields(base, keyframes.back(), reference);
    MouseTraceZoomState out;
    out.keyframeCount = int(keyframes.size());
    // Moved only now, because the last keyframe and the count are read from the list above.
    base.mediaZoomKeyframes = std::move(keyframes);
    const auto& samples = trace.cursorSamples;
    // One sample is enough if it is flagged inside and has both coordinates. A trace without a
    // sample list counts as not having seen the pointer, and the cursor look in `base` is kept.
    const bool sawPointerInside =
        samples && std::any_of(samples->begin(), samples->end(), [](const MouseTraceSample& s) {
            return s.isInsideCaptureBounds && s.normalizedX && s.normalizedY;
        });
    if (sawPointerInside) {
        base.cursorStyleRawValue.reset();
        base.cursorSizeRawValue.reset();
        base.cursorCustomImageURL.reset();
        base.cursorCustomImageURLsByKind.reset();
    }
    out.state = std::move(base);
    out.recommendedSelectionID = generated->recommendedSelectionID;
    return out;
}

// Makes room first, then imports. The trace already there is moved aside only when both files
// could be read and their bytes differ, so importing the same content again leaves no second copy.
std::expected<QUrl, MouseTraceZoomServiceError> copyMouseTraceIntoLibrary(const QUrl& traceURL,
                                                                          const QUrl& videoURL)
{
    const auto folder = FileSystem::framboltMediaDirectory(FramboltMediaFolder::json);
    if (!folder)
        return std::unexpected(MouseTraceZoomServiceError{
            MouseTraceZoomServiceError::Code::writeFailed, 0, folder.error().description()});
    const QString name = MouseTraceZoomService::sidecarFileName(videoURL);
    const QString existing = folder->toLocalFile() + QLatin1Char('/') + name;
    if (QFileInfo(existing).isFile() &&
        !sameStandardizedFile(QUrl::fromLocalFile(existing), traceURL)) {
        const auto oldBytes = readWholeFile(existing);
        const auto newBytes = readWholeFile(traceURL.toLocalFile());
        if (oldBytes && newBytes && *oldBytes != *newBytes) {
            // The free name can be taken by someone else between the lookup and the rename, which
            // then reports EEXIST; the loop asks for another. Any other error ends the import with
            // the existing trace still in its place.
            for (;;) {
                const QString keep = FileSystem::uniqueFileURL(name, *folder).toLocalFile();
                const auto moved = renameWithoutReplacing(existing, keep);
                if (moved)
                    break;
                if (moved.error() != EEXIST)
                    return std::unexpected(MouseTraceZoomServiceError{
                        MouseTraceZoomServiceError::Code::writeFailed, 0,
                        QString::fromLocal8Bit(std::strerror(moved.error()))});
            }
        }
    }
    return MouseTraceZoomService::importIntoMediaLibrary(traceURL, videoURL, true);
}

namespace MouseTraceMatching {

namespace {

// Takes the URL's path only, so a query or fragment does not end up in the name.
QString fileName(const QUrl& url)
{
    return QFileInfo(url.path()).fileName();
}

QString stemOf(const QString& name)
{
    return FramboltMediaFolders::deletingPathExtension(name);
}

bool same(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The outer loop runs over `preferredIDs`, so their order counts before track order: candidates A,
// B, C with preferred X, C, A give C. Only an empty candidate list gives nullopt, which the
// matching reads as "try the next pass".
std::optional<TimelineClip> pick(const std::vector<TimelineClip>& candidates,
                                 const std::vector<QUuid>& preferredIDs)
{
    if (candidates.empty())
        return std::nullopt;
    for (const QUuid& id : preferredIDs)
        for (const TimelineClip& clip : candidates)
            if (clip.id == id)
                return clip;
    return candidates.front();
}

// Keeps the order of `clips`, which pick relies on when it falls back to the front one.
template <typename Fits>
std::vector<TimelineClip> keep(const std::vector<TimelineClip>& clips, const Fits& fits)
{
    std::vector<TimelineClip> out;
    std::copy_if(clips.begin(), clips.end(), std::back_inserter(out), fits);
    return out;
}

// A blank name counts as none, and a recorded path is cut to its last part: "/rec/take.mp4" gives
// "take.mp4".
std::optional<QString> recordedName(const MouseTraceFile& trace)
{
    const QString recorded = trace.sourceVideoFilename.value_or(QString()).trimmed();
    if (recorded.isEmpty())
        return std::nullopt;
    return QFileInfo(recorded).fileName();
}

} // namespace

QString droppedTraceStem(const QUrl& droppedTraceURL)
{
    const QString name = fileName(droppedTraceURL);
    static const QString suffix = QStringLiteral(".mouse-trace.json");
    // Only the test is done in lower case; the result is cut from the name as written, so
    // "Take.Mouse-Trace.JSON" loses its last 17 characters and gives "Take".
    if (name.toLower().endsWith(suffix))
        return name.left(name.size() - suffix.size());
    return stemOf(name);
}

QString duplicateSafeStemBase(const QString& stem)
{
    const QString trimmed = stem.trimmed();
    // The number must end the stem, follow a space or hyphen and start with 2 to 9. Only the last
    // one goes: "take 2 3" gives "take 2".
    static const QRegularExpression pattern(QStringLiteral("^(.*?)(?:[ -])([2-9]\\d*)$"));
    const auto match = pattern.match(trimmed);
    if (match.hasMatch()) {
        const QString base = match.captured(1).trimmed();
        // A stem like "-2" has nothing before its number and is returned whole; an empty base
        // would make "-2" and "-3" match each other.
        if (!base.isEmpty())
            return base;
    }
    return trimmed;
}

QString displayTargetName(const MouseTraceFile& trace, const QUrl& droppedTraceURL)
{
    return recordedName(trace).value_or(droppedTraceStem(droppedTraceURL));
}

// Each pass sees all candidates before the next begins, so `preferredIDs` only settles ties inside
// one pass: a preferred clip that fits by base alone loses to another that fits by name.
std::optional<TimelineClip> matchingScreenClip(const MouseTraceFile& trace,
                                               const QUrl& droppedTraceURL,
                                               const std::vector<TimelineClip>& screenClips,
                                               const std::vector<QUuid>& preferredIDs)
{
    const auto candidates = keep(screenClips, [](const TimelineClip& clip) {
        return MediaGalleryRules::isVideoFile(clip.sourceURL);
    });
    if (candidates.empty())
        return std::nullopt;
    QStringList stems;
    if (const auto recorded = recordedName(trace)) {
        if (auto byName = pick(keep(candidates,
                                    [&](const TimelineClip& clip) {
                                        return same(fileName(clip.sourceURL), *recorded);
                                    }),
                               preferredIDs))
            return byName;
        // Catches the same recording under another extension: recorded "demo.mov" fits a clip
        // "demo.mp4".
        const QString recordedStem = stemOf(*recorded);
        if (auto byStem = pick(keep(candidates,
                                    [&](const TimelineClip& clip) {
                                        return same(stemOf(fileName(clip.sourceURL)), recordedStem);
                                    }),
                               preferredIDs))
            return byStem;
        stems.push_back(recordedStem);
    }
    const QString droppedStem = droppedTraceStem(droppedTraceURL);
    if (!stems.contains(droppedStem, Qt::CaseInsensitive))
        stems.push_back(droppedStem);
    const auto stemMatches = [&](const TimelineClip& clip) {
        const QString clipStem = stemOf(fileName(clip.sourceURL));
        return std::any_of(stems.begin(), stems.end(),
                           [&](const QString& stem) { return same(clipStem, stem); });
    };
    if (auto byStems = pick(keep(candidates, stemMatches), preferredIDs))
        return byStems;
    // Duplicate numbers are dropped on both sides here, so a trace stem "demo 2" fits a clip
    // "demo-3.mp4": both give "demo".
    return pick(keep(candidates,
                     [&](const TimelineClip& clip) {
                         const QString clipBase =
                             duplicateSafeStemBase(stemOf(fileName(clip.sourceURL)));
                         return stemMatches(clip) ||
                                std::any_of(stems.begin(), stems.end(), [&](const QString& stem) {
                                    return same(clipBase, duplicateSafeStemBase(stem));
                                });
                     }),
                preferredIDs);
}

} // namespace MouseTraceMatching

// Five keyframes report 4 zooms; the lower bound keeps an empty list at 0 rather than -1.
QString mouseTraceImportMessage(int keyframeCount)
{
    return QStringLiteral("Imported mouse trace: %1 focus zooms.")
        .arg(std::max(keyframeCount - 1, 0));
}

} // namespace frambolt
