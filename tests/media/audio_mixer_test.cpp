/*
 * Builds mix plans from generated sine tones, has AudioMixer write them as M4A, then decodes the
 * result and measures level and pitch in chosen time windows, since lossy AAC can't be compared
 * sample by sample. The fixture makes the tones and a reference amplitude before each of its
 * tests, and the mixes are judged against that reference. Two tests stand apart from it: one
 * compares AudioReader's output in pieces with a single read, the other checks how a plan is cut
 * to a range by its numbers alone, without opening the files it names.
 */
#include "media/audio_mixer.h"

#include "media/audio_reader.h"
#include "support/ffprobe_json.h"
#include "support/media_generator.h"
#include "support/tone_analysis.h"

#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace frambolt;
using namespace frambolt::test;

namespace {

MediaTime seconds(double value)
{
    return MediaTime::fromSeconds(value);
}

// Source times count in the file, outputStart in the mix. The output length isn't given but
// follows as sourceDuration / rate, so 2 s at rate 2 sound for 1 s.
AudioMixSegment segment(const QString& path, double sourceStart, double sourceDuration,
                        double outputStart, double rate = 1)
{
    return {path, seconds(sourceStart), seconds(sourceDuration), seconds(outputStart), rate};
}

class AudioMixerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(generateTone(path("440.m4a"), 3.0, 440));
        ASSERT_TRUE(generateTone(path("880.wav"), 1.0, 880));
        ASSERT_TRUE(generateTone(path("1000.m4a"), 4.0, 1000));
        // The level of the generated tones, measured the way the mixes are.
        m_toneAmplitude = toneAmplitude(decodeStereo48k(path("440.m4a")), 1.0, 0.5, 440);
        // The tone checks accept a difference of 0.015, so a silent reference would let them pass
        // on a silent mix.
        ASSERT_GT(m_toneAmplitude, 0.05);
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Each test has its own fixture object and so its own directory, removed with its files when
    // the test ends.
    QTemporaryDir m_dir;
    // Taken from the 440 Hz file between 1.0 and 1.5 s but used for all three tones, so they must
    // be generated at one level.
    double m_toneAmplitude = 0;
};

TEST_F(AudioMixerTest, PlacesSegmentsWithRateAndVolumeAndKeepsShortSlotsSilent)
{
    AudioMixPlan plan;
    plan.duration = seconds(6);
    AudioMixTrack main;
    // The 880 Hz file lasts 1 s but its slot lasts 2 s: the rest of the slot is silent and
    // the next segment still starts at 3 s.
    main.segments = {segment(path("880.wav"), 0, 2, 1), segment(path("440.m4a"), 0.5, 1, 3)};
    // These steps belong to the main track alone. The overlay has none and is expected at full
    // level at 4.7 s, though the main track's 0.5 is in force by then.
    main.volumes = {{seconds(0), 1.4}, {seconds(3), 0.5}};
    AudioMixTrack overlay;
    // 2 s of the 1 kHz tone at rate 2 fill [4.5, 5.5).
    overlay.segments = {segment(path("1000.m4a"), 1, 2, 4.5, 2)};
    plan.tracks = {main, overlay};

    const QString output = path("mix.m4a");
    std::vector<double> progress;
    // The empty third argument is a stop token with no source behind it, so nothing can stop this
    // mix early.
    auto written =
        AudioMixer(plan).writeM4A(output, AudioEncoderSettings{.bitRate = 160000}, {},
                                  [&](double fraction) { progress.push_back(fraction); });
    ASSERT_TRUE(written) << written.error().message.toStdString();
    ASSERT_FALSE(progress.empty());
    EXPECT_DOUBLE_EQ(progress.back(), 1.0);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));

    const QJsonObject probe = probeWithFfprobe(output);
    const QJsonObject audio = ffprobeStream(probe, QStringLiteral("audio"));
    EXPECT_EQ(audio.value("codec_name").toString(), QStringLiteral("aac"));
    EXPECT_EQ(audio.value("sample_rate").toString(), QStringLiteral("48000"));
    EXPECT_EQ(audio.value("channels").toInt(), 2);
    // ffprobe gives the duration as text, hence the way through a string. The tolerance is one AAC
    // frame: 1024 samples at 48 kHz, about 21 ms.
    EXPECT_NEAR(probe.value("format").toObject().value("duration").toString().toDouble(), 6.0,
                1024.0 / 48000);

    const std::vector<float> mix = decodeStereo48k(output);
    struct Window {
        double start;
        double frequency;
        double amplitude; // 0: silence
    };
    const Window windows[] = {
        {0.2, 880, 0},                   // before the first slot
        {1.2, 880, m_toneAmplitude},     // volume 1.4 plays as 1
        {2.3, 880, 0},                   // the slot after the source's end
        {3.2, 440, m_toneAmplitude / 2}, // the volume step at 3 s
        {4.7, 1000, m_toneAmplitude},
        {5.7, 1000, 0},
    };
    for (const Window& w : windows) {
        SCOPED_TRACE(testing::Message() << "window at " << w.start);
        // Silence is measured as overall level, so a sound of any pitch fails it and the row's
        // frequency plays no part. The other rows measure the expected pitch only.
        if (w.amplitude == 0)
            EXPECT_LT(rmsLevel(mix, w.start, 0.5), 0.002);
        else
            EXPECT_NEAR(toneAmplitude(mix, w.start, 0.5, w.frequency), w.amplitude, 0.015);
    }
    // The sped-up tone keeps its pitch: no 500 Hz and no 2 kHz.
    EXPECT_LT(toneAmplitude(mix, 4.7, 0.5, 2000), 0.01);
    EXPECT_LT(toneAmplitude(mix, 4.7, 0.5, 500), 0.01);
}

