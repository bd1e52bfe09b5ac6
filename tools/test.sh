#!/usr/bin/env bash
# Builds everything and runs every test: natively, under the sanitizers, and the 32-bit
# Windows build under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
export WINEDEBUG=-all
export WINEPREFIX="$PWD/build/wineprefix"
jobs=$(nproc)
status=0
for preset in debug asan win32; do
  echo "=== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs" || status=1
done
exit $status
