/*
 * Turns a loosely worded JSON adjustment into centring edits on clip looks. Target clips are
 * settled first, trying explicit IDs, then names, then a time range, then wording about the last
 * sequence. Keywords in the serialised adjustment then decide the axes, and each target's look is
 * copied from the base project, changed and wrapped in an operation. The first failure ends the
 * run with its error, so a partial list is never returned.
 */
#include "editor/model/assistant/layout_adjustment.h"

#include "core/enum_cases.h"
#include "core/json.h"
#include "editor/model/assistant/operation_application.h"
#include "render/editor_options.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

ProjectChatOperationError layoutError(int code)
{
    switch (code) {
    case 19:
        return {19, QStringLiteral("Nimbra returned a layout adjustment, but the project has no "
                                   "timeline to target.")};
    case 20:
        return {20, QStringLiteral("Nimbra returned a layout adjustment, but Frambolt could not "
                                   "infer a concrete center or fit change from it.")};
    // Any code other than 19 and 20 is reported as 21.
    default:
        return {21, QStringLiteral("Nimbra returned a layout adjustment without a usable clipID "
                                   "or clip time range.")};
    }
}

// Serialising the whole adjustment lets keywords be found in keys as well as in values.
// Lowercasing means needles must be written in lower case: the key offsetY is matched by offsety.
QString adjustmentText(const AssistantJson& adjustment)
{
    return compactJsonText(adjustment, true).toLower();
}

// Needles match as plain substrings, not as whole words.
bool containsAny(const QString& text, std::initializer_list<const char*> needles)
{
    return std::any_of(needles.begin(), needles.end(),
                       [&](const char* n) { return text.contains(QLatin1String(n)); });
}

// The first of the keys that is present, whatever its value.
const AssistantJson* firstPresent(const AssistantJson& object,
                                  std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        if (const AssistantJson* value = assistantMember(object, key))
            return value;
    }
    return nullptr;
}

// Name, range and last-sequence lookups see this one track; explicit IDs are not limited to it.
// The pointer refers into the timeline and is null when there is no screen track.
const std::vector<TimelineClip>* firstScreenClips(const TimelineProject& timeline)
{
    for (const auto& track : timeline.tracks) {
        if (track.kind == TimelineTrackKind::screen)
            return &track.clips;
    }
    return nullptr;
}

// The score is the overlap in seconds plus a bonus of up to 1 for how closely both ends agree. For
// a range of 10.2 to 14, a clip from 10 to 14 scores 3.8 + 0.8 = 4.6, while a clip from 0 to 20
// has the same overlap but no bonus and scores 3.8.
double rangeScore(const TimelineClip& clip, const ProjectChatTimeRange& range)
{
    const double clipEnd = clip.startTime + clip.duration;
    const double overlap = std::min(range.end, clipEnd) - std::max(range.start, clip.startTime);
    const double distance = std::abs(clip.startTime - range.start) + std::abs(clipEnd - range.end);
    // A negative overlap counts as zero, so a short clip just beside a short range can still score
    // through the bonus.
    return std::max(overlap, 0.0) + (distance > 1 ? 0.0 : std::max(1 - distance, 0.0));
}

// The clip that fits the range best: scores above 0.01, highest first; near-equal scores go
// to the earlier start; full ties keep track order.
const TimelineClip* bestByRange(const std::vector<const TimelineClip*>& clips,
                                const ProjectChatTimeRange& range)
{
    std::vector<std::pair<const TimelineClip*, double>> scored;
    for (const TimelineClip* clip : clips) {
        const double score = rangeScore(*clip, range);
        if (score > 0.01)
            scored.emplace_back(clip, score);
    }
    std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) {
        if (std::abs(a.second - b.second) > 0.0001)
            return a.second > b.second;
        return a.first->startTime < b.first->startTime;
    });
    return scored.empty() ? nullptr : scored.front().first;
}

// Takes the list by value because it is sorted here. With a range the result can be null even for
// a filled list, when no clip scores high enough.
const TimelineClip* preferredMatch(std::vector<const TimelineClip*> clips,
                                   const std::optional<ProjectChatTimeRange>& range)
{
    if (clips.empty())
        return nullptr;
    if (range)
        return bestByRange(clips, *range);
    std::stable_sort(clips.begin(), clips.end(),
                     [](const auto* a, const auto* b) { return a->startTime < b->startTime; });
    // The sort is ascending and stable, so this is the clip that starts latest, and among equal
    // starts the one that came last in the list.
    return clips.back();
}

