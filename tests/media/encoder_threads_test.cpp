// The HEVC encoder of a process held to two processors (as `taskset -c 0,1` holds one): x265
// pins its worker pool and frame threads to the whole NUMA node itself, and each of them must
// still end up on the two processors while frames go in.
#include "media/encoder.h"

#include "frame_stamp.h"
#include "support/thread_processors.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>
#include <unistd.h>

namespace frambolt {
namespace {

using Clock = std::chrono::steady_clock;

TEST(EncoderThreads, HevcEncoderThreadsKeepToTheProcessorsThisProcessMayUse)
{
    if (!isVideoCodecAvailable(VideoCodec::hevc))
        GTEST_SKIP() << "no HEVC encoder in this build";
    if (sysconf(_SC_NPROCESSORS_ONLN) <= 2)
        GTEST_SKIP() << "the machine has no processor beyond the two the encoder is held to";
    QTemporaryDir dir;
    std::set<int> held;
    std::map<qint64, std::set<int>> encoderThreads; // the threads the encoder started
    bool allHeld = false;
    int frames = 0;
    std::thread exporting([&] {
        test::HeldToProcessors holding(2);
        held = holding.processors();
        if (held.empty())
            return;
        const auto before = test::threadProcessors(::getpid());
        EncoderSettings settings;
        settings.path = dir.filePath(QStringLiteral("held.mp4"));
        settings.container = ContainerFormat::mp4;
        settings.video = VideoEncoderSettings{};
        settings.video->codec = VideoCodec::hevc;
        settings.video->size = QSize(1280, 720);
        auto encoder = Encoder::create(settings);
        ASSERT_TRUE(encoder) << encoder.error().message.toStdString();
        // Frames go in until every thread the encoder started is on the two processors, for
        // at most 20 s; x265 starts a handful at least.
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        while (!allHeld && Clock::now() < deadline) {
            ASSERT_TRUE((*encoder)->appendVideoFrame(test::stampedFrame(QSize(1280, 720), frames),
                                                     MediaTime::ofFrame(frames, 30)));
            ++frames;
            encoderThreads.clear();
            for (const auto& [thread, processors] : test::threadProcessors(::getpid()))
                if (!before.contains(thread))
                    encoderThreads[thread] = processors;
            allHeld = encoderThreads.size() >= 3 &&
                      std::ranges::all_of(encoderThreads, [&](const auto& entry) {
                          return std::ranges::includes(held, entry.second);
                      });
        }
        ASSERT_TRUE((*encoder)->finish());
    });
    exporting.join();
    if (held.empty())
        GTEST_SKIP() << "this test may not run on two processors";
    for (const auto& [thread, processors] : encoderThreads)
        std::printf("encoder thread %lld: processors %s\n", static_cast<long long>(thread),
                    qPrintable(test::processorListText(processors)));
    EXPECT_TRUE(allHeld) << "after " << frames << " frames some of the " << encoderThreads.size()
                         << " encoder threads may run outside "
                         << test::processorListText(held).toStdString();
}

} // namespace
} // namespace frambolt
