#!/usr/bin/env bash
# The command line's demo: builds osvane-cli, starts the simulated GPS receiver, makes a sample
# update file, flashes it with osvane-cli, and shows that the receiver got the 20-byte command
# block followed by the payload (file bytes 1024 to the end), byte for byte; then unplugs the
# receiver during an update and shows how osvane-cli ends.
#
#   demo-cli.sh [--keep]   --keep leaves the demo's files in place; without it they are
#                          removed at the end (the folder is named either way)
#
# OSVANE_DEMO_TREE=DIR runs it on a native tree already built (the tests do): nothing is
# checked or built then.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top"
source scripts/demo-common.sh "$@"
demo_files=("sample.osv:the update file"
  "received.bin:the stream the receiver recorded (of the unplugged update, the last one)"
  "devsim.log:what the simulated receiver said")
simulator=''
stop_demo() {
  [ -n "$simulator" ] || return 0
  "$bin/devsim" stop >/dev/null 2>&1 || kill "$simulator" 2>/dev/null
  wait "$simulator" 2>/dev/null || true
}
if [ -n "${OSVANE_DEMO_TREE:-}" ]; then
  bin=$(cd "$OSVANE_DEMO_TREE" && pwd)/bin
else
  # The set-up is the two README commands' part; this one only says what is missing.
  bash scripts/setup.sh --check
  paragraph "Building osvane-cli (the output goes to $log and shows only on failure)."
  quietly "configuring the build" cmake --preset native
  quietly "building" cmake --build --preset native --target osvane-cli devsim NorvekUSB
  bin="$top/build/native/bin"
fi
payload=$((8 << 20)) unplug_at=$((1 << 20))

export OSVANE_DEVSIM="$work/device.sock"
# serve OPTIONS...: the simulated receiver, recording into received.bin, ready when it returns.
serve() {
  rm -f "$work/ready"
  "$bin/devsim" serve --record "$work/received.bin" --ready-file "$work/ready" "$@" \
    >>"$work/devsim.log" 2>&1 &
  simulator=$!
  for _ in $(seq 200); do
    [ -e "$work/ready" ] && return 0
    kill -0 "$simulator" 2>/dev/null || break
    sleep 0.05
  done
  echo "demo: the simulated receiver did not start" >&2
  cat "$work/devsim.log" >&2
  exit 1
}
serve --rate high

say "A sample update file: serial flash, $((payload >> 20)) MiB of image after the 1024-byte" \
  "header"
python3 tools/make_update_file.py "$work/sample.osv" --flash 2 --start 0x00010000 \
  --payload $payload --seed 7
"$bin/osvane-cli" inspect "$work/sample.osv"

say "Is the receiver there?"
"$bin/osvane-cli" probe

say "Flashing it (the simulated link runs at USB high speed)"
without_guard_notes "$bin/osvane-cli" flash "$work/sample.osv"
"$bin/devsim" wait-idle >/dev/null

say "What the receiver recorded"
head -c 20 "$work/sample.osv" >"$work/expected.bin"
tail -c +1025 "$work/sample.osv" >>"$work/expected.bin"
byte_counts "$work/sample.osv" "$work/received.bin"
echo "first 20 bytes of the update file:"
xxd -l 20 "$work/sample.osv"
echo "first 20 bytes received (the command block):"
xxd -l 20 "$work/received.bin"
echo "file bytes from 1024, then received bytes from 20 (the payload):"
xxd -s 1024 -l 16 "$work/sample.osv"
xxd -s 20 -l 16 "$work/received.bin"
if cmp -s "$work/expected.bin" "$work/received.bin"; then
  say "The stream is exactly the command block followed by the payload."
else
  say "MISMATCH: the recorded stream differs from the command block and payload"
  cmp "$work/expected.bin" "$work/received.bin" || true
  exit 1
fi

say "An unplug during the update: the simulated receiver goes away after" \
  "$((unplug_at >> 20)) MiB of the $((payload >> 20)) MiB image"
"$bin/devsim" stop >/dev/null
wait "$simulator" 2>/dev/null || true
serve --vanish-after $unplug_at
code=0
without_guard_notes "$bin/osvane-cli" flash "$work/sample.osv" || code=$?
if [ "$code" = 8 ]; then
  paragraph "osvane-cli ended with exit code 8: the update was cut short."
else
  echo "demo: osvane-cli ended with exit code $code after the unplug, not 8 (cut short)" >&2
  exit 1
fi
