#pragma once

// The sound stage of a video export: a range's sound mixed into one AAC M4A file at the job's
// sound quality, for a final stage to join with the rendered picture.
//
// Thread contract: blocking (decode, encode, disk); on the export's worker thread.

#include "core/feature_error.h"
#include "export/audio/audio_mix_ahead.h"
#include "export/planning/export_time.h"
#include "export/pipeline/video_export_context.h"
#include "export/pipeline/video_export_run.h"

#include <QString>

#include <expected>
#include <optional>

namespace frambolt {

struct MixedAudioTexts {
    QString phase;
    QString detail;
    QString completionPhase;
    QString completionDetail;
};

// The composition's sound tracks that hold anything (the main one and each overlay).
int audioTrackCount(const ExportComposition& composition);

// Mixes the range's sound into one AAC M4A file at `path`; none when the sound is off or there
// is nothing to mix. With `ahead` (mixing that range into `path` already) it waits for that mix
// instead. Errors: the audio mix's (ExportErrorCode::audioMixCancelled, audioMixNotFinished).
std::expected<std::optional<QString>, FeatureError>
exportMixedAudioRange(const VideoExportContext& context, VideoExportRun& run,
                      const ExportTimeRange& range, const QString& path, double progressStart,
                      double progressEnd, const MixedAudioTexts& texts,
                      std::optional<int> currentSegment = {}, std::optional<int> totalSegments = {},
                      AudioMixAhead* ahead = nullptr);

} // namespace frambolt
