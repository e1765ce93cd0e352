#!/usr/bin/env bash
# The demo: Osvane.exe, the Windows program, under Wine against the simulated GPS receiver.
# With a display it opens the window for you to use, the receiver attached and a sample
# update file ready to choose; without one it runs one update through the window on a
# virtual display and leaves screenshots. Either way it then checks that the receiver got the
# 20-byte command block followed by the payload (file bytes 1024 to the end), byte for byte.
# The command line's own demo is scripts/demo-cli.sh.
#
#   demo.sh [--keep]   --keep leaves the demo's files in place; without it they are removed
#                      at the end (the folder is named either way)
#
# OSVANE_DEMO_TREE=DIR runs it on a Windows tree already built (the tests do), with its own
# Wine prefix: nothing is installed or built then.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top"
source scripts/demo-common.sh "$@"
demo_files=("sample.osv:the update file" "received.bin:the stream the receiver recorded"
  "shots:the window at start, mid-transfer and end (start.png, mid.png, end.png)")
# An interrupted run leaves neither the simulator nor the virtual display behind.
stop_demo() {
  if declare -F stop_simulator >/dev/null; then
    stop_simulator "${bin:-}" 2>/dev/null || true
    stop_virtual_display
  fi
}

# Wine says this when it looks at the Z: drive (the Linux root); it is harmless. Only the lines
# seen here are dropped: anything else Wine says still shows.
wine_known_harmless='Read access denied for device L"\\??\\Z:\\", FS volume label and serial are not available.'
without_wine_noise() {
  { "$@" 2>&1 1>&3 3>&- | { grep -vF -e "$wine_known_harmless" >&2 || true; }; } 3>&1
}

if [ -n "${OSVANE_DEMO_TREE:-}" ]; then
  build=$(cd "$OSVANE_DEMO_TREE" && pwd)
  source scripts/wine-common.sh
  export WINEPREFIX="$work/wineprefix"
  quietly "copying the Wine prefix" clone_wine_prefix "$build/wineprefix" "$WINEPREFIX"
else
  paragraph "Preparing: installing what is missing, building Osvane.exe, starting Wine (the" \
    "output goes to $log and shows only on failure)."
  quietly "installing what is missing (scripts/setup.sh)" bash scripts/setup.sh
  build=$top/build/win
  quietly "configuring the Windows build" cmake --preset windows
  quietly "building" cmake --build --preset windows --target Osvane devsim NorvekUSB osvane-cli \
    window_run
  source scripts/wine-common.sh
  export WINEPREFIX="$build/wineprefix"
  quietly "starting Wine" boot_wine_prefix "$WINEPREFIX"
fi
bin="$build/bin"

say "A sample update file: serial flash, 4 MiB of image after the 1024-byte header"
python3 tools/make_update_file.py "$work/sample.osv" --flash 2 --start 0x00010000 \
  --payload $((4 << 20)) --seed 7
head -c 20 "$work/sample.osv" >"$work/expected.bin"
tail -c +1025 "$work/sample.osv" >>"$work/expected.bin"

export OSVANE_DEVSIM="\\\\.\\pipe\\osvane-demo-$$"
sample_win=$(winepath -w "$work/sample.osv" 2>/dev/null)

# Runs the demo's part on the current display: the simulator, then the window.
run_on_display() {
  local mode=$1
  start_simulator "$bin" "$work" --rate full || {
    echo "demo: the simulated receiver did not start" >&2
    return 1
  }
  local status=0
  if [ "$mode" = interactive ]; then
    (cd "$work" && without_wine_noise wine "$bin/Osvane.exe") || status=$?
  else
    mkdir -p "$work/shots"
    without_wine_noise wine explorer /desktop=osvane-demo,1024x768 "$bin/window_run.exe" window \
      "$bin" "$sample_win" "$(winepath -w "$work/shots")" >"$work/window.out" || status=$?
    # window_run's line: "window: <file size> bytes in <ms> ms; <the result line>".
    local line
    line=$(tr -d '\r' <"$work/window.out")
    if [[ $line =~ ^window:\ [0-9]+\ bytes\ in\ ([0-9]+)\ ms\;\ (.*)$ ]]; then
      paragraph "The window's result line, ${BASH_REMATCH[1]} ms after the file was chosen:"
      echo "  ${BASH_REMATCH[2]}"
    else
      printf '%s\n' "$line"
    fi
  fi
  stop_simulator "$bin"
  return $status
}

if [ -n "${DISPLAY:-}" ] && import -window root -crop 1x1+0+0 "$work/display-check.png" 2>/dev/null; then
  rm -f "$work/display-check.png"
  say "Osvane opens now. The simulated receiver is attached (USB full speed, about 1.2 MB/s)."
  paragraph "Press the update button and choose sample.osv (it is in the folder the dialog" \
    "opens: $sample_win). Watch the bar; close the window when you are done."
  run_on_display interactive
else
  scripted=1
  say "No display: one update through the window on a virtual display (Xvfb)"
  start_virtual_display
  status=0
  run_on_display scripted || status=$?
  wineserver -k 2>/dev/null || true
  [ -z "${OSVANE_DEMO_TREE:-}" ] || remove_wine_prefix_clone "$WINEPREFIX"
  stop_virtual_display
  [ "$status" = 0 ] || echo "demo: the scripted update failed (exit code $status)" >&2
  update_status=$status
  for bmp in "$work"/shots/*.bmp; do
    [ -e "$bmp" ] || continue
    convert "$bmp" "${bmp%.bmp}.png" && rm -f "$bmp"
  done
fi

update_status=${update_status:-0} scripted=${scripted:-0}
say "What the receiver recorded"
if [ ! -s "$work/received.bin" ]; then
  echo "nothing: no update was made."
else
  byte_counts "$work/sample.osv" "$work/received.bin"
  paragraph "The first 20 bytes of the update file, then the first 20 received (the command" \
    "block):"
  xxd -l 20 "$work/sample.osv"
  xxd -l 20 "$work/received.bin"
  if cmp -s "$work/expected.bin" "$work/received.bin"; then
    say "The stream is exactly the command block followed by the payload."
  else
    say "The stream is not the whole update (cut short, or a different file was chosen)."
    cmp "$work/expected.bin" "$work/received.bin" || true
  fi
fi
# Without a display the scripted update is the demo's proof: the demo fails when it did not
# arrive whole.
if [ "$scripted" = 1 ]; then
  [ "$update_status" = 0 ] && cmp -s "$work/expected.bin" "$work/received.bin" || exit 1
fi
