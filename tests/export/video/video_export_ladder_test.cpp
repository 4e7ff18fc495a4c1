/*
 * Makes encoders fail on purpose and follows how a stage export moves from one preset to the next,
 * to the reader/writer pass, or to an error. The ExportLadder fixture holds a 1 s project;
 * failing() supplies a hook that notes each attempt in m_tried and refuses the chosen presets, and
 * exportWith() runs the whole export with it. Tests of a single range fill a VideoExportContext by
 * hand and call exportRange. The remaining tests check the parts separately: the cancellation
 * slot, the progress arithmetic, the choice of presets, bit rates and sizes, and the diagnostics
 * read from a finished file.
 */
#include "export/formats/encoder_profiles.h"
#include "export/reporting/export_errors.h"
#include "export/planning/export_composition_builder.h"
#include "export/reporting/export_diagnostics.h"
#include "export/video/video_export.h"

#include "media/records/container_profile.h"
#include "media/frame_stamp.h"
#include "support/media_generator.h"
#include "../video_export_fixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

constexpr QSize kLadderStage(160, 90);
const QString kInjected = QStringLiteral("injected encoder failure");

// A 1 s project exported with encoders that fail for the named profiles (all but the
// reader/writer pass for "*"); what the ladder tried is recorded.
class ExportLadder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_temporaries.emplace(m_dir.path());
        const QString source = m_dir.filePath("source.mp4");
        ASSERT_TRUE(test::writeStampedClip(source, kLadderStage, 30, 30, true));
        TimelineProject timeline = TimelineProject::empty(QStringLiteral("ladder"));
        timeline.append(test::videoClip(source, 0, 1), TimelineTrackKind::screen);
        m_snapshot = test::exportSnapshot(timeline, kLadderStage, test::fullStageLook());
        m_pictures.backgroundPictures = test::shippedBackgroundPictures();
    }
    // Builds hooks whose encoder factory refuses the listed presets and creates a real encoder for
    // the others. An empty list refuses nothing and merely records the attempts.
    VideoExportHooks failing(QStringList presets, std::function<void()> onFailure = {})
    {
        VideoExportHooks hooks;
        // The list and the callback are captured by value because the hook outlives this call. It
        // also holds the fixture pointer, so it must not outlive the test.
        hooks.createEncoder =
            [this, presets, onFailure](
                const EncoderSettings& settings, const QString& label,
                const QString& preset) -> std::expected<std::unique_ptr<Encoder>, MediaError> {
            // Noted before the decision, so refused attempts are counted too. An entry reads like
            // "Stage 1 HighestQuality".
            m_tried << label + QLatin1Char(' ') + preset;
            const bool fail = presets.contains(preset) ||
                              (presets.contains("*") && preset != QLatin1String("ReaderWriter"));
            if (!fail)
                return Encoder::create(settings);
            // Runs before the error is returned, so a cancel made here is already in force when
            // the exporter sees the failure.
            if (onFailure)
                onFailure();
            return std::unexpected(MediaError{MediaErrorCode::encoderUnavailable, kInjected});
        };
        return hooks;
    }

    std::expected<void, FeatureError> exportWith(VideoExportRun& run, VideoExportFormat format,
                                                 const VideoExportHooks& hooks)
    {
        // The extension follows the format. Tests read m_output after the call to find the file.
        m_output = m_dir.filePath("out." + containerProfile(format).extension);
        return exportVideo(m_snapshot, m_pictures, test::videoJob(m_snapshot, format, 30), m_output,
                           run, hooks);
    }

    QStringList temporaries() const { return m_temporaries->exportTemporaries(); }

    // Declared before m_temporaries, so the folder is removed only after the override has ended.
    QTemporaryDir m_dir;
    std::optional<test::TemporaryFolderOverride> m_temporaries;
    ExportPlanningSnapshot m_snapshot;
    ExportPictureServices m_pictures;
    test::RecordedRun m_recorded;
    QStringList m_tried;
    QString m_output;
};

