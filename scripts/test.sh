#!/usr/bin/env bash
# Builds every preset and runs every test: the Windows DLL and its tests
# under Wine, the native build, and the native build under AddressSanitizer
# + UBSan and under ThreadSanitizer. Exits non-zero when anything fails.
# Usage: scripts/test.sh [PRESET ...]   (default: windows native asan tsan)
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh || exit 1

presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(windows native asan tsan)
jobs=$(( $(nproc) < 8 ? $(nproc) : 8 ))
failed=()
for preset in "${presets[@]}"; do
  echo "=== $preset: configure and build"
  log="build-$preset.log"
  if ! cmake --preset "$preset" >"$log" 2>&1; then
    cat "$log"
    failed+=("$preset(configure)")
    continue
  fi
  if ! cmake --build --preset "$preset" -j "$jobs"; then
    failed+=("$preset(build)")
    continue
  fi
  rm -f "$log"
  echo "=== $preset: tests"
  if [ "$preset" = windows ]; then
    bash scripts/wine.sh start build/windows
    trap 'bash scripts/wine.sh stop build/windows' EXIT
    # Under load, Wine now and then fails to start a process at all (the
    # test "fails" in about 10 ms with no output); such a case gets a second run.
    ctest --preset "$preset" -j "$jobs" --repeat until-pass:2; rc=$?
    bash scripts/wine.sh stop build/windows
    trap - EXIT
  else
    ctest --preset "$preset" -j "$jobs"; rc=$?
  fi
  [ $rc -eq 0 ] || failed+=("$preset(tests)")
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "FAILED: ${failed[*]}"
  exit 1
fi
echo "all presets passed: ${presets[*]}"
