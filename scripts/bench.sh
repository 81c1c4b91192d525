#!/usr/bin/env bash
# Builds the native preset and runs every benchmark executable under
# build/native/bench, then prints every ratio they measured side by side
# (each benchmark prints its ratios as lines starting with "ratio: ").
# Arguments go to every benchmark (Google Benchmark's flags); without any,
# each benchmark is repeated 5 times, the repetitions of a program's
# benchmarks interleaved in random order (so that a drift of the machine
# hits a measurement and its baseline alike), and the medians are taken.
# Exits non-zero when a benchmark fails or misses a goal it checks itself.
# Usage: scripts/bench.sh [--benchmark_filter=... ...]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

jobs=$(nproc)
[ "$jobs" -le 8 ] || jobs=8
cmake --preset native >/dev/null
cmake --build --preset native -j "$jobs"

args=("$@")
[ ${#args[@]} -gt 0 ] ||
  args=(--benchmark_repetitions=5 --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true)

output=$(mktemp)
trap 'rm -f "$output"' EXIT
status=0
found=0
while IFS= read -r exe; do
  found=1
  echo "=== $exe"
  "$exe" "${args[@]}" | tee -a "$output" || status=1
done < <(find build/native/bench -type f -perm -u+x -not -path '*/CMakeFiles/*' | sort)
[ $found -eq 1 ] || { echo "no benchmark executables under build/native/bench"; exit 1; }

echo
echo "=== every ratio measured in this run (time against its baseline; 1.00 is as fast)"
grep 'ratio: ' "$output" | sed 's/.*ratio: /  /' || echo "  (none)"
exit $status