TEST_F(ExportLadder, AFailedFirstProfileFallsBackToTheNext)
{
    VideoExportRun run = m_recorded.makeRun();
    auto exported = exportWith(run, VideoExportFormat::mp4, failing({"HighestQuality"}));
    ASSERT_TRUE(exported) << exported.error().message.toStdString();
    // Fatal, because the first two entries are read next.
    ASSERT_GE(m_tried.size(), 2);
    EXPECT_EQ(m_tried[0], "Stage 1 HighestQuality");
    // Drops the two words of the stage label: "Stage 1 LowQuality" gives "LowQuality". The test
    // thus accepts whichever preset comes second.
    const QString fallback = m_tried[1].section(' ', 2);
    const QStringList failed =
        m_recorded.linesStartingWith("Editor: Stage 1: Preset HighestQuality failed -> ");
    ASSERT_EQ(failed.size(), 1);
    EXPECT_TRUE(failed[0].contains("code=21")) << failed[0].toStdString();
    EXPECT_TRUE(
        m_recorded.logged("Editor: Stage 1: Export succeeded with fallback preset " + fallback));
    EXPECT_TRUE(QFile::exists(m_output));
    EXPECT_TRUE(temporaries().isEmpty());
}

TEST_F(ExportLadder, WhenEveryProfileFailsTheReaderWriterPassWritesTheFile)
{
    for (const auto format : {VideoExportFormat::mov, VideoExportFormat::mp4}) {
        // Names the format in failure messages, since both passes share the same checks.
        SCOPED_TRACE(containerProfile(format).title.toStdString());
        VideoExportRun run = m_recorded.makeRun();
        auto exported = exportWith(run, format, failing({"*"}));
        ASSERT_TRUE(exported) << exported.error().message.toStdString();
        EXPECT_TRUE(m_recorded.logged("Editor: Stage 1: Encoder presets exhausted; retrying with "
                                      "reader/writer compositor pipeline."));
        EXPECT_TRUE(m_recorded.logged(
            "Editor: Stage 1: Reader/writer compositor export completed successfully"));
        auto reader = FrameReader::open(m_output);
        ASSERT_TRUE(reader);
        // 1 s at 30 fps: the reader/writer pass must deliver the full length, not just a file that
        // opens.
        EXPECT_EQ(test::decodedFrames(m_output).size(), 30u);
        EXPECT_TRUE(temporaries().isEmpty());
    }
}

TEST_F(ExportLadder, ACancelledAttemptEndsTheStageWithoutAnotherTry)
{
    for (const auto format : {VideoExportFormat::mov, VideoExportFormat::mp4}) {
        VideoExportRun run = m_recorded.makeRun();
        // The list belongs to the fixture and would carry the first format's attempt into the
        // second pass, giving 2 where 1 is expected.
        m_tried.clear();
        // The cancel falls between the failed attempt and the choice of the next preset, the point
        // where the ladder would otherwise go on.
        auto exported = exportWith(run, format, failing({"*"}, [&run] { run.cancel(); }));
        ASSERT_FALSE(exported);
        EXPECT_EQ(exported.error().code, int(ExportErrorCode::cancelled));
        EXPECT_EQ(exported.error().message, "Video export cancelled.");
        // One attempt in all: the cancel stops the other presets and also the reader/writer pass,
        // which this hook would have let through.
        EXPECT_EQ(m_tried.size(), 1) << m_tried.join(", ").toStdString();
        EXPECT_FALSE(QFile::exists(m_output));
        EXPECT_TRUE(temporaries().isEmpty());
    }
}

TEST_F(ExportLadder, CancellingWhileFramesRenderRemovesTheOutput)
{
    // The callback refers to the run it is passed to. That works because it is called only once
    // rendering reports progress, after construction.
    VideoExportRun run(
        [&run](const EditorExportProgressUpdate& update) {
            // Updates without a frame count read as 0. The cancel comes from the third finished
            // frame on, well before the 30 frames of the project are done.
            if (update.completedFrames.value_or(0) >= 3)
                run.cancel();
        },
        {});
    auto exported = exportWith(run, VideoExportFormat::mov, {});
    ASSERT_FALSE(exported);
    EXPECT_EQ(exported.error().code, int(ExportErrorCode::cancelled));
    EXPECT_FALSE(QFile::exists(m_output));
}

