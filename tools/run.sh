#!/usr/bin/env bash
# Builds the release library and runs the smoke program against it, as a host would load it.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
build/release/bin/vexal_smoke build/release/bin/libvexal.so
