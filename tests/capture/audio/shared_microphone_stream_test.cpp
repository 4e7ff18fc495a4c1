// Recorders sharing the microphones of a private sound server: two remapped monitors of a null
// sink a tone plays into, sources that take the fragments their streams ask for. One record
// stream per microphone and format, whatever the number of recorders, as the server's source
// outputs tell.
#include "capture/audio/shared_microphone_stream.h"

#include "support/event_loop_waits.h"
#include "support/private_sound_server.h"
#include "support/tone_player.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>

namespace frambolt {
namespace {

// What one recorder received.
struct Received {
    std::atomic<int> frames{0};
    std::atomic<int> failures{0};
};

class SharedMicrophoneStreamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!sound.isRunning())
            GTEST_SKIP() << "pulseaudio with two remapped microphones could not be started";
        player = std::make_unique<test::TonePlayer>(folder.path(), 60.0, 440);
        ASSERT_TRUE(player->isPlaying());
    }

    std::unique_ptr<SharedMicrophoneStream>
    open(Received& received, const std::optional<QString>& microphone, int sampleRate = 48000)
    {
        auto opened = SharedMicrophoneStream::openMicrophone(
            microphone, sampleRate, 1,
            [&received](const float*, int frames, std::chrono::steady_clock::time_point) {
                received.frames += frames;
            },
            [&received](const QString&) { ++received.failures; },
            PulseAudioRecordDelivery::waiting());
        if (!opened || !*opened)
            return nullptr;
        EXPECT_EQ((*opened)->device.uniqueID, microphone.value_or(QStringLiteral("capx_mic")));
        return std::move((*opened)->input);
    }

    bool streamsBecome(int count)
    {
        return test::waitFor([&] { return sound.recordStreamCount() == count; });
    }

    static QString microphoneModule(const QString& name)
    {
        return QStringLiteral("module-remap-source source_name=%1 master=capx_null.monitor")
            .arg(name);
    }

    test::PrivateSoundServer sound{test::PrivateSoundServer::nullSinkOnly()
                                       << microphoneModule(QStringLiteral("capx_mic"))
                                       << microphoneModule(QStringLiteral("capx_mic2")),
                                   QStringLiteral("capx_mic")};
    QTemporaryDir folder;
    std::unique_ptr<test::TonePlayer> player;
};

TEST_F(SharedMicrophoneStreamTest, RecordersOfOneMicrophoneShareItsStream)
{
    Received first, second;
    auto a = open(first, std::nullopt);
    auto b = open(second, QStringLiteral("capx_mic"));
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(streamsBecome(1)) << sound.recordStreamCount();
    ASSERT_TRUE(test::waitFor([&] { return first.frames > 4800 && second.frames > 4800; }));

    // One recorder recording asks for short fragments: the shared stream takes them, and
    // takes the long ones again once that recorder lets go.
    constexpr int recordingBytes = 960 * 4; // 20 ms at 48 kHz, one float channel
    constexpr int waitingBytes = 24000 * 4; // 500 ms
    EXPECT_EQ(b->fragmentBytes(), waitingBytes);
    a->setFragmentMilliseconds(20);
    EXPECT_TRUE(test::waitFor([&] { return b->fragmentBytes() == recordingBytes; }))
        << b->fragmentBytes();
    a.reset();
    EXPECT_TRUE(test::waitFor([&] { return b->fragmentBytes() == waitingBytes; }));
    const int before = second.frames;
    EXPECT_TRUE(test::waitFor([&] { return second.frames > before + 4800; }))
        << "the other recorder keeps its sound";
    EXPECT_TRUE(streamsBecome(1));

    // Another microphone, or another format of the same one, is a stream of its own.
    Received other, resampled;
    auto c = open(other, QStringLiteral("capx_mic2"));
    auto d = open(resampled, QStringLiteral("capx_mic"), 44100);
    ASSERT_TRUE(c && d);
    EXPECT_TRUE(streamsBecome(3)) << sound.recordStreamCount();
    b.reset();
    c.reset();
    d.reset();
    EXPECT_TRUE(streamsBecome(0)) << sound.recordStreamCount();
    EXPECT_EQ(first.failures + second.failures + other.failures + resampled.failures, 0);
}

// The microphone goes away: every recorder hears it once and no more sound comes to them.
// Plugged in again, it opens afresh for the next recorder instead of handing out the ended
// stream.
TEST_F(SharedMicrophoneStreamTest, AnEndedStreamReachesEveryRecorderAndIsNotHandedOutAgain)
{
    Received first, second;
    auto a = open(first, std::nullopt);
    auto b = open(second, std::nullopt);
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(streamsBecome(1));
    ASSERT_TRUE(sound.unloadModuleWith(QStringLiteral("source_name=capx_mic")));
    ASSERT_TRUE(test::waitFor([&] { return first.failures == 1 && second.failures == 1; }));
    const int firstFrames = first.frames;

    ASSERT_TRUE(sound.loadModule(microphoneModule(QStringLiteral("capx_mic"))));
    Received third;
    auto c = open(third, QStringLiteral("capx_mic"));
    ASSERT_TRUE(c);
    EXPECT_TRUE(streamsBecome(1)) << sound.recordStreamCount();
    ASSERT_TRUE(test::waitFor([&] { return third.frames > 4800; }));
    EXPECT_EQ(first.frames, firstFrames);
    EXPECT_EQ(first.failures + second.failures, 2);
    EXPECT_EQ(third.failures, 0);
}

} // namespace
} // namespace frambolt