TEST_F(ExportLadder, AStageWithoutAUsableProfileFailsWithoutTheReaderWriterPass)
{
    VideoExportRun run = m_recorded.makeRun();
    VideoExportContext context;
    context.planning = m_snapshot;
    context.pictures = m_pictures;
    context.job = test::videoJob(m_snapshot, VideoExportFormat::mov, 30);
    // Passthrough alone leaves nothing to try, because a stage that composes frames has no
    // finished stream to copy.
    context.basePresets = {exportpreset::passthrough};
    // Refuses nothing, so an empty m_tried later shows that no encoder was even asked for.
    context.hooks = failing({});
    RangeExportRequest request;
    // Start and duration: from zero, for one second.
    request.range = {MediaTime::zero(), MediaTime(1, 1)};
    request.outputPath = m_dir.filePath("none.mov");
    // An empty composition is enough: the ladder fails before any frame is drawn.
    auto composition = ExportComposition{};
    composition.duration = MediaTime(1, 1);
    ExportMainSegment segment;
    segment.placement.sourcePath = m_dir.filePath("source.mp4");
    // The segment covers the whole second and plays its source at normal speed, so the source and
    // composition ranges are the same.
    segment.placement.compositionRange = {MediaTime::zero(), MediaTime(1, 1)};
    segment.placement.sourceRange = segment.placement.compositionRange;
    segment.placement.playedDuration = MediaTime(1, 1);
    segment.clip = m_snapshot.frames.timeline.tracks[0].clips.at(0);
    composition.mainSegments = {segment};
    context.composition = composition;
    auto exported = exportRange(context, run, request);
    ASSERT_FALSE(exported);
    EXPECT_EQ(exported.error().code, int(ExportErrorCode::noCompatiblePresets));
    EXPECT_EQ(exported.error().message, "Stage 1: No compatible presets available for asset.");
    // Empty also means that the reader/writer pass did not start, as its attempt would be noted by
    // the same hook.
    EXPECT_TRUE(m_tried.isEmpty());
    EXPECT_TRUE(m_recorded.logged("Editor: Stage 1: Candidate presets="));
}

// A segment's range export names its stages and phases after the segment and leaves the
// segment's mixed sound beside the segment file.
TEST_F(ExportLadder, ASegmentRangeUsesItsOwnLabelsAndKeepsItsSound)
{
    VideoExportRun run = m_recorded.makeRun();
    VideoExportContext context;
    context.planning = m_snapshot;
    context.pictures = m_pictures;
    context.job = test::videoJob(m_snapshot, VideoExportFormat::mp4, 30);
    context.basePresets = basePresetList(EditorExportQuality::high, EditorExportSoundQuality::high);
    auto composition = buildExportComposition(context.planning);
    ASSERT_TRUE(composition);
    context.composition = *composition;
    RangeExportRequest request;
    // Starts at 15/30 s and lasts 15/30 s, which is the second half of the 1 s project and gives
    // the 15 frames checked below.
    request.range = {MediaTime(15, 30), MediaTime(15, 30)};
    request.outputPath = m_dir.filePath("Demo segment 02 of 07.mp4");
    request.stageLabelPrefix = "Segment 2";
    // The numbers 2 and 7 do not have to fit the project's length; here they are checked in
    // labels, phases and updates.
    request.currentSegment = 2;
    request.totalSegments = 7;
    ASSERT_TRUE(exportRange(context, run, request));

    // The sound file takes the segment's name with another extension, so it can be found from the
    // segment's path.
    EXPECT_TRUE(QFile::exists(m_dir.filePath("Demo segment 02 of 07.m4a")));
    EXPECT_EQ(test::decodedFrames(request.outputPath).size(), 15u);
    EXPECT_FALSE(
        m_recorded.linesStartingWith("Editor: Segment 2 Stage 1: Candidate presets=").isEmpty());
    // The diagnostics line of an ordinary first stage is not written for a segment.
    EXPECT_TRUE(m_recorded.linesStartingWith("Editor: Stage 1 diagnostics").isEmpty());
    QStringList phases;
    for (const auto& update : m_recorded.updates()) {
        // Keeps each phase once, in the order of its first appearance, so repeated frame updates
        // do not lengthen the list.
        if (update.phase && update.phase->contains("segment") && !phases.contains(*update.phase))
            phases << *update.phase;
        // Checked for every update, including those whose phase does not mention a segment.
        EXPECT_EQ(update.currentSegment, 2);
        EXPECT_EQ(update.totalSegments, 7);
    }
    EXPECT_EQ(phases, QStringList({"Preparing segment 2 of 7", "Rendering segment 2 of 7",
                                   "Mixing audio segment 2 of 7", "Mixed audio segment 2 of 7",
                                   "Encoding segment 2 of 7"}));
    const auto last = m_recorded.updates().back();
    // Only the file name comes from outputPath; the folder in the text is not the one this test
    // writes to.
    EXPECT_EQ(last.detail, "Writing Demo segment 02 of 07.mp4 in Documents/Frambolt/Temp.");
    EXPECT_TRUE(temporaries().isEmpty());
}

