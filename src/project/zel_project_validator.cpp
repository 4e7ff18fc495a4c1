/*
 * Checks a project record and reports the first failure as an error value. validate() tests the
 * document's own fields first, then, if there is a timeline, its set of tracks and finally the
 * clips in them. The static factories fill the fields that belong to their case, and description()
 * picks its sentence by case and reads those same fields, so a new case needs an enumerator, a
 * factory and a branch there.
 */
#include "project/zel_project_validator.h"

#include "project/file_system.h"

#include <cmath>
#include <map>

namespace frambolt {

namespace {

using Error = ZelProjectValidationError;

QString displayPath(const QUrl& url)
{
    return url.path(QUrl::FullyDecoded);
}

// Shared by the three clip factories. Fields foreign to the case keep their defaults, so errors
// built from equal arguments compare equal.
Error clipError(Error::Case errorCase, TimelineTrackKind kind, QString clipName)
{
    Error e;
    e.errorCase = errorCase;
    e.track = kind;
    e.clipName = std::move(clipName);
    return e;
}

// Counts the tracks per kind, then looks for gaps before duplicates. With two tracks of one kind
// and none of another, the missing kind is reported.
std::optional<Error> firstTrackError(const TimelineProject& timeline)
{
    std::map<TimelineTrackKind, int> counts;
    for (const TimelineTrack& track : timeline.tracks)
        ++counts[track.kind];
    for (TimelineTrackKind kind : allTimelineTrackKinds) {
        if (!counts.contains(kind))
            return Error::missingTrack(kind);
    }
    // The loop above has returned unless each listed kind has a count of at least 1, so a count
    // not above 1 here means exactly one track.
    for (TimelineTrackKind kind : allTimelineTrackKinds) {
        if (counts[kind] > 1)
            return Error::duplicateTrack(kind);
    }
    return std::nullopt;
}

std::optional<Error> firstClipError(const TimelineProject& timeline)
{
    // A clip passes all three tests before the next is looked at, so a clip with both a bad start
    // and a bad duration is reported for its start.
    for (const TimelineTrack& track : timeline.tracks) {
        for (const TimelineClip& clip : track.clips) {
            // Comparisons are false for NaN, so NaN fails each test; −0 passes "≥ 0".
            if (!(std::isfinite(clip.startTime) && clip.startTime >= 0))
                return Error::invalidClipStart(track.kind, clip.name);
            // Unlike the start and the offset, a duration of 0 fails. isfinite is needed as well,
            // since infinity is greater than 0.
            if (!(std::isfinite(clip.duration) && clip.duration > 0))
                return Error::invalidClipDuration(track.kind, clip.name);
            if (!(std::isfinite(clip.sourceStartOffset) && clip.sourceStartOffset >= 0))
                return Error::invalidClipSourceOffset(track.kind, clip.name);
        }
    }
    return std::nullopt;
}

} // namespace

Error Error::unsupportedVersion(std::int64_t version)
{
    Error e;
    e.errorCase = Case::unsupportedVersion;
    e.version = version;
    return e;
}

Error Error::sourceURLMismatch(QUrl expected, QUrl actual)
{
    Error e;
    e.errorCase = Case::sourceURLMismatch;
    e.expectedURL = std::move(expected);
    e.actualURL = std::move(actual);
    return e;
}

Error Error::mediaTypeMismatch(EditorMediaType expected, EditorMediaType actual)
{
    Error e;
    e.errorCase = Case::mediaTypeMismatch;
    e.expectedMediaType = expected;
    e.actualMediaType = actual;
    return e;
}

Error Error::missingTrack(TimelineTrackKind kind)
{
    Error e;
    e.errorCase = Case::missingTrack;
    e.track = kind;
    return e;
}

Error Error::duplicateTrack(TimelineTrackKind kind)
{
    Error e;
    e.errorCase = Case::duplicateTrack;
    e.track = kind;
    return e;
}

Error Error::invalidClipStart(TimelineTrackKind kind, QString clipName)
{
    return clipError(Case::invalidClipStart, kind, std::move(clipName));
}

Error Error::invalidClipDuration(TimelineTrackKind kind, QString clipName)
{
    return clipError(Case::invalidClipDuration, kind, std::move(clipName));
}

Error Error::invalidClipSourceOffset(TimelineTrackKind kind, QString clipName)
{
    return clipError(Case::invalidClipSourceOffset, kind, std::move(clipName));
}

Error Error::invalidTimelineDuration()
{
    Error e;
    e.errorCase = Case::invalidTimelineDuration;
    return e;
}

QString Error::description() const
{
    // The three texts go to one arg() call, which replaces all the markers in a single pass. With
    // chained calls, a clip named "%1" could have its own name taken for a marker.
    const auto clipSentence = [this](const char* field) {
        return QStringLiteral("Invalid %1 in %2 clip '%3'.")
            .arg(QLatin1String(field), rawValue(track), clipName);
    };
    switch (errorCase) {
    case Case::unsupportedVersion:
        return QStringLiteral("Unsupported project version: %1.").arg(version);
    case Case::sourceURLMismatch:
        // One arg() call here too, since a decoded path may itself contain text such as "%2".
        return QStringLiteral("sourceURL mismatch. Expected %1, got %2.")
            .arg(displayPath(expectedURL), displayPath(actualURL));
    case Case::mediaTypeMismatch:
        return QStringLiteral("mediaType mismatch. Expected %1, got %2.")
            .arg(rawValue(expectedMediaType), rawValue(actualMediaType));
    case Case::missingTrack:
        return QStringLiteral("Missing required track: %1.").arg(rawValue(track));
    case Case::duplicateTrack:
        return QStringLiteral("Duplicate track found: %1.").arg(rawValue(track));
    case Case::invalidClipStart: return clipSentence("startTime");
    case Case::invalidClipDuration: return clipSentence("duration");
    case Case::invalidClipSourceOffset: return clipSentence("sourceStartOffset");
    case Case::invalidTimelineDuration:
        return QStringLiteral("timelineDuration must be a finite value greater than 0.");
    }
    return {};
}

std::expected<void, ZelProjectValidationError>
ZelProjectValidator::validate(const ZelProjectFile& project,
                              const std::optional<QUrl>& expectedSourceURL,
                              std::optional<EditorMediaType> expectedMediaType)
{
    // There is no upper limit: 0 fails, while 4 passes although it is above
    // kCurrentZelProjectVersion.
    if (project.version < 1)
        return std::unexpected(Error::unsupportedVersion(project.version));
    // The negated form also rejects NaN, for which the comparison is false.
    if (!(std::isfinite(project.timelineDuration) && project.timelineDuration > 0))
        return std::unexpected(Error::invalidTimelineDuration());
    // Both sides are standardized, so /a/./b.mov and /a/b.mov count as the same file. The error
    // gets the URLs before that step.
    if (expectedSourceURL && FileSystem::standardizedFileURL(*expectedSourceURL) !=
                                 FileSystem::standardizedFileURL(project.sourceURL))
        return std::unexpected(Error::sourceURLMismatch(*expectedSourceURL, project.sourceURL));
    if (expectedMediaType && *expectedMediaType != project.mediaType)
        return std::unexpected(Error::mediaTypeMismatch(*expectedMediaType, project.mediaType));
    // A project without a timeline is valid; the remaining tests dereference it and must stay
    // below this return.
    if (!project.timeline)
        return {};
    // Tracks come before clips, so a bad clip inside a duplicated track is reported as the
    // duplicate track.
    if (auto error = firstTrackError(*project.timeline))
        return std::unexpected(*error);
    if (auto error = firstClipError(*project.timeline))
        return std::unexpected(*error);
    return {};
}

} // namespace frambolt
