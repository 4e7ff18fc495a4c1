#!/usr/bin/env python3
"""scripts/long_functions finds each function of the fixture with its length: braces in
strings, raw strings, character literals and comments do not count, lambdas and initialiser
lists belong to the function that holds them, and the exit status says whether any function is
over the limit."""

import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "..", "scripts", "long_functions")
FIXTURE = os.path.join(HERE, "long_functions_fixture.cpp")

EXPECTED = {
    "inlineBody3": 4,
    "Widget::Widget": 7,
    "strings6": 6,
    "trailing5": 5,
    "Outer<T>::operatorCall4": 4,
    "digits3": 2,
}


def run(*args):
    return subprocess.run([sys.executable, SCRIPT, *args, FIXTURE], capture_output=True,
                          text=True)


def main():
    failures = []
    listed = run("--top", "100")
    if listed.returncode != 0:
        failures.append(f"--top on a file with no function over 120 lines: exit "
                        f"{listed.returncode}")
    found = {}
    for line in listed.stdout.splitlines():
        length, _, name = line.split(None, 2)
        found[name] = int(length)
    for name, length in EXPECTED.items():
        if found.get(name) != length:
            failures.append(f"{name}: {found.get(name)} lines, expected {length}")
    for name in found:
        if name not in EXPECTED:
            failures.append(f"{name}: reported, but it is no function of its own")
    over = run("--limit", "5")
    if over.returncode != 1 or "Widget::Widget" not in over.stdout or "strings6" not in over.stdout:
        failures.append(f"--limit 5: exit {over.returncode}, output {over.stdout!r}")
    if "trailing5" in over.stdout:
        failures.append("--limit 5 lists a function of exactly 5 lines")
    within = run("--limit", "7")
    if within.returncode != 0 or within.stdout:
        failures.append(f"--limit 7: exit {within.returncode}, output {within.stdout!r}")
    for failure in failures:
        print(failure)
    print(f"{len(EXPECTED) + 4 - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