// Hints and clip names both pass through here, so case, outer spaces and %20 make no difference
// between them. Other percent escapes are left as they are.
QString nameForm(const QString& text)
{
    return text.trimmed().toLower().replace(QStringLiteral("%20"), QStringLiteral(" "));
}

// A source path of /clips/My.Take.mp4 contributes my.take.mp4, my.take and /clips/my.take.mp4,
// next to the clip's ID and its own name.
QStringList clipNames(const TimelineClip& clip)
{
    const QString file = QFileInfo(clip.sourceURL.path()).fileName();
    QStringList names;
    for (const QString& name : {uuidString(clip.id), clip.name, file,
                                QFileInfo(file).completeBaseName(), clip.sourceURL.path()}) {
        const QString form = nameForm(name);
        // An empty string is contained in every other string, so keeping one would make the clip a
        // loose match for any hint.
        if (!form.isEmpty())
            names.append(form);
    }
    return names;
}

const TimelineClip* namedClipMatch(const AssistantJson& adjustment,
                                   const std::vector<TimelineClip>& clips,
                                   const std::optional<ProjectChatTimeRange>& range)
{
    // Hints are gathered from all these keys, not just the first one present, and a clip needs to
    // match only one of them.
    QStringList hints;
    for (const char* key :
         {"clip", "clipName", "clip_name", "clipFile", "clip_file", "clipFilename", "clip_filename",
          "source", "sourceName", "source_name", "sourceURL", "sourceUrl", "source_url", "media",
          "mediaFile", "media_file", "filename", "fileName", "file_name"}) {
        const AssistantJson* value = assistantMember(adjustment, key);
        if (!value || !value->is_string())
            continue;
        const QString form = nameForm(QString::fromStdString(value->get<std::string>()));
        if (!form.isEmpty())
            hints.append(form);
    }
    if (hints.isEmpty())
        return nullptr;
    std::vector<const TimelineClip*> exact;
    std::vector<const TimelineClip*> loose;
    for (const TimelineClip& clip : clips) {
        if (clip.isHidden)
            continue;
        const QStringList names = clipNames(clip);
        bool isExact = false;
        bool isLoose = false;
        for (const QString& hint : hints) {
            for (const QString& name : names) {
                isExact = isExact || hint == name;
                // Containment counts in both directions: the hint intro finds a clip named intro
                // take, and the hint the intro clip finds one named intro. Exact matches are also
                // loose ones.
                isLoose = isLoose || hint == name || name.contains(hint) || hint.contains(name);
            }
        }
        if (isExact)
            exact.push_back(&clip);
        if (isLoose)
            loose.push_back(&clip);
    }
    // A range can reject every exact match, in which case the wider loose list is tried with the
    // same range.
    if (const TimelineClip* match = preferredMatch(exact, range))
        return match;
    return preferredMatch(loose, range);
}