TEST(ExportCancellationHandle, AStageClearsOnlyItsOwnHandle)
{
    ExportCancellation slot;
    int first = 0;
    int second = 0;
    // install() gives back a token, and clear() acts only when that token is still the current
    // one. Without this rule a late clear by the first stage would remove the second stage's
    // handler, and a cancel would reach nobody.
    const auto firstToken = slot.install([&] { ++first; });
    const auto secondToken = slot.install([&] { ++second; });
    slot.clear(firstToken); // the first stage ends late, after the second installed its own
    slot.cancelActive();
    // The second install replaced the first handler, so a cancel reaches only the newest.
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    slot.clear(secondToken);
    EXPECT_FALSE(slot.hasActive());
}

TEST(RendererProgress, ReportsFramesThroughTheStagePlan)
{
    std::vector<EditorExportProgressUpdate> updates;
    // The 130 is the frame total of the whole export, which caps the reported count in the last
    // part of this test.
    VideoExportRun run([&](const auto& u) { updates.push_back(u); }, {}, 130);
    // The leading numbers are the frames expected in this stage, the frames finished before it,
    // and the progress at its start and end.
    run.configureRenderStage({0, 0, 0.2, 0.4, "Rendering frames", "d"}, 2, 2);
    run.recordFinishedFrame();
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0].completedFrames, 1);
    EXPECT_DOUBLE_EQ(updates[0].progress, 0.4); // no expected frames: the first one completes

    updates.clear();
    run.configureRenderStage({1000, 120, 0.8, 0.3, "p", "d"}, 2, 2); // a span given reversed
    for (int i = 0; i < 5; ++i)
        run.recordFinishedFrame();
    ASSERT_EQ(updates.size(), 3u); // frames 1 to 3; 4 and 5 only after half a second
    // The reversed span 0.8 to 0.3 is put in order, so progress rises from 0.3. One of 1000 frames
    // adds 0.5 / 1000.
    EXPECT_DOUBLE_EQ(updates[0].progress, 0.3 + 0.5 / 1000);
    // 120 frames from earlier stages plus the 3 reported here.
    EXPECT_EQ(updates[2].completedFrames, 123);
    // Finished frames alone do not set the time of the first render.
    EXPECT_TRUE(run.telemetrySummary().endsWith(" firstRenderTS=none"));

    // 125 + 10 would be 135, above the total of 130, so the count is capped while progress still
    // reaches the end of the span.
    run.configureRenderStage({10, 125, 0.2, 0.4, "p", "d"}, 2, 2);
    for (int i = 0; i < 10; ++i)
        run.recordFinishedFrame();
    EXPECT_EQ(updates.back().completedFrames, 130); // never beyond the export's total
    // The stage's last expected frame is reported at once and does not wait for the half second;
    // otherwise the last value would still be that of frame 3.
    EXPECT_DOUBLE_EQ(updates.back().progress, 0.4);
}

