#!/usr/bin/env bash
# wine.sh start|stop BUILD_DIR
# Starts (creating on first use) the build's private Wine prefix with a
# persistent server and its services, so that test processes neither start
# their own services (about 3 s each) nor keep ctest's pipe open; stops it.
set -euo pipefail
action=$1
build=$(cd "$2" && pwd)
export WINEPREFIX="$build/wineprefix"
. "$(dirname "$0")/wine-env.sh"
wine=$HALVO_WINE
server=$HALVO_WINESERVER
case "$action" in
  start)
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      echo "wine: creating prefix $WINEPREFIX"
      "$wine" wineboot -i </dev/null >/dev/null 2>&1 || true
      "$server" -w
    fi
    "$server" -p 2>/dev/null || true   # already running: share it
    "$wine" wineboot </dev/null >/dev/null 2>&1 || true
    ;;
  stop)
    "$server" -k 2>/dev/null || true
    "$server" -w 2>/dev/null || true
    ;;
  *) echo "usage: wine.sh start|stop BUILD_DIR" >&2; exit 2 ;;
esac
