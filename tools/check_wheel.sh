#!/usr/bin/env bash
# Builds the Python wheel as a user's pip does, installs it into a fresh virtual environment
# and runs the module's checks and its whole test suite there, outside the source tree.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build/wheel
rm -rf "$out/dist"
# The environment and the tests' working directory lie outside the source tree.
env=$(mktemp -d)
trap 'rm -rf "$env"' EXIT
# The CMake tree stays between runs, so that a second wheel only rebuilds what changed.
VEXAL_WHEEL_BUILD=$out/cmake /usr/bin/python3 -m pip wheel --no-build-isolation --no-deps -q -w "$out/dist" .
# numpy, pandas and distributed come from the system; the module only from the wheel.
/usr/bin/python3 -m venv --system-site-packages "$env/venv"
"$env/venv/bin/python" -m pip install -q --no-index --no-deps "$out"/dist/vexal-*.whl
mkdir "$env/run"
cd "$env/run"
unset PYTHONPATH LD_LIBRARY_PATH
export VEXAL_SOURCE=$root PYTHONDONTWRITEBYTECODE=1
"$env/venv/bin/python" -m pytest -q -p no:cacheprovider "$root/tests/wheel"
VEXAL_COMMAND=${VEXAL_COMMAND:-$root/build/debug/bin/vexal} \
  "$env/venv/bin/python" -m pytest -q -p no:cacheprovider "$root/tests/python"
