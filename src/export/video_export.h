#pragma once

// The video export of a timeline into one MOV or MP4 file, and its building block, the range
// export. MOV renders in one stage straight into the output, with the mixed sound. MP4 renders
// the picture alone into an intermediate movie, mixes the range's sound into one AAC file, and
// copies both into the MP4 (fast start), trying a stream copy before re-encoding. Each render
// stage tries the encoder profiles of its ladder in order and, when all fail, renders once
// more with the reader/writer pass's own settings.
//
// Thread contract: everything here blocks (decode, render, encode, disk) and runs on a worker
// thread, never the GUI thread. Progress and log lines reach the run's sinks on that worker and
// on the render loop's encoder thread. One range export at a time per run.

#include "core/feature_error.h"
#include "export/audio_mix_ahead.h"
#include "export/encoder_profiles.h"
#include "export/export_composition.h"
#include "export/export_instruction_planner.h"
#include "export/export_planning.h"
#include "export/segmented_export_plan.h"
#include "export/video_export_run.h"
#include "media/encoder.h"
#include "render/compositor/frame_source.h"

#include <QString>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace frambolt {

struct VideoExportSettings {
    VideoExportFormat format = VideoExportFormat::mp4;
    int fps = 30; // 24, 30 or 60
    EditorExportQuality quality = EditorExportQuality::high;
    EditorExportSoundQuality soundQuality = EditorExportSoundQuality::high;
};

// Where a run gets its encoders, frame sources and worker count; tests put failing encoders
// here. `preset` names the profile, or "ReaderWriter" for the fallback pass.
struct VideoExportHooks {
    std::function<std::expected<std::unique_ptr<Encoder>, MediaError>(
        const EncoderSettings& settings, const QString& stageLabel, const QString& preset)>
        createEncoder;
    std::function<std::shared_ptr<FrameSource>()> makeFrameSource;
    // The stream copy of a final stage (movie, optional sound, output, container); tests make
    // it fail. Empty: `remuxStreams`.
    std::function<std::expected<void, MediaError>(const QString&, const std::optional<QString>&,
                                                  const QString&, ContainerFormat)>
        copyStreams;
    int workers = 0; // 0: cores − 1, at least 1
};

// What every range export of one run reads.
struct VideoExportContext {
    ExportPlanningSnapshot planning; // its stage size is the render size
    ExportComposition composition;
    ExportPictureServices pictures;
    VideoExportSettings settings;
    QStringList basePresets; // basePresetList of the qualities
    VideoExportHooks hooks;
};

struct RangeExportRequest {
    ExportTimeRange range;
    QString outputPath;
    QString stageLabelPrefix; // empty for a whole timeline, "Segment 3" for a segment
    double progressStart = 0.22;
    double progressEnd = 0.97;
    std::optional<int> currentSegment;
    std::optional<int> totalSegments;
};

// The progress marks of a range: a ends preparation, b ends the MP4 render stage, c ends the
// MP4 sound mix.
struct RangeProgressSpans {
    double a = 0;
    double b = 0;
    double c = 0;
};
RangeProgressSpans rangeProgressSpans(double progressStart, double progressEnd);

// Frame numbers of a range at `rate`: floor(start × rate) and max(1, ceil(duration × rate)).
int64_t rangeFrameOffset(const ExportTimeRange& range, const ExportFrameRate& rate);
int64_t rangeFrameCount(const ExportTimeRange& range, const ExportFrameRate& rate);

// Renders one range into `request.outputPath`. Errors: 23 when a stage has no usable profile,
// 56 when the rendered movie cannot be joined with its sound, the reader/writer pass's 28–42,
// 8 "Video export cancelled." when the run is cancelled; the output and every
// "frambolt-export-*" temporary are gone after a failure.
std::expected<void, FeatureError> exportRange(const VideoExportContext& context,
                                              VideoExportRun& run,
                                              const RangeExportRequest& request);

// Mixes the range's sound into one AAC M4A file at `path`; none when the sound is off or there
// is nothing to mix. With `ahead` (mixing that range into `path` already) it waits for that mix
// instead. Errors 46–55 of the audio mix.
struct MixedAudioTexts {
    QString phase;
    QString detail;
    QString completionPhase;
    QString completionDetail;
};
std::expected<std::optional<QString>, FeatureError>
exportMixedAudioRange(const VideoExportContext& context, VideoExportRun& run,
                      const ExportTimeRange& range, const QString& path, double progressStart,
                      double progressEnd, const MixedAudioTexts& texts,
                      std::optional<int> currentSegment = {}, std::optional<int> totalSegments = {},
                      AudioMixAhead* ahead = nullptr);

// Joins the segment files, in order, into `outputPath` by copying their pictures, with one
// sound track mixed afresh over `wholeRange` into "<stem> merged audio.m4a" beside the segments
// and cut at the end of the picture. The stream copy is tried first, then the encoding
// profiles. Errors: 44 a segment without video, 45 nothing to join, 23 no usable profile, the
// audio mix's 46–55, else the last profile's error.
std::expected<void, FeatureError> mergeExportedSegments(const VideoExportContext& context,
                                                        VideoExportRun& run,
                                                        const QStringList& segmentPaths,
                                                        const QString& outputPath,
                                                        const ExportTimeRange& wholeRange);

// How a long export is cut into segments and where their folder is.
struct SegmentedExportOptions {
    SegmentPlanOptions plan;
    QString tempRoot;                    // empty: Documents/Frambolt/Temp
    QString namingPath;                  // the file the user asked for; empty: the output
    std::optional<QString> resumeFolder; // handed back by the job after a wake
    std::function<void(const QString&)> folderHandler; // told the folder before rendering
    QString snapshotHash; // of what the export renders, for the manifest
};

// The whole timeline of `planning` into `outputPath` as one range: composition, the progress
// plan from 0.03 to 0.97 (MP4) or 0.96 (MOV), the read-back diagnostics lines. Never reports
// 1.0; completion is the caller's. A timeline longer than the plan's threshold is rendered in
// segments into a folder that outlives failures (an equal earlier export's folder is resumed,
// its usable segments reused), merged, and the folder removed after success.
std::expected<void, FeatureError>
exportVideo(const ExportPlanningSnapshot& planning, const ExportPictureServices& pictures,
            const VideoExportSettings& settings, const QString& outputPath, VideoExportRun& run,
            const VideoExportHooks& hooks = {}, const SegmentedExportOptions& segmentation = {});

} // namespace frambolt
