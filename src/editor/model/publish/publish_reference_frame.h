#pragma once

// The frame the publish panel's generated metadata is made from: the main source's picture
// at the publish preview time (the playhead kept inside the timeline).
//
// Thread contract: pure functions on values, any thread.

#include "core/feature_error.h"

#include <QImage>

#include <expected>
#include <optional>

namespace frambolt {

// The playhead at least 0 and at most 0.0001 s before the timeline's end while the screen
// track has a segment; 0 without one.
double projectPublishPreviewTimelineTime(double playbackTime, double timelineDuration,
                                         bool hasScreenSegments);

// The main source's picture as the reference frame. Its read error passes through; no
// picture (a hidden clip) is error 25 of "FramboltPublish".
std::expected<QImage, FeatureError>
projectPublishVideoReferenceImage(const std::expected<std::optional<QImage>, FeatureError>& main);

} // namespace frambolt