TEST_F(AudioMixerTest, UnreadableSourcesStaySilentAndAreReportedOnce)
{
    QFile broken(path("broken.m4a"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not audio at all");
    broken.close();
    ASSERT_TRUE(
        generateVideo(path("silent.mp4"), GeneratedVideo{.seconds = 1, .withAudio = false}));

    AudioMixPlan plan;
    plan.duration = seconds(2);
    AudioMixTrack track;
    // In the mix, broken.m4a takes 0 to 0.5 s and 1 to 1.5 s, silent.mp4 the half second between
    // them, and the tone 1.5 to 2 s.
    track.segments = {
        segment(path("broken.m4a"), 0, 0.5, 0), segment(path("broken.m4a"), 0, 0.5, 1),
        segment(path("silent.mp4"), 0, 0.5, 0.5), segment(path("440.m4a"), 0, 0.5, 1.5)};
    plan.tracks = {track};
    const AudioMixer mixer(plan);
    const AudioMixSourceReport report = mixer.inspectSources();
    // Only the tone counts as sound. silent.mp4 can be read and merely has no audio, so it isn't
    // reported; broken.m4a fills two segments but gives one entry.
    EXPECT_EQ(report.segmentsWithSound, 1);
    ASSERT_EQ(report.unreadableSources.size(), 1u);
    EXPECT_EQ(report.unreadableSources.front().sourcePath, path("broken.m4a"));

    ASSERT_TRUE(mixer.writeM4A(path("mix.m4a"), {}));
    const std::vector<float> mix = decodeStereo48k(path("mix.m4a"));
    // 0.1 to 1.4 s touches all three soundless segments and stops short of the tone at 1.5 s.
    EXPECT_LT(rmsLevel(mix, 0.1, 1.3), 0.002);
    EXPECT_NEAR(toneAmplitude(mix, 1.55, 0.4, 440), m_toneAmplitude, 0.015);
}

TEST_F(AudioMixerTest, AStoppedMixLeavesNoFileAndReplacesAnOldOne)
{
    AudioMixPlan plan;
    // The tone ends after 3 s but the mix lasts 30 s, so most of it is still ahead when the stop
    // is asked for, just past a tenth.
    plan.duration = seconds(30);
    AudioMixTrack track;
    track.segments = {segment(path("440.m4a"), 0, 3, 0)};
    plan.tracks = {track};
    const QString output = path("mix.m4a");
    QFile old(output);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();

    std::stop_source stop;
    auto written = AudioMixer(plan).writeM4A(output, {}, stop.get_token(), [&](double fraction) {
        if (fraction > 0.1)
            stop.request_stop();
    });
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().code, MediaErrorCode::cancelled);
    // The file that stood here before must be gone too, or it could be taken for the finished mix.
    EXPECT_FALSE(QFile::exists(output));

    // A plan without length is an error, not a request for an empty file.
    plan.duration = MediaTime::zero();
    EXPECT_FALSE(AudioMixer(plan).writeM4A(output, {}));
}

TEST(AudioReaderContinuation, PiecewiseReadsMatchOneRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("tone.m4a");
    ASSERT_TRUE(generateTone(path, 2.0, 440, 44100, 2));
    const AudioFormat format{48000, 2, AudioSampleFormat::float32};
    auto whole = AudioReader::open(path, format);
    auto pieces = AudioReader::open(path, format);
    ASSERT_TRUE(whole && pieces);
    const QByteArray expected = *(*whole)->read(MediaTime(1, 10), MediaTime(2, 1));
    QByteArray joined;
    int64_t start = 4800;
    // The lengths add up to 96000 frames, the 2 s of the single read, and begin at 4800, its 0.1
    // s. Each read has to carry on the resampling from 44.1 kHz where the last one left it, as a
    // restart at a join would change the samples. The last piece runs from 69808 to 100800, so its
    // final 4800 frames lie past the tone's end at 96000.
    for (int64_t length : {1000, 1, 24000, 7, 40000, 30992}) {
        auto piece = (*pieces)->read(MediaTime(start, 48000), MediaTime(length, 48000));
        ASSERT_TRUE(piece);
        joined += *piece;
        start += length;
    }
    ASSERT_EQ(joined.size(), expected.size());
    EXPECT_TRUE(joined == expected);
}

} // namespace

