#include "media/detail/ffmpeg_handles.h"

#include "core/cpu_level.h"

extern "C" {
#include <libavutil/cpu.h>
}

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace frambolt {
namespace {

// Run in a child process by the test below; prints nothing unless the variable asks for it.
TEST(FfmpegCpuFlagsChild, PrintsTheFlagsFfmpegRunsWith)
{
    if (!std::getenv("FRAMBOLT_FFMPEG_FLAGS_CHILD"))
        return;
    detail::holdFfmpegToCpuLevel();
    std::printf("flags=%d\n", av_get_cpu_flags());
}

int childFlags(const char* level)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("FRAMBOLT_TEST_ZYGOTE"));
    env.insert(QStringLiteral("FRAMBOLT_FFMPEG_FLAGS_CHILD"), QStringLiteral("1"));
    if (level)
        env.insert(QStringLiteral("FRAMBOLT_CPU"), QString::fromUtf8(level));
    else
        env.remove(QStringLiteral("FRAMBOLT_CPU"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=FfmpegCpuFlagsChild.*")});
    EXPECT_TRUE(child.waitForFinished(60000));
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    const qsizetype at = out.indexOf(QStringLiteral("flags="));
    EXPECT_GE(at, 0) << out.toStdString();
    return at < 0 ? 0 : out.mid(at + 6).section(QLatin1Char('\n'), 0, 0).toInt();
}

// A lowered level holds FFmpeg's own vector code to it as well: no AVX-512 at avx2, and no
// AVX2 or FMA3 either at plain, the SSE levels kept; without the switch FFmpeg keeps what it
// detects.
TEST(FfmpegCpuFlags, FollowTheLoweredLevel)
{
    constexpr int avx512 = AV_CPU_FLAG_AVX512 | AV_CPU_FLAG_AVX512ICL;
    constexpr int avx2 = AV_CPU_FLAG_AVX2 | AV_CPU_FLAG_FMA3;
    const int unset = childFlags(nullptr);
    EXPECT_EQ((unset & AV_CPU_FLAG_AVX2) != 0, processorCpuLevel() >= CpuLevel::avx2);
    const int atAvx2 = childFlags("avx2");
    EXPECT_EQ(atAvx2 & avx512, 0);
    EXPECT_EQ(atAvx2 & ~avx512, unset & ~avx512);
    const int plain = childFlags("plain");
    EXPECT_EQ(plain & (avx512 | avx2), 0);
    EXPECT_EQ(plain & ~(avx512 | avx2), unset & ~(avx512 | avx2));
    EXPECT_NE(plain & AV_CPU_FLAG_SSE2, 0);
}

} // namespace
} // namespace frambolt
