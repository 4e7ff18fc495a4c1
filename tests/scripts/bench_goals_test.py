#!/usr/bin/env python3
"""The benchmarks' goal lines and scripts/bench_goals, which reads them: lines the goal printer
(bench/support/goal_line.h) writes are read back with the verdict the printer gave, a goal in
another form or an output without goals is refused, and no benchmark prints a goal of its own
making past the printer (a string literal holding "(goal" or "goal:" in bench/)."""

import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
SCRIPT = os.path.join(ROOT, "scripts", "bench_goals")

failures = []


def run_script(text):
    result = subprocess.run([sys.executable, SCRIPT], input=text, capture_output=True, text=True)
    return result.returncode, result.stdout


# Output by hand: the exit status and texts the script's answer must hold.
CASES = [
    ("all met", "export / x264 alone, real = 1.07x (goal <= 1.15x)\n"
                "frames dropped = 0 (goal == 0)\n", 0,
     ["met    export / x264 alone, real: 1.07x (goal <= 1.15x)", "goals: 2 met, 0 missed"]),
    ("one missed", "A/V offset max = 40.1 ms (goal <= 33.3 ms)\nother text\n", 1,
     ["MISSED A/V offset max: 40.1 ms (goal <= 33.3 ms)", "goals: 0 met, 1 missed"]),
    ("a goal in another form", "edit = 0.01x (goal: under 0.3x)\n", 2,
     ["not a goal line", "goals: 0 met, 0 missed, 1 not readable"]),
    ("the value after the goal", "1000 steps hold 12 MiB (goal < 64 MiB) = 899.5 copies\n", 2,
     ["not a goal line"]),
    ("units that differ", "stall = 12 ms (goal <= 1 s)\n", 2, ["not a goal line"]),
    ("no goal at all", "BM_Foo 12 ms\n", 2, ["goals: 0 met, 0 missed, 0 not readable"]),
]

for name, text, status, expected in CASES:
    code, out = run_script(text)
    if code != status:
        failures.append(f"{name}: exit {code}, expected {status}\n{out}")
    for piece in expected:
        if piece not in out:
            failures.append(f"{name}: '{piece}' missing from\n{out}")

# The printer and the reader agree: each line the header prints is read as the goal it was,
# with the verdict the printer returned (at the precision the line shows).
DRIVER = r"""
#include "support/goal_line.h"
using namespace frambolt::bench;
int main()
{
    const struct { const char* label; double value; GoalOp op; double target; const char* unit;
                   int decimals; } cases[] = {
        {"ratio met at its printed precision", 1.1549, GoalOp::atMost, 1.15, "x", 2},
        {"ratio missed", 1.26, GoalOp::atMost, 1.25, "x", 2},
        {"share of a core", 0.98, GoalOp::atMost, 1, "%", 2},
        {"offset in milliseconds", 34.0, GoalOp::atMost, 1000.0 / 30, "ms", 1},
        {"count", 0, GoalOp::equal, 0, "", 0},
        {"count missed", 1, GoalOp::equal, 0, "", 0},
        {"rate", 0.967, GoalOp::atLeast, 1, "x", 2},
        {"speed", 0.95, GoalOp::atLeast, 0.9, "", 2},
        {"query", 1.5, GoalOp::below, 2, "us", 3},
    };
    for (const auto& c : cases) {
        const bool met = printGoal(c.label, c.value, c.op, c.target, c.unit, c.decimals);
        std::printf("printer says: %s\n", met ? "met" : "MISSED");
    }
}
"""

with tempfile.TemporaryDirectory() as work:
    source = os.path.join(work, "driver.cpp")
    program = os.path.join(work, "driver")
    with open(source, "w") as stream:
        stream.write(DRIVER)
    compiler = os.environ.get("CXX", "c++")
    build = subprocess.run([compiler, "-std=c++20", "-I", os.path.join(ROOT, "bench"), source,
                            "-o", program], capture_output=True, text=True)
    if build.returncode != 0:
        failures.append("the driver did not compile:\n" + build.stderr)
    else:
        printed = subprocess.run([program], capture_output=True, text=True).stdout
        lines = printed.splitlines()
        goal_lines = "\n".join(lines[0::2]) + "\n"
        said = [line.split(": ")[1] for line in lines[1::2]]
        code, out = run_script(goal_lines)
        verdicts = [line.split()[0] for line in out.splitlines() if line.startswith(("met", "MISSED"))]
        if verdicts != said:
            failures.append(f"the reader's verdicts {verdicts} differ from the printer's {said}:\n"
                            f"{printed}\n{out}")
        if "not readable" in out and "0 not readable" not in out:
            failures.append(f"the reader refused a printed line:\n{out}")

# No benchmark writes a goal into a string of its own: every goal goes through the printer.
literal = re.compile(r'"(?:[^"\\]|\\.)*"')
bench = os.path.join(ROOT, "bench")
for folder, _, files in os.walk(bench):
    for file in files:
        if not file.endswith((".cpp", ".h")) or file == "goal_line.h":
            continue
        path = os.path.join(folder, file)
        with open(path, encoding="utf-8") as stream:
            for number, line in enumerate(stream, 1):
                code_part = line.split("//")[0] if not line.lstrip().startswith("//") else ""
                for text in literal.findall(code_part):
                    if "(goal" in text or "goal:" in text or "goal <" in text or "goal >" in text:
                        failures.append(f"{os.path.relpath(path, ROOT)}:{number}: a goal printed "
                                        f"past bench/support/goal_line.h: {text}")

if failures:
    print("\n".join(failures))
    sys.exit(1)
print(f"{len(CASES)} reader cases, the printer's lines, and every benchmark's goals hold")
