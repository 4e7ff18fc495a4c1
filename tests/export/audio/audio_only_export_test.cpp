/*
 * Tests the audio-only export with real media: tones of different pitches are generated, placed on
 * a mix plan and exported, and the result is decoded again to see which pitch sounds when and how
 * loud. One fixture plan serves the success, zero-length and cancel cases, while the quality test
 * uses noise. Progress and log callbacks append to a record that is read afterwards. The tests
 * enter through the full export, the writer alone and the background job.
 */
#include "export/audio/audio_only_export.h"

#include "support/event_loop_waits.h"
#include "support/ffprobe_json.h"
#include "support/media_generator.h"
#include "support/tone_analysis.h"

#include <QFile>
#include <QJsonObject>
#include <QObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

using namespace frambolt::test;

MediaTime at(double seconds)
{
    return MediaTime::fromSeconds(seconds);
}

// Collects what an export reports. The callbacks hold `this`, so the object must stay in place and
// outlive the export that got its reporters.
struct Recorded {
    std::vector<EditorExportProgressUpdate> updates;
    QStringList log;

    AudioOnlyExportReporters reporters()
    {
        return {[this](const EditorExportProgressUpdate& u) { updates.push_back(u); },
                [this](const QString& line) { log << line; }};
    }
};

class AudioOnlyExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GeneratedVideo clip{.seconds = 2};
        ASSERT_TRUE(generateVideo(path("screen-440.mp4"), clip));
        ASSERT_TRUE(generateTone(path("screen-880.m4a"), 2.0, 880));
        ASSERT_TRUE(generateTone(path("linked-1000.m4a"), 5.0, 1000));
        ASSERT_TRUE(generateTone(path("quiet-660.m4a"), 2.0, 660));
        QFile broken(path("broken.m4a"));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("no sound here");
        // The reference for a full-volume tone is measured from a decoded source file instead of
        // computed, so it already holds whatever the generator and the encoding do to the level.
        m_level = toneAmplitude(decodeStereo48k(path("screen-880.m4a")), 0.5, 0.5, 880);
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Screen clips: 440 Hz [0, 2) at volume 1.4, a muted clip [2, 4) (no segment), a rate-2
    // clip [4, 6) whose sound is its linked 1 kHz audio clip, 880 Hz [6, 8). Overlays: the
    // linked clip at rate 2, a 660 Hz clip at volume −0.2 and an unreadable file.
    AudioMixPlan fixturePlan() const
    {
        AudioMixPlan plan;
        plan.duration = at(8);
        AudioMixTrack screen;
        // A segment lists file, source start, source length, output start and rate: the second one
        // puts source [0, 2) at output [6, 8).
        screen.segments = {{path("screen-440.mp4"), at(0), at(2), at(0), 1},
                           {path("screen-880.m4a"), at(0), at(2), at(6), 1}};
        // Volumes are pairs of output time and level. The window at 0.5 s expects the plain
        // reference level, so 1.4 has to play as 1.
        screen.volumes = {{at(0), 1.4}, {at(6), 1}};
        AudioMixTrack linked;
        // Four seconds of source at rate 2 fill two seconds of output, [4, 6).
        linked.segments = {{path("linked-1000.m4a"), at(0), at(4), at(4), 2}};
        AudioMixTrack quiet;
        quiet.segments = {{path("quiet-660.m4a"), at(0), at(2), at(0), 1}};
        quiet.volumes = {{at(0), -0.2}};
        AudioMixTrack unreadable;
        unreadable.segments = {{path("broken.m4a"), at(0), at(1), at(2), 1}};
        plan.tracks = {screen, linked, quiet, unreadable};
        return plan;
    }

    QTemporaryDir m_dir;
    double m_level = 0;
};

