#!/usr/bin/env bash
# Installs what the build and the tests need on a Debian machine; does nothing when it is there.
set -euo pipefail
need=(cmake ninja-build g++ clang libclang-rt-14-dev binutils googletest libbenchmark-dev g++-mingw-w64-i686-posix
      binutils-mingw-w64-i686 wine wine32:i386 xvfb xauth libcli11-dev nlohmann-json3-dev pkgconf python3-clang-14)
missing=()
for p in "${need[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo dpkg --add-architecture i386
fi
echo "installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
