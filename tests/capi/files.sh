#!/usr/bin/env bash
# Runs the gate-file and recording-configuration host of the C interface beside a fresh demo,
# then reads what it wrote with the vexal command. Usage: files.sh VEXAL WORK HOST [ARG...]
set -euo pipefail
vexal=$1 work=$2
shift 2
rm -rf "$work"
mkdir -p "$work"
cd "$work"
"$vexal" demo --out demo --quiet >/dev/null
"$@"
"$vexal" inspect made.gts made.rbd --json >inspect.json
/usr/bin/python3 - <<'CHECK'
import json
gates, rec = json.load(open("inspect.json"))
assert gates["blade_file"].endswith("made.bld") and gates["header_text"] == "made from C", gates
assert [(g["channel"], g["blade"], g["admitting"], g["from"], g["to"]) for g in gates["gates"]] == \
    [(2, 5, True, 0.25, 0.5), (7, 1, False, 0.75, 0.875)], gates["gates"]
assert rec["blades"] == 12 and rec["comment"] == "стенд 4", rec
assert rec["additional_pair"]["tacho_divisor"] == 3, rec["additional_pair"]
print("files host passed: the command reads the gates and the recording configuration it wrote")
CHECK
