#pragma once

// The timing values the zoom inspector's rows show and take. A keyframe's time and animation
// duration are zoom time, measured on the clip's zoom reference span; the rows work in
// clip-local timeline seconds. With the reference start s and the playback rate r a zoom time
// z and a clip-local time t relate as z = s + t × r.
//
// Thread contract: pure functions.

#include "project/timeline_model.h"
#include "project/zel_zoom_keyframe.h"

#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace frambolt {

// The selected keyframe of the selected screen clip, as the time and duration rows see it.
// Built afresh for every refresh of the rows; the rows write with the model they last drew.
struct ScreenClipZoomKeyframeModel {
    QUuid clipID;
    double clipDuration = 0.05;      // timeline seconds, at least 0.05
    double editableDuration = 0.05;  // the zoom reference length, at least 0.05
    double referenceStartOffset = 0; // 0 … editableDuration − 0.05
    double playbackRate = 1;         // 0.5 … 8
    QUuid keyframeID;
    double localTime = 0; // the keyframe's clip-local time, 0 … clipDuration
    bool operator==(const ScreenClipZoomKeyframeModel&) const = default;
};

// None without a selected screen clip or without a selected keyframe.
std::optional<ScreenClipZoomKeyframeModel>
screenClipZoomKeyframeModel(const std::optional<TimelineClip>& selectedScreenClip,
                            const ZelZoomKeyframe* selectedKeyframe);

// The zoom time a clip-local time `t` writes: t limited to the clip, then s + t × r limited to
// the reference span.
double zoomTimeForClipLocalTime(const ScreenClipZoomKeyframeModel& model, double t);

// The upper end of the duration slider (seconds, at least 0.05): the move into the keyframe at
// `selectedIndex` of the time-sorted `keyframes` starts at the one before it (0 for the first)
// and takes at most that gap, played at the clip's rate, and at most the clip's length. With
// no selected keyframe, the whole reference span at that rate.
double maxAnimationDuration(const ScreenClipZoomKeyframeModel& model,
                            const std::vector<ZelZoomKeyframe>& keyframes,
                            std::optional<std::size_t> selectedIndex);
// The duration the row shows: the selected keyframe's stored duration, else `workingDuration`,
// in timeline seconds (the stored zoom time divided by the clip's rate), at least 0. It is
// the stored value even where it passes the gap above: a keyframe added at a clip's start
// keeps the duration it was given, and the row says so rather than a figure nothing stores.
double animationDurationValue(const ScreenClipZoomKeyframeModel& model,
                              const std::vector<ZelZoomKeyframe>& keyframes,
                              std::optional<std::size_t> selectedIndex, double workingDuration);
// The upper end the duration slider offers: the gap above, or the shown duration when that is
// longer, so the slider always holds the value it shows.
double animationDurationSliderMaximum(const ScreenClipZoomKeyframeModel& model,
                                      const std::vector<ZelZoomKeyframe>& keyframes,
                                      std::optional<std::size_t> selectedIndex,
                                      double workingDuration);

// A clip's rate as its speed row shows it: the rate limited to 0.5…8, then "2x" for a whole
// number, "1.5x" for a tenth and "1.25x" otherwise (within 0.0001, halves away from zero).
QString formattedZoomPlaybackRate(double rate);

} // namespace frambolt
