/*
 * Checks how a request for preview audio becomes a plan of tracks and segments, and then that the
 * file written from such a request sounds accordingly. A request lists the timeline duration, then
 * the screen, camera and standalone sources. The first test reads plans without writing a mix; the
 * second writes one, decodes it and measures the strength of each source's frequency in chosen
 * time windows.
 */
#include "editor/preview/preview_audio_mix.h"

#include "support/ffprobe_json.h"
#include "support/media_generator.h"
#include "support/tone_analysis.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

using namespace frambolt::test;

// Each tone file has its own frequency, so a source can be recognised inside a mix. The files live
// in a temporary directory that goes away with the fixture.
class PreviewAudioCompositionTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so the tests can rely on all four
    // files existing.
    void SetUp() override
    {
        ASSERT_TRUE(generateTone(path("440.m4a"), 10.0, 440));
        ASSERT_TRUE(generateTone(path("880.m4a"), 10.0, 880));
        ASSERT_TRUE(generateTone(path("1000.m4a"), 3.0, 1000));
        ASSERT_TRUE(
            generateVideo(path("mute.mp4"), GeneratedVideo{.seconds = 1, .withAudio = false}));
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // Start and duration are timeline seconds, while offset is seconds into the file. The rate
    // links the two: 4 s of timeline at rate 2 use up 8 s of the file.
    PreviewAudioClipDescriptor source(const QString& name, double start, double duration,
                                      double offset = 0, double rate = 1, double volume = 1) const
    {
        return {QUrl::fromLocalFile(path(name)), start, duration, offset, rate, volume};
    }

    QTemporaryDir m_dir;
};

