#!/usr/bin/env bash
# Builds the native preset and runs every benchmark executable under
# build/native/bench, passing on any arguments (Google Benchmark's flags).
# Exits non-zero when a benchmark fails or misses a goal it checks itself.
# Usage: scripts/bench.sh [--benchmark_filter=...]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

jobs=$(nproc)
[ "$jobs" -le 8 ] || jobs=8
cmake --preset native >/dev/null
cmake --build --preset native -j "$jobs"

status=0
found=0
while IFS= read -r exe; do
  found=1
  echo "=== $exe"
  "$exe" "$@" || status=1
done < <(find build/native/bench -type f -perm -u+x -not -path '*/CMakeFiles/*' | sort)
[ $found -eq 1 ] || { echo "no benchmark executables under build/native/bench"; exit 1; }
exit $status
