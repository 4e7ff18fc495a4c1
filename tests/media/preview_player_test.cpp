#include "media/preview_player.h"

#include "media/detail/audio_tempo_filter.h"

#include "frame_stamp.h"
#include "support/event_loop_waits.h"
#include "support/image_compare.h"
#include "support/media_generator.h"
#include "support/private_sound_server.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>
#include <future>
#include <optional>
#include <vector>

using namespace frambolt;
using frambolt::test::readStamp;
using frambolt::test::waitFor;
using frambolt::test::writeStampedClip;

namespace {

// A clock the test moves by hand.
struct SteppedClock {
    double now = 100;
    PreviewPlayerClock function()
    {
        return [this] { return now; };
    }
};

class PreviewPlayerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        // 10 s of numbered frames at 30 fps with a tone, key frame every second.
        ASSERT_TRUE(writeStampedClip(dir->filePath("stamped.mp4"), {320, 240}, 300));
    }
    static void TearDownTestSuite() { delete dir; }
    static QString clip() { return dir->filePath("stamped.mp4"); }
    static inline QTemporaryDir* dir = nullptr;

    std::unique_ptr<PreviewPlayer> open(PreviewPlayerOptions options = {})
    {
        if (!options.clock)
            options.clock = m_clock.function();
        auto player = PreviewPlayer::open(clip(), std::move(options));
        EXPECT_TRUE(player) << player.error().message.toStdString();
        return player ? std::move(*player) : nullptr;
    }

    static int stampOnShow(const PreviewPlayer& player)
    {
        const auto frame = player.currentFrame();
        return frame ? readStamp(frame->image).value_or(-2) : -1;
    }

    SteppedClock m_clock;
};

TEST_F(PreviewPlayerTest, AtNormalSpeedEveryFrameIsPresentedOnceInOrder)
{
    auto player = open();
    ASSERT_TRUE(player);
    std::vector<int> shown;
    QObject::connect(player.get(), &PreviewPlayer::frameChanged,
                     [&] { shown.push_back(stampOnShow(*player)); });
    ASSERT_TRUE(waitFor([&] { return stampOnShow(*player) == 0; }));
    player->play(1.0);
    for (int frame = 1; frame < 60; ++frame) {
        // Half a frame past the frame's start, so rounding never decides.
        m_clock.now = 100 + (frame + 0.5) / 30.0;
        ASSERT_TRUE(waitFor([&] { return stampOnShow(*player) == frame; }, 5000))
            << "frame " << frame << " shows " << stampOnShow(*player);
    }
    std::vector<int> expected(60);
    for (int i = 0; i < 60; ++i)
        expected[size_t(i)] = i;
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(player->statistics().droppedFrames, 0);
}

TEST_F(PreviewPlayerTest, DoubleRatePresentsTwoSecondsOfMediaPerClockSecond)
{
    auto player = open();
    ASSERT_TRUE(player);
    player->seek(1.0);
    ASSERT_TRUE(waitFor([&] { return stampOnShow(*player) == 30; }));
    const PreviewPlayerStatistics before = player->statistics();
    player->play(2.0);
    for (int step = 1; step <= 30; ++step) {
        m_clock.now = 100 + step / 30.0;
        const int due = 30 + step * 2; // frame at 1 s + 2 × step / 30 s
        ASSERT_TRUE(waitFor([&] { return stampOnShow(*player) == due; }, 5000))
            << "step " << step << " shows " << stampOnShow(*player);
    }
    EXPECT_NEAR(player->currentTime(), 3.0, 1e-9);
    // Each of the 60 frames passed was shown or overtaken; at twice the speed at most every
    // other one can be shown.
    const PreviewPlayerStatistics after = player->statistics();
    const long long shown = after.presentedFrames - before.presentedFrames;
    const long long dropped = after.droppedFrames - before.droppedFrames;
    EXPECT_EQ(shown + dropped, 60);
    EXPECT_GE(dropped, 1);
}

