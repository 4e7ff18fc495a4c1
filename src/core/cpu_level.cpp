/*
 * Decides which vector level the kernels run at. The processor's level and the environment switch
 * are each worked out once and cached, and their minimum is the normal answer. A process-wide
 * atomic override, set and restored by a scope object, takes precedence over that minimum but is
 * itself capped at the processor's level.
 */
#include "core/cpu_level.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include <QtGlobal>

namespace frambolt {

namespace {

// Must lie outside the CpuLevel values 0 to 2, because the override stores either kind in one int.
constexpr int kNoOverride = -1;

// The level a ScopedCpuLevel set, or kNoOverride.
std::atomic<int> g_override{kNoOverride};

CpuLevel detectProcessorLevel()
{
#if FRAMBOLT_CPU_X86
    __builtin_cpu_init();
    // AVX2 is required here too, so that lowering an avx512 machine to avx2 still selects a path
    // it can run.
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq") &&
        __builtin_cpu_supports("avx2"))
        return CpuLevel::avx512;
    if (__builtin_cpu_supports("avx2"))
        return CpuLevel::avx2;
#endif
    return CpuLevel::plain;
}

std::optional<CpuLevel> readSwitch()
{
    const char* value = std::getenv("FRAMBOLT_CPU");
    if (!value || !*value)
        return std::nullopt;
    const std::optional<CpuLevel> level = cpuLevelNamed(value);
    if (!level)
        qWarning("FRAMBOLT_CPU=%s is not a vector level (avx512, avx2 or plain); ignored", value);
    return level;
}

// The lower of the switch and the processor, worked out on the first call.
CpuLevel switchedLevel()
{
    static const CpuLevel level = [] {
        const CpuLevel processor = processorCpuLevel();
        const std::optional<CpuLevel> requested = requestedCpuLevel();
        // The switch can only lower the level: avx512 requested on an AVX2 processor gives min(2,
        // 1), which is avx2.
        return requested ? std::min(*requested, processor) : processor;
    }();
    return level;
}

} // namespace

CpuLevel processorCpuLevel()
{
    static const CpuLevel level = detectProcessorLevel();
    return level;
}

std::optional<CpuLevel> requestedCpuLevel()
{
    // Caching the result also keeps the warning for an unknown value to one.
    static const std::optional<CpuLevel> level = readSwitch();
    return level;
}

CpuLevel cpuLevel()
{
    // Relaxed order is enough because the int stands alone: no other data is published through it.
    const int overridden = g_override.load(std::memory_order_relaxed);
    return overridden == kNoOverride ? switchedLevel() : CpuLevel(overridden);
}

CpuLevel kernelPathUpTo(CpuLevel fastest)
{
    return FRAMBOLT_CPU_X86 ? std::min(cpuLevel(), fastest) : CpuLevel::plain;
}

const char* cpuLevelName(CpuLevel level)
{
    switch (level) {
    case CpuLevel::avx512: return "avx512";
    case CpuLevel::avx2: return "avx2";
    case CpuLevel::plain: break;
    }
    return "plain";
}

std::optional<CpuLevel> cpuLevelNamed(std::string_view name)
{
    for (const CpuLevel level : {CpuLevel::plain, CpuLevel::avx2, CpuLevel::avx512})
        if (name == cpuLevelName(level))
            return level;
    return std::nullopt;
}

// The previous override is saved before the body replaces it. Reaching the level is judged against
// the processor, not FRAMBOLT_CPU, which an override bypasses.
ScopedCpuLevel::ScopedCpuLevel(CpuLevel wanted)
    : m_previous(g_override.load(std::memory_order_relaxed)),
      m_reached(wanted <= processorCpuLevel())
{
    g_override.store(int(std::min(wanted, processorCpuLevel())), std::memory_order_relaxed);
}

ScopedCpuLevel::~ScopedCpuLevel()
{
    // Puts back an outer scope's level, or kNoOverride, so nested scopes must end in reverse
    // order.
    g_override.store(m_previous, std::memory_order_relaxed);
}

} // namespace frambolt
