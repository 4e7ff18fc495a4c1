/*
 * Reads and writes a timeline as JSON, hashes its parts, and maps time within a clip to the time
 * its zooms refer to. Project, track and clip nest, and the JSON functions follow that nesting,
 * each level handing its members to the next. Several clip numbers are brought into range while
 * reading; the writers put the values as they stand in memory.
 */
#include "project/timeline_model.h"

#include "core/enum_cases.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace frambolt {

double clampedPlaybackRate(double rate)
{
    // NaN needs its own answer because std::clamp compares, and each comparison with NaN is false,
    // so NaN would come back unchanged. The literals equal kMinPlaybackRate and kMaxPlaybackRate
    // below, so a new limit has to be set in both places.
    return std::isnan(rate) ? 0.5 : std::clamp(rate, 0.5, 8.0);
}

namespace {

// Used in both directions, for writing a kind and for recognising it again. These texts stand in
// stored documents: after changing one, tracks saved under the old text no longer read.
constexpr EnumTextTable<TimelineTrackKind, 5> kKindNames{{
    {TimelineTrackKind::screen, "screen"},
    {TimelineTrackKind::camera, "camera"},
    {TimelineTrackKind::audio, "audio"},
    {TimelineTrackKind::overlay, "overlay"},
    {TimelineTrackKind::caption, "caption"},
}};

constexpr double kMinPlaybackRate = 0.5;
constexpr double kMaxPlaybackRate = 8.0;
constexpr double kMinZoomReferenceDuration = 0.05;

// Order-dependent combination of hashes.
class Hasher {
public:
    template <class T>
    Hasher& add(const T& value)
    {
        m_seed = qHashMulti(m_seed, value);
        return *this;
    }
    template <class T>
    Hasher& add(const std::optional<T>& value)
    {
        // Presence goes in before the value, so that neighbouring optionals stay distinct: (none,
        // 5) adds false, true, 5, while (5, none) adds true, 5, false.
        add(value.has_value());
        if (value)
            add(*value);
        return *this;
    }
    Hasher& addSize(std::size_t value)
    {
        m_seed = qHashMulti(m_seed, value);
        return *this;
    }
    std::size_t result() const { return m_seed; }

private:
    std::size_t m_seed = 0;
};

} // namespace

QString rawValue(TimelineTrackKind kind)
{
    return enumText(kKindNames, kind);
}

std::optional<TimelineTrackKind> timelineTrackKindFromRawValue(const QString& raw)
{
    return enumFromText(kKindNames, raw);
}

double TimelineClip::zoomReferenceTime(double secondsIntoClip) const
{
    // The length is an end position counted from 0, not from the start offset. With length 10,
    // offset 2 and rate 2, 3 seconds into the clip gives 2 + 3 * 2 = 8, and 5 seconds gives 12,
    // which is cut to 10.
    const double length =
        std::max(kMinZoomReferenceDuration, zoomReferenceDuration.value_or(duration));
    // Because length is at least kMinZoomReferenceDuration, the upper bound cannot fall below 0,
    // which std::clamp requires.
    const double start =
        std::clamp(zoomReferenceStartOffset.value_or(0.0), 0.0, length - kMinZoomReferenceDuration);
    const double rate = std::clamp(zoomPlaybackRate, kMinPlaybackRate, kMaxPlaybackRate);
    return std::min(start + std::max(secondsIntoClip, 0.0) * rate, length);
}

TimelineProject TimelineProject::empty(const QString& name)
{
    TimelineProject project;
    project.id = QUuid::createUuid();
    project.name = name;
    for (TimelineTrackKind kind : allTimelineTrackKinds)
        project.tracks.push_back({QUuid::createUuid(), kind, {}});
    return project;
}

void TimelineProject::append(const TimelineClip& clip, TimelineTrackKind kind)
{
    // Only the first track of the kind takes the clip. Without such a track the project stays
    // unchanged, and the caller is not told.
    auto track = std::ranges::find(tracks, kind, &TimelineTrack::kind);
    if (track != tracks.end())
        track->clips.push_back(clip);
}

std::size_t hashValue(const TimelineClipAudioProcessingMetadata& value)
{
    return Hasher()
        .add(value.processorRawValue)
        .add(value.originalSourceURL)
        .add(value.processedAt)
        .result();
}

// editorState is not part of the hash, so clips that differ only there hash alike; equal hashes do
// not prove equal clips.
std::size_t hashValue(const TimelineClip& value)
{
    Hasher h;
    h.add(value.id).add(value.name).add(value.sourceURL);
    h.add(value.startTime).add(value.duration).add(value.sourceStartOffset);
    h.add(value.zoomPlaybackRate).add(value.appliedAudioSourceURL);
    h.add(value.appliedAudioSourceStartOffset).add(value.linkedClipID);
    h.add(value.zoomReferenceStartOffset).add(value.zoomReferenceDuration);
    h.add(value.audioVolume).add(value.isMuted).add(value.isHidden);
    // The metadata is hashed by its own function, so its presence is added by hand here, as add
    // does for other optionals.
    h.add(value.audioProcessingMetadata.has_value());
    if (value.audioProcessingMetadata)
        h.addSize(hashValue(*value.audioProcessingMetadata));
    return h.result();
}

std::size_t hashValue(const TimelineTrack& value)
{
    Hasher h;
    // Clips are folded in sequence, so the same clips in another order generally give another
    // hash.
    h.add(value.id).add(rawValue(value.kind));
    for (const TimelineClip& clip : value.clips)
        h.addSize(hashValue(clip));
    return h.result();
}