TEST_F(PreviewPlayerTest, SeekShowsExactlyTheFrameTheReaderGivesAndTheLatestSeekWins)
{
    auto player = open();
    ASSERT_TRUE(player);
    auto reader = FrameReader::open(clip(), {QSize(1280, 1280)});
    ASSERT_TRUE(reader);
    auto expected = (*reader)->frameAt(MediaTime::fromSeconds(7.0));
    ASSERT_TRUE(expected);

    player->seek(2.0);
    player->seek(5.0);
    player->seek(7.0); // replaces the two still waiting
    ASSERT_TRUE(waitFor([&] {
        const auto frame = player->currentFrame();
        return frame && frame->time == expected->time;
    }));
    QString why;
    EXPECT_TRUE(test::imagesMatch(player->currentFrame()->image, expected->image, 0, 99, &why))
        << why.toStdString();
    EXPECT_DOUBLE_EQ(player->currentTime(), 7.0);

    player->seek(-4);
    EXPECT_DOUBLE_EQ(player->currentTime(), 0.0);
    player->seek(1e9);
    EXPECT_DOUBLE_EQ(player->currentTime(), player->duration());
}

// Prepared on a thread of its own, the player starts paused on the frame at its start and
// plays on from there frame by frame; a start past the end lands on the last frame.
TEST_F(PreviewPlayerTest, APlayerPreparedOnAnotherThreadStartsOnItsFirstFrameAndPlaysOn)
{
    PreviewPlayerOptions options;
    options.clock = m_clock.function();
    auto prepared = std::async(std::launch::async, [&options] {
                        return PreviewPlayer::prepare(clip(), options, 2.0 + 0.5 / 30);
                    }).get();
    ASSERT_TRUE(prepared) << prepared.error().message.toStdString();
    std::unique_ptr<PreviewPlayer> player = PreviewPlayer::open(std::move(*prepared));
    EXPECT_DOUBLE_EQ(player->currentTime(), 2.0 + 0.5 / 30);
    ASSERT_TRUE(waitFor([&] { return stampOnShow(*player) == 60; }));
    EXPECT_FALSE(player->isPlaying());
    player->play(1.0);
    for (int frame = 61; frame < 70; ++frame) {
        m_clock.now = 100 + (frame - 60) / 30.0;
        ASSERT_TRUE(waitFor([&] { return stampOnShow(*player) == frame; }, 5000))
            << "frame " << frame << " shows " << stampOnShow(*player);
    }
    EXPECT_EQ(player->statistics().droppedFrames, 0);

    auto late = PreviewPlayer::prepare(clip(), options, 1e9);
    ASSERT_TRUE(late);
    player = PreviewPlayer::open(std::move(*late));
    ASSERT_TRUE(waitFor([&] { return stampOnShow(*player) == 299; }));
    EXPECT_FALSE(PreviewPlayer::prepare(dir->filePath("missing.mp4"), options, 0));
}

// A playing player kept in step with a playhead is sought a frame or so ahead of where it
// is on every tick; those seeks land on the reader's frame and playing goes on in order.
TEST_F(PreviewPlayerTest, SeeksIntoTheDecodedFramesWhilePlayingLandOnTheReadersFrame)
{
    auto player = open();
    ASSERT_TRUE(player);
    auto reader = FrameReader::open(clip(), {QSize(1280, 1280)});
    ASSERT_TRUE(reader);
    player->seek(2.0);
    ASSERT_TRUE(waitFor([&] { return stampOnShow(*player) == 60; }));
    player->play(1.0);
    std::vector<int> shown;
    QObject::connect(player.get(), &PreviewPlayer::frameChanged,
                     [&] { shown.push_back(stampOnShow(*player)); });
    // Seeks to just before, onto and past frame boundaries, each a little ahead.
    for (const double target : {2.03, 2.0667, 2.1, 2.149, 2.2}) {
        // The queue holds a few frames beyond the one shown once the decoder has caught up.
        ASSERT_TRUE(waitFor([&] { return stampOnShow(*player) >= 60; }));
        m_clock.now += 1.0 / 30.0;
        player->seek(target);
        auto expected = (*reader)->frameAt(MediaTime::fromSeconds(target));
        ASSERT_TRUE(expected);
        ASSERT_TRUE(waitFor([&] {
            const auto frame = player->currentFrame();
            return frame && frame->time == expected->time;
        })) << "at "
            << target << " shows " << stampOnShow(*player);
        EXPECT_NEAR(player->currentTime(), target, 1e-9);
    }
    // Then it plays on from the last target, frame after frame.
    const int last = stampOnShow(*player);
    for (int step = 1; step <= 5; ++step) {
        m_clock.now += 1.0 / 30.0;
        ASSERT_TRUE(waitFor([&] { return stampOnShow(*player) == last + step; }, 5000))
            << "step " << step << " shows " << stampOnShow(*player);
    }
    EXPECT_TRUE(std::ranges::is_sorted(shown));
}