namespace frambolt {
namespace {

// A range of a plan starts at 0: segments cut to it and moved back, the volume in force at
// its start first.
TEST(AudioMixPlanRange, CutsSegmentsAndVolumesToTheRange)
{
    AudioMixPlan plan;
    AudioMixTrack track;
    track.segments.push_back({"a.m4a", MediaTime(300, 600), MediaTime(2400, 600),
                              MediaTime(600, 600), 2.0}); // plays 1 … 3 s
    track.segments.push_back({"b.m4a", MediaTime::zero(), MediaTime(600, 600), MediaTime(3000, 600),
                              1.0}); // plays 5 … 6 s
    track.volumes = {{MediaTime::zero(), 0.5}, {MediaTime(1500, 600), 1.0}};
    plan.tracks = {track};
    plan.duration = MediaTime(6, 1);

    // The range is 2 to 4 s of the plan. The first segment keeps its part from 2 to 3 s, which
    // begins 1 s into its slot: its source then starts at 0.5 + 1 × 2 = 2.5 s and lasts 1 × 2 = 2
    // s. The second starts at 5 s and is dropped.
    const AudioMixPlan cut = audioMixPlanForRange(plan, MediaTime(2, 1), MediaTime(2, 1));
    EXPECT_EQ(cut.duration, MediaTime(2, 1));
    ASSERT_EQ(cut.tracks.size(), 1u);
    ASSERT_EQ(cut.tracks[0].segments.size(), 1u);
    const AudioMixSegment& piece = cut.tracks[0].segments[0];
    EXPECT_DOUBLE_EQ(piece.outputStart.seconds(), 0.0);
    EXPECT_DOUBLE_EQ(piece.sourceStart.seconds(), 2.5);
    EXPECT_DOUBLE_EQ(piece.sourceDuration.seconds(), 2.0);
    EXPECT_DOUBLE_EQ(piece.outputDuration().seconds(), 1.0);
    EXPECT_DOUBLE_EQ(cut.tracks[0].volumeAt(MediaTime::zero()), 0.5);
    // The step at 1500/600 = 2.5 s moves to 0.5 s, and its volume already holds at that very
    // moment.
    EXPECT_DOUBLE_EQ(cut.tracks[0].volumeAt(MediaTime(1, 2)), 1.0);
}

} // namespace
} // namespace frambolt
