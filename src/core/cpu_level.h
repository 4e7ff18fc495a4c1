#pragma once

// The vector instruction level that the pixel kernels run at, one for the whole process.
//
// A kernel with paths for more than one level asks cpuLevel() on every call and runs the path
// of that level (each path gives the plain path's bytes, or what its tests state). The level
// is the lower of what this processor has and the environment variable FRAMBOLT_CPU
// ("avx512", "avx2" or "plain"), which lets one machine run each lower path: the suite at
// `FRAMBOLT_CPU=plain`, a benchmark of the AVX2 path on an AVX-512 machine. FRAMBOLT_CPU is
// read once, on the first call; an unknown value is reported once (a Qt warning: stderr, and
// the log where one is installed) and ignored.
//
// Thread contract: every function is callable from any thread. A ScopedCpuLevel changes the
// level for every thread; a kernel running meanwhile on another thread takes one level or the
// other for each call, and each is a whole path. Overrides are meant for tests, one at a time.

#include <optional>
#include <string_view>

// Where kernels have vector paths at all (x86-64 with GCC or Clang), the attributes that
// compile a function for each level; FRAMBOLT_TARGET_AVX512 names what processorCpuLevel()
// requires of avx512.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define FRAMBOLT_CPU_X86 1
#define FRAMBOLT_TARGET_AVX2 __attribute__((target("avx2")))
#define FRAMBOLT_TARGET_AVX512 __attribute__((target("avx2,avx512f,avx512bw,avx512vl,avx512dq")))
#else
#define FRAMBOLT_CPU_X86 0
#endif

namespace frambolt {

// Ordered: a higher level includes every lower one.
enum class CpuLevel : int {
    plain = 0,  // x86-64's baseline (SSE2), or another processor: portable C++ only
    avx2 = 1,   // AVX2
    avx512 = 2, // AVX-512 F, BW, VL and DQ
};

// The highest level this processor has.
CpuLevel processorCpuLevel();

// The level the kernels run at: a ScopedCpuLevel's while one is in force, else the lower of
// FRAMBOLT_CPU and processorCpuLevel(). One atomic load after the first call.
CpuLevel cpuLevel();

// The level FRAMBOLT_CPU asks for, read once; nullopt when it is unset, empty or unknown.
std::optional<CpuLevel> requestedCpuLevel();

// Whether the kernels' level is below this processor's (the switch or an override lowered it).
inline bool cpuLevelIsLowered()
{
    return cpuLevel() < processorCpuLevel();
}

// The path a kernel whose fastest is `fastest` takes at cpuLevel(): the lower of the two (plain
// where kernels have no vector paths), for the kernels to say which path runs.
CpuLevel kernelPathUpTo(CpuLevel fastest);

// "avx512", "avx2" or "plain": the names FRAMBOLT_CPU takes.
const char* cpuLevelName(CpuLevel level);
std::optional<CpuLevel> cpuLevelNamed(std::string_view name);

// For tests that run each path in one process: while it lives, cpuLevel() is `wanted`, or
// this processor's level where that is lower (reached() says whether `wanted` was). The level
// before it comes back when it ends; overrides nest.
class ScopedCpuLevel {
public:
    explicit ScopedCpuLevel(CpuLevel wanted);
    ~ScopedCpuLevel();
    ScopedCpuLevel(const ScopedCpuLevel&) = delete;
    ScopedCpuLevel& operator=(const ScopedCpuLevel&) = delete;

    bool reached() const { return m_reached; }

private:
    int m_previous;
    bool m_reached;
};

} // namespace frambolt
