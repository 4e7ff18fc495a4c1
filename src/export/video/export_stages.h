#pragma once

// The stages of one range of a video export, in the order exportRange (range_export.cpp) runs
// them. Each has one entry, run(); the plan stage decides everything the others read:
//
//   1. PlanStage    the range's compositor instructions, its frame numbers and progress marks,
//                   the texts of its phases, the movie its frames are encoded into, the encoder
//                   profiles the encode stage tries and the sound mixed for it: a RangePlan.
//   2. FramesStage  the range's frames composed over the source files by the render loop and
//                   handed in frame order to an encoder; set up once for every encoder profile.
//   3. EncodeStage  the frames (and, in a single-step format, the range's sound) encoded into
//                   the plan's movie with each usable profile in turn, then the reader/writer
//                   pass.
//   4. MuxStage     a format that renders through an intermediate movie (MP4): the sound mixed
//                   while the frames were drawn and encoded, joined with the movie into the
//                   output in the job's container, a stream copy first, then the profiles.
//
// Thread contract: blocking (decode, render, encode, disk); on the export's worker thread. The
// stages of one range run one after the other, reading the context and the plan only.

#include "core/feature_error.h"
#include "export/audio/audio_mix_ahead.h"
#include "export/formats/export_frame_rate.h"
#include "export/pipeline/export_stage_support.h"
#include "export/pipeline/video_export_context.h"
#include "export/pipeline/video_export_run.h"
#include "export/planning/export_instruction.h"
#include "export/planning/export_time.h"
#include "export/rendering/export_render_loop.h"
#include "media/audio_mix_plan.h"
#include "media/encoder.h"
#include "media/records/container_profile.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>

namespace frambolt {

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

// Phase and detail texts of one range export.
struct RangeTexts {
    QString preparePhase, prepareDetail;
    QString renderPhase, renderDetail;
    QString mixPhase, mixDetail, mixedPhase, mixedDetail;
    QString encodePhase, encodeDetail;
};

// What one range renders, where and how, as the plan stage decided it.
struct RangePlan {
    RangeExportRequest request;
    bool segment = false;             // a segment of a long export: its sound stays beside it
    QString encodeLabel;              // "Stage 1", "Segment 3 Stage 1"
    QString muxLabel;                 // "Stage 2", "Segment 3 Stage 2"
    bool throughIntermediate = false; // encoded into an intermediate movie, then muxed (MP4)
    int64_t frameOffset = 0;
    int64_t frameCount = 0;
    RangeProgressSpans spans;
    RangeTexts texts;
    std::shared_ptr<const ExportInstructionPlan> instructions;

    // The encode stage's movie: the intermediate movie (removed with the plan) or the output.
    std::shared_ptr<const TemporaryFileGuard> intermediate;
    QString moviePath;
    ContainerFormat movieContainer = ContainerFormat::mov;
    bool movieCarriesSound = false; // a single-step format encodes the sound beside the frames
    QStringList encodeCandidates;
    StageSpan encodeSpan;

    // The range's sound mix: encoded beside the frames (movieCarriesSound), mixed ahead for
    // the mux stage, or none.
    std::optional<AudioMixPlan> sound;
};

class PlanStage {
public:
    PlanStage(const VideoExportContext& context, VideoExportRun& run)
        : m_context(context), m_run(run)
    {
    }
    // Errors: the planner's, cancelled when the run is cancelled.
    std::expected<RangePlan, FeatureError> run(const RangeExportRequest& request);

private:
    const VideoExportContext& m_context;
    VideoExportRun& m_run;
};

class FramesStage {
public:
    // Installs the range's render progress plan in the run.
    FramesStage(const VideoExportContext& context, VideoExportRun& run, const RangePlan& plan);
    // The range's frames, converted for an encoder opened with `encoder`, handed to `sink` in
    // frame order.
    std::expected<ExportRenderStats, ExportRenderFailure> run(const VideoEncoderSettings& encoder,
                                                              ExportFrameSink& sink);

private:
    const VideoExportContext& m_context;
    VideoExportRun& m_run;
    ExportRenderInput m_input;
};

class EncodeStage {
public:
    EncodeStage(const VideoExportContext& context, VideoExportRun& run, const RangePlan& plan)
        : m_context(context), m_run(run), m_plan(plan)
    {
    }
    // Encodes `frames` into the plan's movie. Errors (ExportErrorCode): noCompatiblePresets when
    // no candidate is usable, cancelled when the run is, the reader/writer pass's readerWriter…;
    // the movie is gone after a failure.
    std::expected<void, FeatureError> run(FramesStage& frames);

private:
    std::expected<void, FeatureError> encodeWithProfiles(FramesStage& frames,
                                                         const QStringList& presets);
    std::expected<void, StageAttemptFailure>
    attempt(FramesStage& frames, const VideoEncoderSettings& video,
            const std::optional<AudioEncoderSettings>& audio, const QString& preset);
    std::expected<void, FeatureError> readerWriterPass(FramesStage& frames);

    const VideoExportContext& m_context;
    VideoExportRun& m_run;
    const RangePlan& m_plan;
};

class MuxStage {
public:
    // Starts mixing the range's sound, for a plan that renders through an intermediate movie,
    // so that it runs while the frames are drawn and encoded.
    MuxStage(const VideoExportContext& context, VideoExportRun& run, const RangePlan& plan);
    // Joins the encoded movie and the mixed sound into the output. Errors (ExportErrorCode):
    // renderedVideoNotJoinable when the movie cannot be read, the sound mix's audioMix…,
    // noCompatiblePresets when no profile is usable, cancelled when cancelled,
    // else the last profile's; the output is gone after a failure.
    std::expected<void, FeatureError> run();

private:
    struct Sound {
        bool mixed = false;              // the mix wrote a file
        std::optional<QString> joinable; // that file, when it holds sound to join
    };
    std::expected<Sound, FeatureError> mixedSound();
    std::expected<std::optional<QString>, FeatureError> joinableSound(const QString& mixedPath);

    const VideoExportContext& m_context;
    VideoExportRun& m_run;
    const RangePlan& m_plan;
    // Where the sound is mixed: beside a segment (kept with it), else a temporary file.
    std::optional<TemporaryFileGuard> m_soundFile;
    QString m_soundPath;
    std::optional<AudioMixAhead> m_ahead;
};

} // namespace frambolt
