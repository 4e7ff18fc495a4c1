/*
 * Turns a timeline item into the bars of its waveform in three steps. The lookups index a
 * project's clips by ID, the item's selection target picks the one clip whose file and range are
 * heard, and the cached levels of that whole file are reduced to bars for the part the clip plays.
 * Nothing is kept between calls. An item without sound gives no clip, and a narrow item gives a
 * count of zero, which the reduction answers with an empty list.
 */
#include "editor/model/timeline/timeline_waveforms.h"

#include "editor/model/timeline/editor_timeline.h"
#include "editor/model/timeline/timeline_clip_lists.h"
#include "project/timeline_queries.h"

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

// In seconds. As the floor of both the source length and the played span, it keeps the division by
// the length away from zero and the offset's upper limit from going negative.
constexpr double kShortestWaveformSpan = 0.05;

// The pointer leads into the map and lasts only as long as its entry. Null means the item's clip
// is not in the lookups.
const TimelineClip* find(const std::map<QUuid, TimelineClip>& lookup, const QUuid& id)
{
    const auto found = lookup.find(id);
    return found == lookup.end() ? nullptr : &found->second;
}

bool isSilenced(const TimelineClip& clip)
{
    return clip.isMuted || clip.isHidden;
}

} // namespace

TimelineWaveformLookups timelineWaveformLookups(const TimelineProject& timeline)
{
    TimelineWaveformLookups lookups;
    // A waveform reads a layer's file and range, never its look.
    for (const TimelineClip* clip : currentScreenTrackClips(timeline))
        lookups.screen.emplace(clip->id, clipWithoutLook(*clip));
    for (TimelineClip& clip : editorCameraClips(timeline))
        lookups.camera.emplace(clip.id, std::move(clip));
    for (TimelineClip& clip : standaloneEditorAudioClips(timeline))
        lookups.audio.emplace(clip.id, std::move(clip));
    // Linked clips are candidates for their camera clip's sound.
    if (const TimelineTrack* track = firstTrack(timeline, TimelineTrackKind::audio)) {
        // emplace keeps an entry that is already there, so a clip added by the standalone pass is
        // not replaced.
        for (const TimelineClip& clip : track->clips) {
            if (clip.linkedClipID)
                lookups.audio.emplace(clip.id, clip);
        }
    }
    return lookups;
}

std::optional<TimelineClip> timelineWaveformSourceClip(const EditorTimelineClipItem& item,
                                                       const TimelineWaveformLookups& lookups,
                                                       const LinkedAudioMedia& media)
{
    if (!item.selectionTarget)
        return std::nullopt;
    if (const auto* screen = std::get_if<selection::Screen>(&*item.selectionTarget)) {
        const TimelineClip* clip = find(lookups.screen, screen->clipID);
        // The order matters: the media is asked about an audio track only once the clip is found,
        // audible and a movie.
        if (!clip || isSilenced(*clip) || !isMovieURL(clip->sourceURL) ||
            !media.hasAudioTrack(clip->sourceURL))
            return std::nullopt;
        return *clip;
    }
    if (const auto* camera = std::get_if<selection::Camera>(&*item.selectionTarget)) {
        const TimelineClip* clip = find(lookups.camera, camera->clipID);
        if (!clip || isSilenced(*clip))
            return std::nullopt;
        std::vector<TimelineClip> candidates;
        // Candidates come in ID order, the map's order, not in track order. A muted or hidden
        // linked clip never becomes one.
        for (const auto& [id, audio] : lookups.audio) {
            if (audio.linkedClipID == clip->id && !isSilenced(audio))
                candidates.push_back(audio);
        }
        if (auto linked = preferredLinkedAudioClip(candidates, *clip, media.exists))
            return linked;
        if (media.hasAudioTrack(clip->sourceURL))
            return *clip;
        return std::nullopt;
    }
    if (const auto* audio = std::get_if<selection::Audio>(&*item.selectionTarget)) {
        const TimelineClip* clip = find(lookups.audio, audio->clipID);
        if (!clip || isSilenced(*clip))
            return std::nullopt;
        return *clip;
    }
    return std::nullopt;
}

int timelineWaveformBarCount(double clipWidth)
{
    // Written as a negation so that a width that is not a number gives 0 too.
    if (!(clipWidth >= 42))
        return 0;
    const double drawingWidth = std::max(clipWidth - 16, 1.0);
    // n bars need 1.6n − 0.4 pt, as no gap follows the last. A width of 100 leaves 84, and 84.4 /
    // 1.6 gives 52, cut to 48.
    const int raw = int((drawingWidth + 0.4) / 1.6);
    return std::clamp(raw, 24, 480) / 24 * 24;
}

std::vector<double> timelineWaveformDisplayLevels(const TimelineClip& clip,
                                                  const CachedTimelineWaveform& waveform,
                                                  int targetSampleCount)
{
    const auto count = std::int64_t(waveform.levels.size());
    if (count == 0 || targetSampleCount <= 0)
        return {};
    const double d = std::max(waveform.sourceDuration, kShortestWaveformSpan);
    // With a 10 s source and an offset of 12 s, start becomes 9.95 and end 10.
    const double start = std::clamp(clip.sourceStartOffset, 0.0, d - kShortestWaveformSpan);
    const double span = std::min(std::max(d - start, kShortestWaveformSpan),
                                 std::max(clip.duration, kShortestWaveformSpan));
    const double end = std::min(start + span, d);
    if (!(end > start))
        return {};
    const int bars = std::max(targetSampleCount, 12);
    std::vector<double> result;
    result.reserve(std::size_t(bars));
    for (int i = 0; i < bars; ++i) {
        const double a = start + (end - start) * i / bars;
        const double b = start + (end - start) * (i + 1) / bars;
        // Bar edges are rounded outward to whole levels. With 800 levels for 8 s, an offset of 2
        // s, a 4 s clip and 16 bars, the first bar spans 2 to 2.25 s and reads levels 200 to 224.
        const auto first =
            std::clamp(std::int64_t(std::floor(a / d * double(count))), std::int64_t(0), count - 1);
        // Each bar reads at least one level, so the mean never divides by zero. With more bars
        // than levels, neighbouring bars share a level.
        const auto last =
            std::min(std::max(std::int64_t(std::ceil(b / d * double(count))), first + 1), count);
        float peak = 0;
        float sum = 0;
        for (auto j = first; j < last; ++j) {
            const float level = waveform.levels[std::size_t(j)];
            peak = std::max(peak, level);
            sum += level;
        }
        const float mean = sum / float(last - first);
        // Lowers a lone spike but not a steady sound: peak 1.0 with mean 0.3 gives 0.84, while
        // levels all at 0.9 stay 0.9.
        const float value = std::max(peak * 0.84f, mean);
        result.push_back(std::clamp(double(value), 0.0, 1.0));
    }
    return result;
}

} // namespace frambolt
