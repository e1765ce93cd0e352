#!/usr/bin/env bash
# scripts/demo-cli.sh as a newcomer reads it in a file, on a machine whose computer guards have
# something to say (no system bus, so "may go to sleep"): the demo shows none of those notes,
# yet osvane-cli's own notes still; it says the byte counts in words and the unplug as it
# happens, 1 MiB into the 8 MiB image, which the cut-short line bears out; it says the exit code
# once; and every sentence of its own is wrapped at one width.
#
#   demo_cli_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
top=$1 build=$(cd "$2" && pwd)
out=$(mktemp -d "${TMPDIR:-/tmp}/osvane-demo-cli-test.XXXXXX")
source "$top/tests/demo/demo_checks.sh"

# No system bus here whatever the machine has, so that every flash has the note that it may go
# to sleep to tell; and an update lock of its own beside the other tests.
status=0
(DBUS_SYSTEM_BUS_ADDRESS="unix:path=$out/no-bus" OSVANE_UPDATE_LOCK="demo-cli-test-$$" \
  OSVANE_DEMO_TREE=$build bash "$top/scripts/demo-cli.sh") >"$out/plain.txt" 2>&1 || status=$?
text=$out/plain.txt
[ "$status" = 0 ] || fail "the demo ended with exit code $status: $(cat "$text")"

if grep -q $'\033' "$text"; then
  fail "escape codes in the output to a file"
fi
without_guard_notes "$text"
# Only the guards' notes go.
grep -qF '[1026] This update file is made for the serial flash memory' "$text" ||
  fail "osvane-cli's own note on the flash memory is gone too"

said "$text" 'The update file is 8389632 bytes: a 1024-byte header and 8388608 bytes of image; [^;]*; the receiver recorded 8388628\.' \
  "what the file's byte counts are and the bytes sent and received"
said "$text" 'An unplug during the update: the simulated receiver goes away after 1 MiB of the 8 MiB image' \
  "the unplug as it happens"
if grep -qi 'half-way\|halfway' "$text"; then
  fail "the unplug is called half-way, but it comes after 1 MiB of 8"
fi
sent=$(grep -oE '^cut short: [0-9]+ of 8388608 bytes' "$text" | grep -oE '[0-9]+' | head -n 1)
if [ -z "$sent" ]; then
  fail "no cut-short line for the unplugged update"
elif [ "$sent" -gt $((1 << 20)) ] || [ "$sent" -lt $((1 << 19)) ]; then
  fail "the update was cut short after $sent bytes, not about 1 MiB as the demo says"
fi
said "$text" 'osvane-cli ended with exit code 8: the update was cut short\.' "the exit code"
[ "$(grep -o '\b8\b' <<<"$(grep -A1 'exit code' "$text")" | wc -l)" = 1 ] ||
  fail "the exit code is said more than once: $(grep -A1 'exit code' "$text")"
said "$text" "The demo's files were in /tmp/osvane-demo\.[A-Za-z0-9]+; removed \(run with --keep to keep them\)\." \
  "the files removed"

end_test "the command line's demo speaks only of the demo, at one width"
