#!/usr/bin/env bash
# scripts/install-engine.sh as the main-job script uses it: a file install,
# a bundle install over it (and back), and its refusals.
# Usage: install_engine_test.sh SCRIPT BUILD_DIR BUNDLE_LIBRARY_NAME ARCH
set -euo pipefail
script=$1 build=$2 library=$3 arch=$4
module="$build/engine/Halvo2.vst3"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

dest="$work/Common Files/VST3"
bash "$script" "$build" "$dest" >/dev/null
[ -f "$dest/Halvo2.vst3" ] || fail "no file install at $dest/Halvo2.vst3"
cmp -s "$module" "$dest/Halvo2.vst3" || fail "installed file differs from the module"

bash "$script" "$build" "$dest" --bundle >/dev/null
[ -d "$dest/Halvo2.vst3" ] || fail "the bundle did not replace the file"
cmp -s "$module" "$dest/Halvo2.vst3/Contents/$arch/$library" || fail "bundle library missing or different"
[ "$(find "$dest" -type f | wc -l)" -eq 1 ] || fail "stray files in $dest"

bash "$script" "$build" "$dest" >/dev/null
[ -f "$dest/Halvo2.vst3" ] || fail "the file did not replace the bundle"

rc=0; bash "$script" "$work/no-build" "$dest" 2>/dev/null || rc=$?
[ $rc -eq 1 ] || fail "a missing module gave exit code $rc, not 1"
rc=0; bash "$script" "$build" "$dest" --bundel 2>/dev/null || rc=$?
[ $rc -eq 2 ] || fail "a wrong option gave exit code $rc, not 2"
rc=0; bash "$script" "$build" 2>/dev/null || rc=$?
[ $rc -eq 2 ] || fail "a missing argument gave exit code $rc, not 2"
echo "install-engine: all cases passed"
