#!/usr/bin/env bash
# The release archive as a user gets it, under Wine: unpacked into a fresh directory with the
# stand-in device library put beside it, its osvane-cli.exe must give the version of the
# version header, and one whole update through its Osvane.exe (worked by window_run, as a
# user would) and one through its osvane-cli.exe must each reach the simulated receiver
# byte for byte.
#
#   package_update.sh BUILD_DIR ARCHIVE VERSION_HEADER
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)
source "$top/scripts/wine-common.sh"
build=$(cd "$1" && pwd) header=$3
archive=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
bin=$build/bin
version=$(python3 "$top/tests/build/package/version_header.py" "$header")

work=$(mktemp -d "${TMPDIR:-/tmp}/osvane-package-update.XXXXXX")
prefix=$build/package-prefix
failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}
cleanup() {
  stop_simulator "$bin"
  remove_wine_prefix_clone "$prefix"
  stop_virtual_display
  if [ "$failed" = 0 ]; then
    rm -rf "$work"
  else
    echo "files kept in $work" >&2
  fi
}
trap cleanup EXIT

# A prefix and a display of its own, so that this runs beside the other tests.
clone_wine_prefix "$build/wineprefix" "$prefix"
export WINEPREFIX=$prefix
start_virtual_display

# Unpacked as into a Downloads folder: everything lands in the archive's one folder.
mkdir "$work/Downloads"
(cd "$work/Downloads" && cmake -E tar xf "$archive")
unpacked=$work/Downloads/Osvane-$version
[ -f "$unpacked/Osvane.exe" ] || fail "the archive did not unpack into Osvane-$version/"
cp "$bin/NorvekUSB.dll" "$unpacked/"
unpacked_win=$(winepath -w "$unpacked" 2>/dev/null)

shown=$(timeout 60 wine "$unpacked/osvane-cli.exe" --version | tr -d '\r') || true
[ "$shown" = "osvane-cli $version" ] || fail "osvane-cli.exe --version says '$shown', not 'osvane-cli $version'"

python3 "$top/tools/make_update_file.py" "$work/update.osv" --flash 2 --start 0x10000 \
  --payload 300001 --seed 11
update_win=$(winepath -w "$work/update.osv" 2>/dev/null)
{
  head -c 20 "$work/update.osv"
  tail -c +1025 "$work/update.osv"
} >"$work/expected.bin"

export OSVANE_DEVSIM="\\\\.\\pipe\\osvane-package-$$"
# update WHAT COMMAND...: one update against a fresh simulator; its record must be the
# command block followed by the payload.
update() {
  local what=$1 status=0
  shift
  rm -f "$work/received.bin"
  start_simulator "$bin" "$work" || { fail "$what: no simulator"; return; }
  timeout 150 "$@" >"$work/$what.out" 2>&1 || status=$?
  # The receiver is done once it has recorded the whole session.
  wine "$bin/devsim.exe" wait-idle --timeout 20 >/dev/null 2>&1 ||
    fail "$what: the simulator did not become idle"
  stop_simulator "$bin"
  [ "$status" = 0 ] || fail "$what: exit code $status: $(tr -d '\r' <"$work/$what.out" | head -c 800)"
  if cmp -s "$work/expected.bin" "$work/received.bin"; then
    echo "ok: $what: the receiver recorded the $(stat -c %s "$work/expected.bin") bytes of the update"
  else
    fail "$what: the record ($(stat -c %s "$work/received.bin" 2>/dev/null || echo no) bytes) is not the command block and the payload"
  fi
}
update window wine "$bin/window_run.exe" window "$unpacked_win" "$update_win"
update cli wine "$unpacked/osvane-cli.exe" flash "$update_win" --quiet

[ "$failed" = 0 ] && echo "ok: the unpacked release ($(basename "$archive")) updates the receiver"
[ "$failed" = 0 ]