TEST_F(AudioOnlyExportTest, ExportsTheFixtureTimeline)
{
    Recorded recorded;
    const QString output = path("Demo.m4a");
    auto exported =
        exportAudioOnlyComposition(fixturePlan(), output, EditorExportAudioFormat::m4a,
                                   EditorExportAudioQuality::high, recorded.reporters());
    ASSERT_TRUE(exported) << exported.error().message.toStdString();

    const QJsonObject probe = probeWithFfprobe(output);
    const QJsonObject stream = ffprobeStream(probe, QStringLiteral("audio"));
    EXPECT_EQ(stream.value("codec_name").toString(), "aac");
    EXPECT_EQ(stream.value("sample_rate").toString(), "48000");
    EXPECT_EQ(stream.value("channels").toInt(), 2);
    // AAC codes sound in frames of 1024 samples, so the length may miss 8 s by one such frame,
    // about 21 ms.
    EXPECT_NEAR(probe.value("format").toObject().value("duration").toString().toDouble(), 8.0,
                1024.0 / 48000);

    const std::vector<float> mix = decodeStereo48k(output);
    struct Window {
        double start;
        double frequency;
        double level; // relative to a full-volume tone; 0: silence
    };
    // Each window lies inside one clip or gap, away from the joins. [4.2, 4.7) and [5.3, 5.8) are
    // both in the rate-2 clip and still expect 1000 Hz, so the speed-up must keep the pitch; plain
    // resampling would give 2000 Hz. The silent window [2.5, 3.5) also overlaps the slot of the
    // unreadable file, [2, 3), which must add nothing.
    for (const Window& w : {Window{0.5, 440, 1}, Window{2.5, 440, 0}, Window{4.2, 1000, 1},
                            Window{5.3, 1000, 1}, Window{6.5, 880, 1}}) {
        SCOPED_TRACE(testing::Message() << "window at " << w.start);
        if (w.level == 0)
            EXPECT_LT(rmsLevel(mix, w.start, 1.0), 0.002);
        else
            EXPECT_NEAR(toneAmplitude(mix, w.start, 0.5, w.frequency), m_level, 0.015);
    }
    EXPECT_LT(toneAmplitude(mix, 0.5, 1.0, 660), 0.002); // volume −0.2 plays as 0

    const QStringList skipped = recorded.log.filter("Audio-only export skipped");
    // A file that cannot be read costs only its own sound: one log line, and the export still
    // succeeds.
    ASSERT_EQ(skipped.size(), 1);
    EXPECT_TRUE(skipped.front().startsWith("Editor: Audio-only export skipped broken.m4a: "));
    // The first track counts as main and the other three as overlays. The unreadable one drops out
    // of the count, the one at volume −0.2 does not, which gives 2 and 2.
    EXPECT_TRUE(recorded.log.contains("Editor: Audio-only export prepared mainAudioSegments=2 "
                                      "overlayAudioSegments=2 duration=8.00s"));
    EXPECT_TRUE(recorded.log.contains("Editor: Audio-only export wrote " + output));

    // Indices 0 to 2 are read below, and the final update has to be a separate one after them.
    ASSERT_GE(recorded.updates.size(), 4u);
    EXPECT_EQ(recorded.updates[0].phase, "Collecting audio");
    EXPECT_DOUBLE_EQ(recorded.updates[0].progress, 0.03);
    EXPECT_EQ(recorded.updates[1].phase, "Adding layered audio");
    EXPECT_DOUBLE_EQ(recorded.updates[2].progress, 0.18);
    EXPECT_EQ(recorded.updates[2].phase, "Mixing audio");
    const EditorExportProgressUpdate& last = recorded.updates.back();
    EXPECT_DOUBLE_EQ(last.progress, 0.96);
    EXPECT_EQ(last.completedFrames, 1);
    EXPECT_EQ(last.phase, "Writing audio");
    for (size_t i = 1; i < recorded.updates.size(); ++i)
        EXPECT_GE(recorded.updates[i].progress, recorded.updates[i - 1].progress);
}

TEST_F(AudioOnlyExportTest, RefusesTimelinesWithoutLengthOrSound)
{
    Recorded recorded;
    AudioMixPlan muted;
    muted.duration = at(4);
    // A track without segments has nothing to play, so this plan has a length but no sound and
    // gets code 3.
    muted.tracks = {AudioMixTrack{}};
    auto result = exportAudioOnlyComposition(muted, path("a.m4a"), EditorExportAudioFormat::m4a,
                                             EditorExportAudioQuality::low, recorded.reporters());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(),
              (FeatureError{"Frambolt.AudioExport", 3,
                            "No unmuted audio sources were found in this timeline."}));

    // The other way round: there is sound but no length, which gives code 2.
    AudioMixPlan empty = fixturePlan();
    empty.duration = MediaTime::zero();
    result = exportAudioOnlyComposition(empty, path("a.m4a"), EditorExportAudioFormat::m4a,
                                        EditorExportAudioQuality::low, recorded.reporters());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code, 2);
    EXPECT_FALSE(QFile::exists(path("a.m4a")));

    // The writer itself: no audio tracks → code 4, an old file stays.
    QFile old(path("old.m4a"));
    // Writing and closing come first, so the old bytes are on disk when the writer refuses. It has
    // to fail before it truncates or replaces the output.
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("keep me");
    old.close();
    result = writeAudioOnlyMix(muted, path("old.m4a"), EditorExportAudioFormat::m4a,
                               EditorExportAudioQuality::low, 0.18, 0.96, recorded.reporters());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), audioExportError(4));
    EXPECT_EQ(result.error().message, "The audio export mix has no audio tracks.");
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "keep me");
}

