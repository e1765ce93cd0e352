# Sourced by every script that runs the Windows programs under Wine: one prefix per build
# tree, booted once, and virtual X displays of our own.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

# use_wine_prefix: exports WINEPREFIX as the caller gave it, else as OSVANE_WINEPREFIX names
# it, else the Windows build's own prefix, build/win/wineprefix.
use_wine_prefix() {
  local top
  top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  export WINEPREFIX=${WINEPREFIX:-${OSVANE_WINEPREFIX:-$top/build/win/wineprefix}}
}

# boot_wine_prefix PREFIX: creates and boots PREFIX unless that was done already; callers
# that race for it wait for the first one's boot.
boot_wine_prefix() {
  local prefix=$1
  # system.reg appears when the wineserver first saves the registry, after the boot.
  [ -f "$prefix/system.reg" ] && return 0
  mkdir -p "$prefix"
  (
    flock 9
    if [ ! -f "$prefix/system.reg" ]; then
      WINEPREFIX=$prefix wineboot -i >/dev/null 2>&1 || true
      WINEPREFIX=$prefix wineserver -w || true
    fi
  ) 9>"$prefix.lock"
  [ -f "$prefix/system.reg" ] || { echo "cannot boot the Wine prefix $prefix" >&2; return 1; }
}

# clone_wine_prefix BASE CLONE [DESKTOP]: CLONE becomes a prefix of its own (so a wineserver
# of its own) made of hard links to the booted BASE's files, with the registry files copied
# (Wine replaces them by rename, but a copy keeps the base safe whatever it does), showing a
# Wine virtual desktop so that windows have their title bars (DESKTOP "none": no desktop, each
# window a window of the X display, as on a user's Wine). Sets CLONE_SERVER_DIR for
# remove_wine_prefix_clone.
clone_wine_prefix() {
  local base=$1 prefix=$2 desktop=${3:-} hive stamp
  boot_wine_prefix "$base"
  rm -rf "$prefix"
  mkdir -p "$(dirname "$prefix")"
  # Another test's wineserver may be saving the base registry meanwhile (by rename, so each
  # hive is whole); a temporary file that vanishes mid-copy is no loss.
  cp -al "$base" "$prefix" 2>/dev/null || true
  for hive in system.reg user.reg userdef.reg; do
    cp --remove-destination "$base/$hive" "$prefix/$hive"
  done
  # The virtual desktop must be in the registry before the first Wine process makes it.
  stamp=$(date +%s)
  if [ "$desktop" != none ]; then
    cat >>"$prefix/user.reg" <<REG

[Software\\\\Wine\\\\Explorer] $stamp
"Desktop"="Default"

[Software\\\\Wine\\\\Explorer\\\\Desktops] $stamp
"Default"="1024x768"
REG
  fi
  # The dialog's font lacks the Korean, Japanese and Chinese characters of the shipped
  # catalogs; as a Windows font link would, these fonts lend them (the Latin ones stay as
  # they are).
  cat >>"$prefix/system.reg" <<REG

[Software\\\\Microsoft\\\\Windows NT\\\\CurrentVersion\\\\FontLink\\\\SystemLink] $stamp
"DejaVu Sans"=str(7):"wqy-microhei.ttc,WenQuanYi Micro Hei\\0NanumGothic.ttf,NanumGothic\\0ipag.ttf,IPAGothic\\0"
"DejaVu Sans Bold"=str(7):"wqy-microhei.ttc,WenQuanYi Micro Hei\\0NanumGothicBold.ttf,NanumGothic Bold\\0ipag.ttf,IPAGothic\\0"
REG
  # The clone's wineserver keeps its socket in a directory named after the prefix's device
  # and inode, under the directory the prefix's "wineserver" file names.
  CLONE_SERVER_DIR=""
  if [ -f "$prefix/wineserver" ]; then
    CLONE_SERVER_DIR=/tmp/$(cat "$prefix/wineserver")/$(printf 'server-%x-%x' $(stat -c '%d %i' "$prefix"))
  fi
}

# remove_wine_prefix_clone CLONE: ends the clone's wineserver and removes its socket
# directory; the clone's files stay for a look afterwards.
remove_wine_prefix_clone() {
  WINEPREFIX=$1 wineserver -k 2>/dev/null || true
  WINEPREFIX=$1 wineserver -w 2>/dev/null || true
  [ -z "${CLONE_SERVER_DIR:-}" ] || rm -rf "$CLONE_SERVER_DIR"
}

# start_virtual_display: an Xvfb display of its own (Xvfb picks a free number and says
# which); sets DISPLAY and VIRTUAL_DISPLAY_PID.
start_virtual_display() {
  local display_file
  display_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
  VIRTUAL_DISPLAY_PID=$!
  for _ in $(seq 100); do
    [ -s "$display_file" ] && break
    sleep 0.05
  done
  if [ ! -s "$display_file" ]; then
    rm -f "$display_file"
    echo "Xvfb did not start" >&2
    return 1
  fi
  export DISPLAY=":$(head -n1 "$display_file")"
  rm -f "$display_file"
}

stop_virtual_display() {
  [ -n "${VIRTUAL_DISPLAY_PID:-}" ] || return 0
  kill "$VIRTUAL_DISPLAY_PID" 2>/dev/null || true
  wait "$VIRTUAL_DISPLAY_PID" 2>/dev/null || true
  VIRTUAL_DISPLAY_PID=
}

# start_simulator BIN_DIR WORK_DIR [SERVE_OPTION...]: the simulated receiver, devsim.exe,
# recording into WORK_DIR/received.bin, on the endpoint that OSVANE_DEVSIM names; returns
# once it is ready. Sets SIMULATOR_PID.
start_simulator() {
  local bin=$1 work=$2
  shift 2
  rm -f "$work/ready"
  wine "$bin/devsim.exe" serve --record "$(winepath -w "$work/received.bin" 2>/dev/null)" \
    --ready-file "$(winepath -w "$work/ready" 2>/dev/null)" "$@" >"$work/devsim.log" 2>&1 &
  SIMULATOR_PID=$!
  for _ in $(seq 200); do
    [ -e "$work/ready" ] && return 0
    sleep 0.05
  done
  echo "the simulator did not start" >&2
  cat "$work/devsim.log" >&2
  return 1
}

# stop_simulator BIN_DIR
stop_simulator() {
  [ -n "${SIMULATOR_PID:-}" ] || return 0
  wine "$1/devsim.exe" stop >/dev/null 2>&1 || kill "$SIMULATOR_PID" 2>/dev/null || true
  wait "$SIMULATOR_PID" 2>/dev/null || true
  SIMULATOR_PID=
}
