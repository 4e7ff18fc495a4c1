/*
 * Reads and edits the volume and mute switch of one clip in a timeline value. Reads and edits both
 * find their clip through levelClip, which searches the first track of the matching kind. An edit
 * leaves the timeline it is given alone: it changes a copy and returns that, or returns nothing
 * when the request has no effect, so a caller can tell an edit from a no-op. Screen and camera
 * edits also reach the clips on the first audio track that link to the edited clip.
 */
#include "editor/model/audio/clip_audio_levels.h"

#include "project/timeline_queries.h"

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

TimelineTrackKind levelTrackKind(AudioLevelClipKind kind)
{
    switch (kind) {
    case AudioLevelClipKind::screen: return TimelineTrackKind::screen;
    case AudioLevelClipKind::camera: return TimelineTrackKind::camera;
    case AudioLevelClipKind::standaloneAudio: return TimelineTrackKind::audio;
    }
    return TimelineTrackKind::screen;
}

// The clip a command acts on, inside `timeline` (which the caller may change).
TimelineClip* levelClip(TimelineProject& timeline, AudioLevelClipKind kind, const QUuid& id)
{
    TimelineTrack* track = firstTrack(timeline, levelTrackKind(kind));
    if (!track)
        return nullptr;
    const auto it = std::ranges::find(track->clips, id, &TimelineClip::id);
    if (it == track->clips.end())
        return nullptr;
    // A linked audio clip follows its owner, so as standalone audio it counts as not found: reads
    // give their defaults and edits return nothing.
    if (kind == AudioLevelClipKind::standaloneAudio && it->linkedClipID)
        return nullptr;
    return &*it;
}

// Shares the search above, which writes nothing, and hands the result back as const.
const TimelineClip* levelClip(const TimelineProject& timeline, AudioLevelClipKind kind,
                              const QUuid& id)
{
    return levelClip(const_cast<TimelineProject&>(timeline), kind, id);
}

bool volumesDiffer(double a, double b)
{
    return std::abs(a - b) > kAudioVolumeTolerance;
}

} // namespace

double clampedAudioVolume(double volume)
{
    // NaN is tested first because its comparisons are all false, so std::clamp would let it
    // through.
    return std::isnan(volume) ? 0.0 : std::clamp(volume, 0.0, 1.0);
}

QString formattedAudioVolume(double volume)
{
    // 0.125 becomes 12.5 and then 13. Clamping first keeps the conversion to int within 0 to 100.
    const double percent = std::round(clampedAudioVolume(volume) * 100.0);
    return QStringLiteral("%1%").arg(static_cast<int>(percent));
}

double clipAudioVolume(const TimelineProject& timeline, AudioLevelClipKind kind, const QUuid& id)
{
    const TimelineClip* clip = levelClip(timeline, kind, id);
    return clip ? clip->audioVolume : 1.0;
}

bool clipIsMuted(const TimelineProject& timeline, AudioLevelClipKind kind, const QUuid& id)
{
    const TimelineClip* clip = levelClip(timeline, kind, id);
    return clip && clip->isMuted;
}

std::optional<TimelineProject> timelineWithClipVolume(const TimelineProject& timeline,
                                                      AudioLevelClipKind kind, const QUuid& id,
                                                      double volume)
{
    const double level = clampedAudioVolume(volume);
    TimelineProject changed = timeline;
    TimelineClip* clip = levelClip(changed, kind, id);
    if (!clip)
        return std::nullopt;
    // Must be compared before the write below, which removes the difference.
    bool isChange = volumesDiffer(clip->audioVolume, level);
    clip->audioVolume = level;
    if (kind != AudioLevelClipKind::standaloneAudio)
        if (TimelineTrack* audio = firstTrack(changed, TimelineTrackKind::audio))
            for (TimelineClip& linked : audio->clips)
                if (linked.linkedClipID == id) {
                    // A linked clip at another level is a change in itself: with the owner at 0.5
                    // and a linked clip at 0.8, setting 0.5 still returns a new timeline.
                    isChange = isChange || volumesDiffer(linked.audioVolume, level);
                    linked.audioVolume = level;
                }
    if (!isChange)
        return std::nullopt;
    return changed;
}

std::optional<TimelineProject> timelineWithClipMuted(const TimelineProject& timeline,
                                                     AudioLevelClipKind kind, const QUuid& id,
                                                     bool isMuted)
{
    TimelineProject changed = timeline;
    TimelineClip* clip = levelClip(changed, kind, id);
    if (!clip || clip->isMuted == isMuted)
        return std::nullopt;
    clip->isMuted = isMuted;
    if (kind != AudioLevelClipKind::standaloneAudio)
        if (TimelineTrack* audio = firstTrack(changed, TimelineTrackKind::audio))
            for (TimelineClip& linked : audio->clips)
                if (linked.linkedClipID == id)
                    linked.isMuted = isMuted;
    return changed;
}

} // namespace frambolt