TEST(EncoderProfiles, BaseProfileFollowsBothQualities)
{
    using Q = EditorExportQuality;
    using S = EditorExportSoundQuality;
    // The lower of the two qualities decides, and sound that is off has no say. High video with
    // medium sound gives MediumQuality, but with sound off it stays HighestQuality.
    const struct {
        Q video;
        S sound;
        const char* preset;
    } cases[] = {
        {Q::low, S::off, "LowQuality"},        {Q::low, S::high, "LowQuality"},
        {Q::medium, S::off, "MediumQuality"},  {Q::medium, S::low, "LowQuality"},
        {Q::medium, S::high, "MediumQuality"}, {Q::high, S::off, "HighestQuality"},
        {Q::high, S::low, "LowQuality"},       {Q::high, S::medium, "MediumQuality"},
        {Q::high, S::high, "HighestQuality"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(exportPresetName(c.video, c.sound), c.preset);
}

TEST(EncoderProfiles, StageCandidatesDependOnFormatRateAndLabel)
{
    const QStringList base =
        basePresetList(EditorExportQuality::high, EditorExportSoundQuality::high);
    // The sizes and lower qualities come last in the same order in each case; only what stands
    // before them changes.
    const QString rest = "3840x2160,1920x1080,1280x720,MediumQuality,LowQuality";
    // HEVC goes first only for MP4 at 60 fps; MOV at 60 fps keeps HighestQuality in front.
    // Passthrough leads just in the MP4 row for "Stage 2" at 60 fps, and the segment's second
    // stage at 30 fps goes without it.
    const struct {
        VideoExportFormat format;
        int fps;
        const char* label;
        ContainerFormat type;
        QString expected;
    } cases[] = {
        {VideoExportFormat::mp4, 30, "Stage 1", ContainerFormat::mov,
         "HighestQuality,HEVCHighestQuality," + rest},
        {VideoExportFormat::mp4, 60, "Stage 1", ContainerFormat::mov,
         "HEVCHighestQuality,HighestQuality," + rest},
        {VideoExportFormat::mp4, 60, "Stage 2", ContainerFormat::mp4,
         "Passthrough,HEVCHighestQuality,HighestQuality," + rest},
        {VideoExportFormat::mp4, 30, "Segment 2 Stage 2", ContainerFormat::mp4,
         "HighestQuality,HEVCHighestQuality," + rest},
        {VideoExportFormat::mov, 60, "Stage 2", ContainerFormat::mov,
         "HighestQuality,HEVCHighestQuality," + rest},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stagePresetCandidates(c.label, c.type, c.format,
                                        ExportFrameRate::perSecond(c.fps), base)
                      .join(','),
                  c.expected)
            << c.label << " " << c.fps;
    // Composed frames exist only as pictures, so there is no encoded stream to pass through.
    EXPECT_TRUE(compatiblePresets({"Passthrough"}, ExportStageSource::composedFrames).isEmpty());
    // A rendered movie can be copied, so Passthrough stays. The repeated LowQuality is dropped and
    // the order is kept.
    EXPECT_EQ(compatiblePresets({"Passthrough", "LowQuality", "LowQuality"},
                                ExportStageSource::renderedMovie),
              QStringList({"Passthrough", "LowQuality"}));
}

TEST(EncoderProfiles, ReaderWriterBitRatesAndSizes)
{
    using Q = EditorExportQuality;
    // The rates scale with pixel count and frame rate from 1920x1080 at 30 fps. For 1280x720 at 24
    // fps the factor is 4/9 * 0.8, so 7000000 becomes 2488888 with the fraction cut off. Low would
    // come to about 1422222 there and is raised to the floor of 2000000. Turning the picture
    // upright changes nothing.
    const struct {
        QSizeF size;
        int fps;
        int64_t low, medium, high;
    } rates[] = {
        {{1920, 1080}, 30, 4'000'000, 7'000'000, 10'500'000},
        {{1920, 1080}, 60, 8'000'000, 14'000'000, 21'000'000},
        {{3840, 2160}, 60, 32'000'000, 56'000'000, 84'000'000},
        {{1280, 720}, 24, 2'000'000, 2'488'888, 3'733'333},
        {{1080, 1920}, 30, 4'000'000, 7'000'000, 10'500'000},
    };
    for (const auto& r : rates) {
        const ExportFrameRate rate = ExportFrameRate::perSecond(r.fps);
        EXPECT_EQ(readerWriterVideoBitRate(r.size, rate, Q::low), r.low);
        EXPECT_EQ(readerWriterVideoBitRate(r.size, rate, Q::medium), r.medium);
        EXPECT_EQ(readerWriterVideoBitRate(r.size, rate, Q::high), r.high);
    }
    // The side is rounded to a whole number, then lowered to an even one, and is never below 2:
    // 3.5 becomes 4, 1081 becomes 1080, and 1 becomes 2.
    const std::pair<double, int> sides[] = {{1, 2}, {2.5, 2}, {3, 2}, {3.5, 4}, {1081, 1080}};
    for (const auto& [side, even] : sides)
        EXPECT_EQ(evenWriterDimension(side), even) << side;
    EXPECT_EQ(evenWriterSize({1919.6, 1080.4}), QSize(1920, 1080));
    const VideoEncoderSettings settings =
        readerWriterVideoSettings({1280, 720}, ExportFrameRate::perSecond(24), Q::high);
    // Two seconds of frames at 24 fps.
    EXPECT_EQ(settings.keyFrameInterval, 48);
    EXPECT_EQ(settings.profile, "high");
    EXPECT_EQ(settings.color, ColorStandard::bt709);
    const ExportFrameRate thirty = ExportFrameRate::perSecond(30);
    // A preset's size is an upper limit: 1280x720 shrinks a Full HD picture, while 3840x2160
    // leaves it as it is and does not enlarge it.
    EXPECT_EQ(presetVideoSettings("1280x720", {1920, 1080}, thirty)->size, QSize(1280, 720));
    EXPECT_EQ(presetVideoSettings("3840x2160", {1920, 1080}, thirty)->size, QSize(1920, 1080));
}

// Writes short files and reads their stored frames back through exportedVideoDiagnostics; no
// export is run here.
class ExportDiagnostics : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    // A silent 10 s clip of 64×36 at 30 fps in the container its name ends with.
    QString tenSeconds(const QString& name)
    {
        const QString path = m_dir.filePath(name);
        test::GeneratedVideo video;
        video.width = 64;
        video.height = 36;
        video.seconds = 10;
        video.withAudio = false;
        EXPECT_TRUE(test::generateVideo(path, video));
        return path;
    }
    QTemporaryDir m_dir;
};

TEST_F(ExportDiagnostics, CountsTheStoredFramesOfTheFile)
{
    auto diagnostics = exportedVideoDiagnostics(tenSeconds("ten.mp4"));
    ASSERT_TRUE(diagnostics);
    const QString line = exportDiagnosticsLine(*diagnostics, ExportFrameRate::perSecond(30));
    // Only the beginning and the end of the line are fixed by this test; what stands between them
    // may differ.
    EXPECT_TRUE(
        line.startsWith("Export diagnostics requested=30fps effective=30fps nominal=30.00fps "
                        "minFrame=30.00fps "))
        << line.toStdString();
    // 300 frames over 10 s give the sample rate of 30.
    EXPECT_TRUE(line.endsWith("sample=30.00fps frames=300 duration=10.000s")) << line.toStdString();
    // An empty result means that there is nothing to warn about.
    EXPECT_FALSE(exportCadenceWarning(*diagnostics, ExportFrameRate::perSecond(30)));
    EXPECT_TRUE(stageOneDiagnosticsLine(*diagnostics).startsWith("Stage 1 diagnostics nominal="));
}

// A stream whose header declares no rate (MPEG-TS) is counted as one that does: its facts
// are read from its first packets.
TEST_F(ExportDiagnostics, AFileWithoutDeclaredRateIsCountedAlike)
{
    auto diagnostics = exportedVideoDiagnostics(tenSeconds("ten.ts"));
    ASSERT_TRUE(diagnostics) << diagnostics.error().message.toStdString();
    // The count has to be exact, while the duration of this container may differ by up to 0.1 s.
    EXPECT_EQ(diagnostics->frameCount, 300);
    EXPECT_NEAR(diagnostics->nominalFPS, 30, 0.01);
    EXPECT_NEAR(diagnostics->minFrameFPS, 30, 0.01);
    EXPECT_NEAR(diagnostics->durationSeconds, 10, 0.1);
}

TEST_F(ExportDiagnostics, WarnsWhenTheFileSamplesBelowTheAskedRate)
{
    const QString path = m_dir.filePath("slow.mp4");
    test::GeneratedVideo video;
    video.width = 64;
    video.height = 36;
    video.fps = 25;
    video.withAudio = false;
    ASSERT_TRUE(test::generateVideo(path, video));
    auto diagnostics = exportedVideoDiagnostics(path);
    ASSERT_TRUE(diagnostics);
    // The requested rate is 30 but the file holds 25 frames a second, so the warning quotes both.
    EXPECT_EQ(exportCadenceWarning(*diagnostics, ExportFrameRate::perSecond(30)),
              "Warning: exported sample cadence (25.00fps) is below requested cadence (30fps).");
    // Made by hand with only the sample rate set, to probe the limit. 29.6 is 0.4 below 30 and
    // passes; 59.4 is 0.6 below 60 and warns, although it is closer in percent. The tolerance is
    // therefore a fixed gap in frames per second, not a share of the rate.
    ExportedVideoDiagnostics near;
    near.sampleFPS = 29.6;
    EXPECT_FALSE(exportCadenceWarning(near, ExportFrameRate::perSecond(30)));
    near.sampleFPS = 59.4;
    EXPECT_TRUE(exportCadenceWarning(near, ExportFrameRate::perSecond(60)));
}

TEST_F(ExportDiagnostics, AFileWithoutPictureHasNoDiagnostics)
{
    const QString path = m_dir.filePath("tone.m4a");
    ASSERT_TRUE(test::generateTone(path));
    auto diagnostics = exportedVideoDiagnostics(path);
    // Sound alone gives an error with its own code, not diagnostics filled with zeros.
    ASSERT_FALSE(diagnostics);
    EXPECT_EQ(diagnostics.error().code, int(ExportErrorCode::diagnosticsWithoutVideo));
    EXPECT_EQ(diagnostics.error().message, "Exported video has no video track for diagnostics.");
}

} // namespace
} // namespace frambolt
