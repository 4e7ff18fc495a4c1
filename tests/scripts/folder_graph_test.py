#!/usr/bin/env python3
"""scripts/folder_graph over small module trees made here: a cycle fails at whatever depth it
closes (two folders, a parent and its child, the module's root and a folder, or two folders
that only their subfolders join), a listed cycle edge holds and a listed edge that closes no
cycle fails, --update writes exactly the edges on a cycle and no list for a module without
one, and an include from a lower layer into a higher one fails."""

import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "..", "scripts", "folder_graph")

# Each case: the files of src/render (path: the render headers it includes), the known cycle
# edges (None: no list), the exit status, and texts the output must hold.
CASES = [
    ("no cycle", {"a/x.h": ["b/y.h"], "b/y.h": [], "x.h": []}, None, 0,
     ["cycles: 0", "cycle edges: 0 (known: 0)"]),
    ("two folders", {"a/x.h": ["b/y.h"], "b/y.h": ["a/x.h"]}, None, 1,
     ["a <-> b", "new include cycle: a -> b", "new include cycle: b -> a"]),
    ("parent and child", {"a/x.h": ["a/b/y.h"], "a/b/y.h": ["a/x.h"]}, None, 1,
     ["new include cycle: a -> a/b", "new include cycle: a/b -> a"]),
    ("root and folder", {"x.h": ["a/y.h"], "a/y.h": ["x.h"]}, None, 1,
     ["new include cycle: (root) -> a", "new include cycle: a -> (root)"]),
    # a/p -> b and b -> a/q: no cycle between the full folders, but a and b include each
    # other.
    ("joined at depth 1", {"a/p/x.h": ["b/y.h"], "b/y.h": ["a/q/z.h"], "a/q/z.h": []}, None, 1,
     ["at depth 1", "new include cycle: a -> b", "new include cycle: b -> a"]),
    ("cycle in the list", {"a/x.h": ["b/y.h"], "b/y.h": ["a/x.h"]}, ["a -> b", "b -> a"], 0,
     ["cycle edges: 2 (known: 2)"]),
    ("listed edge no longer on a cycle", {"a/x.h": ["b/y.h"], "b/y.h": []}, ["a -> b"], 1,
     ["no longer on a cycle, remove from the list (--update): a -> b"]),
    ("a cycle beside the listed one", {"a/x.h": ["b/y.h"], "b/y.h": ["a/x.h", "c/z.h"],
                                       "c/z.h": ["b/y.h"]}, ["a -> b", "b -> a"], 1,
     ["new include cycle: b -> c", "new include cycle: c -> b"]),
]


def write_tree(root, module, files):
    for path, includes in files.items():
        full = os.path.join(root, "src", module, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as handle:
            handle.write("#pragma once\n")
            for included in includes:
                handle.write(f'#include "{module}/{included}"\n')


def write_known(root, module, edges):
    os.makedirs(os.path.join(root, "scripts"), exist_ok=True)
    with open(os.path.join(root, "scripts", f"{module}_folder_cycles.txt"), "w",
              encoding="utf-8") as handle:
        handle.write("# Known cycle edges.\n")
        for edge in edges:
            handle.write(edge + "\n")


def run(root, *args):
    return subprocess.run([sys.executable, SCRIPT, "--root", root, *args], capture_output=True,
                          text=True)


def check_cases(failures):
    for name, files, known, status, texts in CASES:
        with tempfile.TemporaryDirectory(prefix="frambolt-folder-graph-") as root:
            write_tree(root, "render", files)
            if known is not None:
                write_known(root, "render", known)
            result = run(root, "render")
            if result.returncode != status:
                failures.append(f"{name}: exit {result.returncode}, expected {status}\n"
                                f"{result.stdout}")
            for text in texts:
                if text not in result.stdout:
                    failures.append(f"{name}: no {text!r} in\n{result.stdout}")


def check_update(failures):
    with tempfile.TemporaryDirectory(prefix="frambolt-folder-graph-") as root:
        # render has a cycle at depth 1 beside an edge on none; media has no cycle.
        write_tree(root, "render", {"a/p/x.h": ["b/y.h"], "b/y.h": ["a/q/z.h", "c/w.h"],
                                    "a/q/z.h": [], "c/w.h": []})
        write_tree(root, "media", {"x.h": ["detail/y.h"], "detail/y.h": []})
        os.makedirs(os.path.join(root, "scripts"))
        result = run(root, "render", "media", "--update")
        if result.returncode != 0:
            failures.append(f"--update: exit {result.returncode}\n{result.stdout}")
        listed = os.path.join(root, "scripts", "render_folder_cycles.txt")
        edges = None
        if os.path.exists(listed):
            with open(listed, encoding="utf-8") as handle:
                edges = [line.strip() for line in handle if not line.startswith("#")]
        if edges != ["a -> b", "b -> a"]:
            failures.append(f"--update listed {edges}, expected the two edges of the cycle")
        if os.path.exists(os.path.join(root, "scripts", "media_folder_cycles.txt")):
            failures.append("--update wrote a list for a module without a cycle")
        again = run(root, "render", "media")
        if again.returncode != 0:
            failures.append(f"after --update: exit {again.returncode}\n{again.stdout}")


def check_layers(failures):
    with tempfile.TemporaryDirectory(prefix="frambolt-folder-graph-") as root:
        write_tree(root, "app", {"model/x.h": ["windows/shell/y.h"], "windows/shell/y.h": []})
        result = run(root, "app")
        if result.returncode != 1 or "model includes windows" not in result.stdout:
            failures.append(f"a model folder including a window folder: exit "
                            f"{result.returncode}\n{result.stdout}")
        unknown = run(root, "nothing")
        if unknown.returncode != 2:
            failures.append(f"an unknown module: exit {unknown.returncode}")


def check_units(failures):
    """Two units of one folder that include each other: a new loop fails until it is listed, a
    listed edge that closes no loop fails, --update writes exactly the loop's edges."""
    with tempfile.TemporaryDirectory(prefix="frambolt-folder-graph-") as root:
        write_tree(root, "render", {"a/x.h": ["a/y.h"], "a/y.h": [], "a/y.cpp": ["a/x.h"],
                                    "a/z.h": ["a/x.h"]})
        result = run(root, "render")
        if result.returncode != 1 or "new include loop between units: a/x -> a/y" not in \
                result.stdout or "new include loop between units: a/y -> a/x" not in result.stdout:
            failures.append(f"a unit loop: exit {result.returncode}\n{result.stdout}")
        os.makedirs(os.path.join(root, "scripts"), exist_ok=True)
        updated = run(root, "render", "--update")
        listed = os.path.join(root, "scripts", "render_unit_cycles.txt")
        with open(listed, encoding="utf-8") as handle:
            edges = [line.strip() for line in handle if not line.startswith("#")]
        if updated.returncode != 0 or edges != ["a/x -> a/y", "a/y -> a/x"]:
            failures.append(f"--update listed {edges}, expected the loop's two edges")
        again = run(root, "render")
        if again.returncode != 0:
            failures.append(f"a listed unit loop: exit {again.returncode}\n{again.stdout}")
        with open(listed, "a", encoding="utf-8") as handle:
            handle.write("a/z -> a/x\n")
        stale = run(root, "render")
        if stale.returncode != 1 or "no longer on a unit loop" not in stale.stdout:
            failures.append(f"a listed edge on no loop: exit {stale.returncode}\n{stale.stdout}")


def main():
    failures = []
    check_cases(failures)
    check_update(failures)
    check_layers(failures)
    check_units(failures)
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
