#pragma once

// A benchmark's goal as one line a script can read (scripts/bench_goals):
//
//   <label> = <value><unit> (goal <op> <target><unit>)
//
// the measured value right before the goal it is read against, in the same unit. Units that are
// words or symbols ("ms", "%", "MB") are set off by a space, a ratio's "x" is not: "= 1.07x (goal
// <= 1.15x)", "= 12.40 ms (goal <= 33 ms)". The label says what was measured and against what;
// it holds no " = " of its own. Further figures of the same measurement go on lines of their
// own, without "(goal".

#include <cmath>
#include <cstdio>
#include <string>

namespace frambolt::bench {

enum class GoalOp { atMost, below, atLeast, above, equal };

inline const char* goalOpText(GoalOp op)
{
    switch (op) {
    case GoalOp::atMost: return "<=";
    case GoalOp::below: return "<";
    case GoalOp::atLeast: return ">=";
    case GoalOp::above: return ">";
    case GoalOp::equal: return "==";
    }
    return "?";
}

// Whether `value` meets the goal, at the precision the line prints it with: a figure that
// reads "1.15x" meets "<= 1.15x" whatever its third decimal, so the line and the verdict a
// reader draws from it agree.
inline bool goalMet(double value, GoalOp op, double target, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    const double shown = std::round(value * scale) / scale;
    switch (op) {
    case GoalOp::atMost: return shown <= target;
    case GoalOp::below: return shown < target;
    case GoalOp::atLeast: return shown >= target;
    case GoalOp::above: return shown > target;
    case GoalOp::equal: return shown == target;
    }
    return false;
}

// Prints the goal line and says whether it was met. `unit` is "x" for a ratio, "" for a bare
// count, or a word such as "ms", "%" or "MB"; `decimals` is how many the value is printed with
// (the target is printed as short as it is written).
inline bool printGoal(const std::string& label, double value, GoalOp op, double target,
                      const std::string& unit = "x", int decimals = 2)
{
    const std::string gap = unit.empty() || unit == "x" ? "" : " ";
    std::printf("%s = %.*f%s%s (goal %s %g%s%s)\n", label.c_str(), decimals, value, gap.c_str(),
                unit.c_str(), goalOpText(op), target, gap.c_str(), unit.c_str());
    std::fflush(stdout);
    return goalMet(value, op, target, decimals);
}

} // namespace frambolt::bench
