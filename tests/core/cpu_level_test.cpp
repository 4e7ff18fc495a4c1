#include "core/cpu_level.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace frambolt {
namespace {

TEST(CpuLevel, NamesAreTheSwitchsValuesAndNothingElse)
{
    for (const CpuLevel level : {CpuLevel::plain, CpuLevel::avx2, CpuLevel::avx512})
        EXPECT_EQ(cpuLevelNamed(cpuLevelName(level)), level) << cpuLevelName(level);
    for (const char* unknown : {"", "AVX2", "avx2 ", "sse4", "avx-512", "native"})
        EXPECT_EQ(cpuLevelNamed(unknown), std::nullopt) << '"' << unknown << '"';
}

// An override holds for its scope, never above this processor's level, nests, and gives back
// the level before it.
TEST(CpuLevel, AScopedOverrideHoldsWithinItsScopeAndThisProcessor)
{
    const CpuLevel before = cpuLevel();
    {
        const ScopedCpuLevel plain(CpuLevel::plain);
        EXPECT_TRUE(plain.reached());
        EXPECT_EQ(cpuLevel(), CpuLevel::plain);
        {
            const ScopedCpuLevel highest(CpuLevel::avx512);
            EXPECT_EQ(highest.reached(), processorCpuLevel() == CpuLevel::avx512);
            EXPECT_EQ(cpuLevel(), processorCpuLevel());
        }
        EXPECT_EQ(cpuLevel(), CpuLevel::plain);
    }
    EXPECT_EQ(cpuLevel(), before);
}

// Run in a child process by the test below; prints nothing unless the variable asks for it.
TEST(CpuLevelChild, PrintsItsLevel)
{
    if (!std::getenv("FRAMBOLT_CPU_LEVEL_CHILD"))
        return;
    cpuLevel();
    std::printf("level=%s\n", cpuLevelName(cpuLevel()));
}

struct ChildRun {
    QString out, err;
};

ChildRun runChild(const std::optional<QString>& value)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("FRAMBOLT_TEST_ZYGOTE"));
    env.insert(QStringLiteral("FRAMBOLT_CPU_LEVEL_CHILD"), QStringLiteral("1"));
    if (value)
        env.insert(QStringLiteral("FRAMBOLT_CPU"), *value);
    else
        env.remove(QStringLiteral("FRAMBOLT_CPU"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=CpuLevelChild.*")});
    EXPECT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitCode(), 0);
    return {QString::fromUtf8(child.readAllStandardOutput()),
            QString::fromUtf8(child.readAllStandardError())};
}

// FRAMBOLT_CPU lowers the level of a whole process, never above what this processor has; an
// unset, empty or unknown value leaves the processor's level, and an unknown one is reported
// once however often the level is asked for.
TEST(CpuLevelSwitch, TheEnvironmentLowersTheLevelOfTheProcess)
{
    const CpuLevel processor = processorCpuLevel();
    const struct {
        std::optional<QString> value;
        CpuLevel level;
        bool reported;
    } cases[] = {
        {std::nullopt, processor, false},
        {QString(), processor, false},
        {QStringLiteral("plain"), CpuLevel::plain, false},
        {QStringLiteral("avx2"), std::min(CpuLevel::avx2, processor), false},
        {QStringLiteral("avx512"), processor, false},
        {QStringLiteral("sse9"), processor, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.value_or(QStringLiteral("(unset)")).toStdString());
        const ChildRun run = runChild(c.value);
        EXPECT_TRUE(run.out.contains(QStringLiteral("level=%1\n").arg(cpuLevelName(c.level))))
            << run.out.toStdString();
        EXPECT_EQ(run.err.count(QStringLiteral("is not a vector level")), c.reported ? 1 : 0)
            << run.err.toStdString();
    }
}

} // namespace
} // namespace frambolt