// None means the keyframe could not be read back, and the caller then keeps the values it has just
// set.
std::optional<ZelZoomKeyframe> boundedKeyframe(const ZelZoomKeyframe& keyframe)
{
    // The bounds a stored keyframe is read with, applied by reading it back.
    try {
        auto read = decodeJsonValue<ZelZoomKeyframe>(toJson(keyframe));
        if (read)
            return *read;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

} // namespace

// Without a centre word there is no intent, whatever else the text says. Naming an axis limits
// centring to it: "center" with an offsetY key gives vertical only. "Center" with "layout" gives
// both axes, and "center" with neither kind of word gives none.
ProjectChatLayoutIntent projectChatHighLevelAdjustmentIntent(const AssistantJson& adjustment)
{
    const QString text = adjustmentText(adjustment);
    if (!containsAny(text, {"center", "centre"}))
        return {};
    const bool vertical = containsAny(text, {"vertical", "offsety", "anchory", "top", "bottom"});
    const bool horizontal =
        containsAny(text, {"horizontal", "offsetx", "anchorx", "left", "right"});
    if (vertical || horizontal)
        return {vertical, horizontal};
    if (containsAny(text, {"layout", "align", "position"}))
        return {true, true};
    return {};
}

// Text ranges are tried before numeric fields, so a readable timeRange string wins over startTime
// and endTime.
std::optional<ProjectChatTimeRange> projectChatTimeRange(const AssistantJson& adjustment)
{
    // Finds two numbers joined by a hyphen, a dash or the word to, anywhere in the string: "12.5 -
    // 18" gives 12.5 and 18, and "-2 to 5" gives -2 and 5.
    static const QRegularExpression pattern(
        QStringLiteral("(-?\\d+(?:\\.\\d+)?)\\s*(?:-|\u2013|\u2014|to)\\s*(-?\\d+(?:\\.\\d+)?)"),
        QRegularExpression::CaseInsensitiveOption);
    for (const char* key : {"clipRange", "clip_range", "timeRange", "time_range", "range",
                            "targetRange", "target_range", "timeline", "timelineRange",
                            "timeline_range", "time", "timecode", "segment"}) {
        const AssistantJson* value = assistantMember(adjustment, key);
        if (!value || !value->is_string())
            continue;
        const auto match = pattern.match(QString::fromStdString(value->get<std::string>()));
        if (!match.hasMatch())
            continue;
        bool okStart = false;
        bool okEnd = false;
        const double start = match.captured(1).toDouble(&okStart);
        const double end = match.captured(2).toDouble(&okEnd);
        // A reversed or zero-length pair is not swapped or repaired; the loop moves on to the next
        // key.
        if (okStart && okEnd && std::isfinite(start) && std::isfinite(end) && end > start)
            return ProjectChatTimeRange{start, end};
    }
    // The key is chosen by presence alone, so a startTime that cannot be read as a number is not
    // replaced by startSeconds.
    const auto start =
        assistantDoubleValue(firstPresent(adjustment, {"startTime", "startSeconds", "start"}));
    const auto end =
        assistantDoubleValue(firstPresent(adjustment, {"endTime", "endSeconds", "end"}));
    if (start && end && *start < *end)
        return ProjectChatTimeRange{*start, *end};
    // Used when start and end gave no valid range: a start of 4 and a duration of 2.5 give 4 to
    // 6.5.
    const auto duration = assistantDoubleValue(assistantMember(adjustment, "duration"));
    if (start && duration && *duration > 0)
        return ProjectChatTimeRange{*start, *start + *duration};
    return std::nullopt;
}

bool projectChatHighLevelAdjustmentTargetsLastSequence(const AssistantJson& adjustment)
{
    const QString text = adjustmentText(adjustment);
    if (containsAny(text, {"last_sequence", "last sequence", "final_sequence", "final sequence"}))
        return true;
    for (const char* key : {"target_sequence", "targetsequence", "sequence", "target"}) {
        // Finds a string value that begins with last, as in "target":"last clip". This depends on
        // the serialised text having no space after the colon, and on the keys being listed in
        // lower case.
        if (text.contains(QStringLiteral("\"%1\":\"last").arg(QLatin1String(key))))
            return true;
    }
    return false;
}

std::expected<std::vector<QUuid>, ProjectChatOperationError>
projectChatTargetClipIDs(const AssistantJson& adjustment, const TimelineProject& timeline)
{
    // The ID is taken without a timeline check; projectChatBaseEditorState rejects an unknown one
    // later. A value that is not a usable ID lets the search continue below.
    if (const AssistantJson* single =
            firstPresent(adjustment, {"clipID", "clipId", "targetClipID", "targetClipId"})) {
        if (const auto id = assistantUuidValue(single))
            return std::vector<QUuid>{*id};
    }
    for (const char* key : {"clipIDs", "clipIds"}) {
        const AssistantJson* list = assistantMember(adjustment, key);
        if (!list || !list->is_array())
            continue;
        // Unreadable items are skipped, order is kept, and a repeated ID stays repeated, giving
        // one operation for each occurrence.
        std::vector<QUuid> ids;
        for (const auto& item : *list) {
            if (const auto id = assistantUuidValue(&item))
                ids.push_back(*id);
        }
        if (!ids.empty())
            return ids;
        // The first key that holds an array settles the matter: if it yields no usable ID, the
        // other spelling is not tried.
        break;
    }
    // Static, so the reference below has an empty list to bind to when there is no screen track.
    static const std::vector<TimelineClip> noClips;
    const std::vector<TimelineClip>* screen = firstScreenClips(timeline);
    const std::vector<TimelineClip>& clips = screen ? *screen : noClips;
    const auto range = projectChatTimeRange(adjustment);
    if (const TimelineClip* named = namedClipMatch(adjustment, clips, range))
        return std::vector<QUuid>{named->id};
    if (range) {
        std::vector<const TimelineClip*> all;
        for (const auto& clip : clips)
            all.push_back(&clip);
        // A range that fits no clip well enough is not an error yet, since the last-sequence
        // wording may still name a target.
        if (const TimelineClip* best = bestByRange(all, *range))
            return std::vector<QUuid>{best->id};
    }
    if (projectChatHighLevelAdjustmentTargetsLastSequence(adjustment)) {
        std::vector<const TimelineClip*> visible;
        for (const auto& clip : clips) {
            if (!clip.isHidden)
                visible.push_back(&clip);
        }
        if (const TimelineClip* last = preferredMatch(visible, std::nullopt))
            return std::vector<QUuid>{last->id};
    }
    return std::unexpected(layoutError(21));
}

// Cells are numbered row by row, five to a row, which makes 12 the centre. Cell 3 is row 0, column
// 3: centring vertically gives 2 * 5 + 3 = 13, and centring both ways gives 12, returned as none.
std::optional<QString>
projectChatCenteredMainMediaPositionRawValue(const std::optional<QString>& rawValue,
                                             bool centerVertical, bool centerHorizontal)
{
    const auto& cells = EnumRawValues<PositionGridPlacement>::values;
    // An absent or unrecognised value is treated as the centre cell, so it comes out as none
    // whichever axes are asked for.
    std::size_t index = 12;
    if (rawValue) {
        const QByteArray raw = rawValue->toUtf8();
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (cells[i] == std::string_view(raw.constData(), std::size_t(raw.size())))
                index = i;
        }
    }
    std::size_t row = index / 5;
    std::size_t column = index % 5;
    if (centerVertical)
        row = 2;
    if (centerHorizontal)
        column = 2;
    const std::size_t centred = row * 5 + column;
    if (centred == 12)
        return std::nullopt;
    return QString::fromUtf8(cells[centred].data(), qsizetype(cells[centred].size()));
}