TEST_F(AudioOnlyExportTest, WriterHonoursQualityAndReversedBoundsAndReplacesOldFiles)
{
    // Noise is hard to compress, so the encoder has to spend the bit rate it was given. A pure
    // tone could come out far below it and tell nothing about the quality setting.
    ASSERT_TRUE(runFfmpeg({"-f", "lavfi", "-i", "anoisesrc=d=3:c=pink:r=48000:a=0.3", "-ac", "2",
                           "-c:a", "pcm_s16le", path("noise.wav")}));
    AudioMixPlan plan;
    plan.duration = at(3);
    plan.tracks = {AudioMixTrack{{{path("noise.wav"), at(0), at(3), at(0), 1}}, {}}};
    const std::pair<EditorExportAudioQuality, int> qualities[] = {
        {EditorExportAudioQuality::low, 96000},
        {EditorExportAudioQuality::medium, 160000},
        {EditorExportAudioQuality::high, 256000},
    };
    for (const auto& [quality, bitRate] : qualities) {
        SCOPED_TRACE(bitRate);
        const QString output = path("noise.m4a");
        QFile old(output);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly)); // replaced by the export
        old.write("old");
        old.close();
        Recorded recorded;
        // The progress bounds are passed high first. The updates must still run upwards, from 0.18
        // to 0.96.
        ASSERT_TRUE(writeAudioOnlyMix(plan, output, EditorExportAudioFormat::m4a, quality, 0.96,
                                      0.18, recorded.reporters()));
        const QJsonObject stream = ffprobeStream(probeWithFfprobe(output), "audio");
        // The measured rate may differ by a tenth: for low quality that is 86400 to 105600.
        EXPECT_NEAR(stream.value("bit_rate").toString().toDouble(), bitRate, bitRate * 0.1);
        EXPECT_EQ(stream.value("sample_rate").toString(), "48000");
        EXPECT_EQ(stream.value("channels").toInt(), 2);
        EXPECT_DOUBLE_EQ(recorded.updates.front().progress, 0.18);
        EXPECT_DOUBLE_EQ(recorded.updates.back().progress, 0.96);
    }
    // The index counts from 0 and the text from 1, so index 3 of 4 reads “4 of 4”.
    EXPECT_EQ(audioTimelineProgressUpdate(0, 4).progress, 0.04);
    EXPECT_EQ(audioTimelineProgressUpdate(0, 4).detail, "Adding screen audio timing 1 of 4.");
    EXPECT_DOUBLE_EQ(audioTimelineProgressUpdate(3, 4).progress, 0.1);
    EXPECT_EQ(audioTimelineProgressUpdate(3, 4).detail, "Adding screen audio timing 4 of 4.");
}

TEST_F(AudioOnlyExportTest, ACancelledJobDeliversCodeElevenOnceAndLeavesNoFile)
{
    AudioMixPlan plan = fixturePlan();
    plan.duration = at(600); // long enough to be cancelled while mixing
    const QString output = path("Long.m4a");
    // The receiver and the captured locals are declared before the job, so they are destroyed
    // after it and its callbacks can still reach them while it exists.
    QObject receiver;
    std::vector<std::expected<void, FeatureError>> results;
    bool mixing = false;
    AudioOnlyExportJob job(
        plan, output, EditorExportAudioFormat::m4a, EditorExportAudioQuality::medium, &receiver,
        {[&](const EditorExportProgressUpdate& u) { mixing = mixing || u.progress > 0.19; }, {}},
        [&](std::expected<void, FeatureError> result) { results.push_back(result); });
    // Mixing begins at 0.18, so progress above 0.19 shows it is under way and the cancel meets a
    // running mix, not a job that has yet to start.
    ASSERT_TRUE(waitFor([&] { return mixing; }, 60000));
    job.cancel();
    ASSERT_TRUE(waitFor([&] { return !results.empty(); }, 30000));
    // Waiting on after the first result gives a second delivery the time to arrive; without it the
    // count of one would prove little.
    settle();
    ASSERT_EQ(results.size(), 1u);
    ASSERT_FALSE(results.front());
    EXPECT_EQ(results.front().error(), audioExportError(11));
    EXPECT_EQ(results.front().error().message, "Audio export was cancelled.");
    EXPECT_FALSE(QFile::exists(output));
}

} // namespace
} // namespace frambolt
