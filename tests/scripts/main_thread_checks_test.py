#!/usr/bin/env python3
"""scripts/main_thread_checks over small trees made here: a "main thread only" class whose
functions assert it passes, one whose functions check nothing fails unless the known list names
it, a listed one that checks now fails until its line goes, and a record or an interface with
nothing out of line is no unit at all."""

import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "..", "scripts", "main_thread_checks")

CONTRACT = "// Thread contract: main thread only.\n"
CHECKED = ("#include \"a/{name}.h\"\nvoid {cls}::run()\n{{\n    FRAMBOLT_ASSERT_MAIN_THREAD();\n}}\n")
UNCHECKED = "#include \"a/{name}.h\"\nvoid {cls}::run()\n{{\n}}\n"


def unit(name, cls, body, contract=CONTRACT):
    header = f"#pragma once\n\n{contract}class {cls} {{\npublic:\n    void run();\n}};\n"
    files = {f"src/a/{name}.h": header}
    if body is not None:
        files[f"src/a/{name}.cpp"] = body.format(name=name, cls=cls)
    return files


# Each case: the tree's files, the known list (None: no list), the exit status and texts the
# output must hold.
CASES = [
    ("checked", unit("x", "Checked", CHECKED), None, 0,
     ["main-thread-only units: 1, unchecked: 0 (known: 0)"]),
    ("unchecked and new", unit("y", "Quiet", UNCHECKED), None, 1,
     ["main thread only, but no public function checks it: src/a/y.h"]),
    ("unchecked and known", unit("y", "Quiet", UNCHECKED), ["src/a/y.h"], 0,
     ["unchecked: 1 (known: 1)"]),
    ("known but checked now", unit("z", "Mended", CHECKED), ["src/a/z.h"], 1,
     ["checked now or gone, remove from scripts/main_thread_unchecked.txt (--update): src/a/z.h"]),
    ("nothing out of line", unit("r", "Record", None), None, 0,
     ["main-thread-only units: 0, unchecked: 0"]),
    ("another contract", unit("w", "Worker", UNCHECKED, "// Thread contract: any thread.\n"),
     None, 0, ["main-thread-only units: 0"]),
]

failures = []
for name, files, known, status, expected in CASES:
    with tempfile.TemporaryDirectory() as root:
        os.makedirs(os.path.join(root, "scripts"))
        for path, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w") as stream:
                stream.write(text)
        if known is not None:
            with open(os.path.join(root, "scripts", "main_thread_unchecked.txt"), "w") as stream:
                stream.write("# known\n" + "".join(line + "\n" for line in known))
        result = subprocess.run([sys.executable, SCRIPT, "--root", root], capture_output=True,
                                text=True)
        if result.returncode != status:
            failures.append(f"{name}: exit {result.returncode}, expected {status}\n{result.stdout}")
        for piece in expected:
            if piece not in result.stdout:
                failures.append(f"{name}: '{piece}' missing from\n{result.stdout}")

if failures:
    print("\n".join(failures))
    sys.exit(1)
print(f"{len(CASES)} cases hold")
