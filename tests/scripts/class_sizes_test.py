#!/usr/bin/env python3
"""scripts/class_sizes counts each class's public functions and signals (not its private or
protected members, data members, friends or macros) and holds a known class to its figures: it
may shrink, not grow, and leaves the known list once it is within the limits."""

import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "..", "scripts", "class_sizes")
FIXTURE = os.path.join(HERE, "class_sizes_fixture.hpp.txt")
GROWN = """class Big {
public:
""" + "".join(f"    void f{i}();\n" for i in range(44)) + "};\n"


def run(*args):
    return subprocess.run([sys.executable, SCRIPT, *args], capture_output=True, text=True)


def main():
    failures = []
    listed = run("--top", "10", FIXTURE)
    found = {}
    for line in listed.stdout.splitlines():
        parts = line.split()
        if len(parts) == 6 and parts[1] == "lines":
            found[parts[5]] = int(parts[2])
    for name, count in (("Counted6", 6), ("Record2", 2), ("Outer1::State", 1),
                        ("Inner0", 0)):
        if found.get(name) != count:
            failures.append(f"{name}: {found.get(name)} public functions, expected {count}")
    with tempfile.TemporaryDirectory() as folder:
        big = os.path.join(folder, "big.h")
        known = os.path.join(folder, "known.txt")
        with open(big, "w") as f:
            f.write(GROWN)
        rel = os.path.relpath(big, os.path.join(HERE, "..", ".."))
        cases = [
            ("", 1, "an unknown class over the limit fails"),
            (f"{rel} Big 3 50\n", 0, "a known class that shrank passes"),
            (f"{rel} Big 3 42\n", 1, "a known class that grew fails"),
        ]
        for content, expected, what in cases:
            with open(known, "w") as f:
                f.write(content)
            status = run("--known", known, big).returncode
            if status != expected:
                failures.append(f"{what}: exit {status}")
        with open(big, "w") as f:
            f.write("class Big {\npublic:\n    void f();\n};\n")
        with open(known, "w") as f:
            f.write(f"{rel} Big 3 50\n")
        if run("--known", known, big).returncode != 1:
            failures.append("a known class within the limits must leave the list")
    for failure in failures:
        print(failure)
    print(f"{len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
