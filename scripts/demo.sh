#!/usr/bin/env bash
# The demo: Osvane.exe, the Windows program, under Wine against the simulated GPS receiver.
# With a display it opens the window for you to use, the receiver attached and a sample
# update file ready to choose; without one it runs one update through the window on a
# virtual display and leaves screenshots. Either way it then checks that the receiver got the
# 20-byte command block followed by the payload (file bytes 1024 to the end), byte for byte.
# The command line's own demo is scripts/demo-cli.sh.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top"
bash scripts/setup.sh

build=build/win
cmake --preset windows >/dev/null
cmake --build --preset windows --target Osvane devsim NorvekUSB osvane-cli window_run
bin="$top/$build/bin"

source scripts/wine-common.sh
export WINEPREFIX="$top/$build/wineprefix"
boot_wine_prefix "$WINEPREFIX"

say() { printf '\n\033[1m%s\033[0m\n' "$*"; }

work=$(mktemp -d /tmp/osvane-demo.XXXXXX)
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
  start_simulator "$bin" "$work" --rate full
  local status=0
  if [ "$mode" = interactive ]; then
    (cd "$work" && wine "$bin/Osvane.exe") || status=$?
  else
    mkdir -p "$work/shots"
    wine explorer /desktop=osvane-demo,1024x768 "$bin/window_run.exe" window "$bin" \
      "$sample_win" "$(winepath -w "$work/shots")" || status=$?
  fi
  stop_simulator "$bin"
  return $status
}

if [ -n "${DISPLAY:-}" ] && import -window root -crop 1x1+0+0 "$work/display-check.png" 2>/dev/null; then
  rm -f "$work/display-check.png"
  say "Osvane opens now. The simulated receiver is attached (USB full speed, about 1.2 MB/s)."
  echo "Press the update button and choose sample.osv (it is in the folder the dialog opens:"
  echo "$sample_win). Watch the bar; close the window when you are done."
  run_on_display interactive
else
  say "No display: one update through the window on a virtual display (Xvfb)"
  start_virtual_display
  status=0
  run_on_display scripted || status=$?
  wineserver -k 2>/dev/null || true
  stop_virtual_display
  [ "$status" = 0 ] || echo "demo: the scripted update failed (exit $status)" >&2
  for bmp in "$work"/shots/*.bmp; do
    [ -e "$bmp" ] || continue
    convert "$bmp" "${bmp%.bmp}.png" && rm -f "$bmp"
  done
fi

say "What the receiver recorded"
if [ ! -s "$work/received.bin" ]; then
  echo "nothing: no update was made."
else
  echo "recorded $(stat -c %s "$work/received.bin") bytes; a complete update is 20 + $(( $(stat -c %s "$work/sample.osv") - 1024 ))"
  echo "first 20 bytes of the update file, then the first 20 received (the command block):"
  xxd -l 20 "$work/sample.osv"
  xxd -l 20 "$work/received.bin"
  if cmp -s "$work/expected.bin" "$work/received.bin"; then
    say "The stream is exactly the command block followed by the payload."
  else
    say "The stream is not the whole update (cut short, or a different file was chosen)."
    cmp "$work/expected.bin" "$work/received.bin" || true
  fi
fi
echo
echo "Files of this demo are in $work:"
echo "  sample.osv (the update file), received.bin (the stream the receiver recorded)"
if ls "$work"/shots/*.png >/dev/null 2>&1; then
  echo "  shots/start.png, shots/mid.png, shots/end.png (the window at start, mid-transfer, end)"
fi