TEST_F(PreviewAudioCompositionTest, PlacesEachSourceByTheTimelineRules)
{
    struct Case {
        const char* name;
        PreviewAudioClipDescriptor descriptor;
        double timeline;
        double sourceStart, sourceDuration, outputStart, outputDuration; // of the segment
        double volume;
    };
    // The expected source duration is the output duration times the limited rate: at 0.25, raised
    // to 0.5, 2 s of output read 1 s of the file. The 3 s file entered at 1 s has only 2 s left of
    // the 5 asked for, and a source at 8 s has 2 s before the timeline ends at 10.
    const Case cases[] = {
        {"rate 2 over 4 s", source("880.m4a", 1, 4, 0, 2), 10, 0, 8, 1, 4, 1},
        {"rate 0.25 counts as 0.5", source("880.m4a", 0, 2, 0, 0.25), 10, 0, 1, 0, 2, 1},
        {"rate 12 counts as 8", source("880.m4a", 0, 1, 0, 12), 10, 0, 8, 0, 1, 1},
        {"duration 0 is 0.05 s", source("880.m4a", 2, 0), 10, 0, 0.05, 2, 0.05, 1},
        {"negative start counts as 0", source("880.m4a", -3, 1), 10, 0, 1, 0, 1, 1},
        {"short file placed as far as it reaches", source("1000.m4a", 0, 5, 1), 10, 1, 2, 0, 2, 1},
        {"cut at the timeline's end", source("880.m4a", 8, 5), 10, 0, 2, 8, 2, 1},
        {"volume 1.5 plays as 1", source("880.m4a", 0, 1, 0, 1, 1.5), 10, 0, 1, 0, 1, 1},
        {"volume -0.2 plays as 0", source("880.m4a", 0, 1, 0, 1, -0.2), 10, 0, 1, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The descriptor goes in as the camera source, alone in the request, so the plan's single
        // segment is the one under test.
        const auto plan = buildPreviewAudioComposition({c.timeline, {}, {c.descriptor}, {}});
        ASSERT_TRUE(plan);
        ASSERT_EQ(plan->tracks.size(), 1u);
        ASSERT_EQ(plan->tracks[0].segments.size(), 1u);
        const AudioMixSegment& s = plan->tracks[0].segments[0];
        EXPECT_NEAR(s.sourceStart.seconds(), c.sourceStart, 0.002);
        EXPECT_NEAR(s.sourceDuration.seconds(), c.sourceDuration, 0.03);
        EXPECT_NEAR(s.outputStart.seconds(), c.outputStart, 0.002);
        EXPECT_NEAR(s.outputDuration().seconds(), c.outputDuration, 0.03);
        // Volume belongs to the track and is looked up by time, not stored with the segment.
        EXPECT_DOUBLE_EQ(plan->tracks[0].volumeAt(s.outputStart), c.volume);
    }

    // Nothing placed: no lists, no sound, a start at the end, an offset past the file's end.
    EXPECT_FALSE(buildPreviewAudioComposition({10, {}, {}, {}}));
    EXPECT_FALSE(buildPreviewAudioComposition({10, {source("mute.mp4", 0, 1)}, {}, {}}));
    EXPECT_FALSE(buildPreviewAudioComposition({10, {source("880.m4a", 10, 1)}, {}, {}}));
    // The mix of a 0 s timeline ends at 0.1 s, so a source starting exactly there has no room.
    EXPECT_FALSE(buildPreviewAudioComposition({0, {source("880.m4a", 0.1, 1)}, {}, {}}));
    EXPECT_FALSE(buildPreviewAudioComposition({10, {}, {}, {source("1000.m4a", 0, 1, 3)}}));

    // A 0 s timeline still gives a 0.1 s mix.
    const auto shortest = buildPreviewAudioComposition({0, {source("880.m4a", 0, 1)}, {}, {}});
    ASSERT_TRUE(shortest);
    EXPECT_DOUBLE_EQ(shortest->duration.seconds(), 0.1);

    // Screen sources share one track, made by the first one with sound; camera and standalone
    // sources get one each.
    const auto shared = buildPreviewAudioComposition(
        {10,
         {source("mute.mp4", 0, 1), source("440.m4a", 1, 1), source("880.m4a", 3, 1, 0, 1, 0.5)},
         {source("1000.m4a", 0, 2)},
         {source("880.m4a", 5, 1)}});
    ASSERT_TRUE(shared);
    ASSERT_EQ(shared->tracks.size(), 3u);
    // Three screen sources go in, but the mute one yields no segment.
    EXPECT_EQ(shared->tracks[0].segments.size(), 2u);
    EXPECT_DOUBLE_EQ(shared->tracks[0].volumeAt(MediaTime::fromSeconds(2)), 1.0);
    // The 880 Hz source plays over [3, 4) at half volume, so the shared track must change its
    // volume over time.
    EXPECT_DOUBLE_EQ(shared->tracks[0].volumeAt(MediaTime::fromSeconds(3.5)), 0.5);
}

TEST_F(PreviewAudioCompositionTest, TheMixFileHoldsEachSourceWhereTheTimelinePlaysIt)
{
    // Screen 440 Hz [0, 4) overlapped by screen 880 Hz [2, 5): the later plays from 2 s on;
    // a camera source at 1 kHz plays over both on its own track; the timeline is padded to 7 s.
    const PreviewAudioBuildRequest request{
        7, {source("440.m4a", 0, 4), source("880.m4a", 2, 3)}, {source("1000.m4a", 1, 1)}, {}};
    const QString file = path("mix.m4a");
    ASSERT_TRUE(writePreviewAudioMix(request, file));

    const QJsonObject probe = probeWithFfprobe(file);
    // The tolerance is one AAC frame: 1024 samples at 48 kHz, about 21 ms.
    EXPECT_NEAR(probe.value("format").toObject().value("duration").toString().toDouble(), 7.0,
                1024.0 / 48000);
    const std::vector<float> mix = decodeStereo48k(file);
    // The reference is measured on a source file rather than written down as a constant. The
    // sources in this mix play at volume 1, so each tone should come back at about this amplitude.
    const double level = toneAmplitude(decodeStereo48k(path("880.m4a")), 1, 0.5, 880);
    EXPECT_NEAR(toneAmplitude(mix, 0.2, 0.5, 440), level, 0.015);
    // The window from 1.2 to 1.7 s lies inside the camera's [1, 2). Finding both tones there at
    // full level shows that separate tracks are added, not substituted for one another.
    EXPECT_NEAR(toneAmplitude(mix, 1.2, 0.5, 1000), level, 0.015); // camera over the screen
    EXPECT_NEAR(toneAmplitude(mix, 1.2, 0.5, 440), level, 0.015);
    EXPECT_NEAR(toneAmplitude(mix, 2.5, 0.5, 880), level, 0.015);
    // The 440 Hz clip would run until 4 s, so this window, 2.5 to 3.5 s, would still hold it if
    // the later clip did not replace it.
    EXPECT_LT(toneAmplitude(mix, 2.5, 1.0, 440), 0.005); // replaced from 2 s on
    EXPECT_LT(rmsLevel(mix, 5.2, 1.5), 0.002);           // padding

    // A request with nothing to mix says so and writes nothing.
    const QString silent = path("silent.m4a");
    EXPECT_FALSE(writePreviewAudioMix({5, {source("mute.mp4", 0, 1)}, {}, {}}, silent));
    EXPECT_FALSE(QFile::exists(silent));
    EXPECT_TRUE(
        QFileInfo(previewAudioTemporaryPath()).fileName().startsWith("frambolt-preview-audio-"));
}

} // namespace
} // namespace frambolt
