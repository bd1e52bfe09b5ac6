#!/usr/bin/env bash
# Builds the release library and the vexal command and runs the demo measurement run, a host
# of the shared library from simulated pulses to the analysis tables, data files and plot.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
build/release/bin/vexal demo --out build/demo