std::expected<std::vector<ProjectChatOperation>, ProjectChatOperationError>
projectChatRepairedHighLevelAdjustmentOperations(const AssistantJson& adjustment,
                                                 const ZelProjectFile& baseProject)
{
    if (!baseProject.timeline)
        return std::unexpected(layoutError(19));
    auto targets = projectChatTargetClipIDs(adjustment, *baseProject.timeline);
    if (!targets)
        return std::unexpected(targets.error());
    const ProjectChatLayoutIntent intent = projectChatHighLevelAdjustmentIntent(adjustment);
    if (!intent.centerVertical && !intent.centerHorizontal)
        return std::unexpected(layoutError(20));

    std::vector<ProjectChatOperation> operations;
    for (const QUuid& id : *targets) {
        // This is a copy, so the base project stays untouched and each target starts from its look
        // there.
        auto state = projectChatBaseEditorState(id, baseProject);
        if (!state)
            return std::unexpected(state.error());
        state->mediaContainerPositionRawValue = projectChatCenteredMainMediaPositionRawValue(
            state->mediaContainerPositionRawValue, intent.centerVertical, intent.centerHorizontal);
        state->mediaContentPositionRawValue = projectChatCenteredMainMediaPositionRawValue(
            state->mediaContentPositionRawValue, intent.centerVertical, intent.centerHorizontal);
        // Only the requested axis is reset, so a horizontal request leaves the vertical anchor and
        // offset as they were.
        if (intent.centerVertical) {
            state->mediaZoomAnchorY = 0.5;
            state->mediaZoomOffsetY = 0;
        }
        if (intent.centerHorizontal) {
            state->mediaZoomAnchorX = 0.5;
            state->mediaZoomOffsetX = 0;
        }
        // Each keyframe has its own anchor and offset, so the same axes are reset here too;
        // otherwise they would keep their old values.
        for (ZelZoomKeyframe& keyframe : state->mediaZoomKeyframes) {
            if (intent.centerVertical) {
                keyframe.anchorY = 0.5;
                keyframe.offsetY = 0;
            }
            if (intent.centerHorizontal) {
                keyframe.anchorX = 0.5;
                keyframe.offsetX = 0;
            }
            if (auto bounded = boundedKeyframe(keyframe))
                keyframe = *bounded;
        }
        operations.push_back(ProjectChatOperation::replaceClipEditorState(id, std::move(*state)));
    }
    return operations;
}

} // namespace frambolt
