# The Wine environment every Windows program of this project runs in, in one
# place: sourced by scripts/wine.sh and by each Windows build's wine-run.sh
# (POSIX sh). The caller sets WINEPREFIX, the build's private prefix.
export WINEDEBUG=-all                  # Wine's own diagnostics off: tests compare stderr
export WINEDLLOVERRIDES="mscoree,mshtml=" # no .NET or HTML engine installs into a new prefix
HALVO_WINE=/usr/lib/wine/wine64        # Debian's wine64 puts nothing on PATH
HALVO_WINESERVER=/usr/lib/wine/wineserver
