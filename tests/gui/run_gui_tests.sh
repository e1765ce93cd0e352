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

# The dialog's font lacks the Korean, Japanese and Chinese characters of the shipped
# catalogs; as a Windows font link would, these fonts lend them (the Latin ones stay as they are).
cat >>"$prefix/system.reg" <<REG

[Software\\\\Microsoft\\\\Windows NT\\\\CurrentVersion\\\\FontLink\\\\SystemLink] $stamp
"DejaVu Sans"=str(7):"wqy-microhei.ttc,WenQuanYi Micro Hei\\0NanumGothic.ttf,NanumGothic\\0ipag.ttf,IPAGothic\\0"
"DejaVu Sans Bold"=str(7):"wqy-microhei.ttc,WenQuanYi Micro Hei\\0NanumGothicBold.ttf,NanumGothic Bold\\0ipag.ttf,IPAGothic\\0"
REG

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
