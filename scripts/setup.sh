#!/usr/bin/env bash
# Installs what the build and the tests need from Debian's packages, when
# missing. Run as root on Debian 12; does nothing when all is there. The
# package manager's output goes to build/setup.log and is shown only when
# the installation fails.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake ninja-build g++ make libgtest-dev googletest libbenchmark-dev
          g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine64 python3 ca-certificates)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -gt 0 ] || exit 0

mkdir -p build
log=build/setup.log
echo "setup: installing ${missing[*]} from Debian's packages (log: $log)"
export DEBIAN_FRONTEND=noninteractive
if ! { apt-get update && apt-get install -y --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
  cat "$log" >&2
  echo "setup: the installation failed; the package manager's output is above and in $log" >&2
  exit 1
fi
