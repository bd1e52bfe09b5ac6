#!/usr/bin/env bash
# Runs a host of the C interface in a fresh work directory: makes the demo's recordings and the
# vexal command's export of one channel of each there, runs the host in it, and compares the
# turns it wrote with the C++ stream's for its configuration and pulses.
# Usage: hosts.sh VEXAL REFERENCE WORK HOST [ARG...]
set -euo pipefail
vexal=$1 reference=$2 work=$3
shift 3
rm -rf "$work"
mkdir -p "$work"
cd "$work"
"$vexal" demo --out demo --quiet >/dev/null
"$vexal" export demo/demo_tolm S1P1B01 --format csv --out csv_tolm >/dev/null
"$vexal" export demo/demo.usm S1P1B01 --format csv --out csv_usm >/dev/null
"$@"
"$reference" host.lfm pulses.bin >turns_cpp.txt
[ -s turns_cpp.txt ] || { echo "the C++ stream gave no turns"; exit 1; }
if ! cmp -s turns_cpp.txt turns_host.txt; then
  echo "turns differ from the C++ stream's:"
  diff turns_cpp.txt turns_host.txt | head -20
  exit 1
fi
echo "host passed: $(wc -l <turns_host.txt) turns as the C++ stream's"
