#pragma once

// Tests that hold a kernel's vector paths to its plain one on any x86-64 processor: a suite
// derived from VectorLevelTest and instantiated with FRAMBOLT_VECTOR_LEVELS runs each case
// once per vector level (avx2, avx512); a level this processor lacks is skipped with the
// reason. A case runs its kernel at the plain level and at GetParam() through ScopedCpuLevel
// (atLevel) and compares.

#include "core/cpu_level.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace frambolt {

// A level in a test's name and messages by its name ("avx2").
inline void PrintTo(CpuLevel level, std::ostream* out)
{
    *out << cpuLevelName(level);
}

} // namespace frambolt

namespace frambolt::test {

class VectorLevelTest : public ::testing::TestWithParam<CpuLevel> {
protected:
    void SetUp() override
    {
        if (GetParam() > processorCpuLevel())
            GTEST_SKIP() << "this processor has no " << cpuLevelName(GetParam())
                         << " path to compare (its level is " << cpuLevelName(processorCpuLevel())
                         << ")";
    }

    // What `run` returns at `level`.
    template <class Run>
    static auto atLevel(CpuLevel level, Run&& run)
    {
        const ScopedCpuLevel scoped(level);
        return run();
    }
};

inline std::string vectorLevelName(const ::testing::TestParamInfo<CpuLevel>& info)
{
    return cpuLevelName(info.param);
}

} // namespace frambolt::test

#define FRAMBOLT_VECTOR_LEVELS(Suite)                                                              \
    INSTANTIATE_TEST_SUITE_P(                                                                      \
        Levels, Suite,                                                                             \
        ::testing::Values(::frambolt::CpuLevel::avx2, ::frambolt::CpuLevel::avx512),               \
        ::frambolt::test::vectorLevelName)
