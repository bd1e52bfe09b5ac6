#!/usr/bin/env python3
"""Runs the README's walk-through as a reader would, from a tree laid out as after tools/run.sh.

The ```sh and ```python blocks of README.md run in their order in one shell (a Python block
as Debian's python3 reading the block), from a work directory whose build/user is the build under test
and whose build/demo is a fresh demo run. The environment holds no PYTHONPATH or library path:
what the snippets need, they must set themselves. The ```cpp block must be the example host.
"""
import os
import re
import shutil
import subprocess
import sys


def blocks(readme):
    return re.findall(r"^```(\w*)\n(.*?)^```$", readme, re.S | re.M)


def script(readme):
    # No pipefail: a reader's shell has none, and "| head" closes the pipe early on purpose.
    parts = ["set -eu"]
    for lang, body in blocks(readme):
        if lang == "sh":
            parts.append(body)
        elif lang == "python":
            parts.append("/usr/bin/python3 - <<'README_PYTHON'\n" + body + "README_PYTHON")
    return "\n".join(parts) + "\n"


def main():
    source, build, work = sys.argv[1:4]
    readme = open(os.path.join(source, "README.md"), encoding="utf-8").read()
    host = open(os.path.join(source, "tools/example_host/host.cpp"), encoding="utf-8").read()
    cpp = [body for lang, body in blocks(readme) if lang == "cpp"]
    if not cpp or any(body not in host for body in cpp):
        sys.exit("the README's C++ host is not tools/example_host/host.cpp")

    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(os.path.join(work, "build"))
    os.makedirs(os.path.join(work, "tools"))
    os.symlink(os.path.abspath(build), os.path.join(work, "build/user"))
    os.symlink(os.path.join(source, "tools/example_host"), os.path.join(work, "tools/example_host"))
    env = {k: v for k, v in os.environ.items() if k not in ("PYTHONPATH", "LD_LIBRARY_PATH")}
    # What tools/run.sh leaves behind.
    demo = subprocess.run(["build/user/bin/vexal", "demo", "--out", "build/demo", "--quiet"], cwd=work,
                          env=env, capture_output=True, text=True)
    if demo.returncode != 0 or demo.stdout or demo.stderr:
        sys.exit(f"vexal demo --quiet: status {demo.returncode}, printed {demo.stdout + demo.stderr!r}")

    run = subprocess.run(["bash", "-c", script(readme)], cwd=work, env=env, capture_output=True,
                         text=True)
    print(run.stdout)
    print(run.stderr, file=sys.stderr)
    if run.returncode != 0:
        sys.exit(f"the README's snippets failed with status {run.returncode}")
    for expected in ("measurement configuration", "channel_groups", "'S1P1B01'", "blade 18 resonates at",
                     "1 stage(s), 20 blades, 3 sensors"):
        if expected not in run.stdout:
            sys.exit(f"the README's snippets did not print {expected!r}")


if __name__ == "__main__":
    main()
