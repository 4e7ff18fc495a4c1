#pragma once

// The waveforms of the timeline's items: which clip's file and played range an item's sound
// comes from, how many bars a bar of a width draws, and the bar heights for the part of the
// source a clip plays, reduced from the cached levels of the whole file.
//
// Thread contract: pure functions of their arguments and the cached media answers.

#include "editor/model/timeline/linked_audio_preference.h"
#include "editor/model/timeline/timeline_support_types.h"
#include "project/timeline_model.h"
#include "project/timeline_waveform_cache.h"

#include <QUuid>

#include <map>
#include <optional>
#include <vector>

namespace frambolt {

// The load state of one file's waveform, by its cache identity.
struct TimelineWaveformState {
    enum class Phase { ready, loading, unavailable };
    Phase phase = Phase::loading;
    CachedTimelineWaveform waveform; // when ready
    bool operator==(const TimelineWaveformState&) const = default;
};

// The clips an item's waveform may come from, by ID: screen segments, camera clips and
// standalone audio clips.
struct TimelineWaveformLookups {
    std::map<QUuid, TimelineClip> screen;
    std::map<QUuid, TimelineClip> camera;
    std::map<QUuid, TimelineClip> audio;
};
TimelineWaveformLookups timelineWaveformLookups(const TimelineProject& timeline);

// The clip whose file and range an item's waveform shows: a screen movie with sound, a camera
// clip's preferred linked audio clip (else its own sound), a standalone audio clip; none for
// annotations and for muted or hidden clips.
std::optional<TimelineClip> timelineWaveformSourceClip(const EditorTimelineClipItem& item,
                                                       const TimelineWaveformLookups& lookups,
                                                       const LinkedAudioMedia& media = {});

// Bars drawn in a clip bar `clipWidth` wide: none below 42 pt, else a multiple of 24 from 24
// to 480 for bars of 1.2 pt at least 0.4 pt apart.
int timelineWaveformBarCount(double clipWidth);

// Bar heights 0 … 1 for the part of the source the clip plays (its offset and length, the
// last 0.05 s when the offset lies past the end), at least 12 bars.
std::vector<double> timelineWaveformDisplayLevels(const TimelineClip& clip,
                                                  const CachedTimelineWaveform& waveform,
                                                  int targetSampleCount);

} // namespace frambolt
