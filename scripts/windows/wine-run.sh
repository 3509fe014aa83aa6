#!/usr/bin/env bash
# wine-run.sh PREFIX PROGRAM.exe [ARG...]
# wine-run.sh PREFIX --stop      ends the prefix's Wine server and its processes
# wine-run.sh PREFIX --init      only makes the prefix
#
# Runs a Windows program under Wine in the Wine prefix PREFIX (made on first use; runs
# that start together wait for one another while it is made), without Wine's debug
# output and without the Mono and Gecko installers a new prefix would offer.
set -euo pipefail

prefix=$1
shift

wine=
for candidate in wine64 /usr/lib/wine/wine64 /usr/lib64/wine/wine64 wine; do
  if command -v "$candidate" >/dev/null 2>&1; then
    wine=$(command -v "$candidate")
    break
  fi
done
if [ -z "$wine" ]; then
  echo "wine-run: no wine64 found (Debian package wine64)" >&2
  exit 127
fi

export WINEPREFIX=$prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# No display is needed by the programs run here; keep Wine from looking for one.
unset DISPLAY WAYLAND_DISPLAY

server=$(dirname "$wine")/wineserver
[ -x "$server" ] || server=wineserver
if [ "${1:-}" = --stop ]; then
  [ -d "$prefix" ] && "$server" -k 2>/dev/null || true
  exit 0
fi

mkdir -p "$(dirname "$prefix")"
(
  flock 9
  if ! [ -f "$prefix/system.reg" ]; then
    "$wine" wineboot --init >/dev/null 2>&1 || true
    # The prefix must be complete before anything runs in it.
    "$server" -w || true
  fi
) 9>"$prefix.lock"

[ "${1:-}" != --init ] || exit 0
exec "$wine" "$@"
