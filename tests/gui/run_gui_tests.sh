#!/usr/bin/env bash
# Runs one group of the real-window scenarios under Wine on a display of its own.
#
#   run_gui_tests.sh --boot BUILD_DIR                  boot the build's Wine prefix once
#   run_gui_tests.sh BUILD_DIR GROUP FILTER [SHOTS_DIR]
#
# Each group gets its own Xvfb display and its own Wine prefix (a hard-linked clone of the
# build's booted one, so a separate wineserver), so groups can run side by side. The prefix
# shows a Wine virtual desktop, so windows have their title bars in the screenshots; BMP
# captures written by the scenarios into SHOTS_DIR/GROUP are turned into PNG files.
set -euo pipefail
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

boot_prefix() {
  local build=$1
  export WINEPREFIX=$build/wineprefix
  # system.reg appears when the wineserver first saves the registry, after the boot.
  [ -f "$WINEPREFIX/system.reg" ] && return 0
  mkdir -p "$WINEPREFIX"
  (
    flock 9
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      wineboot -i >/dev/null 2>&1 || true
      wineserver -w || true
    fi
  ) 9>"$build/wineprefix.lock"
  [ -f "$WINEPREFIX/system.reg" ] || { echo "cannot boot $WINEPREFIX" >&2; exit 1; }
}

if [ "${1:-}" = "--boot" ]; then
  boot_prefix "$2"
  exit 0
fi

build=$1 group=$2 filter=$3 shots=${4:-}
bin=$build/bin
boot_prefix "$build"
base=$WINEPREFIX

# The group's own prefix: links to the booted one's files, with the registry files copied
# (Wine replaces them by rename, but a copy keeps the base safe whatever it does).
prefix=$build/gui-prefixes/$group
rm -rf "$prefix"
mkdir -p "$(dirname "$prefix")"
# Another test's wineserver may be saving the base registry meanwhile (by rename, so each
# hive is whole); a temporary file that vanishes mid-copy is no loss.
cp -al "$base" "$prefix" 2>/dev/null || true
for hive in system.reg user.reg userdef.reg; do
  cp --remove-destination "$base/$hive" "$prefix/$hive"
done
export WINEPREFIX=$prefix
# The virtual desktop must be in the registry before the first Wine process makes the desktop.
stamp=$(date +%s)
cat >>"$prefix/user.reg" <<REG

[Software\\\\Wine\\\\Explorer] $stamp
"Desktop"="Default"

[Software\\\\Wine\\\\Explorer\\\\Desktops] $stamp
"Default"="1024x768"
REG

# A display of its own; Xvfb picks a free number and says which.
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
xvfb_pid=$!
# The clone's wineserver keeps its socket in a directory named after the prefix's device
# and inode, under the directory the prefix's "wineserver" file names.
server_dir=""
if [ -f "$prefix/wineserver" ]; then
  server_dir=/tmp/$(cat "$prefix/wineserver")/$(printf 'server-%x-%x' $(stat -c '%d %i' "$prefix"))
fi
cleanup() {
  WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  WINEPREFIX=$prefix wineserver -w 2>/dev/null || true
  [ -n "$server_dir" ] && rm -rf "$server_dir"
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  rm -f "$display_file"
}
trap cleanup EXIT
for _ in $(seq 100); do
  [ -s "$display_file" ] && break
  sleep 0.05
done
[ -s "$display_file" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(head -n1 "$display_file")

if [ -n "$shots" ]; then
  shots=$shots/$group
  rm -rf "$shots"
  mkdir -p "$shots"
  export OSVANE_GUI_SHOTS="Z:${shots//\//\\}"
fi

# Inside ctest's own limit, so that the clean-up below still runs.
status=0
timeout 170 wine "$bin/gui_tests.exe" --gtest_filter="$filter" || status=$?

if [ -n "$shots" ]; then
  for bmp in "$shots"/*.bmp; do
    [ -e "$bmp" ] || continue
    convert "$bmp" "${bmp%.bmp}.png" && rm -f "$bmp"
  done
fi
exit $status
