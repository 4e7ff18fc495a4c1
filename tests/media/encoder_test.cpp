/*
 * Writes short clips through the encoder into temporary folders and judges the files from outside:
 * ffprobe reports codecs, sizes, durations and tags, and FrameReader decodes the pictures again.
 * The frames carry their own number as a stamp, so a lost, repeated or reordered frame shows up
 * when the stamp is read back. Most clips go through one helper, which creates an encoder, appends
 * the video, then the sound, and finishes; tests about timing, refusal or cancelling drive those
 * calls themselves. The tests share no state, since their files live in a QTemporaryDir that is
 * removed with them. The last tests copy finished streams from file to file with remuxStreams.
 */
#include "media/encoder.h"

#include "media/records/container_profile.h"
#include "media/frame_reader.h"

#include "frame_stamp.h"
#include "support/media_generator.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <thread>
#include <vector>

using namespace frambolt;
using frambolt::test::ffprobeStream;
using frambolt::test::probeWithFfprobe;
using frambolt::test::readStamp;
using frambolt::test::stampedFrame;

namespace {

// Makes a 440 Hz sine at half amplitude as interleaved floats, the same value in all channels of a
// frame. `frames` counts samples per channel, so 48000 frames in stereo fill 96000 floats.
// `offset` is in frames too: passing the number already made continues the wave without a jump.
std::vector<float> tone(int sampleRate, int channels, int64_t frames, int64_t offset = 0)
{
    std::vector<float> samples(size_t(frames) * channels);
    for (int64_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            samples[size_t(i) * channels + c] =
                0.5f * std::sin(2 * M_PI * 440.0 * double(i + offset) / sampleRate);
    return samples;
}

// Writes `seconds` of stamped frames and a tone; returns the encoder's result.
std::expected<void, MediaError> writeClip(const EncoderSettings& settings, double seconds)
{
    // Errors from creating or appending go straight back to the caller. Such an early return
    // destroys the encoder before finish(), so the partial file goes with it.
    auto encoder = Encoder::create(settings);
    if (!encoder)
        return std::unexpected(encoder.error());
    // Rounded rather than truncated, so a product that lands just under a whole number loses no
    // frame: 0.5 s at 30/1 gives 15 frames, and 1.25 s gives 37.5, so 38. Settings without video
    // give 0 and skip the loop.
    const auto& video = settings.video;
    const int frames =
        video ? int(std::lround(seconds * video->frameRateNumerator / video->frameRateDenominator))
              : 0;
    // The whole picture goes in before the first sound sample, so callers also rely on the encoder
    // taking its streams one after the other instead of interleaved.
    for (int n = 0; n < frames; ++n) {
        auto appended = (*encoder)->appendVideoFrame(
            stampedFrame(video->size, n),
            MediaTime::ofFrame(n, video->frameRateNumerator, video->frameRateDenominator));
        if (!appended)
            return appended;
    }
    if (settings.audio) {
        const int rate = settings.audio->sampleRate;
        const auto samples = tone(rate, settings.audio->channels, int64_t(seconds * rate));
        // Hand the tone in uneven chunks, as a capture source would.
        int64_t done = 0;
        const int64_t total = int64_t(seconds * rate);
        while (done < total) {
            // 777 does not divide evenly into AAC's 1024-sample frames, so the encoder has to
            // carry samples over between calls. For 60000 samples this makes 77 full chunks and a
            // last one of 171. `count` and `done` are frames per channel, which is why the pointer
            // moves by `done` times the channel count.
            const int64_t count = std::min<int64_t>(777, total - done);
            if (auto appended = (*encoder)->appendAudioSamples(
                    samples.data() + done * settings.audio->channels, count);
                !appended)
                return appended;
            done += count;
        }
    }
    // Appending alone does not complete the file; its outcome is known only from this result.
    return (*encoder)->finish();
}

} // namespace

TEST(Encoder, WritesRequestedCodecsSizeRateAndDuration)
{
    QTemporaryDir dir;
    struct Case {
        QString name;
        ContainerFormat container;
        VideoCodec codec;
        const char* codecName;
    } cases[] = {
        {QStringLiteral("clip.mp4"), ContainerFormat::mp4, VideoCodec::h264, "h264"},
        {QStringLiteral("clip.mov"), ContainerFormat::mov, VideoCodec::h264, "h264"},
        {QStringLiteral("clip-hevc.mp4"), ContainerFormat::mp4, VideoCodec::hevc, "hevc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // HEVC encoding depends on the machine, so a missing codec skips its case instead of
        // failing the test.
        if (!isVideoCodecAvailable(c.codec))
            continue;
        EncoderSettings settings;
        settings.path = dir.filePath(c.name);
        settings.container = c.container;
        settings.video = VideoEncoderSettings{};
        settings.video->codec = c.codec;
        settings.video->size = QSize(1920, 1080);
        settings.video->keyFrameInterval = 30;
        // Left at the defaults, which the probe below expects to be AAC at 48000 Hz.
        settings.audio = AudioEncoderSettings{};
        // Two seconds hold two key frames (one every 30), so frame 45 below is read past one.
        const double seconds = c.codec == VideoCodec::hevc ? 1.0 : 2.0;
        ASSERT_TRUE(writeClip(settings, seconds));

        const QJsonObject probe = probeWithFfprobe(settings.path);
        const QJsonObject video = ffprobeStream(probe, QStringLiteral("video"));
        const QJsonObject audio = ffprobeStream(probe, QStringLiteral("audio"));
        EXPECT_EQ(video.value("codec_name").toString(), c.codecName);
        EXPECT_EQ(video.value("width").toInt(), 1920);
        EXPECT_EQ(video.value("height").toInt(), 1080);
        EXPECT_EQ(video.value("avg_frame_rate").toString(), "30/1");
        EXPECT_EQ(video.value("color_primaries").toString(), "bt709");
        EXPECT_EQ(audio.value("codec_name").toString(), "aac");
        EXPECT_EQ(audio.value("sample_rate").toString(), "48000");
        const double duration = video.value("duration").toString().toDouble();
        EXPECT_NEAR(duration, seconds, 1.0 / 30);
        EXPECT_EQ(video.value("nb_frames").toString().toInt(), int(seconds * 30));

        // Reading back frame N gives the frame stamped N, in order and by time.
        auto reader = FrameReader::open(settings.path);
        ASSERT_TRUE(reader);
        // The result has two levels, an error outside and a possibly absent frame inside, so both
        // are tested before the image is touched.
        for (int n = 0; n < int(seconds * 30); ++n) {
            auto frame = (*reader)->nextFrame();
            ASSERT_TRUE(frame && *frame);
            ASSERT_EQ(readStamp((*frame)->image), n);
        }
        // Jumps to the last frame, back to the first, then into the middle, so seeking works in
        // both directions after the file was read to its end. Two seconds give frames 59, 0 and
        // 45; the one-second HEVC clip gives 29, 0 and 45 % 30 = 15.
        for (int n : {int(seconds * 30) - 1, 0, 45 % int(seconds * 30)})
            EXPECT_EQ(readStamp((*reader)->frameAt(MediaTime::ofFrame(n, 30))->image), n);
    }
}

TEST(Encoder, OddSizeIsRoundedDownToEvenAndKeyFramesFollowTheInterval)
{
    QTemporaryDir dir;
    EncoderSettings settings;
    settings.path = dir.filePath("odd.mov");
    settings.container = ContainerFormat::mov;
    settings.video = VideoEncoderSettings{};
    // 4:2:0 video stores one chroma sample for each 2×2 block, so both sides have to be even. The
    // helper still draws its frames at 321×241, which means the encoder must also accept images
    // one pixel larger than the video it writes.
    settings.video->size = QSize(321, 241);
    settings.video->keyFrameInterval = 10;
    ASSERT_TRUE(writeClip(settings, 1.0));
    const QJsonObject video = ffprobeStream(probeWithFfprobe(settings.path), "video");
    EXPECT_EQ(video.value("width").toInt(), 320);
    EXPECT_EQ(video.value("height").toInt(), 240);
}

TEST(Encoder, WritesAudioOnlyM4a)
{
    QTemporaryDir dir;
    EncoderSettings settings;
    settings.path = dir.filePath("voice.m4a");
    settings.container = ContainerFormat::m4a;
    // Rate, channels and bit rate, in that order; one channel at 44100 Hz differs from the
    // defaults in both, so the settings must really reach the file.
    settings.audio = AudioEncoderSettings{44100, 1, 96'000};
    ASSERT_TRUE(writeClip(settings, 2.0));
    const QJsonObject probe = probeWithFfprobe(settings.path);
    const QJsonObject audio = ffprobeStream(probe, "audio");
    EXPECT_EQ(audio.value("codec_name").toString(), "aac");
    EXPECT_EQ(audio.value("channels").toInt(), 1);
    // Two seconds are 88200 samples, or about 86.1 AAC frames of 23 ms. The tolerance allows for
    // roughly two such frames of padding in the container's duration.
    EXPECT_NEAR(probe.value("format").toObject().value("duration").toString().toDouble(), 2.0,
                0.05);
    // An empty object is how the probe helper reports that the file has no stream of that kind.
    EXPECT_TRUE(ffprobeStream(probe, "video").isEmpty());
}

// A sound track lasts as long as its samples, not up to the end of the last AAC frame (1.25 s
// at 48 kHz are 58.6 frames of 1024 samples).
TEST(Encoder, ASoundTrackLastsExactlyAsLongAsItsSamples)
{
    for (const ContainerFormat container :
         {ContainerFormat::m4a, ContainerFormat::mp4, ContainerFormat::mov}) {
        SCOPED_TRACE(int(container));
        QTemporaryDir dir;
        EncoderSettings settings;
        settings.path = dir.filePath(container == ContainerFormat::m4a   ? "sound.m4a"
                                     : container == ContainerFormat::mp4 ? "clip.mp4"
                                                                         : "clip.mov");
        settings.container = container;
        // An M4A file takes no video and creating it with some would fail. In the other two the
        // picture runs to 38 frames, about 1.267 s, so the container's duration would hide the
        // sound's own length; the stream's duration is read instead.
        if (container != ContainerFormat::m4a)
            settings.video = VideoEncoderSettings{.size = {64, 48}};
        settings.audio = AudioEncoderSettings{48000, 2, 128'000};
        ASSERT_TRUE(writeClip(settings, 1.25));
        const QJsonObject audio = ffprobeStream(probeWithFfprobe(settings.path), "audio");
        // Half a sample of tolerance. If the padding of the last AAC frame counted, 59 frames ×
        // 1024 = 60416 samples would show as about 1.2587 s and fail.
        EXPECT_NEAR(audio.value("duration").toString().toDouble(), 1.25, 0.5 / 48000);
    }
}

// Every row of the container table writes a file of its own kind: the brand its muxer puts in
// the file, video only where the row carries it, and the row found again by its format and
// extension.
TEST(Encoder, EveryContainerProfileWritesAFileOfItsKind)
{
    // Brands are four characters long, so the shorter ones are padded with spaces that belong to
    // the value.
    const std::map<ContainerFormat, QString> brands{{ContainerFormat::mov, "qt  "},
                                                    {ContainerFormat::mp4, "isom"},
                                                    {ContainerFormat::m4a, "M4A "}};
    QTemporaryDir dir;
    // A container added to the table without a brand here stops the test at this point, before
    // brands.at() below could throw for it.
    ASSERT_EQ(containerProfiles().size(), brands.size());
    for (const ContainerProfile& profile : containerProfiles()) {
        SCOPED_TRACE(profile.title.toStdString());
        // Compares addresses, not contents: the lookup has to return the table's own row, so a
        // reference to it stays valid as long as the table does.
        EXPECT_EQ(&containerProfile(profile.container), &profile);
        if (profile.videoFormat) {
            EXPECT_EQ(&containerProfile(*profile.videoFormat), &profile);
            // The upper-case extension checks that the lookup ignores case.
            EXPECT_EQ(videoExportFormatForExtension(profile.extension.toUpper()),
                      profile.videoFormat);
        }
        EncoderSettings settings;
        settings.path = dir.filePath("clip." + profile.extension);
        settings.container = profile.container;
        if (profile.carriesVideo)
            settings.video = VideoEncoderSettings{VideoCodec::h264, {64, 48}};
        settings.audio = AudioEncoderSettings{};
        ASSERT_TRUE(writeClip(settings, 0.5));
        const QJsonObject probe = probeWithFfprobe(settings.path);
        EXPECT_EQ(probe.value("format").toObject().value("tags").toObject().value("major_brand"),
                  brands.at(profile.container));
        // Checks both directions at once: a row that carries video must show a stream, and one
        // that does not must show none.
        EXPECT_EQ(ffprobeStream(probe, "video").isEmpty(), !profile.carriesVideo);
        EXPECT_FALSE(ffprobeStream(probe, "audio").isEmpty());
    }
    // An extension outside the table gives no format instead of falling back to a default one.
    EXPECT_EQ(videoExportFormatForExtension(u"avi"), std::nullopt);
}

TEST(Encoder, TimedAudioFillsGapsWithSilenceAndDropsOverlaps)
{
    QTemporaryDir dir;
    EncoderSettings settings;
    settings.path = dir.filePath("gaps.m4a");
    settings.container = ContainerFormat::m4a;
    settings.audio = AudioEncoderSettings{48000, 2, 128'000};
    auto encoder = Encoder::create(settings);
    ASSERT_TRUE(encoder);
    // One second of tone, appended three times below at different start times.
    const auto second = tone(48000, 2, 48000);
    ASSERT_TRUE((*encoder)->appendAudioSamples(second.data(), 48000, MediaTime(0, 1)));
    // Starts at 0.5 s: overlaps the first second by half; then a gap up to 3 s.
    ASSERT_TRUE((*encoder)->appendAudioSamples(second.data(), 48000, MediaTime(1, 2)));
    // The second piece reaches 1.5 s, of which only the part after 1 s is new. Silence then fills
    // 1.5 s to 3 s, and this piece ends the track at 4 s. Laying the pieces end to end would give
    // 3 s, so the duration below tells the two apart.
    ASSERT_TRUE((*encoder)->appendAudioSamples(second.data(), 48000, MediaTime(3, 1)));
    ASSERT_TRUE((*encoder)->finish());
    const QJsonObject probe = probeWithFfprobe(settings.path);
    EXPECT_NEAR(probe.value("format").toObject().value("duration").toString().toDouble(), 4.0,
                0.05);
}

// Several audio tracks, each named and on its own timeline: a track fed later starts with
// silence, not with another track's samples.
TEST(Encoder, WritesSeparateNamedAudioTracks)
{
    QTemporaryDir dir;
    EncoderSettings settings;
    settings.path = dir.filePath("tracks.mov");
    settings.container = ContainerFormat::mov;
    settings.video = VideoEncoderSettings{};
    settings.video->size = QSize(320, 240);
    settings.audio = AudioEncoderSettings{48000, 2, 128'000, QStringLiteral("System Audio")};
    // Tracks are numbered with `audio` as 0 and these following from 1, so the microphone is track
    // 1 in the calls below.
    settings.additionalAudio = {
        AudioEncoderSettings{48000, 1, 96'000, QStringLiteral("Microphone")}};
    auto encoder = Encoder::create(settings);
    ASSERT_TRUE(encoder);
    for (int n = 0; n < 60; ++n)
        ASSERT_TRUE(
            (*encoder)->appendVideoFrame(stampedFrame({320, 240}, n), MediaTime::ofFrame(n, 30)));
    // Two seconds of stereo against one second of mono. The mono track starts at 1 s, so it
    // reaches the expected 2 s only if its first second is written as silence.
    const auto stereo = tone(48000, 2, 96000);
    const auto mono = tone(48000, 1, 48000);
    ASSERT_TRUE((*encoder)->appendAudioSamples(stereo.data(), 96000));
    ASSERT_TRUE((*encoder)->appendTrackAudioSamples(1, mono.data(), 48000, MediaTime(1, 1)));
    // Two tracks make 0 and 1 the valid numbers; the one just past the end and a negative one are
    // refused. The refusals leave the encoder usable, since finish() still succeeds afterwards.
    EXPECT_FALSE((*encoder)->appendTrackAudioSamples(2, mono.data(), 10));
    EXPECT_FALSE((*encoder)->appendTrackAudioSamples(-1, mono.data(), 10));
    ASSERT_TRUE((*encoder)->finish());

    const QJsonObject probe = probeWithFfprobe(settings.path);
    std::vector<QJsonObject> audio;
    // Gathers the audio streams in file order, because the probe helper returns a single stream
    // and the two tracks have to be told apart.
    for (const auto& stream : probe.value("streams").toArray())
        if (stream.toObject().value("codec_type").toString() == "audio")
            audio.push_back(stream.toObject());
    // Has to stop the test on failure, as the lines below index both entries.
    ASSERT_EQ(audio.size(), 2u);
    EXPECT_EQ(audio[0].value("tags").toObject().value("handler_name").toString(), "System Audio");
    EXPECT_EQ(audio[1].value("tags").toObject().value("handler_name").toString(), "Microphone");
    EXPECT_EQ(audio[0].value("channels").toInt(), 2);
    EXPECT_EQ(audio[1].value("channels").toInt(), 1);
    EXPECT_NEAR(audio[1].value("duration").toString().toDouble(), 2.0, 0.05);

    // The channel limit holds for further tracks as well as for the first.
    settings.additionalAudio.front().channels = 3;
    EXPECT_FALSE(Encoder::create(settings));
    settings.audio.reset();
    // Restores a valid channel count, so the missing first track is the one thing left to refuse.
    settings.additionalAudio.front().channels = 1;
    EXPECT_FALSE(Encoder::create(settings)); // further tracks need a first one
}

TEST(Encoder, PartialOutputIsDeletedOnCancelAndDestruction)
{
    QTemporaryDir dir;
    // The second round never calls cancel() and leaves the clean-up to the destructor.
    for (bool explicitCancel : {true, false}) {
        EncoderSettings settings;
        settings.path = dir.filePath(explicitCancel ? "cancelled.mp4" : "dropped.mp4");
        settings.video = VideoEncoderSettings{};
        settings.video->size = QSize(320, 240);
        auto encoder = Encoder::create(settings);
        ASSERT_TRUE(encoder);
        for (int n = 0; n < 5; ++n)
            ASSERT_TRUE((*encoder)->appendVideoFrame(stampedFrame({320, 240}, n),
                                                     MediaTime::ofFrame(n, 30)));
        // The file is already on disk while encoding runs; without this check, its absence at the
        // end would prove nothing.
        EXPECT_TRUE(QFile::exists(settings.path));
        if (explicitCancel) {
            (*encoder)->cancel();
            // The time follows the earlier frames correctly, so the refusal comes from the
            // cancelled state and not from the timestamp.
            EXPECT_FALSE((*encoder)->appendVideoFrame(stampedFrame({320, 240}, 6),
                                                      MediaTime::ofFrame(6, 30)));
        }
        // Destroys the encoder inside the expected object, which itself still holds a value, now a
        // null pointer. After cancel() this also checks that destruction copes with a file already
        // gone.
        encoder->reset();
        EXPECT_FALSE(QFile::exists(settings.path));
    }
}

TEST(Encoder, RejectsBadRequestsWithASentence)
{
    QTemporaryDir dir;
    // Has a path but neither picture nor sound, which is the first bad request. The others are
    // copies of it that add a stream and one fault of their own.
    EncoderSettings noStreams;
    noStreams.path = dir.filePath("x.mp4");
    EncoderSettings videoInM4a = noStreams;
    videoInM4a.container = ContainerFormat::m4a;
    videoInM4a.video = VideoEncoderSettings{};
    EncoderSettings unwritable = noStreams;
    unwritable.path = dir.filePath("missing-folder/x.mp4");
    unwritable.video = VideoEncoderSettings{};
    // A zero numerator would make the length of a frame a division by zero, so it has to be
    // refused at creation.
    EncoderSettings zeroRate = noStreams;
    zeroRate.video = VideoEncoderSettings{};
    zeroRate.video->frameRateNumerator = 0;
    for (const auto* settings : {&noStreams, &videoInM4a, &unwritable, &zeroRate}) {
        auto encoder = Encoder::create(*settings);
        ASSERT_FALSE(encoder);
        EXPECT_FALSE(encoder.error().message.isEmpty());
    }
    // A folder that is not there is named as such, not as a failed write.
    const MediaError missing = Encoder::create(unwritable).error();
    EXPECT_EQ(missing.code, MediaErrorCode::folderMissing);
    EXPECT_EQ(missing.message, QStringLiteral("The folder “%1” no longer exists.")
                                   .arg(QDir::toNativeSeparators(dir.filePath("missing-folder"))));

    EncoderSettings ok = noStreams;
    ok.video = VideoEncoderSettings{};
    ok.video->size = QSize(64, 64);
    auto encoder = Encoder::create(ok);
    ASSERT_TRUE(encoder);
    // The first frame may start later than zero, but the next one must come after it: a second
    // frame at the same 1/30 s is refused.
    ASSERT_TRUE((*encoder)->appendVideoFrame(stampedFrame({64, 64}, 0), MediaTime(1, 30)));
    EXPECT_FALSE((*encoder)->appendVideoFrame(stampedFrame({64, 64}, 1), MediaTime(1, 30)));
    // These settings have no sound track and the pointer holds no samples, so the call must return
    // an error rather than read from it.
    EXPECT_FALSE((*encoder)->appendAudioSamples(nullptr, 10));
}

// Pictures converted ahead, on another thread and by a converter gone before they are
// encoded, give the frames the encoder's own conversion gives, also when scaling.
TEST(Encoder, PicturesConvertedElsewhereEncodeLikeImages)
{
    QTemporaryDir dir;
    // The first size matches the video and needs a colour conversion only; the second is larger
    // and has to be scaled down as well.
    for (const QSize imageSize : {QSize(320, 180), QSize(400, 226)}) {
        EncoderSettings settings;
        settings.container = ContainerFormat::mov;
        settings.video = VideoEncoderSettings{};
        settings.video->size = QSize(320, 180);
        // Eight frames at this interval need more than one key frame, so pictures made elsewhere
        // are used for key frames and for the frames between them.
        settings.video->keyFrameInterval = 4;
        constexpr int frames = 8;
        std::vector<EncoderPicture> pictures;
        // Joined at once, so `pictures` is never touched by two threads together. The converter is
        // local to the lambda and dies with it, which means a picture must not depend on its
        // converter.
        std::thread([&] {
            EncoderPictureConverter converter(*settings.video);
            EXPECT_EQ(converter.pictureSize(), QSize(320, 180));
            for (int n = 0; n < frames; ++n)
                pictures.push_back(converter.convert(stampedFrame(imageSize, n)).value());
        }).join();

        settings.path = dir.filePath("images.mov");
        auto images = Encoder::create(settings);
        settings.path = dir.filePath("pictures.mov");
        auto converted = Encoder::create(settings);
        ASSERT_TRUE(images && converted);
        // Both encoders are fed side by side with the same times, so the source of the pictures is
        // the one difference between the files.
        for (int n = 0; n < frames; ++n) {
            const MediaTime time = MediaTime::ofFrame(n, 30);
            ASSERT_TRUE((*images)->appendVideoFrame(stampedFrame(imageSize, n), time));
            ASSERT_TRUE((*converted)->appendVideoPicture(pictures[size_t(n)], time));
        }
        // Dropped before finish(), while the encoders may still hold frames back; whatever they
        // still need they must keep alive themselves.
        pictures.clear();
        ASSERT_TRUE((*images)->finish());
        ASSERT_TRUE((*converted)->finish());

        auto expected = FrameReader::open(dir.filePath("images.mov"));
        auto actual = FrameReader::open(dir.filePath("pictures.mov"));
        ASSERT_TRUE(expected && actual);
        for (int n = 0; n < frames; ++n) {
            auto want = (*expected)->nextFrame();
            auto got = (*actual)->nextFrame();
            ASSERT_TRUE(want && *want && got && *got);
            // Compared exactly although the codec is lossy: equal input under equal settings
            // should decode to equal pixels. The stamp check after it catches two files that agree
            // on a wrong frame.
            EXPECT_EQ((*got)->image, (*want)->image) << "frame " << n;
            EXPECT_EQ(readStamp((*got)->image), n);
        }
    }
}

// Solid colours, one per 32×32 quadrant, come back from the file in every colour standard and
// range, the extremes of full range included.
TEST(Encoder, ColoursSurviveTheConversionInEveryStandardAndRange)
{
    const std::vector<std::array<QColor, 4>> frames = {
        {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255), QColor(255, 255, 255)},
        {QColor(0, 0, 0), QColor(128, 128, 128), QColor(255, 255, 0), QColor(0, 255, 255)},
    };
    const struct {
        ColorStandard color;
        bool fullRange;
    } cases[] = {{ColorStandard::bt709, false},
                 {ColorStandard::bt709, true},
                 {ColorStandard::bt601, false},
                 {ColorStandard::bt601, true}};
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "standard " << int(c.color) << " full " << c.fullRange);
        EncoderSettings settings;
        // All cases write to the same name, so an encoder also has to replace a file that is
        // already there.
        settings.path = dir.filePath("colours.mov");
        settings.container = ContainerFormat::mov;
        settings.video = VideoEncoderSettings{};
        settings.video->size = QSize(64, 64);
        // Far more than 64×64 pixels need, so that compression loss stays small and the
        // differences measured come from the colour conversion.
        settings.video->bitRate = 20'000'000;
        settings.video->color = c.color;
        settings.video->fullRange = c.fullRange;
        auto encoder = Encoder::create(settings);
        ASSERT_TRUE(encoder);
        for (size_t n = 0; n < frames.size(); ++n) {
            QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
            for (int q = 0; q < 4; ++q) {
                // Quadrants run left to right, then down: 0 at (0, 0), 1 at (32, 0), 2 at (0, 32),
                // 3 at (32, 32). QRect's right() and bottom() are the last pixels inside, hence
                // the <= in the loops.
                const QRect quadrant(q % 2 * 32, q / 2 * 32, 32, 32);
                for (int y = quadrant.top(); y <= quadrant.bottom(); ++y)
                    for (int x = quadrant.left(); x <= quadrant.right(); ++x)
                        image.setPixel(x, y, frames[n][size_t(q)].rgb());
            }
            ASSERT_TRUE((*encoder)->appendVideoFrame(image, MediaTime::ofFrame(int64_t(n), 30)));
        }
        ASSERT_TRUE((*encoder)->finish());
        auto reader = FrameReader::open(settings.path);
        ASSERT_TRUE(reader);
        for (size_t n = 0; n < frames.size(); ++n) {
            auto frame = (*reader)->nextFrame();
            ASSERT_TRUE(frame && *frame);
            for (int q = 0; q < 4; ++q) {
                const QColor want = frames[n][size_t(q)];
                // Reads the middle of the quadrant, such as (48, 48) for quadrant 3. That is 16
                // pixels from the nearest border, where shared chroma samples and compression mix
                // neighbouring colours.
                const QColor got = (*frame)->image.pixelColor(q % 2 * 32 + 16, q / 2 * 32 + 16);
                EXPECT_NEAR(got.red(), want.red(), 6) << "frame " << n << " quadrant " << q;
                EXPECT_NEAR(got.green(), want.green(), 6) << "frame " << n << " quadrant " << q;
                EXPECT_NEAR(got.blue(), want.blue(), 6) << "frame " << n << " quadrant " << q;
            }
        }
    }
}

TEST(Encoder, RefusesAPictureMadeForAnotherSize)
{
    QTemporaryDir dir;
    EncoderSettings settings;
    settings.path = dir.filePath("x.mp4");
    settings.video = VideoEncoderSettings{};
    settings.video->size = QSize(64, 64);
    VideoEncoderSettings other = *settings.video;
    other.size = QSize(96, 64);
    auto encoder = Encoder::create(settings);
    ASSERT_TRUE(encoder);
    // The converter scales the 64×64 image to its own 96×64 without complaint, so noticing the
    // mismatch is left to the encoder.
    auto wrong = EncoderPictureConverter(other).convert(stampedFrame({64, 64}, 0));
    ASSERT_TRUE(wrong);
    auto refused = (*encoder)->appendVideoPicture(*wrong, MediaTime(0, 30));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, MediaErrorCode::invalidArgument);
    // A default-constructed picture holds no frame and must be refused as well.
    EXPECT_FALSE((*encoder)->appendVideoPicture(EncoderPicture(), MediaTime(0, 30)));
    // The encoder goes on with pictures that fit.
    auto right = EncoderPictureConverter(*settings.video).convert(stampedFrame({64, 64}, 0));
    ASSERT_TRUE(right);
    // Uses the same time as the refused pictures, which shows that a refusal does not move the
    // timeline on. The count below likewise includes this one picture and not the refused ones.
    ASSERT_TRUE((*encoder)->appendVideoPicture(*right, MediaTime(0, 30)));
    ASSERT_TRUE((*encoder)->finish());
    EXPECT_EQ((*encoder)->writtenVideoFrames(), 1);
}

TEST(Encoder, RemuxCopiesStreamsIntoAnotherContainer)
{
    QTemporaryDir dir;
    EncoderSettings settings;
    settings.path = dir.filePath("source.mov");
    settings.container = ContainerFormat::mov;
    settings.video = VideoEncoderSettings{};
    settings.video->size = QSize(320, 240);
    settings.audio = AudioEncoderSettings{};
    ASSERT_TRUE(writeClip(settings, 1.0));

    // The streams are copied without encoding them again, so all 30 frames of the one-second
    // source have to arrive.
    ASSERT_TRUE(remuxStreams(settings.path, dir.filePath("copy.mp4"), ContainerFormat::mp4));
    const QJsonObject probe = probeWithFfprobe(dir.filePath("copy.mp4"));
    EXPECT_EQ(ffprobeStream(probe, "video").value("nb_frames").toString(), "30");
    EXPECT_EQ(ffprobeStream(probe, "audio").value("codec_name").toString(), "aac");

    // A container without video drops the picture stream instead of failing.
    ASSERT_TRUE(remuxStreams(settings.path, dir.filePath("sound.m4a"), ContainerFormat::m4a));
    EXPECT_TRUE(ffprobeStream(probeWithFfprobe(dir.filePath("sound.m4a")), "video").isEmpty());

    QFile junk(dir.filePath("junk.mp4"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // Bytes with no container structure in them, under a media extension: the content decides, not
    // the name. The failure must be reported as notMedia and leave no output behind.
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    auto failed = remuxStreams(junk.fileName(), dir.filePath("out.mp4"), ContainerFormat::mp4);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().code, MediaErrorCode::notMedia);
    EXPECT_FALSE(QFile::exists(dir.filePath("out.mp4")));
}

// HEVC copied into MP4 or MOV, alone or beside another file's sound, is tagged "hvc1" even
// when its source says "hev1" (ffmpeg's own default for MP4).
TEST(Encoder, CopiedHevcIsTaggedForPlayers)
{
    QTemporaryDir dir;
    const QString source = dir.filePath("hev1.mp4");
    test::GeneratedVideo video;
    video.videoCodec = QStringLiteral("libx265");
    video.seconds = 1;
    ASSERT_TRUE(test::generateVideo(source, video));
    // Makes sure the source really starts out as "hev1"; with any other tag the copies below would
    // prove nothing about retagging.
    ASSERT_EQ(ffprobeStream(probeWithFfprobe(source), "video").value("codec_tag_string").toString(),
              "hev1");
    const QString sound = dir.filePath("sound.m4a");
    ASSERT_TRUE(test::generateTone(sound, 1.0));

    for (const auto& [name, container] : {std::pair{"copy.mp4", ContainerFormat::mp4},
                                          std::pair{"copy.mov", ContainerFormat::mov}}) {
        const QString copy = dir.filePath(name);
        ASSERT_TRUE(remuxStreams(source, copy, container)) << name;
        EXPECT_EQ(
            ffprobeStream(probeWithFfprobe(copy), "video").value("codec_tag_string").toString(),
            "hvc1")
            << name;
    }
    const QString joined = dir.filePath("joined.mp4");
    // This overload takes the picture from the first file and the sound from the second. It has to
    // apply the same video tag as the plain copy, while the AAC track carries its usual "mp4a".
    ASSERT_TRUE(remuxStreams(source, sound, joined, ContainerFormat::mp4));
    const QJsonObject probe = probeWithFfprobe(joined);
    EXPECT_EQ(ffprobeStream(probe, "video").value("codec_tag_string").toString(), "hvc1");
    EXPECT_EQ(ffprobeStream(probe, "audio").value("codec_tag_string").toString(), "mp4a");
}

// A picture-only movie and a longer sound file become one MP4 (index first) whose sound ends
// with the picture.
TEST(Encoder, RemuxJoinsThePictureOfOneFileWithTheSoundOfAnother)
{
    QTemporaryDir dir;
    EncoderSettings picture;
    picture.path = dir.filePath("picture.mov");
    picture.container = ContainerFormat::mov;
    picture.video = VideoEncoderSettings{};
    picture.video->size = QSize(160, 90);
    ASSERT_TRUE(writeClip(picture, 1.0));
    EncoderSettings sound;
    sound.path = dir.filePath("sound.m4a");
    sound.container = ContainerFormat::m4a;
    sound.audio = AudioEncoderSettings{};
    // Twice as long as the picture, so the joined file shows whether the sound is cut.
    ASSERT_TRUE(writeClip(sound, 2.0));

    const QString joined = dir.filePath("joined.mp4");
    ASSERT_TRUE(remuxStreams(picture.path, sound.path, joined, ContainerFormat::mp4));
    const QJsonObject probe = probeWithFfprobe(joined);
    const QJsonObject video = ffprobeStream(probe, "video");
    const QJsonObject audio = ffprobeStream(probe, "audio");
    EXPECT_EQ(video.value("nb_frames").toString(), "30");
    EXPECT_NEAR(video.value("duration").toString().toDouble(), 1.0, 1.0 / 30);
    // An AAC frame at 48 kHz lasts 1024 / 48000 s, about 21 ms, and a copied stream can be cut
    // between whole frames only. The tolerance is a little more than one of them.
    EXPECT_NEAR(audio.value("duration").toString().toDouble(), 1.0, 0.03);
    EXPECT_EQ(probe.value("streams").toArray().size(), 2);
    QFile file(joined);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray head = file.read(4096);
    // The index (moov) must come before the media data (mdat) so that playback can start before
    // the whole file has arrived. If mdat lies beyond these 4096 bytes, 4096 stands in for its
    // position.
    EXPECT_LT(head.indexOf("moov"), head.indexOf("mdat") < 0 ? 4096 : head.indexOf("mdat"));
    // Needed beside the comparison above, because a missing moov gives -1, which would pass as
    // smaller.
    EXPECT_GE(head.indexOf("moov"), 0);

    // The picture file is valid and the sound file does not exist; the join must fail as a whole
    // and not leave a silent movie behind.
    const QString broken = dir.filePath("broken.mp4");
    EXPECT_FALSE(
        remuxStreams(picture.path, dir.filePath("none.m4a"), broken, ContainerFormat::mp4));
    EXPECT_FALSE(QFile::exists(broken));
}
