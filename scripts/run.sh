#!/usr/bin/env bash
# The main job: builds the product for Windows and natively, then lets the
# stand-in host describe each build of Halvo2.aaxplugin (the Windows DLL
# under Wine, in the build's private prefix) and prints what it declared.
# Exits non-zero when a build or a host run fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

jobs=$(nproc)
[ "$jobs" -le 8 ] || jobs=8
for preset in windows native; do
  echo "=== $preset: configure and build" >&2
  log="build-$preset.log"
  if ! { cmake --preset "$preset" && cmake --build --preset "$preset" -j "$jobs"; } >"$log" 2>&1; then
    cat "$log" >&2
    echo "run: the $preset build failed" >&2
    exit 1
  fi
  rm -f "$log"
done

bash scripts/wine.sh start build/windows
trap 'bash scripts/wine.sh stop build/windows' EXIT

echo "=== windows: halvo2_host describe Halvo2.aaxplugin (under Wine)" >&2
build/windows/wine-run.sh build/windows/tools/host/halvo2_host.exe describe build/windows/product/Halvo2.aaxplugin

echo "=== native: halvo2_host describe Halvo2.aaxplugin" >&2
build/native/tools/host/halvo2_host describe build/native/product/Halvo2.aaxplugin
