#pragma once

// What every benchmark here shares: a console reporter that also keeps each benchmark's
// times for the summary lines printed against a reference measured in the same run, a main
// that runs them, and the bare JSON parse and dump that the codec benchmarks compare with.

#include "support/goal_line.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QCoreApplication>

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace frambolt::bench {

struct MeasuredTime {
    double real = 0;
    double cpu = 0; // on a shared, loaded machine wall time mostly measures waiting
};

class TimesReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                m_times[run.benchmark_name()] = {run.GetAdjustedRealTime(),
                                                 run.GetAdjustedCPUTime()};
        ConsoleReporter::ReportRuns(runs);
    }

    // Every benchmark's times by its full name ("BM_Blur/30"), in its display unit.
    const std::map<std::string, MeasuredTime>& all() const { return m_times; }

    // The times of a benchmark, in its display unit.
    std::optional<MeasuredTime> time(const std::string& name) const
    {
        const auto it = m_times.find(name);
        if (it == m_times.end())
            return std::nullopt;
        return it->second;
    }

private:
    std::map<std::string, MeasuredTime> m_times;
};

// Runs the benchmarks named on the command line (all by default), then the summary.
// `prepare` builds the fixtures before any timing starts. Drawing benchmarks pass
// QGuiApplication as `App`.
template <class App = QCoreApplication>
int runBenchmarks(int argc, char** argv, const std::function<void()>& prepare,
                  const std::function<void(const TimesReporter&)>& summary)
{
    App app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (prepare)
        prepare();
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    summary(reporter);
    benchmark::Shutdown();
    return 0;
}

// The goal of a ratio written as "<= 3x", "< 0.5x", ">= 0.9x"; nothing for a goal in words.
inline std::optional<std::pair<GoalOp, double>> ratioGoal(const char* goal)
{
    char op[3] = {};
    double target = 0;
    char unit = 0;
    if (std::sscanf(goal, "%2[<>=] %lf%c", op, &target, &unit) != 3 || unit != 'x')
        return std::nullopt;
    const std::string text = op;
    if (text == "<=")
        return std::pair{GoalOp::atMost, target};
    if (text == "<")
        return std::pair{GoalOp::below, target};
    if (text == ">=")
        return std::pair{GoalOp::atLeast, target};
    if (text == ">")
        return std::pair{GoalOp::above, target};
    return std::nullopt;
}

// "ours / reference, CPU = 0.98x", then the goal on the wall time: "ours / reference, real =
// 1.23x (goal <= 3x)"; a goal in words is printed beside the figure as a note. Nothing when
// either time is missing.
inline void printRatio(const TimesReporter& times, const char* ours, const char* reference,
                       const char* goal)
{
    const auto a = times.time(ours);
    const auto b = times.time(reference);
    if (!a || !b || b->real <= 0 || b->cpu <= 0)
        return;
    char label[160];
    std::snprintf(label, sizeof label, "%-11s / %-13s", ours, reference);
    std::printf("%s, CPU = %.2fx\n", label, a->cpu / b->cpu);
    if (const auto parsed = ratioGoal(goal))
        printGoal(std::string(label) + ", real", a->real / b->real, parsed->first, parsed->second);
    else
        std::printf("%s, real = %.2fx; aim: %s\n", label, a->real / b->real, goal);
}

// CPU seconds (user + system) used so far by this process (RUSAGE_SELF) or by its waited-for
// children (RUSAGE_CHILDREN), such as a reference run of the ffmpeg tool.
inline double cpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The processors this process may run on (what `taskset` leaves it), at least one: a load of
// "one busy thread per core" beside a pinned benchmark is this many, not the machine's count.
inline unsigned allowedCores()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0)
        return 1;
    return unsigned(std::max(1, CPU_COUNT(&allowed)));
}

// Seconds the host of a virtual machine took, so far, from the processors this process may
// run on ("steal" in /proc/stat): time those processors were meant to run and did not, which
// a measurement beside it counts as its own. 0 where the system does not say.
inline double stolenSeconds()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0)
        return 0;
    std::ifstream stat("/proc/stat");
    std::string name;
    double ticks = 0;
    while (stat >> name) {
        std::string rest;
        std::getline(stat, rest);
        int processor = -1;
        if (name.size() <= 3 || name.compare(0, 3, "cpu") != 0 ||
            std::sscanf(name.c_str() + 3, "%d", &processor) != 1 || processor < 0 ||
            processor >= CPU_SETSIZE || !CPU_ISSET(processor, &allowed))
            continue;
        // user nice system idle iowait irq softirq steal
        unsigned long long field[8] = {};
        if (std::sscanf(rest.c_str(), "%llu %llu %llu %llu %llu %llu %llu %llu", &field[0],
                        &field[1], &field[2], &field[3], &field[4], &field[5], &field[6],
                        &field[7]) == 8)
            ticks += double(field[7]);
    }
    return ticks / double(sysconf(_SC_CLK_TCK));
}

inline void bareJsonParse(benchmark::State& state, const QByteArray& bytes)
{
    for (auto _ : state) {
        nlohmann::json parsed = nlohmann::json::parse(bytes.begin(), bytes.end());
        benchmark::DoNotOptimize(parsed);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

inline void bareJsonDump(benchmark::State& state, const QByteArray& bytes)
{
    const auto parsed = nlohmann::json::parse(bytes.begin(), bytes.end());
    for (auto _ : state) {
        std::string text = parsed.dump(2);
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

} // namespace frambolt::bench
