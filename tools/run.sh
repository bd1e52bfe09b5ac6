#!/usr/bin/env bash
# Builds the library, the vexal command and the Python module as a user's build does (release,
# no tests), runs the demo measurement run (simulated pulses to the analysis tables, data files
# and plot) and says where everything is.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh run
cmake --preset user >/dev/null
cmake --build --preset user -j "$(nproc)"
# The module is part of what the run delivers: a build that left it out is a failure.
if ! ls build/user/python/vexal/_vexal*.so >/dev/null 2>&1; then
  echo "tools/run.sh: the Python module was not built (is pybind11 installed? tools/deps.sh run installs it)" >&2
  exit 1
fi
PYTHONPATH=build/user/python /usr/bin/python3 -c 'import vexal' ||
  { echo "tools/run.sh: the Python module was built but does not import" >&2; exit 1; }
build/user/bin/vexal demo --out build/demo
cat <<EOT

command:  build/user/bin/vexal
module:   build/user/python  (PYTHONPATH=build/user/python /usr/bin/python3 -c 'import vexal')
demo:     build/demo/  ($(cd build/demo && ls -d * | tr '\n' ' '| sed 's/ $//'))
plot:     build/demo/resonance.svg
next:     README.md, "Your first hour"
EOT
