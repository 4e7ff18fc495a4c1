#pragma once

// The CPU time of a process's live threads by thread name, from /proc: where a recorder's time
// goes between two moments. A thread that ended before the reading is not in it.

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace frambolt::bench {

// Seconds of user and system time of each live thread of this process, summed by name.
inline std::map<std::string, double> threadCpuByName()
{
    std::map<std::string, double> byName;
    const double tick = double(sysconf(_SC_CLK_TCK));
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::ifstream file(task.path() / "stat");
        std::string line;
        if (!std::getline(file, line))
            continue;
        // "tid (name) state ppid ...": the name may hold spaces and parentheses.
        const auto open = line.find('(');
        const auto close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close < open)
            continue;
        std::istringstream rest(line.substr(close + 2));
        std::string field;
        // Fields 3 to 13, then utime (14) and stime (15).
        for (int i = 3; i <= 13 && rest >> field; ++i) {
        }
        double user = 0, system = 0;
        if (rest >> user >> system)
            byName[line.substr(open + 1, close - open - 1)] += (user + system) / tick;
    }
    return byName;
}

// What each name gained from `before` to `after`.
inline std::map<std::string, double> threadCpuSince(const std::map<std::string, double>& before,
                                                    const std::map<std::string, double>& after)
{
    std::map<std::string, double> gained = after;
    for (const auto& [name, seconds] : before)
        gained[name] -= seconds;
    return gained;
}

} // namespace frambolt::bench
