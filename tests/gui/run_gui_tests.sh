#!/usr/bin/env bash
# Runs one group of the real-window scenarios under Wine on a display of its own.
#
#   run_gui_tests.sh --boot BUILD_DIR                  boot the build's Wine prefix once
#   run_gui_tests.sh BUILD_DIR GROUP FILTER [SHOTS_DIR]
#
# Each group gets its own Xvfb display and its own Wine prefix (a hard-linked clone of the
# build's booted one, so a separate wineserver), so groups can run side by side. The prefix
# shows a Wine virtual desktop, so windows have their title bars in the screenshots
# (OSVANE_GUI_DESKTOP=none: no desktop, the windows straight on the X display, as a user's
# Wine shows them); BMP captures written by the scenarios into SHOTS_DIR/GROUP are turned into
# PNG files.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/wine-common.sh"

if [ "${1:-}" = "--boot" ]; then
  boot_wine_prefix "$2/wineprefix"
  exit 0
fi

build=$1 group=$2 filter=$3 shots=${4:-}
# A group may run in a locale of its own, which gives Wine its ANSI code page.
if [ -n "${OSVANE_GUI_LOCALE:-}" ]; then
  export LANG=$OSVANE_GUI_LOCALE LC_ALL=$OSVANE_GUI_LOCALE
fi
bin=$build/bin
base=$build/wineprefix
boot_wine_prefix "$base"

# The group's own prefix, a clone of the booted one with a Wine virtual desktop, or without.
prefix=$build/gui-prefixes/$group
clone_wine_prefix "$base" "$prefix" "${OSVANE_GUI_DESKTOP:-}"
export WINEPREFIX=$prefix
cleanup() {
  remove_wine_prefix_clone "$prefix"
  stop_virtual_display
}
trap cleanup EXIT
start_virtual_display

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