// A playing player sought a few frames past the ones it has decoded (one that fell behind the
// playhead it is kept in step with) reads on to the target: every frame between passes
// through its queue, none is decoded again from the key frame, and it lands on the reader's
// frame. Sought farther, it decodes the target from the key frame.
TEST_F(PreviewPlayerTest, APlayingPlayerSoughtJustPastItsDecodedFramesReadsOnToTheTarget)
{
    auto player = open({.frameQueueCapacity = 1});
    ASSERT_TRUE(player);
    auto reader = FrameReader::open(clip(), {QSize(1280, 1280)});
    ASSERT_TRUE(reader);
    player->seek(2.0);
    ASSERT_TRUE(waitFor([&] { return stampOnShow(*player) == 60; }));
    player->play(1.0);
    m_clock.now += 1.0 / 30;
    ASSERT_TRUE(waitFor([&] { return stampOnShow(*player) == 61; }));
    const struct {
        double target;
        long long passed; // frames through the queue, shown or dropped
    } cases[] = {{2.21, 5}, {3.51, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        const PreviewPlayerStatistics before = player->statistics();
        player->seek(c.target);
        auto expected = (*reader)->frameAt(MediaTime::fromSeconds(c.target));
        ASSERT_TRUE(expected);
        ASSERT_TRUE(waitFor([&] {
            const auto frame = player->currentFrame();
            return frame && frame->time == expected->time;
        })) << "shows "
            << stampOnShow(*player);
        const PreviewPlayerStatistics after = player->statistics();
        EXPECT_EQ(after.presentedFrames + after.droppedFrames - before.presentedFrames -
                      before.droppedFrames,
                  c.passed);
    }
}

TEST_F(PreviewPlayerTest, APresentationLeadShowsFramesThatMuchEarly)
{
    auto player = open();
    ASSERT_TRUE(player);
    player->setPresentationLead(0.5 / 30);
    player->seek(1.0);
    ASSERT_TRUE(waitFor([&] { return stampOnShow(*player) == 30; }));
    player->play(1.0);
    m_clock.now += 0.6 / 30; // frame 31 is 0.4 frames away: within the lead
    ASSERT_TRUE(waitFor([&] { return stampOnShow(*player) == 31; }));
    EXPECT_NEAR(player->currentTime(), 1.0 + 0.6 / 30, 1e-9);
    m_clock.now += 0.3 / 30; // frame 32 is 1.1 frames away
    test::settle();
    EXPECT_EQ(stampOnShow(*player), 31);
}

TEST_F(PreviewPlayerTest, AMasterPositionLeadsThePictureAndItsOwnClockTakesOverWithoutAJump)
{
    auto player = open();
    ASSERT_TRUE(player);
    std::optional<double> master;
    player->followMasterPosition([&] { return master; });
    ASSERT_TRUE(waitFor([&] { return stampOnShow(*player) == 0; }));
    player->play(1.0);

    // The master's position, not the player's clock, picks the frame (half a frame in, so
    // rounding never decides).
    for (int frame : {60, 75, 120}) {
        master = (frame + 0.5) / 30.0;
        ASSERT_TRUE(waitFor([&] { return stampOnShow(*player) == frame; }, 5000))
            << "frame " << frame << " shows " << stampOnShow(*player);
        EXPECT_DOUBLE_EQ(player->currentTime(), *master);
    }
    // The master stands still while the player's own clock runs on: so does the picture.
    const double held = *master;
    m_clock.now += 1.0;
    test::spinEventLoop(50);
    EXPECT_DOUBLE_EQ(player->currentTime(), held);
    EXPECT_EQ(stampOnShow(*player), 120);

    // Without a master the own clock carries on from where the master was.
    master.reset();
    EXPECT_DOUBLE_EQ(player->currentTime(), held);
    m_clock.now += 0.5;
    ASSERT_TRUE(waitFor([&] { return stampOnShow(*player) == 135; }, 5000)) << stampOnShow(*player);
    EXPECT_NEAR(player->currentTime(), held + 0.5, 1e-9);
    // Pausing keeps the position, a master or not.
    master = 5.0 + 0.5 / 30.0;
    ASSERT_TRUE(waitFor([&] { return stampOnShow(*player) == 150; }, 5000));
    player->pause();
    master = 9.0;
    EXPECT_DOUBLE_EQ(player->currentTime(), 5.0 + 0.5 / 30.0);
}

TEST_F(PreviewPlayerTest, PlayingToTheEndPausesThereAndReportsItOnceUnlessLooping)
{
    for (const bool loop : {false, true}) {
        SCOPED_TRACE(loop ? "loop" : "no loop");
        PreviewPlayerOptions options;
        options.loop = loop;
        auto player = open(options);
        ASSERT_TRUE(player);
        int ended = 0;
        QObject::connect(player.get(), &PreviewPlayer::ended, [&] { ++ended; });
        player->seek(9.5);
        player->play(8.0); // rates are clamped to 0.5 … 8
        m_clock.now += 0.1;
        if (!loop) {
            ASSERT_TRUE(waitFor([&] { return !player->isPlaying(); }));
            EXPECT_EQ(ended, 1);
            EXPECT_DOUBLE_EQ(player->currentTime(), player->duration());
            ASSERT_TRUE(waitFor([&] { return stampOnShow(*player) == 299; }));
        } else {
            ASSERT_TRUE(waitFor([&] { return stampOnShow(*player) == 0; }));
            EXPECT_TRUE(player->isPlaying());
            EXPECT_EQ(ended, 0);
        }
    }
}

TEST_F(PreviewPlayerTest, RatesAreClampedAndFramesFitTheSquareCap)
{
    auto player = open({.maximumPixelSize = 160});
    ASSERT_TRUE(player);
    EXPECT_EQ(player->frameSize(), QSize(160, 120));
    ASSERT_TRUE(waitFor([&] { return player->currentFrame().has_value(); }));
    EXPECT_EQ(player->currentFrame()->image.size(), QSize(160, 120));
    EXPECT_EQ(player->currentFrame()->image.format(), QImage::Format_ARGB32_Premultiplied);
    player->setRate(20);
    EXPECT_EQ(player->rate(), 8.0);
    player->setRate(0.1);
    EXPECT_EQ(player->rate(), 0.5);
    player->setVolume(1.7);
    EXPECT_EQ(player->volume(), 1.0);
}

// Frames decoded after a shown size is given are that size while it fits within the quality's
// size; a larger one, or none, gives the quality's size again.
TEST_F(PreviewPlayerTest, FramesFollowTheShownSizeWithinTheQualitysSize)
{
    auto player = open({.maximumPixelSize = 160});
    ASSERT_TRUE(player);
    const struct {
        QSize shown;
        double seconds;
        QSize expected;
    } cases[] = {
        {{112, 80}, 2, {112, 80}}, // widths of 16 blocks: the stamp's reader needs them
        {{400, 300}, 3, {160, 120}},
        {{144, 100}, 4, {144, 100}},
        {{}, 5, {160, 120}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        player->setShownSize(c.shown);
        player->seek(c.seconds);
        const int stamp = int(c.seconds * 30);
        ASSERT_TRUE(waitFor([&] { return stampOnShow(*player) == stamp; }));
        EXPECT_EQ(player->currentFrame()->image.size(), c.expected);
        EXPECT_EQ(player->frameSize(), QSize(160, 120));
    }
}

// A player prepared ahead of being shown with the size it will be shown at decodes its frames at
// that size from the first on, as setShownSize would after it; a larger size than the
// quality's gives the quality's.
TEST_F(PreviewPlayerTest, APlayerPreparedWithItsShownSizeDecodesEveryFrameAtIt)
{
    const struct {
        QSize shown;
        QSize expected;
    } cases[] = {
        {{112, 80}, {112, 80}},
        {{400, 300}, {160, 120}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown.width());
        auto prepared = PreviewPlayer::prepare(
            clip(), {.maximumPixelSize = 160, .shownSize = c.shown, .clock = m_clock.function()},
            2.0);
        ASSERT_TRUE(prepared);
        std::unique_ptr<PreviewPlayer> player = PreviewPlayer::open(std::move(*prepared));
        std::vector<QSize> sizes;
        QObject::connect(player.get(), &PreviewPlayer::frameChanged,
                         [&] { sizes.push_back(player->currentFrame()->image.size()); });
        ASSERT_TRUE(waitFor([&] { return stampOnShow(*player) == 60; }));
        player->play(1.0);
        const double start = m_clock.now;
        for (int frame = 61; frame <= 63; ++frame) {
            m_clock.now = start + (frame - 60) / 30.0;
            ASSERT_TRUE(waitFor([&] { return stampOnShow(*player) == frame; }, 5000));
        }
        EXPECT_EQ(sizes, std::vector<QSize>(4, c.expected));
        EXPECT_EQ(player->frameSize(), QSize(160, 120));
    }
}

// A player's decoder starts the frame threads its stream needs, not one for each processor as
// automatic threads do: each holds decoded pictures of its own, and a paused player keeps them.
// The small clip needs none beside the player's own decode thread (the decoder starts its
// threads as it opens).
TEST_F(PreviewPlayerTest, ADecoderStartsTheThreadsItsStreamNeedsNotOneForEachProcessor)
{
    if (QThread::idealThreadCount() < 2)
        GTEST_SKIP() << "one processor: automatic threads would be one too";
    const auto threads = [] {
        return QDir(QStringLiteral("/proc/self/task"))
            .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
            .size();
    };
    const qsizetype before = threads();
    auto player = open({.playsSound = false});
    ASSERT_TRUE(player);
    EXPECT_LE(threads() - before, 1);
    ASSERT_TRUE(waitFor([&] { return stampOnShow(*player) == 0; }));
}

TEST_F(PreviewPlayerTest, FilesThatCannotBePlayedGiveNoPlayer)
{
    QTemporaryDir scratch;
    QFile text(scratch.filePath("notes.mp4"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a movie");
    text.close();
    const QString silent = scratch.filePath("silent.mp4");
    test::GeneratedVideo video;
    video.seconds = 0.5;
    video.withAudio = false;
    ASSERT_TRUE(test::generateVideo(silent, video));

    EXPECT_FALSE(PreviewPlayer::open(scratch.filePath("missing.mp4")));
    EXPECT_FALSE(PreviewPlayer::open(text.fileName()));
    EXPECT_FALSE(PreviewPlayer::open(silent, {.audioOnly = true})); // nothing to hear
}

TEST_F(PreviewPlayerTest, AudioOnlyPlayerFollowsItsClockToTheEnd)
{
    QTemporaryDir scratch;
    const QString tone = scratch.filePath("mix.m4a");
    ASSERT_TRUE(test::generateTone(tone, 1.0));
    SteppedClock clock;
    auto player = PreviewPlayer::open(tone, {.audioOnly = true, .clock = clock.function()});
    ASSERT_TRUE(player);
    EXPECT_FALSE((*player)->hasVideo());
    int ended = 0;
    QObject::connect(player->get(), &PreviewPlayer::ended, [&] { ++ended; });
    (*player)->seek(0.25);
    (*player)->play(0.5);
    clock.now += 1.0;
    EXPECT_NEAR((*player)->currentTime(), 0.75, 1e-9);
    clock.now += 1.0;
    ASSERT_TRUE(waitFor([&] { return ended == 1; }));
    EXPECT_FALSE((*player)->isPlaying());
}

TEST(AudioTempoFilter, KeepsPitchWhileChangingTheLength)
{
    // One second of a 441 Hz tone; at tempo 2 it lasts half a second, at 0.5 two seconds,
    // and the zero crossings per second stay those of 441 Hz.
    const int rate = 48000;
    QByteArray tone(rate * 2 * 4, Qt::Uninitialized);
    auto* samples = reinterpret_cast<float*>(tone.data());
    for (int i = 0; i < rate; ++i)
        samples[2 * i] = samples[2 * i + 1] = float(std::sin(2 * M_PI * 441 * i / rate));
    for (const double tempo : {2.0, 0.5, 4.0}) {
        SCOPED_TRACE(tempo);
        detail::AudioTempoFilter filter(tempo, rate, 2);
        ASSERT_TRUE(filter.isValid());
        QByteArray out = filter.process(tone);
        out += filter.flush();
        const qsizetype frames = out.size() / 8;
        EXPECT_NEAR(double(frames) / rate, 1.0 / tempo, 0.03);
        const auto* left = reinterpret_cast<const float*>(out.constData());
        int crossings = 0;
        for (qsizetype i = 1; i < frames; ++i)
            crossings += (left[2 * (i - 1)] < 0) != (left[2 * i] < 0);
        EXPECT_NEAR(crossings / (double(frames) / rate), 882, 40);
    }
}

// Keeps a stream of silence playing on the private server: its idle null sink would
// otherwise hold a new stream back for up to two seconds.
class SoundServerWithTraffic {
public:
    SoundServerWithTraffic()
    {
        if (!m_server.isRunning())
            return;
        m_pacat.start(QStringLiteral("pacat"),
                      {QStringLiteral("--latency-msec=20"), QStringLiteral("--raw"),
                       QStringLiteral("/dev/zero")});
        m_pacat.waitForStarted(5000);
    }
    ~SoundServerWithTraffic()
    {
        m_pacat.kill();
        m_pacat.waitForFinished(5000);
    }
    bool isRunning() const { return m_server.isRunning(); }

private:
    test::PrivateSoundServer m_server;
    QProcess m_pacat;
};

TEST_F(PreviewPlayerTest, PlaysOneSecondOnTheSoundDeviceClock)
{
    SoundServerWithTraffic sound;
    ASSERT_TRUE(sound.isRunning());
    auto player = PreviewPlayer::open(clip());
    ASSERT_TRUE(player);
    EXPECT_EQ((*player)->clockKind(), PreviewPlayerClockKind::sound);
    (*player)->play(1.0);
    ASSERT_TRUE(waitFor([&] { return (*player)->currentTime() >= 1.0; }, 10000));
    EXPECT_EQ((*player)->clockKind(), PreviewPlayerClockKind::sound);
    // The picture for that time is shown by the player's next tick, which a loaded machine
    // may hold back a while after the clock passed it.
    EXPECT_TRUE(waitFor([&] { return stampOnShow(**player) >= 25; }, 2000))
        << "showing frame " << stampOnShow(**player);
    EXPECT_GT((*player)->statistics().presentedFrames, 15);
}

TEST_F(PreviewPlayerTest, SeeksWhilePlayingAndUnmutingKeepTheSoundDeviceAndTheClockRunning)
{
    // No other stream plays on the private server: its idle null sink holds a new stream for
    // up to two seconds, so a player that opened a new stream at a seek or an unmute would
    // stand still that long.
    test::PrivateSoundServer sound;
    ASSERT_TRUE(sound.isRunning());
    auto opened = PreviewPlayer::open(clip());
    ASSERT_TRUE(opened);
    PreviewPlayer& player = **opened;
    ASSERT_EQ(player.clockKind(), PreviewPlayerClockKind::sound);
    player.play(1.0);
    ASSERT_TRUE(waitFor([&] { return player.currentTime() >= 0.3; }, 15000));

    // Ahead past the decoded frames, back, a frame on, then muted and heard again.
    const auto playsHalfASecondFrom = [&](double from) {
        QElapsedTimer wall;
        wall.start();
        EXPECT_TRUE(waitFor([&] { return player.currentTime() >= from + 0.5; }, 10000)) << from;
        // Generous for a loaded machine; a new stream took two seconds and more.
        EXPECT_LT(wall.elapsed(), 1200) << from;
        // The picture follows the clock past the seek (a busy machine may show it late).
        EXPECT_TRUE(waitFor([&] { return stampOnShow(player) >= int((from + 0.3) * 30); }, 10000))
            << from << ": showing frame " << stampOnShow(player);
        EXPECT_EQ(player.clockKind(), PreviewPlayerClockKind::sound);
    };
    for (const double target : {6.0, 2.0, 2.04}) {
        player.seek(target);
        playsHalfASecondFrom(target);
    }
    player.setMuted(true);
    player.setMuted(false);
    playsHalfASecondFrom(player.currentTime());
    EXPECT_TRUE(player.isPlaying());
}

TEST_F(PreviewPlayerTest, PlayStartsAtOnceWhileANewSoundStreamStartsAndTheClockChangesHandsSmoothly)
{
    // An idle private server holds a new stream for up to two seconds before it plays.
    test::PrivateSoundServer sound;
    ASSERT_TRUE(sound.isRunning());
    auto opened = PreviewPlayer::open(clip());
    ASSERT_TRUE(opened);
    PreviewPlayer& player = **opened;
    ASSERT_EQ(player.clockKind(), PreviewPlayerClockKind::sound);
    ASSERT_TRUE(waitFor([&] { return player.currentFrame().has_value(); }, 10000));

    QElapsedTimer wall;
    wall.start();
    player.play(1.0);
    ASSERT_TRUE(waitFor([&] { return stampOnShow(player) >= 3; }, 10000));
    // Generous for a loaded machine: waiting on the new stream took 0.8 s and more.
    EXPECT_LT(wall.elapsed(), 500);

    // Through the hand-over to the device's clock the position never goes back and never
    // moves by more than a frame beyond the time that passed between two looks at it. Each
    // look is bracketed by the wall clock read just before and just after it: a test thread
    // that a loaded machine holds between the look and a single wall reading would otherwise
    // count the time it was held as a jump.
    double previousWallBefore = wall.nsecsElapsed() / 1e9;
    double previous = player.currentTime();
    double worstJump = 0;
    double worstBack = 0;
    while (wall.elapsed() < 3000) {
        test::spinEventLoop(2);
        const double wallBefore = wall.nsecsElapsed() / 1e9;
        const double now = player.currentTime();
        const double wallAfter = wall.nsecsElapsed() / 1e9;
        worstJump = std::max(worstJump, (now - previous) - (wallAfter - previousWallBefore));
        worstBack = std::max(worstBack, previous - now);
        previous = now;
        previousWallBefore = wallBefore;
    }
    EXPECT_LE(worstJump, 1.0 / 30);
    EXPECT_LE(worstBack, 0.0);
    EXPECT_EQ(player.clockKind(), PreviewPlayerClockKind::sound);
    // About three seconds in, the picture is near the wall clock. It follows the device's
    // clock, which a loaded machine was seen to leave 0.57 s behind the wall after 3 s, moving
    // smoothly all the while (two busy cores beside the rest of the suite). A clock that stood
    // still through the new stream's hold (up to two seconds) is caught by the first frames'
    // deadline above and by the lower bound here.
    EXPECT_LE(player.currentTime(), 3.0 + 0.35);
    EXPECT_GE(player.currentTime(), 3.0 - 1.0);
    EXPECT_GE(stampOnShow(player), int((player.currentTime() - 0.5) * 30));
}

TEST_F(PreviewPlayerTest, ClosingAPlayerWithItsSoundDeviceRunsNoEventOfItsCaller)
{
    // The editor swaps players in the middle of bringing its preview in line with the
    // playhead; an event handled inside that (a playback tick) would find it half done. The
    // sound output's own teardown may run the event loop, so it must not run inside the
    // player's destructor.
    test::PrivateSoundServer sound;
    ASSERT_TRUE(sound.isRunning());
    auto opened = PreviewPlayer::open(clip());
    ASSERT_TRUE(opened);
    std::unique_ptr<PreviewPlayer> player = std::move(*opened);
    ASSERT_EQ(player->clockKind(), PreviewPlayerClockKind::sound);
    player->play(1.0);
    ASSERT_TRUE(waitFor([&] { return player->currentTime() >= 0.3; }, 15000));

    QObject context;
    bool ranWhileClosing = false;
    bool closing = false;
    bool ran = false;
    QMetaObject::invokeMethod(
        &context,
        [&] {
            ran = true;
            ranWhileClosing = closing;
        },
        Qt::QueuedConnection);
    closing = true;
    player.reset();
    closing = false;
    EXPECT_FALSE(ranWhileClosing);
    ASSERT_TRUE(waitFor([&] { return ran; }, 5000));
}

TEST_F(PreviewPlayerTest, PlaysOneSecondOnTheMonotonicClockWithoutASoundServer)
{
    // The test launcher points PULSE_SERVER at a socket nobody serves.
    auto player = PreviewPlayer::open(clip());
    ASSERT_TRUE(player);
    (*player)->play(1.0);
    ASSERT_TRUE(waitFor([&] { return (*player)->currentTime() >= 1.0; }, 10000));
    EXPECT_EQ((*player)->clockKind(), PreviewPlayerClockKind::monotonic);
    EXPECT_GE(stampOnShow(**player), 25);
}

} // namespace