void readJson(const JsonObjectReader& in, TimelineClipAudioProcessingMetadata& out)
{
    out.processorRawValue = in.required<QString>("processorRawValue");
    out.originalSourceURL = in.optional<QUrl>("originalSourceURL");
    out.processedAt = in.optional<QDateTime>("processedAt");
}

// Writers put their members in key order, the order of the stored text, so the text writer
// never has to rearrange them.
void writeJson(JsonObjectWriter& out, const TimelineClipAudioProcessingMetadata& in)
{
    out.putIfPresent("originalSourceURL", in.originalSourceURL);
    out.putIfPresent("processedAt", in.processedAt);
    out.put("processorRawValue", in.processorRawValue);
}

void readJson(const JsonObjectReader& in, TimelineClip& out)
{
    out.id = in.required<QUuid>("id");
    out.name = in.required<QString>("name");
    out.sourceURL = in.required<QUrl>("sourceURL");
    // Start and duration are kept as stored; the project validator judges them.
    out.startTime = in.required<double>("startTime");
    out.duration = in.required<double>("duration");
    out.sourceStartOffset = std::max(0.0, in.valueOr<double>("sourceStartOffset", 0.0));
    // A missing rate becomes 1.0; a stored 10 becomes 8 and a stored 0.1 becomes 0.5.
    out.zoomPlaybackRate =
        std::clamp(in.valueOr<double>("zoomPlaybackRate", 1.0), kMinPlaybackRate, kMaxPlaybackRate);
    out.appliedAudioSourceURL = in.optional<QUrl>("appliedAudioSourceURL");
    out.linkedClipID = in.optional<QUuid>("linkedClipID");
    // A missing offset is not turned into 0: the field keeps what it held, so in a new clip absent
    // stays distinct from zero. The two zoom reference fields below work the same way.
    if (auto offset = in.optional<double>("appliedAudioSourceStartOffset"))
        out.appliedAudioSourceStartOffset = std::max(0.0, *offset);
    if (auto offset = in.optional<double>("zoomReferenceStartOffset"))
        out.zoomReferenceStartOffset = std::max(0.0, *offset);
    // The same floor as in zoomReferenceTime: a stored 0.01 becomes 0.05.
    if (auto length = in.optional<double>("zoomReferenceDuration"))
        out.zoomReferenceDuration = std::max(kMinZoomReferenceDuration, *length);
    out.audioVolume = std::clamp(in.valueOr<double>("audioVolume", 1.0), 0.0, 1.0);
    out.isMuted = in.valueOr<bool>("isMuted", false);
    out.isHidden = in.valueOr<bool>("isHidden", false);
    out.editorState = in.optional<ZelEditorState>("editorState");
    out.audioProcessingMetadata =
        in.optional<TimelineClipAudioProcessingMetadata>("audioProcessingMetadata");
}

void writeJson(JsonObjectWriter& out, const TimelineClip& in)
{
    // No range is applied here, so an audioVolume of 1.5 set in memory is written as 1.5 and comes
    // back as 1.0 when read.
    out.putIfPresent("appliedAudioSourceStartOffset", in.appliedAudioSourceStartOffset);
    out.putIfPresent("appliedAudioSourceURL", in.appliedAudioSourceURL);
    out.putIfPresent("audioProcessingMetadata", in.audioProcessingMetadata);
    out.put("audioVolume", in.audioVolume);
    out.put("duration", in.duration);
    out.putSharedIfPresent("editorState", in.editorState.sharedValue());
    out.put("id", in.id);
    out.put("isHidden", in.isHidden);
    out.put("isMuted", in.isMuted);
    out.putIfPresent("linkedClipID", in.linkedClipID);
    out.put("name", in.name);
    out.put("sourceStartOffset", in.sourceStartOffset);
    out.put("sourceURL", in.sourceURL);
    out.put("startTime", in.startTime);
    out.put("zoomPlaybackRate", in.zoomPlaybackRate);
    out.putIfPresent("zoomReferenceDuration", in.zoomReferenceDuration);
    out.putIfPresent("zoomReferenceStartOffset", in.zoomReferenceStartOffset);
}

void readJson(const JsonObjectReader& in, TimelineTrack& out)
{
    out.id = in.required<QUuid>("id");
    const auto kind = timelineTrackKindFromRawValue(in.required<QString>("kind"));
    // An unknown kind is not skipped or replaced by a default; the exception leaves this reader
    // before the clips are read.
    if (!kind)
        throw JsonDecodeError("kind: unknown value");
    out.kind = *kind;
    out.clips = in.required<std::vector<TimelineClip>>("clips");
}

void writeJson(JsonObjectWriter& out, const TimelineTrack& in)
{
    out.put("clips", in.clips);
    out.put("id", in.id);
    // Stored as text, so reordering the enumerators does not change the meaning of saved
    // documents.
    out.put("kind", rawValue(in.kind));
}

void readJson(const JsonObjectReader& in, TimelineProject& out)
{
    out.id = in.required<QUuid>("id");
    out.name = in.required<QString>("name");
    // Tracks are taken as stored: a kind may be absent or occur twice, unlike in a project made by
    // empty.
    out.tracks = in.required<std::vector<TimelineTrack>>("tracks");
}

void writeJson(JsonObjectWriter& out, const TimelineProject& in)
{
    out.put("id", in.id);
    out.put("name", in.name);
    out.put("tracks", in.tracks);
}

} // namespace frambolt
