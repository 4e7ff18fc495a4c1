/*
 * Captures a timeline as immutable clip parts held by shared pointers, and rebuilds, counts or
 * compares timelines from them. Each clip is split into its plain fields and its look, so an edit
 * to one part leaves the other shared with the base snapshot. One list of fields drives the
 * capturing, comparing and restoring, which keeps the three in agreement.
 */
#include "editor/model/shared_timeline_snapshot.h"

#include <QHash>

#include <algorithm>
#include <tuple>

namespace frambolt {

namespace {

// Every field but the look, as references (assignable for a non-const clip). Keep in step
// with TimelineClip.
template <class Clip>
auto fieldsOf(Clip& c)
{
    // The tie holds references, so the same list serves for comparing and for assigning. A field
    // missing here would be ignored by comparisons, dropped on capture and come back from
    // timeline() with its default value.
    return std::tie(c.id, c.name, c.sourceURL, c.startTime, c.duration, c.sourceStartOffset,
                    c.zoomPlaybackRate, c.appliedAudioSourceURL, c.appliedAudioSourceStartOffset,
                    c.linkedClipID, c.zoomReferenceStartOffset, c.zoomReferenceDuration,
                    c.audioVolume, c.isMuted, c.isHidden, c.audioProcessingMetadata);
}

std::shared_ptr<const TimelineClip> fieldsWithoutLook(const TimelineClip& clip)
{
    // Filling a default clip, not copying the whole one, leaves editorState empty and avoids a
    // deep copy of the look.
    TimelineClip copy;
    fieldsOf(copy) = fieldsOf(clip);
    return std::make_shared<const TimelineClip>(std::move(copy));
}

bool sameLook(const std::shared_ptr<const ZelEditorState>& a,
              const std::shared_ptr<const ZelEditorState>& b)
{
    // One shared pointer settles it without reading the look and also covers two absent looks; an
    // absent and a present look differ.
    return a == b || (a && b && *a == *b);
}

} // namespace

SharedTimelineSnapshot SharedTimelineSnapshot::capture(const TimelineProject& timeline,
                                                       const SharedTimelineSnapshot* base)
{
    // Keyed by clip ID across all tracks, so a clip moved to another track is still found. The raw
    // pointers lead into base's own vectors, so base must stay unchanged during the call. If an ID
    // occurs twice in base, the later clip replaces the earlier.
    QHash<QUuid, const Clip*> reusable;
    if (base) {
        for (const Track& track : base->m_tracks) {
            for (const Clip& clip : track.clips)
                reusable.insert(clip.fields->id, &clip);
        }
    }
    SharedTimelineSnapshot snapshot;
    snapshot.m_id = timeline.id;
    snapshot.m_name = timeline.name;
    snapshot.m_tracks.reserve(timeline.tracks.size());
    for (const TimelineTrack& track : timeline.tracks) {
        Track shared{track.id, track.kind, {}};
        shared.clips.reserve(track.clips.size());
        for (const TimelineClip& clip : track.clips) {
            // Null for an ID that base does not hold, in which case both parts are made anew.
            const Clip* previous = reusable.value(clip.id);
            Clip entry;
            // Fields and look are decided separately: moving a clip's start makes a new fields
            // object, while an unchanged look keeps its pointer.
            entry.fields = previous && fieldsOf(*previous->fields) == fieldsOf(clip)
                               ? previous->fields
                               : fieldsWithoutLook(clip);
            if (clip.editorState) {
                entry.editorState =
                    previous && previous->editorState && *previous->editorState == *clip.editorState
                        ? previous->editorState
                        : std::make_shared<const ZelEditorState>(*clip.editorState);
            }
            shared.clips.push_back(std::move(entry));
        }
        snapshot.m_tracks.push_back(std::move(shared));
    }
    return snapshot;
}

TimelineProject SharedTimelineSnapshot::timeline() const
{
    TimelineProject timeline;
    timeline.id = m_id;
    timeline.name = m_name;
    timeline.tracks.reserve(m_tracks.size());
    for (const Track& track : m_tracks) {
        TimelineTrack copy{track.id, track.kind, {}};
        copy.clips.reserve(track.clips.size());
        for (const Clip& clip : track.clips) {
            TimelineClip restored;
            fieldsOf(restored) = fieldsOf(*clip.fields);
            // A null look pointer stands for a clip without a look and leaves the restored one
            // empty.
            if (clip.editorState)
                restored.editorState = *clip.editorState;
            copy.clips.push_back(std::move(restored));
        }
        timeline.tracks.push_back(std::move(copy));
    }
    return timeline;
}

std::size_t SharedTimelineSnapshot::sharedClipCount(const SharedTimelineSnapshot& other) const
{
    std::vector<std::pair<const void*, const void*>> mine;
    for (const Track& track : m_tracks) {
        for (const Clip& clip : track.clips)
            mine.emplace_back(clip.fields.get(), clip.editorState.get());
    }
    // binary_search below needs this order. Pairs compare by address, so equal but separate
    // objects do not match, while two clips without a look match once they share their fields.
    std::ranges::sort(mine);
    std::size_t count = 0;
    for (const Track& track : other.m_tracks) {
        for (const Clip& clip : track.clips) {
            const std::pair<const void*, const void*> key{clip.fields.get(),
                                                          clip.editorState.get()};
            count += std::ranges::binary_search(mine, key) ? 1 : 0;
        }
    }
    return count;
}

bool SharedTimelineSnapshot::operator==(const SharedTimelineSnapshot& other) const
{
    if (m_id != other.m_id || m_name != other.m_name || m_tracks.size() != other.m_tracks.size())
        return false;
    for (std::size_t t = 0; t < m_tracks.size(); ++t) {
        const Track& a = m_tracks[t];
        const Track& b = other.m_tracks[t];
        if (a.id != b.id || a.kind != b.kind || a.clips.size() != b.clips.size())
            return false;
        for (std::size_t c = 0; c < a.clips.size(); ++c) {
            const Clip& x = a.clips[c];
            const Clip& y = b.clips[c];
            // Shared objects skip the comparison by value, so comparing a snapshot with its base
            // reads mainly what changed.
            if (x.fields != y.fields && fieldsOf(*x.fields) != fieldsOf(*y.fields))
                return false;
            if (!sameLook(x.editorState, y.editorState))
                return false;
        }
    }
    return true;
}

} // namespace frambolt
