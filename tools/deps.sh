#!/usr/bin/env bash
# Installs what a build needs on a Debian machine and does nothing when it is there:
# "tools/deps.sh run" what the native demo needs, "tools/deps.sh test" (the default) also
# what the whole test command needs (cross toolchain, Wine, clang, GoogleTest, ...).
set -euo pipefail
set_name=${1:-test}
need=(cmake ninja-build g++ binutils libcli11-dev nlohmann-json3-dev libeigen3-dev)
case "$set_name" in
  # The Python module, the man page (help2man) and the README's walk-through (numpy, pkg-config)
  # are part of the run.
  run) need+=(python3-dev pybind11-dev python3-numpy pkgconf help2man) ;;
  test)
    # numpy (Debian's, for /usr/bin/python3) and rsvg-convert read back what the command writes.
    # setuptools, wheel, pip and venv build the wheel and install it into a fresh environment.
    need+=(clang libclang-rt-14-dev googletest libbenchmark-dev g++-mingw-w64-i686-posix binutils-mingw-w64-i686
           g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine64 mono-mcs
           wine wine32:i386 fonts-wine xvfb xauth xdotool python3-clang-14 librsvg2-bin
           python3-dev pybind11-dev python3-numpy pkgconf help2man python3-pytest python3-pandas python3-distributed python3-matplotlib
           python3-setuptools python3-wheel python3-pip python3-venv) ;;
  *) echo "usage: tools/deps.sh [run|test]" >&2; exit 2 ;;
esac
missing=()
for p in "${need[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
if [ "$set_name" = test ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo dpkg --add-architecture i386
fi
echo "installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
