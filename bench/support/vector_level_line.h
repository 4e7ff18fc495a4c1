#pragma once

// The vector level a benchmark's figures were measured at. Every benchmark program prints
// "vector level: …" before its figures (vector_level_line.cpp, built into each of them); a
// benchmark that exercises kernels with vector paths also names the path each one ran, with
// printKernelPaths beside its summary.

#include "core/cpu_level.h"

#include <cstdio>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

namespace frambolt::bench {

// "vector level: avx2 (this processor: avx2; FRAMBOLT_CPU unset)".
inline std::string vectorLevelLine()
{
    const std::optional<CpuLevel> requested = requestedCpuLevel();
    return std::string("vector level: ") + cpuLevelName(cpuLevel()) +
           " (this processor: " + cpuLevelName(processorCpuLevel()) + "; FRAMBOLT_CPU" +
           (requested ? std::string("=") + cpuLevelName(*requested) : std::string(" unset")) + ")";
}

// "kernel paths: planar projection avx2, YUV rows avx2".
inline void printKernelPaths(std::initializer_list<std::pair<const char*, CpuLevel>> kernels)
{
    std::string line = "kernel paths:";
    const char* separator = " ";
    for (const auto& [name, path] : kernels) {
        line += separator + std::string(name) + " " + cpuLevelName(path);
        separator = ", ";
    }
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

} // namespace frambolt::bench
