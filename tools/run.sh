#!/usr/bin/env bash
# Builds the library and the vexal command as a user's build does (release, no tests) and
# runs the demo measurement run, a host of the shared library from simulated pulses to the
# analysis tables, data files and plot.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh run
cmake --preset user >/dev/null
cmake --build --preset user -j "$(nproc)"
build/user/bin/vexal demo --out build/demo
