#!/usr/bin/env bash
# Builds everything and runs every test: natively, under the sanitizers, and the 32-bit and
# 64-bit Windows builds under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
echo "tools/test.sh: debug, asan, tsan, win32 and win64 (under Wine) and fuzz builds with all their tests;"
echo "about 5 minutes on 15 cores (longer the first time, or on fewer cores)."
tools/deps.sh test
export WINEDEBUG=-all
export WINEPREFIX="$PWD/build/wineprefix"
jobs=$(nproc)
status=0
passed=0
failed=0
# Adds the counts of a ctest run (from its closing line) to the totals.
tally() {
  local line total bad
  line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$1" | tail -1)
  total=$(echo "$line" | sed -E 's/.* out of ([0-9]+).*/\1/')
  bad=$(echo "$line" | sed -E 's/.*, ([0-9]+) tests failed.*/\1/')
  if [ -z "$line" ]; then failed=$((failed + 1)); return; fi
  passed=$((passed + total - bad))
  failed=$((failed + bad))
}
# tsan: ThreadSanitizer over the tests and hosts that use threads (its test preset picks them).
for preset in debug asan tsan win32 win64; do
  echo "=== $preset"
  case "$preset" in
    # The Windows builds' hosts of the C interface use the native build's vexal command (the
    # demo and the export they are checked against) and its C++ stream reference.
    win*) cmake --preset "$preset" -DVEXAL_NATIVE_BIN="$PWD/build/debug/bin" >/dev/null ;;
    *) cmake --preset "$preset" >/dev/null ;;
  esac
  cmake --build --preset "$preset" -j "$jobs"
  # A prefix of each width: the 64-bit one runs 64-bit programs.
  if [ "$preset" = win64 ]; then export WINEPREFIX="$PWD/build/wineprefix64"; fi
  if [ "${preset#win}" != "$preset" ]; then
    # Create the Wine prefix once, before parallel tests race to create it.
    wineboot --init >/dev/null 2>&1 || true
    wineserver -w || true
  fi
  ctest --preset "$preset" -j "$jobs" | tee "build/$preset/ctest.log" || status=1
  tally "build/$preset/ctest.log"
  if [ "$preset" = debug ]; then
    # Every writer killed with SIGKILL at random moments and around its renames and writes:
    # the library's writers and the command's, side by side, on the build tree's file system.
    echo "=== kill campaign"
    runs=(library "command:convert to DUVA" "command:convert to TOLM" command:export command:plot command:demo)
    for k in "${!runs[@]}"; do
      group=${runs[$k]%%:*}
      writer=()
      [ "$group" = "${runs[$k]}" ] || writer=("${runs[$k]#*:}")
      (cd build/debug && exec bin/test_host_kill "$group" "$PWD/bin/vexal" 30 "${writer[@]}" >"kill-$k.log" 2>&1) &
    done
    wait
    for k in "${!runs[@]}"; do
      grep -v '^  ' "build/debug/kill-$k.log" | grep -v ' runs: ' || true
      if grep -q ' 0 mixed or corrupt, 0 with temporaries' "build/debug/kill-$k.log"; then
        passed=$((passed + 1))
      else
        grep -A3 'neither\|left after\|no child' "build/debug/kill-$k.log" | head -40 || true
        status=1
        failed=$((failed + 1))
      fi
    done
  fi
  if [ "$preset" = win32 ]; then
    # Figures of the blade stream rigs through vexal.dll (printed, not judged).
    echo "=== blade stream rigs through vexal.dll: nanoseconds per pulse, one call per pulse and in"
    echo "    blocks, beside a plain copy of the pulses and an empty call (figures, not judged)"
    wine build/win32/bin/vexal_rigs_host.exe || status=1
  fi
done
# The Python wheel as pip builds it, installed into a fresh environment and tested there.
echo "=== wheel"
if tools/check_wheel.sh >build/wheel.log 2>&1; then
  echo "wheel: built, installed into a fresh venv, its tests passed there"; passed=$((passed + 1))
else
  echo "wheel: FAILED"; tail -30 build/wheel.log; status=1; failed=$((failed + 1))
fi
# Every fuzz target for a few seconds on its seed corpus (new inputs go to the build tree).
echo "=== fuzz"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"
mkdir -p build/fuzz/artifacts
for target in build/fuzz/bin/fuzz_*; do
  name=${target##*/fuzz_}
  work=build/fuzz/work/$name
  mkdir -p "$work"
  # A target without seeds would start from nothing and pass: that is a failure.
  if [ -z "$(ls -A "fuzz/corpus/$name" 2>/dev/null)" ]; then
    echo "fuzz $name: FAILED, no seed corpus in fuzz/corpus/$name"; status=1
    failed=$((failed + 1))
    continue
  fi
  if "$target" "$work" "fuzz/corpus/$name" -max_total_time="${VEXAL_FUZZ_SECONDS:-5}" -rss_limit_mb=1024 -timeout=10 \
      -artifact_prefix=build/fuzz/artifacts/ -print_final_stats=1 >"build/fuzz/$name.log" 2>&1; then
    echo "fuzz $name: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "build/fuzz/$name.log" | grep -o '[0-9]*$') runs, clean"
    passed=$((passed + 1))
  else
    echo "fuzz $name: FAILED"; tail -30 "build/fuzz/$name.log"; status=1
    failed=$((failed + 1))
  fi
done
echo "logs:     build/{debug,asan,tsan,win32,win64}/ctest.log, build/wheel.log, build/fuzz/<target>.log"
echo "pictures: build/debug/pictures/ (plots), build/win32/pictures/ (dialog forms), PNG"
echo "tests: $passed passed, $failed failed, in $((SECONDS / 60)) min $((SECONDS % 60)) s"
exit $status
