#!/usr/bin/env bash
# The main job: builds the product and the stand-in sound engine for Windows
# and natively, installs the engine Halvo2.vst3 into each build's common VST3
# folder (the Wine prefix's C:\Program Files\Common Files\VST3, the native
# build's <common-files>/VST3), then lets the stand-in host describe each
# build of Halvo2.aaxplugin and run it: an instance of both effects, a MIDI
# note into the instrument, a tone through the effect, and what came out
# (the Windows DLL under Wine, in the build's private prefix).
# Usage: scripts/run.sh [--without-engine]
#   --without-engine  removes the installed engine first and shows what a
#                     host sees then: the product's error line and no instance.
# Exits non-zero when a build or a host run fails (with --without-engine:
# when an instance is made all the same).
set -euo pipefail
cd "$(dirname "$0")/.."

with_engine=yes
case "${1:-}" in
  "") ;;
  --without-engine) with_engine=no ;;
  *) echo "usage: scripts/run.sh [--without-engine]" >&2; exit 2 ;;
esac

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

windows_vst3="build/windows/wineprefix/drive_c/Program Files/Common Files/VST3"
native_common=$(sed -n 's/^HALVO_NATIVE_COMMON_FILES_DIR:PATH=//p' build/native/CMakeCache.txt)
native_vst3="${native_common:-build/native/common-files}/VST3"

for target in windows:"$windows_vst3" native:"$native_vst3"; do
  preset=${target%%:*}
  folder=${target#*:}
  if [ "$with_engine" = yes ]; then
    echo "=== $preset: install Halvo2.vst3 into $folder" >&2
    bash scripts/install-engine.sh "build/$preset" "$folder" >&2
  else
    echo "=== $preset: remove Halvo2.vst3 from $folder" >&2
    rm -rf "$folder/Halvo2.vst3"
  fi
done

# run_host PRESET COMMAND: the host program of that build on its product.
run_host() {
  if [ "$1" = windows ]; then
    build/windows/wine-run.sh build/windows/tools/host/halvo2_host.exe "$2" build/windows/product/Halvo2.aaxplugin
  else
    build/native/tools/host/halvo2_host "$2" build/native/product/Halvo2.aaxplugin
  fi
}

status=0
for preset in windows native; do
  where=$([ "$preset" = windows ] && echo " (under Wine)" || true)
  echo "=== $preset: halvo2_host describe Halvo2.aaxplugin$where" >&2
  run_host "$preset" describe
  echo "=== $preset: halvo2_host run Halvo2.aaxplugin$where" >&2
  rc=0
  run_host "$preset" run || rc=$?
  if [ "$with_engine" = yes ]; then
    [ $rc -eq 0 ] || { echo "run: the $preset host run failed ($rc)" >&2; status=1; }
  else
    if [ $rc -eq 1 ]; then
      echo "run: $preset: as expected without the engine, no instance was made" >&2
    else
      echo "run: $preset: expected no instance without the engine, the host exited with $rc" >&2
      status=1
    fi
  fi
done
exit $status
