#!/usr/bin/env bash
# End-to-end tests of osvane-cli against the device simulator.
#
#   e2e.sh native BIN_DIR CASE...   the Linux build: osvane-cli, devsim, libNorvekUSB.so
#   e2e.sh wine   BIN_DIR CASE...   the Windows build under Wine: osvane-cli.exe, devsim.exe,
#                                   NorvekUSB.dll, all in one WINEPREFIX (one wineserver)
#   e2e.sh MODE BIN_DIR all         every case of the mode in turn
#   e2e.sh MODE --list              the cases of the mode, one a line (the build's tests)
#
# Each case starts its own simulator on its own endpoint, so cases may run in parallel.
set -u

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
top=$(cd "$here/../.." && pwd)
mode=${1:?mode: native or wine}
if [ "${2:-}" = --list ]; then
  bin=""
else
  bin=$(cd "${2:?bin dir}" && pwd)
fi
shift 2

if [ "$mode" = wine ]; then
  exe=.exe
  library=NorvekUSB.dll
  library_prefix=""
  library_suffix=.dll
  wine_run=("$top/scripts/wine-run.sh")
  source "$top/scripts/wine-common.sh"
  use_wine_prefix
else
  exe=""
  library=libNorvekUSB.so
  library_prefix=lib
  library_suffix=.so
  wine_run=()
fi
cli_program=$bin/osvane-cli$exe
devsim_program=$bin/devsim$exe
generator=(python3 "$here/../../tools/make_update_file.py")

failures=0
case_name=""
work=""

fail() {
  echo "FAIL [$case_name]: $*" >&2
  failures=$((failures + 1))
}

# Paths as the program under test sees them.
host_path() {
  if [ "$mode" = wine ]; then
    winepath -w "$1" 2>/dev/null
  else
    printf '%s\n' "$1"
  fi
}

# Lines on standard error that tell of the machine, not of the case: Wine's complaint about
# the root drive, and the line of a computer whose login manager keeps no sleep inhibitor
# (case stay-awake looks at that one).
not_ours() {
  grep -av -e 'Read access denied for device' -e '^osvane-cli: the computer may go to sleep during this update: '
}

# run PROGRAM ARGS...: runs with stdout in $work/out, stderr in $work/err (line ends made
# Unix), exit code in $rc.
run() {
  local program=$1
  shift
  "${wine_run[@]}" "$program" "$@" >"$work/out.raw" 2>"$work/err.raw"
  rc=$?
  tr -d '\r' <"$work/out.raw" >"$work/out"
  tr -d '\r' <"$work/err.raw" | not_ours >"$work/err"
  return 0
}

cli() { run "$cli_program" "$@"; }

expect_rc() {
  [ "$rc" = "$1" ] || fail "exit code $rc, expected $1 (${2:-}); stdout: $(head -c 600 "$work/out"); stderr: $(head -c 600 "$work/err")"
}

expect_in() {  # expect_in FILE TEXT
  grep -qF -- "$2" "$work/$1" || fail "$1 lacks '$2'; it holds: $(head -c 800 "$work/$1")"
}

expect_not_in() {
  ! grep -qF -- "$2" "$work/$1" || fail "$1 holds '$2'"
}

last_line() { tail -n 1 "$work/$1"; }

# Sample update files, in $work.
make_file() {  # make_file NAME ARGS...
  local name=$1
  shift
  "${generator[@]}" "$work/$name" "$@" || fail "generator failed for $name"
  printf '%s\n' "$work/$name"
}

# The bytes the device must receive for a file: the command block, then the payload.
expected_stream() {
  head -c 20 "$1"
  tail -c +1025 "$1"
}

# --- the simulator ---------------------------------------------------------------------
sim_endpoint=""
sim_pid=""

start_sim() {  # start_sim [serve options]
  if [ "$mode" = wine ]; then
    sim_endpoint="\\\\.\\pipe\\osvane-e2e-$$-$case_name"
  else
    sim_endpoint="$work/sim.sock"
  fi
  rm -f "$work/ready" "$work/record"
  : >"$work/record"
  "${wine_run[@]}" "$devsim_program" serve --endpoint "$sim_endpoint" \
    --record "$(host_path "$work/record")" --ready-file "$(host_path "$work/ready")" "$@" \
    >"$work/sim.out" 2>&1 &
  sim_pid=$!
  local waited=0
  while [ ! -e "$work/ready" ]; do
    if ! kill -0 "$sim_pid" 2>/dev/null; then
      fail "the simulator did not start: $(cat "$work/sim.out")"
      sim_pid=""
      return 1
    fi
    sleep 0.1
    waited=$((waited + 1))
    if [ "$waited" -gt 300 ]; then
      fail "the simulator was not ready within 30 s"
      return 1
    fi
  done
  export OSVANE_DEVSIM=$sim_endpoint
}

sim_control() {  # sim_control COMMAND [options]
  local command=$1
  shift
  "${wine_run[@]}" "$devsim_program" "$command" --endpoint "$sim_endpoint" "$@" \
    >"$work/control.out" 2>&1
}

wait_idle() {
  sim_control wait-idle --timeout 20 || fail "the simulator did not become idle: $(cat "$work/control.out")"
}

stop_sim() {
  [ -n "$sim_pid" ] || return 0
  sim_control stop || true
  local waited=0
  while kill -0 "$sim_pid" 2>/dev/null && [ "$waited" -lt 100 ]; do
    sleep 0.1
    waited=$((waited + 1))
  done
  kill "$sim_pid" 2>/dev/null || true
  wait "$sim_pid" 2>/dev/null || true
  sim_pid=""
  unset OSVANE_DEVSIM
}

# A copy of the program in a directory of its own, with only the files named beside it.
copy_program() {  # copy_program DIR [FILE_IN_BIN[=NEW_NAME]...]
  local dir=$1
  shift
  mkdir -p "$dir"
  cp "$cli_program" "$dir/"
  local item
  for item in "$@"; do
    cp "$bin/${item%%=*}" "$dir/${item#*=}"
  done
}

# --- the cases -------------------------------------------------------------------------

case_complete() {
  # A few MiB, sent byte-exact; the file is left as it was.
  local file
  file=$(make_file big.osv --payload $((3 * 1024 * 1024 + 1000)) --seed 7)
  local sum_before mtime_before
  sum_before=$(sha256sum <"$file")
  mtime_before=$(stat -c %y "$file")
  start_sim || return
  cli flash "$(host_path "$file")"
  expect_rc 0 "complete transfer"
  wait_idle
  local payload=$((3 * 1024 * 1024 + 1000))
  last_line out | grep -qF "complete: the whole image was sent ($payload bytes). [1030] " ||
    fail "last line: $(last_line out)"
  expect_in out "note: [1027] "
  [ "$(grep -c '^progress ' "$work/out")" = 10 ] || fail "expected 10 progress steps: $(cat "$work/out")"
  grep '^progress ' "$work/out" | tail -n 1 | grep -qF "progress 100%  $payload of $payload bytes" ||
    fail "last step: $(grep '^progress ' "$work/out" | tail -n 1)"
  expected_stream "$file" | cmp -s - "$work/record" ||
    fail "record differs from bytes 0..19 + 1024..end ($(stat -c %s "$work/record") bytes recorded)"
  [ "$(sha256sum <"$file")" = "$sum_before" ] || fail "the update file changed"
  [ "$(stat -c %y "$file")" = "$mtime_before" ] || fail "the update file's mtime changed"
  [ ! -s "$work/err" ] || fail "stderr not empty: $(cat "$work/err")"
  stop_sim
}

case_quiet() {
  # --quiet: the final line alone; a serial-flash note is not shown either.
  local file
  file=$(make_file small.osv --flash 2 --start 0x00010000 --payload 5000 --seed 3)
  start_sim || return
  cli flash --quiet "$(host_path "$file")"
  expect_rc 0 "quiet complete transfer"
  wait_idle
  [ "$(wc -l <"$work/out")" = 1 ] || fail "quiet output has more than one line: $(cat "$work/out")"
  expect_in out "complete: the whole image was sent (5000 bytes). [1030]"
  expected_stream "$file" | cmp -s - "$work/record" || fail "record differs"
  # Without --quiet the same file shows its note once.
  cli flash "$(host_path "$file")"
  expect_rc 0 "complete transfer with note"
  [ "$(grep -c '^note: \[1026\] ' "$work/out")" = 1 ] || fail "note 1026 not shown once: $(cat "$work/out")"
  stop_sim
}

case_unplug() {
  # The receiver goes away after 100000 bytes: the writes fail for their retries, then the
  # transfer is cut short.
  local file
  file=$(make_file unplug.osv --payload $((1024 * 1024)) --seed 11)
  start_sim --vanish-after 100000 || return
  cli flash "$(host_path "$file")"
  expect_rc 8 "unplugged mid-transfer"
  wait_idle
  # The device took exactly 100000 bytes; the writer may have handed a little more to the
  # operating system's buffers, never the whole payload.
  local recorded line sent
  recorded=$(stat -c %s "$work/record")
  [ "$recorded" = 100000 ] || fail "recorded $recorded bytes"
  cmp -s <(expected_stream "$file" | head -c "$recorded") "$work/record" ||
    fail "the recorded bytes are not the start of the stream"
  line=$(last_line out)
  sent=$(printf '%s\n' "$line" | sed -n 's/^cut short: \([0-9]*\) of 1048576 payload bytes were sent\. \[1032\] .*/\1/p')
  # Everything recorded was sent, give or take a chunk that failed part-way and so was not
  # counted.
  if [ -z "$sent" ]; then
    fail "last line: $line"
  elif [ "$sent" -ge 1048576 ] || [ "$sent" -lt $((recorded - 20 - 2048)) ]; then
    fail "sent $sent bytes, recorded $recorded"
  fi
  stop_sim
}

case_interrupt() {
  # Ctrl+C (SIGINT) on a slow link ends the transfer cleanly as cut short.
  local file
  file=$(make_file slow.osv --payload $((1024 * 1024)) --seed 5)
  start_sim --rate 150000 || return
  "$cli_program" flash "$file" >"$work/out" 2>"$work/err" &
  local pid=$!
  sleep 1.5
  kill -INT "$pid"
  wait "$pid"
  rc=$?
  expect_rc 8 "interrupted"
  last_line out | grep -qE '^stopped on request: [0-9]+ of 1048576 payload bytes were sent before the stop\. \[1032\]$' ||
    fail "last line: $(last_line out)"
  wait_idle
  stop_sim
}

case_closed_output() {
  # The reader of standard output quits after the first line: the transfer goes on to the end.
  local file
  file=$(make_file closed.osv --payload $((400 * 1024)) --seed 13)
  start_sim --rate 400000 || return
  "${wine_run[@]}" "$cli_program" flash "$(host_path "$file")" 2>"$work/err" | head -n 1 >"$work/out"
  rc=${PIPESTATUS[0]}
  expect_rc 0 "standard output closed early"
  expect_in out "note: [1027] "
  wait_idle
  expected_stream "$file" | cmp -s - "$work/record" || fail "record differs"
  stop_sim
}

# held_flash KIND PAYLOAD ARGS...: `osvane-cli flash ARGS` with standard output on /dev/null
# (KIND null), on a pipe that is full and that nobody reads (pipe), or on a pseudo-terminal whose
# output is stopped as Ctrl+S stops it (tty). Sets $held_seconds to the time until the receiver
# had the whole stream ("none" when it did not within 30 s); then the output is let go (read,
# or started again) and the run ends: exit code in $rc, what it showed in $work/held.out.
held_flash() {
  local kind=$1 payload=$2
  shift 2
  : >"$work/record"
  python3 - "$kind" $((20 + payload)) "$work/record" "$work/held.out" \
    "${wine_run[@]}" "$cli_program" flash "$@" >"$work/held.time" 2>"$work/held.err" <<'PY'
import os, pty, subprocess, sys, termios, threading, time
kind, want, record, shown = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
reader = writer = None
if kind == "pipe":
    reader, writer = os.pipe()
    os.set_blocking(writer, False)
    for size in (4096, 1):
        try:
            while True:
                os.write(writer, b"x" * size)
        except BlockingIOError:
            pass
    os.set_blocking(writer, True)
elif kind == "tty":
    reader, writer = pty.openpty()
    termios.tcflow(writer, termios.TCOOFF)
out = writer if writer is not None else subprocess.DEVNULL
started = time.monotonic()
child = subprocess.Popen(sys.argv[5:], stdin=subprocess.DEVNULL, stdout=out,
                         stderr=out if kind == "tty" else None)
took = "none"
while time.monotonic() < started + 30:
    if os.path.getsize(record) >= want:
        took = "%.3f" % (time.monotonic() - started)
        break
    time.sleep(0.005)
print(took, flush=True)
got = bytearray()
def read_all():
    while True:
        try:
            chunk = os.read(reader, 65536)
        except OSError:
            return
        if not chunk:
            return
        got.extend(chunk)
if reader is not None:
    draining = threading.Thread(target=read_all, daemon=True)
    draining.start()
    if kind == "tty":
        termios.tcflow(writer, termios.TCOON)
    else:
        os.close(writer)
try:
    code = child.wait(timeout=60)
except subprocess.TimeoutExpired:
    child.kill()
    code = child.wait()
if reader is not None:
    if kind == "tty":
        os.close(writer)
    draining.join(10)
    if kind == "pipe":
        got = got.lstrip(b"x")
open(shown, "wb").write(bytes(got))
sys.exit(code)
PY
  rc=$?
  held_seconds=$(head -n 1 "$work/held.time")
  tr -d '\r' <"$work/held.out" >"$work/held.txt"
}

case_unread_output() {
  # A reader that stops reading (a full pipe) or a terminal paused with Ctrl+S holds no write to
  # the receiver: the whole stream arrives in about the time it takes with output to /dev/null,
  # and the output comes whole once it is let go.
  local payload=600000 file kinds=pipe
  file=$(make_file held.osv --payload "$payload" --seed 14)
  [ "$mode" = wine ] || kinds="pipe tty"
  start_sim --rate 1000000 || return
  held_flash null "$payload" "$(host_path "$file")"
  expect_rc 0 "output to /dev/null"
  local base=$held_seconds kind
  [ "$base" != none ] || { fail "no whole stream with output to /dev/null"; return; }
  wait_idle
  for kind in $kinds; do
    held_flash "$kind" "$payload" "$(host_path "$file")"
    expect_rc 0 "output on a $kind that is held"
    if [ "$held_seconds" = none ] ||
      ! python3 -c 'import sys; sys.exit(float(sys.argv[1]) > 3 * float(sys.argv[2]) + 2)' "$held_seconds" "$base"; then
      fail "a held $kind: the receiver had the stream after $held_seconds s, against $base s to /dev/null"
    fi
    wait_idle
    expected_stream "$file" | cmp -s - "$work/record" || fail "record differs with a held $kind"
    grep -q "^note: \[1027\] " "$work/held.txt" || fail "a held $kind: no note: $(head -c 600 "$work/held.txt")"
    grep -qF "complete: the whole image was sent ($payload bytes). [1030]" "$work/held.txt" ||
      fail "a held $kind: no final line: $(tail -c 600 "$work/held.txt")"
    if [ "$kind" = pipe ]; then
      [ "$(grep -c '^progress ' "$work/held.txt")" = 10 ] || fail "a held pipe: not every step: $(cat "$work/held.txt")"
    fi
  done
  echo "     receiver had the stream after: /dev/null $base s, held pipe/tty $held_seconds s (last)"
  stop_sim
}

case_absent() {
  local file
  file=$(make_file ok.osv --payload 3000)
  start_sim --detached || return
  cli flash "$(host_path "$file")"
  expect_rc 5 "detached device"
  grep -qE '^osvane-cli: \[1021\] .+' "$work/err" || fail "stderr: $(cat "$work/err")"
  # The refusal is the last line: no flash-kind note for a transfer that never starts.
  [ ! -s "$work/out" ] || fail "stdout before the refusal: $(cat "$work/out")"
  cli probe
  expect_rc 5 "probe, detached"
  expect_in out "absent: [1025]"
  # Attached again, the same simulator takes the file.
  sim_control attach || fail "attach: $(cat "$work/control.out")"
  cli probe
  expect_rc 0 "probe, attached"
  expect_in out "present: [1024]"
  cli flash --quiet "$(host_path "$file")"
  expect_rc 0 "after attach"
  stop_sim
}

case_invalid_pipe() {
  # The receiver answers the probe but opens no data channel: refused at once, and with
  # nothing sent, instead of thousands of failing writes.
  local file
  file=$(make_file ok.osv --payload 3000)
  start_sim --no-channel || return
  local started=$SECONDS
  cli flash "$(host_path "$file")"
  expect_rc 7 "no data channel"
  grep -qE '^osvane-cli: \[1034\] .+' "$work/err" || fail "stderr: $(cat "$work/err")"
  [ $((SECONDS - started)) -lt 10 ] || fail "the refusal took $((SECONDS - started)) s"
  [ ! -s "$work/record" ] || fail "the device received bytes"
  stop_sim
}

case_no_simulator() {
  local file
  file=$(make_file ok.osv --payload 3000)
  unset OSVANE_DEVSIM
  cli flash "$(host_path "$file")"
  expect_rc 5 "OSVANE_DEVSIM unset"
  expect_in err "[1021] "
  if [ "$mode" = wine ]; then
    export OSVANE_DEVSIM="\\\\.\\pipe\\osvane-e2e-nobody-$$"
  else
    export OSVANE_DEVSIM="$work/nobody.sock"
  fi
  cli flash "$(host_path "$file")"
  expect_rc 5 "nobody listening"
  expect_in err "[1021] "
  cli probe
  expect_rc 5 "probe, nobody listening"
  unset OSVANE_DEVSIM
}

case_library_missing() {
  # A copy without the library beside it, run from a directory that holds a working one:
  # the planted library must not be loaded, or the transfer would go through.
  local file
  file=$(make_file ok.osv --payload 3000)
  copy_program "$work/app" lang.ini
  mkdir -p "$work/cwd"
  cp "$bin/$library" "$work/cwd/"
  start_sim || return
  pushd "$work/cwd" >/dev/null || return
  run_copy "$work/app" flash "$(host_path "$file")"
  expect_rc 6 "library missing, one planted in the current directory"
  grep -qE '^osvane-cli: \[1031\] .+' "$work/err" || fail "stderr: $(cat "$work/err")"
  run_copy "$work/app" probe
  expect_rc 6 "probe, library missing"
  expect_in err "[1031] "
  # The same planted library, beside the program, is found and works.
  cp "$bin/$library" "$work/app/"
  run_copy "$work/app" probe
  expect_rc 0 "probe, library beside the program"
  popd >/dev/null || return
  wait_idle
  [ ! -s "$work/record" ] || fail "something reached the device"
  stop_sim
}

run_copy() {  # run_copy DIR ARGS...: the copied program in DIR, from $work
  local dir=$1
  shift
  run "$dir/osvane-cli$exe" "$@"
}

case_library_incomplete() {
  # Libraries lacking one entry point each count as missing.
  local file
  file=$(make_file ok.osv --payload 3000)
  copy_program "$work/no-open-dev" \
    "${library_prefix}NorvekUSBNoOpenDev${library_suffix}=$library"
  copy_program "$work/no-open-file" \
    "${library_prefix}NorvekUSBNoOpenFile${library_suffix}=$library"
  start_sim || return
  run_copy "$work/no-open-dev" flash "$(host_path "$file")"
  expect_rc 6 "library without open_dev"
  expect_in err "[1031]"
  run_copy "$work/no-open-dev" probe
  expect_rc 6 "probe, library without open_dev"
  expect_in err "[1031]"
  # This one answers open_dev, always with "no device": the device test refuses first.
  run_copy "$work/no-open-file" flash "$(host_path "$file")"
  expect_rc 5 "library without open_file"
  expect_in err "[1021]"
  wait_idle
  [ ! -s "$work/record" ] || fail "something reached the device"
  stop_sim
}

case_catalog() {
  # No lang.ini: built-in English with the key. A translated lang.ini: its text.
  local file
  file=$(make_file ok.osv --payload 3000)
  copy_program "$work/bare" "$library"
  start_sim --detached || return
  run_copy "$work/bare" flash "$(host_path "$file")"
  expect_rc 5 "no catalog, no device"
  grep -qE '^osvane-cli: \[1021\] [A-Za-z].+' "$work/err" || fail "stderr: $(cat "$work/err")"
  run_copy "$work/bare" flash "$(host_path "$work/missing.osv")"
  expect_rc 3 "no catalog, missing file"
  grep -qE '^osvane-cli: \[1020\] [A-Za-z].+' "$work/err" || fail "stderr: $(cat "$work/err")"

  copy_program "$work/translated" "$library"
  printf '[message]\r\n1021=KATALOG EINS NULL ZWEI EINS\r\n1027=KATALOG NOTIZ\r\n' \
    >"$work/translated/lang.ini"
  run_copy "$work/translated" flash "$(host_path "$file")"
  expect_rc 5 "translated catalog, no device"
  expect_in err "osvane-cli: [1021] KATALOG EINS NULL ZWEI EINS"
  # The refusal is the last line: no note for a transfer that never starts.
  [ ! -s "$work/out" ] || fail "a refusal without a receiver printed: $(cat "$work/out")"
  sim_control attach || fail "attach: $(cat "$work/control.out")"
  run_copy "$work/translated" flash "$(host_path "$file")"
  expect_rc 0 "translated catalog, a receiver"
  expect_in out "note: [1027] KATALOG NOTIZ"
  sim_control detach || fail "detach: $(cat "$work/control.out")"
  # A key the translation lacks falls back to the built-in text.
  run_copy "$work/translated" flash "$(host_path "$work/missing.osv")"
  expect_rc 3 "translated catalog without 1020"
  grep -qE '^osvane-cli: \[1020\] [A-Za-z].+' "$work/err" || fail "stderr: $(cat "$work/err")"
  stop_sim
}

case_refusals() {
  # Each refused file, with a device that would take it: nothing is sent.
  start_sim || return
  local recipe name expected key
  while IFS='|' read -r name expected key recipe; do
    # shellcheck disable=SC2086
    make_file "$name" $recipe >/dev/null
    cli flash "$(host_path "$work/$name")"
    expect_rc "$expected" "flash $name"
    expect_in err "osvane-cli: [$key] "
    cli inspect --json "$(host_path "$work/$name")"
    expect_rc "$expected" "inspect $name"
    expect_in out "\"verdict\":\"$key\""
  done <<'EOF'
short.osv|4|1023|--total 1027
tiny.osv|4|1023|--total 10
magic.osv|4|1022|--magic 0x23 --payload 3000
uart.osv|4|1022|--port 0 --payload 3000
EOF
  # A UART file's refusal is the last line: its flash note is for a transfer that starts.
  cli flash "$(host_path "$work/uart.osv")"
  expect_not_in out "note:"
  [ "$(tail -n 1 "$work/err")" = "$(grep '\[1022\]' "$work/err")" ] || fail "uart: $(cat "$work/err")"
  cli flash "$(host_path "$work/missing.osv")"
  expect_rc 3 "missing file"
  expect_in err "osvane-cli: [1020] "
  cli inspect "$(host_path "$work/missing.osv")"
  expect_rc 3 "inspect missing file"
  expect_in err "[1020] "
  # A directory opens on POSIX but cannot be read as a file.
  mkdir -p "$work/dir.osv"
  cli flash "$(host_path "$work/dir.osv")"
  expect_rc 3 "a directory"
  cli flash ""
  expect_rc 3 "an empty file name"
  expect_in err "[1020] "
  wait_idle
  [ ! -s "$work/record" ] || fail "something reached the device"
  stop_sim
}

case_arguments() {
  local args
  while IFS= read -r args; do
    # shellcheck disable=SC2086
    cli $args
    expect_rc 2 "arguments: '$args'"
    expect_in err "osvane-cli: "
    [ ! -s "$work/out" ] || fail "'$args' wrote to stdout: $(cat "$work/out")"
  done <<'EOF'

bogus
flash
inspect
flash --bogus x.osv
inspect --json
probe extra
flash a.osv b.osv
--quiet flash
EOF
  cli --help
  expect_rc 0 "--help"
  local word
  for word in "Usage: osvane-cli" inspect probe flash "Exit codes:" "  0  " "  9  "; do
    expect_in out "$word"
  done
  cli flash --help
  expect_rc 0 "flash --help"
  expect_in out "--quiet"
  cli --version
  expect_rc 0 "--version"
  [ "$(cat "$work/out")" = "osvane-cli 1.1.0.0" ] || fail "--version: $(cat "$work/out")"
}

# json_checks: each line of stdin is a Python expression over `j`, the JSON object in
# $work/out; every one that is not true is a failure.
json_checks() {
  local failed
  failed=$(python3 -c '
import json, sys
try:
    j = json.load(open(sys.argv[1]))
except ValueError as error:
    print("not JSON: %s" % error)
    sys.exit()
for check in sys.stdin.read().splitlines():
    if check.strip() and eval(check) is not True:
        print(check)
' "$work/out")
  [ -z "$failed" ] || fail "JSON checks failed: $failed; JSON: $(cat "$work/out")"
}

case_inspect() {
  local file
  file=$(make_file nand.osv --flash 3 --start 0x00801234 --file-size 999 --packets 7 \
    --payload 10000 --seed 9)
  local sha
  sha=$(tail -c +1025 "$file" | sha256sum | cut -d' ' -f1)
  cli inspect "$(host_path "$file")"
  expect_rc 0 "inspect text"
  local line
  while IFS= read -r line; do
    grep -qE -- "$line" "$work/out" || fail "text lacks /$line/: $(cat "$work/out")"
  done <<EOF
^magic +0x24 '\\$'$
^port kind +1 \\(USB\\)$
^flash kind +3 \\(NAND flash\\)$
^start address +8393268 \\(0x00801234\\).*byte address 4297353216 \\(0x100246800\\)$
^file size +11024 bytes actual, 999 declared
^packet count +7 declared$
^payload +10000 bytes in 5 chunks
^payload SHA-256 +$sha$
^verdict +pass
^note +\\(none\\)$
EOF
  cli inspect --json "$(host_path "$file")"
  expect_rc 0 "inspect json"
  [ "$(wc -l <"$work/out")" = 1 ] || fail "JSON on more than one line"
  json_checks <<EOF
j['header']['magic'] == 36
j['header']['portKind'] == 1 and j['header']['portKindName'] == 'USB'
j['header']['flashKind'] == 3 and j['header']['flashKindName'] == 'NAND flash'
j['header']['startAddress'] == 0x00801234
j['header']['startByteAddress'] == 0x00801234 << 9
j['header']['fileSize'] == 999 and j['header']['packetCount'] == 7
j['actualSize'] == 11024 and j['sizeMatchesDeclared'] is False
j['payloadLength'] == 10000 and j['chunkCount'] == 5
j['payloadSha256'] == '$sha'
j['verdict'] == 'pass' and j['noteKey'] is None and j['noteText'] is None
EOF

  # The notes of the other flash kinds, the UART refusal, and a file too short for fields.
  make_file serial-high.osv --flash 2 --start 0x00050000 --payload 2048 >/dev/null
  cli inspect --json "$(host_path "$work/serial-high.osv")"
  json_checks <<<"j['noteKey'] == '1026' and len(j['noteText']) > 0 and j['chunkCount'] == 1"
  make_file serial-low.osv --flash 2 --start 0x0000ffff --payload 2049 >/dev/null
  cli inspect --json "$(host_path "$work/serial-low.osv")"
  json_checks <<<"j['noteKey'] == '1028' and j['chunkCount'] == 2"
  make_file uart.osv --port 0 --flash 1 --payload 100 >/dev/null
  cli inspect "$(host_path "$work/uart.osv")"
  expect_rc 4 "inspect UART"
  grep -qE '^port kind +0 \(UART\)$' "$work/out" || fail "UART port: $(cat "$work/out")"
  grep -qE '^verdict +refused: \[1022\] .+' "$work/out" || fail "UART verdict: $(cat "$work/out")"
  grep -qE '^note +\[1027\] .+' "$work/out" || fail "UART note: $(cat "$work/out")"
  make_file short.osv --total 1026 --flash 3 >/dev/null
  cli inspect --json "$(host_path "$work/short.osv")"
  expect_rc 4 "inspect short"
  json_checks <<'EOF'
j['verdict'] == '1023' and len(j['verdictText']) > 0 and j['header']['flashKind'] == 3
j['payloadLength'] == 2 and j['chunkCount'] == 1 and j['actualSize'] == 1026
EOF
  make_file tiny.osv --total 9 >/dev/null
  cli inspect --json "$(host_path "$work/tiny.osv")"
  expect_rc 4 "inspect tiny"
  json_checks <<'EOF'
j['verdict'] == '1023' and j['header'] is None and j['sizeMatchesDeclared'] is None
j['payloadLength'] == 0 and j['chunkCount'] == 0 and j['headerBytesRead'] == 9
EOF
  cli inspect "$(host_path "$work/tiny.osv")"
  grep -qE '^verdict +refused: \[1023\] .+' "$work/out" || fail "tiny text: $(cat "$work/out")"

  # Strings in the JSON are escaped: a path with a quote, a backslash and a tab (POSIX only).
  if [ "$mode" = native ]; then
    local odd="$work/o\"dd\\na	me.osv"
    cp "$file" "$odd"
    cli inspect --json "$odd"
    python3 -c 'import json,sys; j=json.load(open(sys.argv[1])); sys.exit(j["file"] != sys.argv[2])' \
      "$work/out" "$odd" || fail "escaped path: $(cat "$work/out")"
  fi
}

# --- standard streams closed at start ---------------------------------------------------
# flash with one standard stream closed; the others in $work/out and $work/err, exit in $rc.
flash_with_closed() {  # flash_with_closed stdin|stdout|stderr FILE
  local file
  file=$(host_path "$2")
  case $1 in
    stdin) "${wine_run[@]}" "$cli_program" flash "$file" <&- >"$work/out.raw" 2>"$work/err.raw" ;;
    stdout) "${wine_run[@]}" "$cli_program" flash "$file" >&- 2>"$work/err.raw" ;;
    stderr) "${wine_run[@]}" "$cli_program" flash "$file" >"$work/out.raw" 2>&- ;;
  esac
  rc=$?
  : >>"$work/out.raw"
  : >>"$work/err.raw"
  tr -d '\r' <"$work/out.raw" >"$work/out"
  tr -d '\r' <"$work/err.raw" | not_ours >"$work/err"
  rm -f "$work/out.raw" "$work/err.raw"
}

case_closed_streams() {
  # A stream closed at start must not lend its number to the device's socket: the receiver
  # gets the command block and the payload and nothing else, and the run ends complete.
  local file payload=$((40 * 1024 + 321))
  file=$(make_file streams.osv --payload $payload --seed 21)
  local stream
  for stream in stdout stderr stdin; do
    start_sim || return
    flash_with_closed $stream "$file"
    expect_rc 0 "flash with $stream closed"
    wait_idle
    expected_stream "$file" | cmp -s - "$work/record" ||
      fail "$stream closed: record differs from bytes 0..19 + 1024..end ($(stat -c %s "$work/record") bytes recorded, $((20 + payload)) expected; text in it: $(grep -ac 'progress' "$work/record") progress lines)"
    if [ $stream != stdout ]; then
      last_line out | grep -qF "complete: the whole image was sent ($payload bytes). [1030] " ||
        fail "$stream closed, last line: $(last_line out)"
    fi
    [ $stream = stderr ] || [ ! -s "$work/err" ] || fail "$stream closed, stderr: $(cat "$work/err")"
    stop_sim
  done
}

case_simulator_closed_output() {
  # The simulator started with its standard output closed and no ready file: its "ready"
  # line must reach neither the record nor the probe log it keeps open.
  local file
  file=$(make_file sim-out.osv --payload 5000 --seed 22)
  if [ "$mode" = wine ]; then
    sim_endpoint="\\\\.\\pipe\\osvane-e2e-$$-$case_name"
  else
    sim_endpoint="$work/sim.sock"
  fi
  : >"$work/record"
  "${wine_run[@]}" "$devsim_program" serve --endpoint "$sim_endpoint" \
    --record "$(host_path "$work/record")" --probe-log "$(host_path "$work/probes")" \
    >&- 2>"$work/sim.err" &
  sim_pid=$!
  local waited=0
  until sim_control status; do
    waited=$((waited + 1))
    if [ "$waited" -gt 300 ] || ! kill -0 "$sim_pid" 2>/dev/null; then
      fail "the simulator did not answer: $(cat "$work/sim.err" "$work/control.out")"
      return
    fi
    sleep 0.1
  done
  export OSVANE_DEVSIM=$sim_endpoint
  cli flash "$(host_path "$file")"
  expect_rc 0 "flash to a simulator without standard output"
  wait_idle
  expected_stream "$file" | cmp -s - "$work/record" ||
    fail "record differs ($(stat -c %s "$work/record") bytes, starting: $(head -c 16 "$work/record" | od -c | head -n 1))"
  stop_sim
  [ -s "$work/probes" ] || fail "no probe was logged"
  ! grep -qv '^[0-9]' "$work/probes" || fail "probe log holds other lines: $(head -c 200 "$work/probes")"
}

# --- inspect rows of any length ------------------------------------------------------------
case_inspect_long_rows() {
  # The longest catalog texts (259 characters) and, natively, a path of 300 characters: every
  # row whole and on its own line, in the text and the JSON report.
  local verdict note
  verdict="$(printf 'V%.0s' $(seq 255))<END"
  note="$(printf 'N%.0s' $(seq 255))<END"
  copy_program "$work/long" "$library"
  printf '[message]\r\n1022=%s\r\n1027=%s\r\n' "$verdict" "$note" >"$work/long/lang.ini"
  local file=$work/uart.osv
  if [ "$mode" = native ]; then
    local folder
    folder="$work/$(printf 'd%.0s' $(seq 120))"
    mkdir -p "$folder"
    file="$folder/"
    file="$file$(printf 'f%.0s' $(seq $((300 - ${#file} - 4)))).osv"
    [ ${#file} = 300 ] || fail "the long path has ${#file} characters"
  fi
  "${generator[@]}" "$file" --port 0 --flash 1 --payload 100 || fail "generator failed"
  local shown
  shown=$(host_path "$file")
  run_copy "$work/long" inspect "$shown"
  expect_rc 4 "inspect with long rows"
  [ "$(wc -l <"$work/out")" = 12 ] || fail "not 12 rows: $(cat "$work/out")"
  grep -qxF -- "file              $shown" "$work/out" || fail "file row: $(head -n 1 "$work/out")"
  grep -qxF -- "verdict           refused: [1022] $verdict" "$work/out" ||
    fail "verdict row: $(grep '^verdict' "$work/out")"
  grep -qxF -- "note              [1027] $note" "$work/out" || fail "note row: $(grep '^note' "$work/out")"
  run_copy "$work/long" inspect --json "$shown"
  expect_rc 4 "inspect --json with long rows"
  python3 -c 'import json, sys
j = json.load(open(sys.argv[1]))
sys.exit(not (j["file"] == sys.argv[2] and j["verdictText"] == sys.argv[3] and j["noteText"] == sys.argv[4]))' \
    "$work/out" "$shown" "$verdict" "$note" || fail "JSON: $(cat "$work/out")"
}

# --- the update file: any name and length, only regular files, the cause of a refusal ------

# run_within SECONDS PROGRAM ARGS...: as run, in an English UTF-8 locale (the ANSI code page
# is then 1252), under a time limit: a command that hangs is a failure, not a stuck test.
run_within() {
  local limit=$1 program=$2
  shift 2
  LC_ALL=C.UTF-8 timeout -k 5 "$limit" "${wine_run[@]}" "$program" "$@" \
    >"$work/out.raw" 2>"$work/err.raw"
  rc=$?
  tr -d '\r' <"$work/out.raw" >"$work/out"
  tr -d '\r' <"$work/err.raw" | not_ours >"$work/err"
  if [ "$rc" = 124 ] || [ "$rc" = 137 ]; then
    fail "'$(basename "$program") $*' did not end within $limit s"
  fi
}

cli_within() {  # cli_within SECONDS ARGS...
  local limit=$1
  shift
  run_within "$limit" "$cli_program" "$@"
}

# A name of Latin, Cyrillic, CJK and Hangul characters: outside code page 1252 and every other.
wide_name="Prüfung – Тест ファーム 한국어.osv"

case_wide_names() {
  start_sim || return
  local file sha
  file=$(make_file "$wide_name" --payload 70000 --seed 11)
  sha=$(tail -c +1025 "$file" | sha256sum | cut -d' ' -f1)
  cli_within 30 inspect --json "$(host_path "$file")"
  expect_rc 0 "inspect of a wide name"
  WIDE_PATH=$(host_path "$file") json_checks <<EOF
j['file'] == __import__('os').environ['WIDE_PATH'] and j['payloadSha256'] == '$sha'
EOF
  cli_within 60 flash "$(host_path "$file")"
  expect_rc 0 "flash of a wide name"
  wait_idle
  expected_stream "$file" | cmp -s - "$work/record" || fail "record differs for the wide name"
  # A refusal names the file as it is, and says why.
  cli_within 30 flash "$(host_path "$work/missing $wide_name")"
  expect_rc 3 "missing file with a wide name"
  expect_in err "osvane-cli: [1020] "
  expect_in err "missing $wide_name: no such file)"
  stop_sim

  # A path of more than 260 characters, the file itself under the wide name.
  local relative="" level
  for level in a b c d e; do
    relative="$relative/$(printf "$level%.0s" $(seq 60))"
  done
  mkdir -p "$work$relative"
  cp "$file" "$work$relative/$wide_name"
  local long="$work$relative/$wide_name"
  if [ "$mode" = wine ]; then
    # winepath cuts its answer at 260 characters: the short head goes through it.
    long="$(host_path "$work")${relative//\//\\}\\$wide_name"
  fi
  [ "${#long}" -gt 300 ] || fail "the long path has only ${#long} characters"
  cli_within 30 inspect --json "$long"
  expect_rc 0 "inspect of a long path"
  json_checks <<<"j['payloadSha256'] == '$sha' and j['verdict'] == 'pass'"
  start_sim || return
  cli_within 60 flash --quiet "$long"
  expect_rc 0 "flash of a long path"
  wait_idle
  expected_stream "$file" | cmp -s - "$work/record" || fail "record differs for the long path"
  if [ "$mode" = wine ]; then
    # The extended-length form, as a user may give it.
    cli_within 30 inspect --json "\\\\?\\$long"
    expect_rc 0 "inspect of a long path in the extended-length form"
    json_checks <<<"j['payloadSha256'] == '$sha'"
  fi
  stop_sim
}

case_not_regular() {
  # Nothing that is not a regular file is held open or read: each is refused at once.
  start_sim || return
  mkfifo "$work/fifo.osv"
  mkdir -p "$work/folder.osv"
  local path reason command
  while IFS='|' read -r path reason; do
    for command in inspect flash; do
      cli_within 20 "$command" "$(host_path "$path")"
      expect_rc 3 "$command $path"
      expect_in err "osvane-cli: [1020] "
      expect_in err ": $reason)"
    done
  done <<EOF
$work/fifo.osv|not a regular file (a pipe, a device or a socket)
/dev/zero|not a regular file (a pipe, a device or a socket)
/dev/urandom|not a regular file (a pipe, a device or a socket)
$work/folder.osv|a directory, not a file
$work/missing.osv|no such file
EOF
  wait_idle
  [ ! -s "$work/record" ] || fail "something reached the device"

  # A (sparse) file of 4 GiB whose header passes: flash ends before a byte is sent, so
  # inspect does not pass it either.
  make_file huge.osv --payload 100 >/dev/null
  truncate -s 4G "$work/huge.osv"
  for command in inspect flash; do
    cli_within 60 "$command" "$(host_path "$work/huge.osv")"
    expect_rc 9 "$command of a 4 GiB file"
    expect_in err "huge.osv: 4 GiB or more, beyond what a transfer can count)"
  done
  wait_idle
  [ ! -s "$work/record" ] || fail "something of the 4 GiB file reached the device"
  rm -f "$work/huge.osv"
  stop_sim
}

case_refusal_causes() {
  # No permission, and a file in use by another program: the cause comes from the system.
  local file
  file=$(make_file ok.osv --payload 3000)
  if [ "$mode" = native ]; then
    chmod 000 "$file"
    if [ "$(id -u)" = 0 ]; then
      # Root may read anything: the program runs as nobody, from a copy nobody can reach.
      copy_program "$work/nobody" lang.ini "$library"
      chmod 755 "$work" "$work/nobody"
      LC_ALL=C.UTF-8 timeout 20 setpriv --reuid=65534 --regid=65534 --clear-groups \
        "$work/nobody/osvane-cli" inspect "$file" >"$work/out" 2>"$work/err"
      rc=$?
    else
      cli_within 20 inspect "$file"
    fi
    expect_rc 3 "inspect without permission"
    expect_in err "osvane-cli: [1020] "
    expect_in err "ok.osv: no permission to read it)"
  else
    # The simulator holds its probe log open for writing while it runs.
    start_sim --probe-log "$(host_path "$work/probes.osv")" || return
    local command
    for command in inspect flash; do
      cli_within 20 "$command" "$(host_path "$work/probes.osv")"
      expect_rc 3 "$command of a file in use"
      expect_in err "osvane-cli: [1020] "
      expect_in err "probes.osv: in use by another program)"
    done
    stop_sim
  fi
}

# start_file_holder read|write FILE: another program holds FILE open until stop_file_holder.
holder_of_file=""
start_file_holder() {
  rm -f "$work/held" "$work/release"
  "${wine_run[@]}" "$bin/file_holder$exe" "$1" "$(host_path "$2")" "$(host_path "$work/held")" \
    "$(host_path "$work/release")" >"$work/file_holder.out" 2>&1 &
  holder_of_file=$!
  local waited=0
  while [ ! -e "$work/held" ]; do
    if ! kill -0 "$holder_of_file" 2>/dev/null || [ "$waited" -gt 300 ]; then
      fail "the file holder did not open $2: $(cat "$work/file_holder.out")"
      holder_of_file=""
      return 1
    fi
    sleep 0.1
    waited=$((waited + 1))
  done
}

stop_file_holder() {
  [ -n "$holder_of_file" ] || return 0
  : >"$work/release"
  wait "$holder_of_file" 2>/dev/null
  holder_of_file=""
}

case_shared_reading() {
  # Another program that reads the update file meanwhile (a scanner, an indexer, a second
  # inspect) stops no update; one that writes it does, with the cause.
  start_sim || return
  local file command sent
  file=$(make_file shared.osv --payload 30000 --seed 47)
  start_file_holder read "$file" || return
  cli_within 30 inspect "$(host_path "$file")"
  expect_rc 0 "inspect while another program reads the file"
  cli_within 60 flash --quiet "$(host_path "$file")"
  expect_rc 0 "flash while another program reads the file"
  wait_idle
  stop_file_holder
  expected_stream "$file" | cmp -s - "$work/record" || fail "record differs for the shared file"
  if [ "$mode" = wine ]; then
    sent=$(stat -c %s "$work/record")
    start_file_holder write "$file" || return
    for command in inspect flash; do
      cli_within 20 "$command" "$(host_path "$file")"
      expect_rc 3 "$command while another program writes the file"
      expect_in err "osvane-cli: [1020] "
      expect_in err "shared.osv: in use by another program)"
    done
    stop_file_holder
    wait_idle
    [ "$(stat -c %s "$work/record")" = "$sent" ] || fail "something reached the device while the file was written"
  fi
  stop_sim
}

case_replaced_while_read() {
  # A file renamed into place between the header read and the load, as a download tool does
  # it, is refused before a byte is sent. A relay in front of the simulator renames it in at
  # the one moment in that gap where the program waits: when it opens the data session.
  start_sim || return
  local good uart relay=$work/relay.sock relay_pid
  good=$(make_file swap.osv --payload 20000 --seed 48)
  uart=$(make_file uart.osv --payload 20000 --seed 48 --port 0)
  python3 - "$relay" "$sim_endpoint" "$work/swap-armed" "$uart" "$good" <<'PY' >"$work/relay.out" 2>&1 &
import os, socket, sys, threading
relay, simulator, armed, replacement, target = sys.argv[1:]

def pump(source, sink):
    try:
        while True:
            data = source.recv(65536)
            if not data:
                break
            sink.sendall(data)
    except OSError:
        pass
    for end in (sink, source):
        try:
            end.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass

def serve(client):
    request = client.recv(1)
    if request == b"D" and os.path.exists(armed):
        os.remove(armed)
        os.rename(replacement, target)
    upstream = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    upstream.connect(simulator)
    upstream.sendall(request)
    threading.Thread(target=pump, args=(upstream, client), daemon=True).start()
    pump(client, upstream)

server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
server.bind(relay)
server.listen(16)
while True:
    connection, _ = server.accept()
    threading.Thread(target=serve, args=(connection,), daemon=True).start()
PY
  relay_pid=$!
  local waited=0
  while [ ! -S "$relay" ] && [ "$waited" -lt 100 ]; do
    sleep 0.1
    waited=$((waited + 1))
  done
  [ -S "$relay" ] || { fail "the relay did not start: $(cat "$work/relay.out")"; kill "$relay_pid"; return; }
  # Through the relay, unarmed, the file goes whole.
  OSVANE_DEVSIM=$relay cli_within 60 flash --quiet "$good"
  expect_rc 0 "flash through the relay"
  wait_idle
  expected_stream "$good" | cmp -s - "$work/record" || fail "record differs through the relay"
  : >"$work/swap-armed"
  OSVANE_DEVSIM=$relay cli_within 60 flash --quiet "$good"
  expect_rc 3 "a file replaced before the load"
  expect_in err "osvane-cli: [1020] "
  expect_in err "swap.osv: the file changed while it was read)"
  [ ! -e "$work/swap-armed" ] || fail "the relay did not replace the file"
  wait_idle
  # The record holds the last data session: the refused one's, opened and closed empty.
  [ ! -s "$work/record" ] || fail "the replaced file reached the device ($(stat -c %s "$work/record") bytes)"
  kill "$relay_pid" 2>/dev/null
  wait "$relay_pid" 2>/dev/null
  stop_sim
}

case_catalog_fifo() {
  # A lang.ini that is a FIFO counts as missing: the built-in texts, at once.
  copy_program "$work/app" "$library"
  mkfifo "$work/app/lang.ini"
  run_within 20 "$work/app/osvane-cli$exe" flash "$(host_path "$work/missing.osv")"
  expect_rc 3 "catalog FIFO, missing file"
  grep -qE '^osvane-cli: \[1020\] [A-Za-z].+' "$work/err" || fail "stderr: $(cat "$work/err")"
  run_within 20 "$work/app/osvane-cli$exe" probe
  expect_rc 5 "catalog FIFO, probe without a receiver"
  grep -qE '^absent: \[1025\] [A-Za-z].+' "$work/out" || fail "stdout: $(cat "$work/out")"
}

# --- stopping on request --------------------------------------------------------------

now_ns() { date +%s%N; }

# stop_on_signal SIGNAL COUNT: a flash to a receiver that stalls after 100000 bytes, stopped
# by COUNT signals once it waits for the receiver. The last line must come within 0.5 s of
# the first signal, with exit code 8; the times are printed.
stop_on_signal() {
  local signal=$1 count=$2
  local file
  file=$(make_file stall.osv --payload $((4 * 1024 * 1024)) --seed 17)
  start_sim --stall-after 100000 || return
  "${wine_run[@]}" "$cli_program" flash "$(host_path "$file")" >"$work/out.raw" 2>"$work/err.raw" &
  local pid=$!
  # The receiver has stopped reading: the program now waits in a write.
  local deadline=$((SECONDS + 30))
  until sim_control status && grep -q 'stalled=1' "$work/control.out"; do
    if [ "$SECONDS" -ge "$deadline" ]; then
      fail "the receiver did not stall"
      kill -KILL "$pid"
      stop_sim
      return
    fi
    sleep 0.05
  done
  local sent_at line_at="" n
  sent_at=$(now_ns)
  for ((n = 0; n < count; n++)); do
    kill "-$signal" "$pid" 2>/dev/null || fail "the program had ended before signal $((n + 1))"
  done
  deadline=$((SECONDS + 10))
  while [ -z "$line_at" ] && [ "$SECONDS" -lt "$deadline" ]; do
    # Whether the program still runs is asked before the file is read: a program that wrote
    # its line and ended in between must not count as one that ended without it.
    local running=0
    kill -0 "$pid" 2>/dev/null && running=1
    if grep -q '^stopped on request: ' "$work/out.raw" 2>/dev/null; then
      line_at=$(now_ns)
    elif [ "$running" = 1 ]; then
      sleep 0.005
    else
      break  # ended without the line
    fi
  done
  # A program that does not stop is ended, so that the case fails instead of hanging.
  [ -n "$line_at" ] || kill -KILL "$pid" 2>/dev/null
  wait "$pid"
  rc=$?
  local exit_at
  exit_at=$(now_ns)
  tr -d '\r' <"$work/out.raw" >"$work/out"
  tr -d '\r' <"$work/err.raw" | not_ours >"$work/err"
  expect_rc 8 "$count x SIG$signal on a stalled receiver"
  last_line out | grep -qE '^stopped on request: [0-9]+ of 4194304 payload bytes were sent before the stop\. \[1032\]$' ||
    fail "last line: $(last_line out)"
  if [ -z "$line_at" ]; then
    fail "no last line after SIG$signal"
    stop_sim
    return
  fi
  local stop_ms=$(((line_at - sent_at) / 1000000)) exit_ms=$(((exit_at - sent_at) / 1000000))
  echo "     $count x SIG$signal: last line after $stop_ms ms, process ended after $exit_ms ms"
  [ "$stop_ms" -lt 500 ] || fail "the stop took $stop_ms ms (SIG$signal)"
  # The receiver holds the start of the stream, exactly what it took before it stalled (its
  # session stays open while it stalls).
  cmp -s <(expected_stream "$file" | head -c 100000) "$work/record" ||
    fail "the record is not the first 100000 bytes of the stream ($(stat -c %s "$work/record") bytes)"
  stop_sim
}

case_stop_stalled() {
  # Ctrl+C, once or again and again, ends a transfer that waits for a stalled receiver; under
  # Wine the signal reaches the program as a console Ctrl+C event.
  stop_on_signal INT 1
  stop_on_signal INT 3
}

case_stop_signals() {
  # SIGTERM and SIGHUP stop the transfer as Ctrl+C does, instead of ending the program mutely.
  stop_on_signal TERM 1
  stop_on_signal HUP 2
}

# What the tool counts as sent after an unplug near the end, against what the device recorded.
# unplug_flash FILE PAYLOAD: one flash; sets $sent (the count of the last line), $recorded
# (the payload bytes in the record) and $complete (1 when the last line says so), and checks
# what holds after every unplug.
unplug_flash() {
  local file=$1 payload=$2 line stream
  cli flash --quiet "$(host_path "$file")"
  wait_idle
  line=$(last_line out)
  stream=$(stat -c %s "$work/record")
  recorded=$((stream < 20 ? 0 : stream - 20))
  cmp -s <(expected_stream "$file" | head -c "$stream") "$work/record" ||
    fail "the $stream recorded bytes are not the start of the stream"
  complete=0
  sent=$(printf '%s\n' "$line" | sed -n "s/^cut short: \([0-9]*\) of $payload payload bytes were sent\. \[1032\] .*/\1/p")
  if printf '%s\n' "$line" | grep -qF "complete: the whole image was sent ($payload bytes). [1030] "; then
    complete=1 sent=$payload
    expect_rc 0 "a complete transfer"
  elif [ -n "$sent" ]; then
    expect_rc 8 "a transfer cut short"
  else
    fail "last line: $line"
    sent=0
  fi
  # The count runs ahead of the record by two chunks at most, and never lags it by a whole one.
  [ $((sent - recorded)) -le 4096 ] || fail "sent $sent, the device recorded $recorded"
  [ "$sent" -ge $((recorded / 2048 * 2048)) ] ||
    fail "sent $sent, yet the device took $recorded whole chunks' worth"
  # More than two chunks missing is never "complete"; under Wine, where a pipe write completes
  # only once the device has read it, no missing byte is.
  if [ "$complete" = 1 ] && [ $((payload - recorded)) -gt 4096 ]; then
    fail "complete, with $((payload - recorded)) bytes missing"
  fi
  if [ "$mode" = wine ]; then
    [ "$sent" -le "$recorded" ] || fail "sent $sent, more than the $recorded bytes recorded"
    [ "$complete" = 0 ] || [ "$recorded" = "$payload" ] || fail "complete, with $recorded of $payload recorded"
  fi
}

case_unplug_near_end() {
  # Unplugs at the last chunks' starts and in their middles, unthrottled and at USB full
  # speed; then one timed unplug (devsim detach) during a transfer.
  local payload=$((12 * 2048 + 1000)) file
  file=$(make_file near-end.osv --payload "$payload" --seed 17)
  local stream_end=$((20 + payload)) rate at
  for rate in unthrottled full; do
    local points
    if [ "$rate" = unthrottled ]; then
      points="$((20 + 12 * 2048)) $((20 + 12 * 2048 + 500)) $((20 + 11 * 2048)) $((20 + 11 * 2048 + 1024)) $((20 + 10 * 2048 + 1)) $((20 + 8 * 2048))"
    else
      points="$((20 + 12 * 2048 + 999)) $((20 + 11 * 2048 + 7)) $((20 + 9 * 2048))"
    fi
    for at in $points; do
      local options=(--vanish-after "$at")
      [ "$rate" = full ] && options+=(--rate full)
      start_sim "${options[@]}" || return
      unplug_flash "$file" "$payload"
      [ "$recorded" = $((at - 20)) ] || fail "unplug at $at of $stream_end ($rate): recorded $recorded"
      if [ "$at" -lt $((stream_end - 4096)) ] && [ "$complete" = 1 ]; then
        fail "unplug at $at of $stream_end ($rate) said complete"
      fi
      stop_sim
    done
  done

  # A timed unplug: detached while about a quarter of 2 MiB at full speed has arrived.
  payload=$((2 * 1024 * 1024))
  file=$(make_file detach.osv --payload "$payload" --seed 19)
  start_sim --rate full || return
  "${wine_run[@]}" "$cli_program" flash --quiet "$(host_path "$file")" >"$work/out.raw" 2>&1 &
  local flash_pid=$!
  local deadline=$((SECONDS + 20)) bytes=0
  while [ "$bytes" -lt 500000 ] && [ "$SECONDS" -lt "$deadline" ]; do
    sim_control status
    bytes=$(sed -n 's/.* bytes=\([0-9]*\).*/\1/p' "$work/control.out")
    bytes=${bytes:-0}
  done
  sim_control detach || fail "detach: $(cat "$work/control.out")"
  wait "$flash_pid"
  rc=$?
  local line stream
  line=$(tr -d '\r' <"$work/out.raw" | tail -n 1)
  wait_idle
  stream=$(stat -c %s "$work/record")
  recorded=$((stream - 20))
  sent=$(printf '%s\n' "$line" | sed -n "s/^cut short: \([0-9]*\) of $payload payload bytes were sent\. \[1032\] .*/\1/p")
  if [ "$recorded" -lt "$payload" ]; then
    expect_rc 8 "unplugged by detach"
    [ -n "$sent" ] || fail "last line after the detach: $line"
    [ $((${sent:-0} - recorded)) -le 4096 ] || fail "detach: sent $sent, the device recorded $recorded"
  fi
  stop_sim
}

# --- the diagnostic trace --------------------------------------------------------------
trace_count() {  # trace_count: the trace lines on stderr that carry a system error code
  grep -cE '^osvane trace: .+ \(.*system error [0-9]+' "$work/err"
}

set_trace() {  # set_trace unset|VALUE
  if [ "$1" = unset ]; then
    unset OSVANE_TRACE
  else
    export OSVANE_TRACE=$1
  fi
}

case_trace() {
  # Failures that end without a message of their own write one line each, with the system's
  # error code, on stderr: only while OSVANE_TRACE is set and not empty, and never into a file.
  local file value expected lines
  file=$(make_file ok.osv --payload 3000)
  copy_program "$work/app" lang.ini  # no device library beside it
  mkdir -p "$work/cwd"
  start_sim || return
  pushd "$work/cwd" >/dev/null || return
  for value in unset "" 1; do
    set_trace "$value"
    run_copy "$work/app" flash "$(host_path "$file")"
    expect_rc 6 "library missing, OSVANE_TRACE=$value"
    expect_in err "[1031] "
    expected=$([ "$value" = 1 ] && echo 1 || echo 0)
    lines=$(trace_count)
    [ "$lines" = "$expected" ] ||
      fail "library missing, OSVANE_TRACE=$value: $lines trace lines, expected $expected: $(cat "$work/err")"
  done
  grep -qE "^osvane trace: the device library $library could not be loaded \(system error [1-9]" \
    "$work/err" || fail "library trace: $(cat "$work/err")"
  popd >/dev/null || return
  [ -z "$(ls -A "$work/cwd")" ] || fail "files appeared in the current directory: $(ls -A "$work/cwd")"
  [ "$(ls -A "$work/app" | sort | tr '\n' ' ')" = "lang.ini osvane-cli$exe " ] ||
    fail "files appeared beside the program: $(ls -A "$work/app")"
  stop_sim

  # A receiver that rejects every write: the command block's 3002 refusals make one line.
  start_sim --reject || return
  for value in 1 unset; do
    set_trace "$value"
    cli flash --quiet "$(host_path "$file")"
    expect_rc 8 "every write rejected, OSVANE_TRACE=$value"
    expected=$([ "$value" = 1 ] && echo 1 || echo 0)
    lines=$(trace_count)
    [ "$lines" = "$expected" ] ||
      fail "writes rejected, OSVANE_TRACE=$value: $lines trace lines, expected $expected: $(cat "$work/err")"
    wait_idle
  done
  set_trace 1
  cli flash --quiet "$(host_path "$work/missing.osv")"  # a refusal with a message: no line
  expect_rc 3 "missing file, OSVANE_TRACE=1"
  [ "$(trace_count)" = 0 ] || fail "a refusal with a message was traced: $(cat "$work/err")"
  set_trace unset
  [ ! -s "$work/record" ] || fail "the device recorded bytes"
  stop_sim
}

# --- Unicode catalogs ------------------------------------------------------------------

case_unicode_catalog() {
  # A catalog saved as UTF-8 with a mark, or as UTF-16, prints as UTF-8 (to a file here, under
  # Wine too). A code-page-949 one is an ANSI catalog: natively its bytes as they stand, under
  # Wine (code page 1252 here) those bytes read in that code page, as UTF-8.
  local fixtures=$top/tests/fixtures/catalog
  local absent no_file encoding expected
  absent='GPS 수신기를 찾을 수 없습니다. USB 케이블로 연결하십시오.'
  no_file='업데이트 파일을 열지 못했습니다. 업데이트 파일(.osv)을 선택하고 다시 시도하십시오.'
  start_sim --detached || return
  for encoding in utf8_bom utf16le cp949; do
    copy_program "$work/$encoding" "$library"
    cp "$fixtures/korean_$encoding.ini" "$work/$encoding/lang.ini"
    run_copy "$work/$encoding" probe
    expect_rc 5 "probe, $encoding catalog"
    expected="absent: [1025] $absent"
    if [ "$encoding" = cp949 ]; then
      if [ "$mode" = wine ]; then
        expected="absent: [1025] $(printf '%s' "$absent" | iconv -f UTF-8 -t CP949 | iconv -f CP1252 -t UTF-8)"
      else
        expected="absent: [1025] $(printf '%s' "$absent" | iconv -f UTF-8 -t CP949)"
      fi
    fi
    [ "$(cat "$work/out")" = "$expected" ] ||
      fail "$encoding catalog: stdout $(xxd "$work/out" | head -n 8)"
    run_copy "$work/$encoding" flash "$(host_path "$work/missing.osv")"
    expect_rc 3 "missing file, $encoding catalog"
    if [ "$encoding" != cp949 ]; then
      expect_in err "osvane-cli: [1020] $no_file ("
    fi
  done
  stop_sim
}

case_unicode_folder() {
  # Installed in a folder named in Cyrillic, in Hangul and in both, under an English locale
  # (code page 1252 under Wine): the catalog beside the program is found. An ANSI catalog
  # keeps its code-page text (its 0xFC an 'ü' under Wine, the byte itself natively); a UTF-8
  # one prints as it stands.
  local fixtures=$top/tests/fixtures/catalog
  local absent folder dir expected
  absent='GPS 수신기를 찾을 수 없습니다. USB 케이블로 연결하십시오.'
  start_sim --detached || return
  for folder in 'Осване' '오스반 펌웨어' 'Осване 오스반'; do
    dir="$work/$folder/ansi"
    copy_program "$dir" "$library"
    printf '[message]\r\n1025="Empf\xe4nger fehlt: Pr\xfcfung"\r\n' >"$dir/lang.ini"
    LANG=C.UTF-8 LC_ALL=C.UTF-8 run_copy "$dir" probe
    expect_rc 5 "probe, ANSI catalog in $folder"
    if [ "$mode" = wine ]; then
      expected='absent: [1025] Empfänger fehlt: Prüfung'
    else
      expected=$(printf 'absent: [1025] Empf\xe4nger fehlt: Pr\xfcfung')
    fi
    [ "$(cat "$work/out")" = "$expected" ] ||
      fail "ANSI catalog in $folder: stdout $(xxd "$work/out" | head -n 4)"

    dir="$work/$folder/utf8"
    copy_program "$dir" "$library"
    cp "$fixtures/korean_utf8_bom.ini" "$dir/lang.ini"
    LANG=C.UTF-8 LC_ALL=C.UTF-8 run_copy "$dir" probe
    expect_rc 5 "probe, UTF-8 catalog in $folder"
    [ "$(cat "$work/out")" = "absent: [1025] $absent" ] ||
      fail "UTF-8 catalog in $folder: stdout $(xxd "$work/out" | head -n 4)"
  done
  # The device library beside it loads too, and the end is told in the catalog's words.
  sim_control attach
  LANG=C.UTF-8 LC_ALL=C.UTF-8 run_copy "$dir" flash "$(host_path "$(make_file ok.osv --payload 3000)")"
  expect_rc 0 "flash from $folder"
  expect_in out "[1030] 업데이트가 완료되었습니다."
  stop_sim
}

# --- the record of a flash: --json, --log, --expect-sha256, --wait, misspelled commands ----

# record_checks FILE: each line of stdin is a Python expression over `j`, the JSON object on
# the last line of $work/FILE; every one that is not true is a failure.
record_checks() {
  local failed
  failed=$(python3 -c '
import json, sys
lines = open(sys.argv[1], encoding="utf-8").read().splitlines()
try:
    j = json.loads(lines[-1])
except (ValueError, IndexError) as error:
    print("last line not JSON: %s" % error)
    sys.exit()
for check in sys.stdin.read().splitlines():
    if check.strip() and eval(check) is not True:
        print(check)
' "$work/$1")
  [ -z "$failed" ] || fail "record checks failed: $failed; last line: $(tail -n 1 "$work/$1")"
}

file_sha() { sha256sum <"$1" | cut -d' ' -f1; }

case_flash_json() {
  local file sha
  file=$(make_file rec.osv --payload 70000 --seed 21)
  sha=$(file_sha "$file")
  start_sim || return
  cli flash --json "$(host_path "$file")"
  expect_rc 0 "complete with --json"
  expect_in out "complete: the whole image was sent (70000 bytes). [1030]"
  record_checks out <<END
list(j) == ["outcome", "key", "text", "file", "fileSize", "fileSha256", "payloadBytes", "bytesSent", "seconds", "bytesPerSecond", "version"]
j["outcome"] == "complete" and j["key"] == "1030" and j["text"].startswith("Update complete")
j["fileSize"] == 71024 and j["fileSha256"] == "$sha"
j["payloadBytes"] == 70000 and j["bytesSent"] == 70000
j["seconds"] >= 0 and (j["bytesPerSecond"] is None or j["bytesPerSecond"] > 0)
j["version"] == "1.1.0.0"
END
  # --quiet keeps the final line, and the record after it.
  cli flash --quiet --json "$(host_path "$file")"
  expect_rc 0 "quiet with --json"
  [ "$(wc -l <"$work/out")" = 2 ] || fail "quiet --json: $(cat "$work/out")"
  wait_idle
  stop_sim
  # Every other end has its record as well.
  start_sim --vanish-after 30000 || return
  cli flash --json "$(host_path "$file")"
  expect_rc 8 "cut short with --json"
  record_checks out <<'END'
j["outcome"] == "cut-short" and j["key"] == "1032"
0 < j["bytesSent"] < 70000 and j["payloadBytes"] == 70000
END
  stop_sim
  start_sim --detached || return
  cli flash --json "$(host_path "$file")"
  expect_rc 5 "no receiver with --json"
  record_checks out <<END
j["outcome"] == "refused" and j["key"] == "1021" and j["bytesSent"] == 0
j["fileSha256"] == "$sha"
END
  cli flash --json "$(host_path "$work/missing.osv")"
  expect_rc 3 "missing file with --json"
  record_checks out <<'END'
j["outcome"] == "refused" and j["key"] == "1020" and "missing.osv" in j["text"]
j["fileSize"] is None and j["fileSha256"] is None
END
  make_file short.osv --total 1027 >/dev/null
  cli flash --json "$(host_path "$work/short.osv")"
  expect_rc 4 "short file with --json"
  record_checks out <<'END'
j["outcome"] == "refused" and j["key"] == "1023" and j["fileSize"] == 1027
END
  cli flash --json --bogus "$(host_path "$file")"
  expect_rc 2 "bad argument with --json"
  expect_in err "osvane-cli: "
  record_checks out <<'END'
j["outcome"] == "refused" and j["key"] is None and "--bogus" in j["text"]
END
  stop_sim
}

case_flash_log() {
  local file sha log
  file=$(make_file log.osv --payload 9000 --seed 22)
  sha=$(file_sha "$file")
  log=$work/flash.log
  printf 'kept: an earlier line\n' >"$log"
  start_sim || return
  cli flash --quiet --log "$(host_path "$log")" "$(host_path "$file")"
  expect_rc 0 "first logged run"
  [ "$(wc -l <"$work/out")" = 1 ] || fail "--log alone printed the record: $(cat "$work/out")"
  cli flash --quiet --log "$(host_path "$log")" "$(host_path "$file")"
  expect_rc 0 "second logged run"
  wait_idle
  sim_control detach || fail "detach: $(cat "$work/control.out")"
  cli flash --quiet --log "$(host_path "$log")" "$(host_path "$file")"
  expect_rc 5 "logged refusal"
  cli flash --log "$(host_path "$log")" --bogus "$(host_path "$file")"
  expect_rc 2 "logged usage error"
  [ "$(head -n 1 "$log")" = "kept: an earlier line" ] || fail "the log was truncated: $(head -n 2 "$log")"
  [ "$(wc -l <"$log")" = 5 ] || fail "expected 1 + 4 lines: $(cat "$log")"
  # Every appended line is one JSON object with the file's own SHA-256.
  local failed
  failed=$(python3 -c '
import json, sys
lines = open(sys.argv[1], encoding="utf-8").read().splitlines()[1:]
records = [json.loads(line) for line in lines]
outcomes = [(r["outcome"], r["key"]) for r in records]
if outcomes != [("complete", "1030"), ("complete", "1030"), ("refused", "1021"), ("refused", None)]:
    print("outcomes: %r" % outcomes)
for r in records:
    if r["fileSha256"] != sys.argv[2] or r["fileSize"] != 10024:
        print("digest or size: %r" % r)
' "$log" "$sha" 2>&1)
  [ -z "$failed" ] || fail "log lines: $failed"
  # A log that cannot be opened refuses the run before the receiver is touched.
  sim_control attach || fail "attach: $(cat "$work/control.out")"
  cli flash --log "$(host_path "$work/no-such-dir/flash.log")" "$(host_path "$file")"
  expect_rc 2 "log in a missing directory"
  expect_in err "log file cannot be opened"
  [ ! -s "$work/out" ] || fail "the run went on without its log: $(cat "$work/out")"
  stop_sim
}

case_log_torn() {
  # A log is a list of whole records: one that a full disk took only part of is taken back, and
  # a line left without its end (by a writer that died) is ended before the next record.
  local file log=$work/torn.log
  file=$(make_file torn.osv --payload 9000 --seed 29)
  printf 'kept: an earlier line\n{"outcome":"comp' >"$log"
  start_sim || return
  cli flash --quiet --log "$(host_path "$log")" "$(host_path "$file")"
  expect_rc 0 "after a torn line"
  wait_idle
  [ "$(head -n 2 "$log")" = "$(printf 'kept: an earlier line\n{"outcome":"comp')" ] ||
    fail "the earlier lines changed: $(head -c 300 "$log")"
  tail -n +3 "$log" >"$work/torn.rest"
  log_checks "$work/torn.rest" 1 <<<'1 j["outcome"] == "complete"'
  if [ "$mode" = native ]; then
    # A disk that takes only part of the record (a file size limit here): the log keeps exactly
    # what it had, and the next record follows whole.
    head -c 8000 /dev/zero | tr '\0' 'k' | fold -w 99 >"$log"
    printf '\n' >>"$log"
    local before lines
    before=$(sha256sum <"$log")
    lines=$(wc -l <"$log")
    (
      ulimit -f 8
      trap '' XFSZ
      exec "$cli_program" flash --quiet --log "$log" "$file"
    ) >"$work/out" 2>"$work/err"
    rc=$?
    expect_rc 0 "a record the disk took only part of"
    expect_in err "the record could not be appended to the log file"
    [ "$(sha256sum <"$log")" = "$before" ] || fail "the log kept part of a record: $(tail -c 200 "$log")"
    wait_idle
    cli flash --quiet --log "$log" "$file"
    expect_rc 0 "the next record"
    [ "$(head -n "$lines" "$log" | sha256sum)" = "$before" ] || fail "the next record changed the log's lines"
    tail -n +$((lines + 1)) "$log" >"$work/torn.rest"
    log_checks "$work/torn.rest" 1 <<<'1 j["outcome"] == "complete"'
  fi
  stop_sim
}

case_log_is_update_file() {
  # A --log that names the update file, by its own name, through a symbolic or a hard link, or
  # the file named through a link: refused as a usage error before anything is sent, and the
  # file keeps every byte.
  local file sha
  file=$(make_file fw.osv --payload 9000 --seed 28)
  sha=$(file_sha "$file")
  ln -s fw.osv "$work/link.log"
  ln "$file" "$work/hard.log"
  ln -s fw.osv "$work/link.osv"
  start_sim || return
  local pair log named extra
  for pair in fw.osv:fw.osv link.log:fw.osv hard.log:fw.osv fw.osv:link.osv; do
    log=${pair%%:*}
    named=${pair#*:}
    for extra in --quiet --repeat --json --bogus; do
      cli flash "$extra" --log "$(host_path "$work/$log")" "$(host_path "$work/$named")"
      expect_rc 2 "--log $log for $named with $extra"
      [ "$extra" = --bogus ] || expect_in err "osvane-cli: --log names the update file itself"
      [ "$extra" != --json ] || record_checks out <<<'j["outcome"] == "refused" and j["key"] is None'
      [ "$(file_sha "$file")" = "$sha" ] || fail "--log $log $extra changed the update file"
    done
  done
  wait_idle
  [ ! -s "$work/record" ] || fail "the receiver got $(stat -c %s "$work/record") bytes"
  stop_sim
}

case_expect_sha256() {
  local file sha upper wrong
  file=$(make_file expect.osv --payload 12000 --seed 23)
  sha=$(file_sha "$file")
  upper=$(printf '%s' "$sha" | tr a-f A-F)
  wrong=$(printf '%s' "$sha" | tr 0-9a-f 1-9a-f0)
  # inspect shows the whole file's SHA-256 beside the payload's.
  cli inspect "$(host_path "$file")"
  expect_rc 0 "inspect"
  grep -qE "^file SHA-256 +$sha\$" "$work/out" || fail "inspect lacks the file SHA-256: $(cat "$work/out")"
  cli inspect --json "$(host_path "$file")"
  json_checks <<<"j['fileSha256'] == '$sha' and j['payloadSha256'] == '$(tail -c +1025 "$file" | sha256sum | cut -d' ' -f1)'"
  start_sim || return
  # Refused before anything is opened on the device: nothing reaches it.
  cli flash --json --expect-sha256 "$wrong" "$(host_path "$file")"
  expect_rc 4 "another file's checksum"
  grep -qE '^osvane-cli: \[1036\] .+' "$work/err" || fail "stderr: $(cat "$work/err")"
  expect_in err "SHA-256 $sha"
  expect_not_in out "note:"
  record_checks out <<'END'
j["outcome"] == "refused" and j["key"] == "1036" and j["bytesSent"] == 0
END
  wait_idle
  [ ! -s "$work/record" ] || fail "a refused file reached the device"
  # Not even the device library is loaded for it: without one, still 4 and not 6.
  copy_program "$work/app" lang.ini
  run_copy "$work/app" flash --expect-sha256 "$wrong" "$(host_path "$file")"
  expect_rc 4 "refused before the device library is loaded"
  # The right checksum, in either case, lets it through byte for byte.
  local each
  for each in "$sha" "$upper"; do
    cli flash --quiet --expect-sha256 "$each" "$(host_path "$file")"
    expect_rc 0 "expected checksum $each"
    wait_idle
    expected_stream "$file" | cmp -s - "$work/record" || fail "record differs after --expect-sha256 $each"
  done
  # A file that cannot be read is refused as ever.
  cli flash --expect-sha256 "$sha" "$(host_path "$work/missing.osv")"
  expect_rc 3 "missing file with --expect-sha256"
  expect_in err "osvane-cli: [1020] "
  # Anything but 64 hex digits is a usage error.
  for each in "${sha:1}" "${sha}0" "g${sha:1}" "" "sha256:$sha"; do
    cli flash --expect-sha256 "$each" "$(host_path "$file")"
    expect_rc 2 "--expect-sha256 '$each'"
    expect_in err "osvane-cli: "
    [ ! -s "$work/out" ] || fail "'$each' wrote to stdout: $(cat "$work/out")"
  done
  stop_sim
}

case_misspelled() {
  # A mistyped command or option is named with what was meant, or with what exists.
  local typed expected
  while IFS='|' read -r typed expected; do
    # shellcheck disable=SC2086
    cli $typed
    expect_rc 2 "'$typed'"
    [ "$(head -n 1 "$work/err")" = "osvane-cli: $expected" ] || fail "'$typed': $(cat "$work/err")"
    [ ! -s "$work/out" ] || fail "'$typed' wrote to stdout: $(cat "$work/out")"
  done <<'END'
fLash a.osv|unknown command 'fLash'; did you mean 'flash'?
--quiet flsh a.osv|unknown command 'flsh'; did you mean 'flash'?
inspetc a.osv|unknown command 'inspetc'; did you mean 'inspect'?
prob|unknown command 'prob'; did you mean 'probe'?
bogus|unknown command 'bogus'; the commands are inspect, probe and flash
flash --jsno a.osv|unknown option '--jsno' of flash; did you mean '--json'?
flash --expect-sha265=00 a.osv|unknown option '--expect-sha265' of flash; did you mean '--expect-sha256'?
inspect --jsn a.osv|unknown option '--jsn' of inspect; did you mean '--json'?
flash --log --json a.osv|--log takes a file name, not '--json' (write ./--json for a file so named)
END
  [ ! -e "$work/--json" ] && [ ! -e ./--json ] || fail "a log named --json was created"
  # A misspelled option of a flash that asked for its record still gets it.
  cli flash --json --quite a.osv
  expect_rc 2 "misspelled with --json"
  record_checks out <<'END'
j["outcome"] == "refused" and j["key"] is None and "did you mean '--quiet'" in j["text"]
END
}

wait_for_line() {  # wait_for_line FILE TEXT SECONDS: until $work/FILE holds TEXT, or fail
  local deadline=$((SECONDS + $3))
  until grep -qF -- "$2" "$work/$1" 2>/dev/null; do
    if [ "$SECONDS" -ge "$deadline" ]; then
      fail "no '$2' in $1 within $3 s: $(cat "$work/$1" 2>/dev/null)"
      return 1
    fi
    sleep 0.1
  done
}

case_wait() {
  local file
  file=$(make_file wait.osv --payload 20000 --seed 24)
  start_sim --detached || return
  # Detached at the start: the wait shows the status, the receiver comes, the update runs.
  "${wine_run[@]}" "$cli_program" flash --wait 60 "$(host_path "$file")" >"$work/out.raw" 2>"$work/err.raw" &
  local pid=$!
  wait_for_line out.raw "absent: [1025] " 30
  sim_control attach || fail "attach: $(cat "$work/control.out")"
  wait "$pid"
  rc=$?
  tr -d '\r' <"$work/out.raw" >"$work/out"
  expect_rc 0 "a receiver that came while waiting"
  [ "$(grep -n '^absent: \[1025\] \|^present: \[1024\] ' "$work/out" | cut -d: -f2 | tr '\n' ' ')" = "absent present " ] ||
    fail "status lines: $(cat "$work/out")"
  last_line out | grep -qF "complete: the whole image was sent (20000 bytes). [1030]" || fail "last line: $(last_line out)"
  wait_idle
  expected_stream "$file" | cmp -s - "$work/record" || fail "record differs after the wait"
  # Present from the start: no status line, no waiting.
  cli flash --wait 30 "$(host_path "$file")"
  expect_rc 0 "present at once"
  expect_not_in out "absent:"
  # None comes: the wait ends in time with the refusal of a missing receiver.
  sim_control detach || fail "detach: $(cat "$work/control.out")"
  wait_idle
  local started=$SECONDS
  cli flash --json --wait 1.5 "$(host_path "$file")"
  expect_rc 5 "no receiver came"
  [ $((SECONDS - started)) -ge 1 ] && [ $((SECONDS - started)) -le 15 ] ||
    fail "the wait took $((SECONDS - started)) s"
  expect_in out "absent: [1025] "
  # The refusal says that the wait ran out, not to wait, and it is the last line.
  [ "$(cat "$work/err")" = "osvane-cli: [1021] No GPS receiver came within 1.5 s. Plug it in with its USB cable, then run the update again." ] ||
    fail "stderr after the wait: $(cat "$work/err")"
  expect_not_in out "note:"
  record_checks out <<'END'
j["outcome"] == "refused" and j["key"] == "1021" and j["seconds"] >= 1.4
j["text"] == "No GPS receiver came within 1.5 s. Plug it in with its USB cable, then run the update again."
END
  # --quiet waits without the status lines.
  cli flash --quiet --wait 0.3 "$(host_path "$file")"
  expect_rc 5 "quiet wait"
  [ ! -s "$work/out" ] || fail "quiet wait printed: $(cat "$work/out")"
  # Zero, and anything too short to count in milliseconds, does not wait: a single flash and a
  # bench both end at once with no receiver.
  for each in 0 0.0004; do
    cli_within 20 flash --wait "$each" "$(host_path "$file")"
    expect_rc 5 "--wait $each"
    expect_in err "osvane-cli: [1021] "
    expect_not_in err "came within"
    cli_within 20 flash --repeat --wait "$each" "$(host_path "$file")"
    expect_rc 5 "--repeat --wait $each"
    expect_in out "summary: 0 receivers flashed"
  done
  # Only a plain finite number of seconds, a day at most.
  local problem
  for each in -1:range abc:number 86401:range :number nan:number inf:number 1,5:number 0x10:number 1e999:number; do
    problem=${each##*:}
    each=${each%:*}
    cli flash --wait "$each" "$(host_path "$file")"
    expect_rc 2 "--wait '$each'"
    if [ "$problem" = number ]; then
      expect_in err "--wait takes a number of seconds from 0 to 86400, not '$each': not a number"
    else
      expect_in err "not '$each': not in the range 0 to 86400"
    fi
  done
  stop_sim
}

case_wait_file_changes() {
  # The file replaced while the flash waits for a receiver: the record tells of the bytes that
  # were loaded and sent, not of the file as it was before the wait.
  local file=$work/changing.osv first second
  first=$(make_file first.osv --payload 20000 --seed 26)
  second=$(make_file second.osv --payload 30000 --seed 27)
  cp "$first" "$file"
  start_sim --detached || return
  "${wine_run[@]}" "$cli_program" flash --json --log "$(host_path "$work/changes.log")" --wait 60 \
    "$(host_path "$file")" >"$work/out.raw" 2>"$work/err.raw" &
  local pid=$!
  wait_for_line out.raw "absent: [1025] " 30
  cp "$second" "$work/next.osv"
  mv "$work/next.osv" "$file"
  sim_control attach || fail "attach: $(cat "$work/control.out")"
  wait "$pid"
  rc=$?
  tr -d '\r' <"$work/out.raw" >"$work/out"
  expect_rc 0 "the file replaced during the wait"
  wait_idle
  expected_stream "$second" | cmp -s - "$work/record" || fail "the receiver did not get the file as it was at the load"
  record_checks out <<END
j["outcome"] == "complete" and j["fileSize"] == 31024 and j["payloadBytes"] == 30000
j["fileSha256"] == "$(file_sha "$second")" and j["bytesSent"] == 30000
END
  tr -d '\r' <"$work/changes.log" >"$work/changes.out"
  record_checks changes.out <<END
j["fileSize"] == 31024 and j["fileSha256"] == "$(file_sha "$second")"
END
  stop_sim
}

case_size_first() {
  # A (sparse) file of 4 GiB with --json and --log: refused by its size at once, as its load
  # would refuse it, before a byte of it is hashed; nothing reaches the receiver.
  local file=$work/huge.osv started_ns took_ms
  make_file head.osv --payload 3000 >/dev/null
  cp "$work/head.osv" "$file"
  truncate -s 4294967296 "$file"
  start_sim || return
  started_ns=$(now_ns)
  cli_within 60 flash --json --log "$(host_path "$work/huge.log")" "$(host_path "$file")"
  took_ms=$((($(now_ns) - started_ns) / 1000000))
  expect_rc 9 "a file of 4 GiB"
  [ "$took_ms" -lt 3000 ] || fail "the refusal took $took_ms ms"
  expect_in err "4 GiB or more"
  record_checks out <<'END'
j["outcome"] == "refused" and j["bytesSent"] == 0 and "4 GiB or more" in j["text"]
END
  [ "$(wc -l <"$work/huge.log")" = 1 ] || fail "log: $(cat "$work/huge.log")"
  wait_idle
  [ ! -s "$work/record" ] || fail "the receiver got $(stat -c %s "$work/record") bytes"
  stop_sim
}

case_record_stopped() {
  # Ctrl+C (SIGINT) during a transfer and during a wait: both runs end as "stopped" in the
  # record and in the log, with exit code 8.
  local file log=$work/stops.log
  file=$(make_file stop.osv --payload $((1024 * 1024)) --seed 25)
  start_sim --rate 150000 || return
  "$cli_program" flash --json --log "$log" "$file" >"$work/out" 2>"$work/err" &
  local pid=$!
  wait_for_line out "note: [1027] " 30
  sleep 0.5
  kill -INT "$pid"
  wait "$pid"
  rc=$?
  expect_rc 8 "stopped transfer"
  record_checks out <<'END'
j["outcome"] == "stopped" and j["key"] == "1032" and 0 < j["bytesSent"] < 1048576
END
  wait_idle
  sim_control detach || fail "detach: $(cat "$work/control.out")"
  "$cli_program" flash --json --log "$log" --wait 60 "$file" >"$work/out" 2>"$work/err" &
  pid=$!
  wait_for_line out "absent: [1025] " 30
  kill -INT "$pid"
  wait "$pid"
  rc=$?
  expect_rc 8 "stopped wait"
  expect_in err "stopped on request while waiting"
  record_checks out <<'END'
j["outcome"] == "stopped" and j["bytesSent"] == 0
END
  # SIGTERM while the file is hashed for the record (a sparse file just under 4 GiB, read for
  # seconds): a stop like any other.
  truncate -s 4294967295 "$work/sparse.osv"
  dd if="$file" of="$work/sparse.osv" bs=4096 count=1 conv=notrunc status=none
  "$cli_program" flash --json --log "$log" "$work/sparse.osv" >"$work/out" 2>"$work/err" &
  pid=$!
  local deadline=$((SECONDS + 30)) read_bytes=0
  while [ "$read_bytes" -lt $((64 * 1024 * 1024)) ] && [ "$SECONDS" -lt "$deadline" ] && kill -0 "$pid" 2>/dev/null; do
    read_bytes=$(sed -n 's/^rchar: //p' "/proc/$pid/io" 2>/dev/null)
    read_bytes=${read_bytes:-0}
    sleep 0.01
  done
  kill -TERM "$pid"
  wait "$pid"
  rc=$?
  expect_rc 8 "stopped while the file was hashed"
  expect_in err "stopped on request while the update file was read; nothing was sent."
  record_checks out <<'END'
j["outcome"] == "stopped" and j["key"] == "1032" and j["bytesSent"] == 0
END
  cp "$log" "$work/log.out"
  [ "$(wc -l <"$log")" = 3 ] || fail "expected three logged stops: $(cat "$log")"
  record_checks log.out <<'END'
j["outcome"] == "stopped"
END
  stop_sim
}

# A throttled simulator, and a first flash of $first in the background, well into its
# transfer: its pid in $holder_pid, its output in $work/holder.out.raw; $second is a small
# file for the next flash. The flash runs under the command ${holder_as[@]} (none when empty).
holder_as=()
start_holder() {  # start_holder SEED
  first=$(make_file first.osv --payload $((1536 * 1024)) --seed "$1")
  second=$(make_file second.osv --payload 30000 --seed $(($1 + 1)))
  start_sim --rate 150000 || return
  "${holder_as[@]}" "${wine_run[@]}" "$cli_program" flash "$(host_path "$first")" >"$work/holder.out.raw" 2>"$work/holder.err.raw" &
  holder_pid=$!
  wait_for_line holder.out.raw "progress " 60
}

expect_next_flash_completes() {  # expect_next_flash_completes FILE WHEN: a 30000-byte payload
  cli flash "$(host_path "$1")"
  expect_rc 0 "the next update, $2"
  last_line out | grep -qF "complete: the whole image was sent (30000 bytes)." || fail "last line: $(last_line out)"
}

case_one_update_at_a_time() {
  # While one flash transfers, a second is refused before it opens anything on the device;
  # once the first has ended, the next one runs.
  local first second
  start_holder 41 || return
  local started ended
  started=$(date +%s%N)
  cli flash --json "$(host_path "$second")"
  ended=$(date +%s%N)
  expect_rc 10 "a second update while one runs"
  grep -qxF "osvane-cli: [1035] Another update is running on this computer. Wait until it has ended." "$work/err" ||
    fail "stderr: $(cat "$work/err")"
  record_checks out <<'END'
j["outcome"] == "refused" and j["key"] == "1035" and j["bytesSent"] == 0
END
  echo "refused in $(((ended - started) / 1000000)) ms (the whole program); the command: $(python3 -c 'import json,sys; print(json.loads(open(sys.argv[1]).read().splitlines()[-1])["seconds"])' "$work/out") s"
  kill -0 "$holder_pid" 2>/dev/null || fail "the first update ended before the second was refused"
  wait "$holder_pid"
  rc=$?
  expect_rc 0 "the first update, undisturbed"
  tr -d '\r' <"$work/holder.out.raw" | tail -n 1 | grep -qF "complete: the whole image was sent" ||
    fail "first update: $(tail -n 2 "$work/holder.out.raw")"
  wait_idle
  # The refused one sent nothing: the record is the first file's stream alone.
  expected_stream "$first" | cmp -s - "$work/record" ||
    fail "record is not the first file alone ($(stat -c %s "$work/record") bytes)"
  expect_next_flash_completes "$second" "once the first has ended"
  stop_sim
}

case_holder_killed() {
  # A flash killed outright mid-transfer leaves no lock behind.
  local first second
  start_holder 43 || return
  kill -KILL "$holder_pid"
  wait "$holder_pid" 2>/dev/null
  wait_idle
  expect_next_flash_completes "$second" "after the holder was killed"
  stop_sim
}

# While a holder runs under ${holder_as[@]}, a second flash under ${second_as[@]} is refused with
# 1035 before it sends anything; the holder, undisturbed, is then stopped with Ctrl+C.
second_as=()
expect_refused_beside_holder() {  # expect_refused_beside_holder SEED WHAT
  local first second
  start_holder "$1" || return
  run "${second_as[@]}" "$cli_program" flash --json "$second"
  expect_rc 10 "$2"
  grep -qxF "osvane-cli: [1035] Another update is running on this computer. Wait until it has ended." "$work/err" ||
    fail "$2: stderr: $(cat "$work/err")"
  record_checks out <<'END'
j["outcome"] == "refused" and j["key"] == "1035" and j["bytesSent"] == 0
END
  kill -0 "$holder_pid" 2>/dev/null || fail "$2: the holder ended before the second was refused"
  kill -INT "$holder_pid"
  wait "$holder_pid"
  rc=$?
  expect_rc 8 "the holder, stopped after the refusal, $2"
  wait_idle
  local recorded
  recorded=$(stat -c %s "$work/record")
  [ "$recorded" -gt 0 ] && expected_stream "$first" | head -c "$recorded" | cmp -s - "$work/record" ||
    fail "$2: the record is not the start of the holder's file alone ($recorded bytes)"
  stop_sim
}

case_lock_runtime_dir() {
  # One lock whatever XDG_RUNTIME_DIR says: a flash with it and one without refuse each other.
  mkdir -m 700 "$work/runtime"
  holder_as=(env XDG_RUNTIME_DIR="$work/runtime")
  second_as=(env -u XDG_RUNTIME_DIR)
  expect_refused_beside_holder 51 "without XDG_RUNTIME_DIR, beside a holder with it"
  holder_as=(env -u XDG_RUNTIME_DIR)
  second_as=(env XDG_RUNTIME_DIR="$work/runtime")
  expect_refused_beside_holder 53 "with XDG_RUNTIME_DIR, beside a holder without it"
  holder_as=()
  second_as=()
  [ -f "/run/lock/osvane-update.$OSVANE_UPDATE_LOCK.lock" ] || fail "no lock file in /run/lock"
}

case_lock_two_users() {
  # One lock for every user: root's flash and a throwaway user's refuse each other.
  if [ "$(id -u)" != 0 ]; then
    echo "skipped [$case_name]: making a second user takes root, and this runs as uid $(id -u)"
    return
  fi
  local user=osve2e$$ uid gid saved_umask
  useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user" ||
    { fail "useradd $user failed"; return; }
  uid=$(id -u "$user")
  gid=$(id -g "$user")
  # The other user reaches the files, the simulator's socket and the programs.
  saved_umask=$(umask)
  umask 000
  chmod 755 "$work"
  local as_user=(setpriv --reuid="$uid" --regid="$gid" --clear-groups env -u XDG_RUNTIME_DIR)
  holder_as=()
  second_as=("${as_user[@]}")
  expect_refused_beside_holder 61 "as user $user, beside root's holder"
  holder_as=("${as_user[@]}")
  second_as=()
  expect_refused_beside_holder 63 "as root, beside the holder of user $user"
  holder_as=()
  second_as=()
  umask "$saved_umask"
  userdel "$user" || fail "userdel $user failed"
}

case_lock_name_refused() {
  # A lock's name that cannot be one is a usage error, before anything is sent.
  local file name
  file=$(make_file badname.osv --payload 20000 --seed 57)
  start_sim || return
  for name in "a/b" ".." "with space" "x$(printf '%064d' 0)"; do
    OSVANE_UPDATE_LOCK=$name cli flash --json "$(host_path "$file")"
    expect_rc 2 "OSVANE_UPDATE_LOCK='$name'"
    grep -qxF "osvane-cli: OSVANE_UPDATE_LOCK may hold up to 64 letters, digits, '.', '_' and '-', and not dots alone, not '$name'" "$work/err" ||
      fail "OSVANE_UPDATE_LOCK='$name': stderr: $(cat "$work/err")"
    record_checks out <<'END'
j["outcome"] == "refused" and j["bytesSent"] == 0
END
  done
  sim_control status
  grep -qE '(^| )sessions=0( |$)' "$work/control.out" || fail "a data session was opened: $(cat "$work/control.out")"
  [ ! -s "$work/record" ] || fail "something was sent: $(stat -c %s "$work/record") bytes"
  stop_sim
}

case_lock_unusable() {
  # With no place for the lock at all, the update goes on and says so in one line.
  local file fallback shared
  file=$(make_file unusable.osv --payload 20000 --seed 45)
  shared=/run/lock/osvane-update.$OSVANE_UPDATE_LOCK.lock
  fallback=/tmp/osvane-update-$(id -u).$OSVANE_UPDATE_LOCK.lock
  rm -rf "$fallback" "$shared"
  mkdir "$shared" "$fallback"
  start_sim || return
  XDG_RUNTIME_DIR=$work/no-such-dir cli flash "$file"
  rmdir "$fallback"
  expect_rc 0 "an update without a usable lock"
  [ "$(wc -l <"$work/err")" = 1 ] || fail "expected one line on stderr: $(cat "$work/err")"
  grep -qE "^osvane-cli: the update lock cannot be used \($shared: .*; .*$work/no-such-dir/osvane-update\..*; .*$fallback: .*\); this update goes on, but another one could run at the same time\.$" "$work/err" ||
    fail "stderr: $(cat "$work/err")"
  last_line out | grep -qF "complete: the whole image was sent (20000 bytes)." || fail "last line: $(last_line out)"
  # Where /run/lock cannot serve, a usable runtime directory holds it, and /tmp is left alone.
  mkdir -m 700 "$work/runtime"
  XDG_RUNTIME_DIR=$work/runtime cli flash "$file"
  expect_rc 0 "an update with the lock in the runtime directory"
  [ -f "$work/runtime/osvane-update.$OSVANE_UPDATE_LOCK.lock" ] || fail "no lock file in the runtime directory"
  [ ! -e "$fallback" ] || fail "the lock went to /tmp"
  [ ! -s "$work/err" ] || fail "stderr: $(cat "$work/err")"
  # Where it can, /run/lock holds it, in a file that every user may open, and nothing is said.
  rmdir "$shared"
  rm "$work/runtime/osvane-update.$OSVANE_UPDATE_LOCK.lock"
  local saved_umask
  saved_umask=$(umask)
  umask 077
  XDG_RUNTIME_DIR=$work/runtime cli flash "$file"
  umask "$saved_umask"
  expect_rc 0 "an update with the lock in /run/lock"
  [ "$(stat -c '%F %a %h' "$shared")" = "regular empty file 666 1" ] ||
    fail "the lock file in /run/lock: $(stat -c '%F %a %h' "$shared")"
  [ ! -e "$work/runtime/osvane-update.$OSVANE_UPDATE_LOCK.lock" ] || fail "the lock went to the runtime directory"
  [ ! -s "$work/err" ] || fail "stderr: $(cat "$work/err")"
  stop_sim
}

case_stay_awake() {
  # No login manager answers: the update goes on and says so in exactly one line.
  local file
  file=$(make_file awake.osv --payload 20000 --seed 46)
  start_sim || return
  DBUS_SYSTEM_BUS_ADDRESS=unix:path=$work/no-bus cli flash "$file"
  expect_rc 0 "an update without a login manager"
  [ "$(wc -l <"$work/err.raw")" = 1 ] || fail "expected one line on stderr: $(cat "$work/err.raw")"
  grep -qE '^osvane-cli: the computer may go to sleep during this update: the system bus cannot be reached: .+\.$' "$work/err.raw" ||
    fail "stderr: $(cat "$work/err.raw")"
  last_line out | grep -qF "complete: the whole image was sent (20000 bytes)." || fail "last line: $(last_line out)"
  stop_sim
}

# loaded_by_cli ARGS...: runs osvane-cli with the loader's list of the files it loads in
# $work/loaded (whatever it dlopens too); stdout, stderr and $rc as run gives them.
loaded_by_cli() {
  rm -f "$work"/ld.*
  LD_DEBUG=files LD_DEBUG_OUTPUT=$work/ld cli "$@"
  cat "$work"/ld.* >"$work/loaded" 2>/dev/null
}

case_stay_awake_lean() {
  # Only a flash that asks for the sleep inhibitor where a system bus may answer loads
  # libsystemd: every run that ends before the ask starts as lean as one built without it,
  # and so does a flash on a machine whose system bus socket is not there.
  local file uart lockfile
  file=$(make_file lean.osv --payload 4096 --seed 50)
  uart=$(make_file uart.osv --port 0 --payload 4096)
  lockfile=/run/lock/osvane-update.$OSVANE_UPDATE_LOCK.lock
  start_sim || return
  local expected what
  while IFS='|' read -r expected what; do
    case $what in
      version) loaded_by_cli --version ;;
      inspect) loaded_by_cli inspect "$file" ;;
      probe) loaded_by_cli probe ;;
      no-bus) DBUS_SYSTEM_BUS_ADDRESS=unix:path=$work/no-bus loaded_by_cli flash "$file" ;;
      uart) loaded_by_cli flash "$uart" ;;
      no-receiver) "$devsim_program" detach >/dev/null; loaded_by_cli flash "$file"; "$devsim_program" attach >/dev/null ;;
      locked) rm -f "$work"/ld.*; LD_DEBUG=files LD_DEBUG_OUTPUT=$work/ld flock -n "$lockfile" "$cli_program" flash "$file" \
                >"$work/out" 2>"$work/err"; rc=$?; cat "$work"/ld.* >"$work/loaded" 2>/dev/null ;;
    esac
    expect_rc "$expected" "$what"
    grep -q 'file=' "$work/loaded" || fail "$what: the loader's list is empty"
    ! grep -q 'libsystemd' "$work/loaded" || fail "$what loaded $(grep -m1 libsystemd "$work/loaded")"
  done <<'EOF'
0|version
0|inspect
0|probe
4|uart
5|no-receiver
10|locked
0|no-bus
EOF
  expected_stream "$file" | cmp -s - "$work/record" || fail "the flash's record differs"
  grep -qF 'the system bus cannot be reached: No such file or directory.' "$work/err.raw" ||
    fail "the flash with no bus: $(cat "$work/err.raw")"
  stop_sim
}

case_stay_awake_no_library() {
  # Where libsystemd cannot be loaded the update goes on and says so in one line, as it does
  # where no system bus exists. A private mount hides the library from this one program.
  local file library empty
  file=$(make_file nolib.osv --payload 20000 --seed 51)
  library=$(ldconfig -p | awk '$1 == "libsystemd.so.0" { print $NF; exit }')
  [ -n "$library" ] || { fail "libsystemd.so.0 is not installed, so nothing can be hidden"; return; }
  empty=$work/empty.so
  : >"$empty"
  start_sim || return
  # A bus address that is there, so that only the library can tell whether a bus answers.
  DBUS_SYSTEM_BUS_ADDRESS=unix:path=$empty run unshare --map-root-user --mount sh -c 'mount --bind "$1" "$2" && shift 2 && exec "$@"' sh \
    "$empty" "$library" "$cli_program" flash "$file"
  expect_rc 0 "a flash without libsystemd"
  [ "$(wc -l <"$work/err.raw")" = 1 ] || fail "expected one line on stderr: $(cat "$work/err.raw")"
  grep -qE '^osvane-cli: the computer may go to sleep during this update: the system bus cannot be reached: .*libsystemd\.so\.0.*\.$' "$work/err.raw" ||
    fail "stderr: $(cat "$work/err.raw")"
  expected_stream "$file" | cmp -s - "$work/record" || fail "the record differs"
  stop_sim
}

# A private system bus (its pid in $bus_pid, its address exported) and, with the stand-in
# login manager on it, $manager_pid; false when either is missing.
start_private_bus() {
  command -v dbus-daemon >/dev/null || { fail "dbus-daemon is not installed"; return 1; }
  [ -x "$bin/fake_login_manager" ] || { fail "no $bin/fake_login_manager (built with libsystemd)"; return 1; }
  cat >"$work/bus.conf" <<END
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <listen>unix:path=$work/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
    <allow own="*"/>
  </policy>
</busconfig>
END
  dbus-daemon --config-file="$work/bus.conf" --nofork --nopidfile >"$work/bus.out" 2>&1 &
  bus_pid=$!
  local waited=0
  until [ -S "$work/bus" ] || [ "$waited" -gt 300 ]; do sleep 0.1; waited=$((waited + 1)); done
  export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$work/bus
  "$bin/fake_login_manager" "$work/manager.log" >"$work/manager.out" 2>&1 &
  manager_pid=$!
  wait_for_line manager.log "ready" 30
}

stop_private_bus() {
  unset DBUS_SYSTEM_BUS_ADDRESS
  kill -CONT "$manager_pid" "$bus_pid" 2>/dev/null
  kill "$manager_pid" "$bus_pid" 2>/dev/null
  wait "$manager_pid" "$bus_pid" 2>/dev/null
}

case_stay_awake_granted() {
  # A login manager that answers (a stand-in on a private bus): the inhibitor is taken for the
  # transfer and let go at its end; nothing is said.
  local file bus_pid manager_pid
  file=$(make_file awake.osv --payload $((512 * 1024)) --seed 47)
  start_private_bus || return
  start_sim --rate 150000 || { stop_private_bus; return; }
  LD_DEBUG=files LD_DEBUG_OUTPUT=$work/ld "$cli_program" flash "$file" >"$work/out" 2>"$work/err" &
  local pid=$!
  wait_for_line manager.log "inhibit what=sleep who=Osvane mode=block why=A firmware update is being written to the GPS receiver." 30
  # Loaded for the ask, not before.
  grep -q 'file=libsystemd.so.0 .*dynamically loaded' "$work"/ld.* || fail "the flash did not load libsystemd itself"
  wait_for_line out "progress " 30
  expect_not_in manager.log "released"
  wait "$pid"
  rc=$?
  expect_rc 0 "an update with a login manager"
  wait_for_line manager.log "released" 10
  [ "$(grep -c '^inhibit ' "$work/manager.log")" = 1 ] || fail "inhibitors: $(cat "$work/manager.log")"
  [ ! -s "$work/err" ] || fail "stderr: $(cat "$work/err")"
  stop_private_bus
  stop_sim
}

# The fastest of three flashes of FILE, whole program, in ms, into $took; WHAT names them.
time_flash() {  # time_flash FILE WHAT
  local each started ms
  took=""
  for each in 1 2 3; do
    started=$(date +%s%N)
    run timeout 20 "$cli_program" flash "$1"
    ms=$((($(date +%s%N) - started) / 1000000))
    expect_rc 0 "$2"
    [ "$rc" = 0 ] || return
    if [ -z "$took" ] || [ "$ms" -lt "$took" ]; then took=$ms; fi
  done
}

case_stay_awake_wedged() {
  # A system bus that takes the connection and never answers, a stopped bus daemon and a
  # stopped login manager each hold an update up by less than 300 ms, say so in one line, and
  # let Ctrl+C act at once.
  local file slow baseline bus_pid manager_pid silent_pid
  file=$(make_file tiny.osv --payload 4096 --seed 48)
  start_sim || return
  DBUS_SYSTEM_BUS_ADDRESS=unix:path=$work/no-bus time_flash "$file" "no system bus"
  baseline=$took
  python3 -c '
import socket, sys
server = socket.socket(socket.AF_UNIX)
server.bind(sys.argv[1])
server.listen(16)
held = []
while True:
    connection, _ = server.accept()
    held.append(connection)
    with open(sys.argv[2], "a") as log:
        log.write("accepted\n")
' "$work/silent" "$work/silent.log" &
  silent_pid=$!
  local waited=0
  until [ -S "$work/silent" ] || [ "$waited" -gt 300 ]; do sleep 0.1; waited=$((waited + 1)); done
  start_private_bus || { kill "$silent_pid"; return; }
  local wedge
  for wedge in silent-socket stopped-bus stopped-manager; do
    case $wedge in
      silent-socket) DBUS_SYSTEM_BUS_ADDRESS=unix:path=$work/silent time_flash "$file" "$wedge" ;;
      stopped-bus) kill -STOP "$bus_pid"; time_flash "$file" "$wedge"; kill -CONT "$bus_pid" ;;
      stopped-manager) kill -STOP "$manager_pid"; time_flash "$file" "$wedge"; kill -CONT "$manager_pid" ;;
    esac
    [ -n "$took" ] || continue
    echo "$wedge: $took ms, against $baseline ms without a bus (fastest of 3)"
    [ $((took - baseline)) -lt 300 ] || fail "$wedge held the update up by $((took - baseline)) ms"
    [ "$(wc -l <"$work/err.raw")" = 1 ] || fail "$wedge: expected one line on stderr: $(cat "$work/err.raw")"
    grep -qE '^osvane-cli: the computer may go to sleep during this update: the (system bus|login manager) did not answer within 250 ms\.$' "$work/err.raw" ||
      fail "$wedge: stderr: $(cat "$work/err.raw")"
    expected_stream "$file" | cmp -s - "$work/record" || fail "$wedge: the record differs"
  done
  stop_private_bus
  stop_sim

  # Ctrl+C while the silent bus is being asked.
  slow=$(make_file slow.osv --payload $((1024 * 1024)) --seed 49)
  start_sim --rate 150000 || { kill "$silent_pid"; return; }
  : >"$work/silent.log"
  DBUS_SYSTEM_BUS_ADDRESS=unix:path=$work/silent "$cli_program" flash "$slow" >"$work/out" 2>"$work/err" &
  local pid=$! stopped ended
  wait_for_line silent.log accepted 30
  stopped=$(date +%s%N)
  kill -INT "$pid"
  while kill -0 "$pid" 2>/dev/null && [ $((($(date +%s%N) - stopped) / 1000000)) -lt 20000 ]; do
    sleep 0.01
  done
  ended=$((($(date +%s%N) - stopped) / 1000000))
  echo "Ctrl+C while the silent bus was asked: the program ended $ended ms later"
  kill -KILL "$pid" 2>/dev/null
  wait "$pid"
  rc=$?
  expect_rc 8 "Ctrl+C while the bus is asked"
  [ "$ended" -lt 500 ] || fail "Ctrl+C acted after $ended ms"
  last_line out | grep -qE '^stopped on request: 0 of 1048576 payload bytes were sent before the stop\. \[1032\]$' ||
    fail "last line: $(last_line out)"
  kill "$silent_pid"
  wait "$silent_pid" 2>/dev/null
  stop_sim
}

# --- the production bench: flash --repeat ---------------------------------------------

# wait_for_count FILE REGEX N SECONDS: until $work/FILE has N lines matching REGEX, or fail.
wait_for_count() {
  local deadline=$((SECONDS + $4)) count
  while :; do
    count=$(tr -d '\r' <"$work/$1" 2>/dev/null | grep -c -- "$2")
    [ "${count:-0}" -ge "$3" ] && return 0
    if ! kill -0 "$repeat_pid" 2>/dev/null; then
      fail "the bench ended before $3 lines '$2' in $1: $(tr -d '\r' <"$work/$1" | tail -n 5)"
      return 1
    fi
    if [ "$SECONDS" -ge "$deadline" ]; then
      fail "no $3 lines '$2' in $1 within $4 s: $(tr -d '\r' <"$work/$1" | tail -n 5)"
      return 1
    fi
    sleep 0.05
  done
}

# start_repeat ARGS...: `osvane-cli flash --repeat ARGS` in the background; sets repeat_pid.
repeat_pid=""
start_repeat() {
  "${wine_run[@]}" "$cli_program" flash --repeat "$@" >"$work/out.raw" 2>"$work/err.raw" &
  repeat_pid=$!
}

# end_repeat [SIGNAL]: sends SIGNAL (none: waits for the bench to end by itself), then waits at
# most 60 s; $rc, $work/out and $work/err as `run` leaves them.
end_repeat() {
  [ -z "${1:-}" ] || kill "-$1" "$repeat_pid" 2>/dev/null || fail "the bench had ended before SIG$1"
  local deadline=$((SECONDS + 60))
  while kill -0 "$repeat_pid" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do
    sleep 0.05
  done
  if kill -0 "$repeat_pid" 2>/dev/null; then
    fail "the bench did not end within 60 s"
    kill -KILL "$repeat_pid"
  fi
  wait "$repeat_pid"
  rc=$?
  repeat_pid=""
  tr -d '\r' <"$work/out.raw" >"$work/out"
  tr -d '\r' <"$work/err.raw" | grep -av 'Read access denied for device' >"$work/err"
}

# The status lines in order, as words: "absent present ...".
status_sequence() {
  grep -o '^\(absent\|present\): ' "$work/out" | cut -d: -f1 | tr '\n' ' '
}

# log_checks LOG COUNT: the log has COUNT lines, each one JSON object; each line of stdin is
# "N EXPRESSION", an expression over `j`, the object on line N (0 for every line).
log_checks() {
  local failed
  failed=$(python3 -c '
import json, sys
lines = open(sys.argv[1], encoding="utf-8").read().splitlines()
if len(lines) != int(sys.argv[2]):
    print("%d lines, expected %s" % (len(lines), sys.argv[2]))
records = []
for n, line in enumerate(lines, 1):
    try:
        records.append(json.loads(line))
    except ValueError as error:
        print("line %d not JSON: %s" % (n, error))
        sys.exit()
for check in sys.stdin.read().splitlines():
    if not check.strip():
        continue
    n, expression = check.split(" ", 1)
    for at, j in enumerate(records, 1):
        if int(n) in (0, at) and eval(expression) is not True:
            print("line %d: %s" % (at, expression))
' "$1" "$2")
  [ -z "$failed" ] || fail "log checks failed: $failed; log: $(head -c 1500 "$1")"
}

# A receiver cut short: plugged in, unplugged once SESSION_BYTES have arrived.
unplug_mid_transfer() {  # unplug_mid_transfer SESSION_BYTES
  local deadline=$((SECONDS + 30)) bytes=0
  until sim_control status && grep -q 'open=1' "$work/control.out" &&
    bytes=$(sed -n 's/.* bytes=\([0-9]*\).*/\1/p' "$work/control.out") && [ "${bytes:-0}" -ge "$1" ]; do
    if [ "$SECONDS" -ge "$deadline" ]; then
      fail "the transfer did not reach $1 bytes (status: $(cat "$work/control.out"))"
      return 1
    fi
    sleep 0.02
  done
  sim_control detach || fail "detach: $(cat "$work/control.out")"
}

case_repeat() {
  # Three receivers plugged in and out in turn, the second unplugged mid-transfer, then Ctrl+C
  # while the bench waits for the fourth: the cut-short one does not stop the bench, and
  # decides its exit code.
  local payload=600000 file log=$work/bench.log sha
  file=$(make_file bench.osv --payload "$payload" --seed 31)
  sha=$(file_sha "$file")
  start_sim --detached --rate 300000 || return
  start_repeat --log "$(host_path "$log")" "$(host_path "$file")"
  wait_for_count out.raw '^absent: ' 1 30 || { end_repeat KILL; return; }
  # 1: complete.
  sim_control attach
  wait_for_count out.raw '^next: ' 1 60 || { end_repeat KILL; return; }
  sim_control detach
  wait_for_count out.raw '^absent: ' 2 30 || { end_repeat KILL; return; }
  # 2: unplugged once a sixth of the image has arrived.
  sim_control attach
  unplug_mid_transfer 100000
  wait_for_count out.raw '^cut short: ' 1 60 || { end_repeat KILL; return; }
  wait_for_count out.raw '^absent: ' 3 30 || { end_repeat KILL; return; }
  # 3: complete.
  sim_control attach
  wait_for_count out.raw '^next: ' 3 60 || { end_repeat KILL; return; }
  wait_idle
  expected_stream "$file" | cmp -s - "$work/record" || fail "the third receiver's record differs"
  sim_control detach
  wait_for_count out.raw '^absent: ' 4 30 || { end_repeat KILL; return; }
  end_repeat INT
  expect_rc 8 "Ctrl+C between receivers after one was cut short"
  [ "$(status_sequence)" = "absent present absent present absent present absent " ] ||
    fail "status lines: $(status_sequence)"
  [ "$(grep -c '^complete: the whole image was sent (600000 bytes)\. \[1030\]' "$work/out")" = 2 ] ||
    fail "complete lines: $(grep '^complete' "$work/out")"
  grep -qE '^cut short: [0-9]+ of 600000 payload bytes were sent\. \[1032\] ' "$work/out" ||
    fail "no cut-short line: $(cat "$work/out")"
  last_line out | grep -qE '^summary: 3 receivers flashed, 2 complete, 1 cut short, in [0-9.:]+( s)?; ended on request\.$' ||
    fail "summary: $(last_line out)"
  expect_not_in err "stopped on request"
  log_checks "$log" 3 <<END
0 j["file"].endswith("bench.osv") and j["fileSha256"] == "$sha" and j["payloadBytes"] == $payload
1 j["outcome"] == "complete" and j["key"] == "1030" and j["bytesSent"] == $payload
2 j["outcome"] == "cut-short" and j["key"] == "1032" and 100000 - 20 - 4096 <= j["bytesSent"] < $payload
3 j["outcome"] == "complete" and j["bytesSent"] == $payload and j["seconds"] > 1
END
  stop_sim
}

case_repeat_stops() {
  # Ctrl+C during a transfer stops it as a single flash does, and ends the bench with the
  # summary; Ctrl+C before any receiver ends it with success and logs nothing. With --json, one
  # object per receiver and the summary's object last.
  local file log=$work/stops.log
  file=$(make_file stop.osv --payload $((1024 * 1024)) --seed 32)
  start_sim --rate 150000 || return
  start_repeat --json --log "$(host_path "$log")" "$(host_path "$file")"
  wait_for_count out.raw '^progress ' 1 30 || { end_repeat KILL; return; }
  end_repeat INT
  expect_rc 8 "Ctrl+C during a transfer"
  grep -qE '^stopped on request: [0-9]+ of 1048576 payload bytes were sent before the stop\. \[1032\]$' "$work/out" ||
    fail "no stop line: $(cat "$work/out")"
  expect_in out "summary: 1 receiver flashed, 0 complete, 1 cut short, in "
  expect_in out "; ended on request during a transfer."
  record_checks out <<'END'
j["summary"] == "repeat" and j["flashed"] == 1 and j["complete"] == 0 and j["cutShort"] == 1
j["end"] == "stopped-in-transfer" and j["exitCode"] == 8 and j["seconds"] > 0
END
  grep '^{' "$work/out" | head -n 1 >"$work/first.json"
  record_checks first.json <<'END'
j["outcome"] == "stopped" and 0 < j["bytesSent"] < 1048576
END
  log_checks "$log" 1 <<'END'
1 j["outcome"] == "stopped" and j["key"] == "1032"
END
  wait_idle
  sim_control detach || fail "detach: $(cat "$work/control.out")"
  start_repeat --log "$(host_path "$log")" "$(host_path "$file")"
  wait_for_count out.raw '^absent: ' 1 30 || { end_repeat KILL; return; }
  end_repeat INT
  expect_rc 0 "Ctrl+C before the first receiver"
  last_line out | grep -qE '^summary: 0 receivers flashed, 0 complete, 0 cut short, in [0-9.]+ s; ended on request\.$' ||
    fail "summary: $(last_line out)"
  [ "$(wc -l <"$log")" = 1 ] || fail "a wait was logged: $(cat "$log")"
  stop_sim
}

case_repeat_refusals() {
  # A file that every receiver would refuse ends the bench at once, before any wait for a
  # receiver (there is none), with that refusal's code; so does the --wait limit when no
  # receiver came (exit 5).
  local good bad log=$work/refusals.log
  good=$(make_file good.osv --payload 5000 --seed 33)
  bad=$(make_file uart.osv --port 0 --payload 5000 --seed 34)
  start_sim --detached || return
  cli_within 30 flash --repeat --log "$(host_path "$log")" "$(host_path "$bad")"
  expect_rc 4 "a UART file"
  expect_in err "[1022] "
  expect_not_in out "absent:"
  expect_in out "; ended: the update file was refused, as it would be for every receiver (exit code 4)."
  cli_within 30 flash --repeat --json --log "$(host_path "$log")" "$(host_path "$work/missing.osv")"
  expect_rc 3 "a missing file"
  expect_in err "[1020] "
  expect_not_in out "absent:"
  record_checks out <<'END'
j["summary"] == "repeat" and j["flashed"] == 0 and j["end"] == "file-refused" and j["exitCode"] == 3
END
  grep '^{' "$work/out" | head -n 1 >"$work/first.json"
  record_checks first.json <<'END'
j["outcome"] == "refused" and j["key"] == "1020" and j["fileSha256"] is None
END
  cli_within 30 flash --repeat --log "$(host_path "$log")" --expect-sha256 "$(printf '0%.0s' $(seq 64))" \
    "$(host_path "$good")"
  expect_rc 4 "a file with another checksum"
  expect_in err "[1036] "
  expect_not_in out "absent:"
  log_checks "$log" 3 <<'END'
0 j["outcome"] == "refused"
1 j["key"] == "1022"
2 j["key"] == "1020"
3 j["key"] == "1036"
END
  local started=$SECONDS
  cli_within 30 flash --repeat --wait 1 "$(host_path "$good")"
  expect_rc 5 "no receiver within the --wait limit"
  [ $((SECONDS - started)) -le 15 ] || fail "the wait took $((SECONDS - started)) s"
  expect_in out "absent: [1025] "
  last_line out | grep -qF "; ended: no receiver came within 1.0 s." || fail "summary: $(last_line out)"
  # No device library: no receiver could ever be flashed.
  sim_control attach
  copy_program "$work/app" lang.ini
  run_copy "$work/app" flash --repeat "$(host_path "$good")"
  expect_rc 6 "no device library"
  last_line out | grep -qF "; ended by a failure that every receiver would meet (exit code 6)." ||
    fail "summary: $(last_line out)"
  stop_sim
  # A receiver that opens no data channel is that receiver's failure: the bench goes on.
  start_sim --no-channel || return
  start_repeat --log "$(host_path "$log")" "$(host_path "$good")"
  wait_for_count out.raw '^next: ' 1 30 || { end_repeat KILL; return; }
  end_repeat INT
  expect_rc 8 "a receiver without a data channel, then Ctrl+C"
  expect_in err "[1034] "
  last_line out | grep -qE '^summary: 1 receiver flashed, 0 complete, 1 cut short, in [0-9.]+ s; ended on request\.$' ||
    fail "summary: $(last_line out)"
  log_checks "$log" 4 <<'END'
4 j["outcome"] == "refused" and j["key"] == "1034"
END
  stop_sim
}

case_repeat_file_changes() {
  # Each receiver's run reads the file again: one replaced between two receivers is sent as it
  # now is, and one that every receiver would refuse ends the bench with that refusal.
  local file=$work/line.osv log=$work/line.log first second
  first=$(make_file first.osv --payload 30000 --seed 37)
  second=$(make_file second.osv --payload 40000 --seed 38)
  make_file uart.osv --port 0 --payload 5000 --seed 39 >/dev/null
  cp "$first" "$file"
  start_sim --detached || return
  start_repeat --log "$(host_path "$log")" "$(host_path "$file")"
  wait_for_count out.raw '^absent: ' 1 30 || { end_repeat KILL; return; }
  sim_control attach
  wait_for_count out.raw '^next: ' 1 60 || { end_repeat KILL; return; }
  wait_idle
  expected_stream "$first" | cmp -s - "$work/record" || fail "the first receiver did not get the first file"
  cp "$second" "$file"
  sim_control detach
  wait_for_count out.raw '^absent: ' 2 30 || { end_repeat KILL; return; }
  sim_control attach
  wait_for_count out.raw '^next: ' 2 60 || { end_repeat KILL; return; }
  wait_idle
  expected_stream "$second" | cmp -s - "$work/record" || fail "the second receiver did not get the second file"
  sim_control detach
  wait_for_count out.raw '^absent: ' 3 30 || { end_repeat KILL; return; }
  cp "$work/uart.osv" "$file"
  sim_control attach
  end_repeat
  expect_rc 4 "the file replaced by one for UART"
  expect_in err "[1022] "
  last_line out | grep -qE '^summary: 2 receivers flashed, 2 complete, 0 cut short, in [0-9.]+ s; ended: the update file was refused, as it would be for every receiver \(exit code 4\)\.$' ||
    fail "summary: $(last_line out)"
  log_checks "$log" 3 <<END
1 j["outcome"] == "complete" and j["fileSha256"] == "$(file_sha "$first")" and j["bytesSent"] == 30000
2 j["outcome"] == "complete" and j["fileSha256"] == "$(file_sha "$second")" and j["bytesSent"] == 40000
3 j["outcome"] == "refused" and j["key"] == "1022" and j["fileSha256"] == "$(file_sha "$work/uart.osv")"
END
  stop_sim
}

case_repeat_twenty() {
  # Twenty receivers plugged in and out, each flashed whole at USB full speed; the log is
  # checked line by line.
  local payload=100000 file log=$work/twenty.log sha n
  file=$(make_file twenty.osv --payload "$payload" --seed 35)
  sha=$(file_sha "$file")
  start_sim --detached --rate full || return
  local started_ns
  started_ns=$(now_ns)
  start_repeat --log "$(host_path "$log")" "$(host_path "$file")"
  wait_for_count out.raw '^absent: ' 1 30 || { end_repeat KILL; return; }
  for n in $(seq 20); do
    sim_control attach
    wait_for_count out.raw '^next: ' "$n" 60 || { end_repeat KILL; return; }
    sim_control detach
    wait_for_count out.raw '^absent: ' $((n + 1)) 30 || { end_repeat KILL; return; }
  done
  end_repeat INT
  local total_ms=$((($(now_ns) - started_ns) / 1000000))
  expect_rc 0 "twenty complete receivers"
  [ "$(grep -c "^complete: the whole image was sent ($payload bytes)\. \[1030\]" "$work/out")" = 20 ] ||
    fail "complete lines: $(grep -c '^complete' "$work/out")"
  last_line out | grep -qE '^summary: 20 receivers flashed, 20 complete, 0 cut short, in [0-9.:]+( s)?; ended on request\.$' ||
    fail "summary: $(last_line out)"
  sim_control status
  grep -q 'sessions=20 ' "$work/control.out" || fail "simulator: $(cat "$work/control.out")"
  expected_stream "$file" | cmp -s - "$work/record" || fail "the last receiver's record differs"
  log_checks "$log" 20 <<END
0 j["outcome"] == "complete" and j["key"] == "1030" and j["bytesSent"] == $payload
0 j["fileSha256"] == "$sha" and j["payloadBytes"] == $payload and j["seconds"] >= 0
END
  python3 -c '
import json, statistics, sys
seconds = [json.loads(line)["seconds"] for line in open(sys.argv[1])]
print("     20 receivers in %.1f s of the script: per flash median %.3f s, longest %.3f s" %
      (int(sys.argv[2]) / 1000, statistics.median(seconds), max(seconds)))
' "$log" "$total_ms"
  stop_sim
}

# run_terminal COLUMNS ARGS...: osvane-cli on a terminal of COLUMNS columns (a pseudo-terminal
# from script(1)); what it showed, line ends made Unix, in $work/tty.
run_terminal() {
  local columns=$1
  shift
  local command
  command="stty cols $columns rows 24; exec $(printf '%q ' "$cli_program" "$@")"
  LC_ALL=C.UTF-8 timeout -k 5 60 script -qec "$command" /dev/null </dev/null >"$work/tty.raw"
  rc=$?
  tr -d '\r' <"$work/tty.raw" >"$work/tty"
}

case_terminal() {
  # On a terminal: long messages wrap at word boundaries, by display columns for wide
  # characters, and the finished bar says what was sent in how long. A pipe gets the lines
  # whole (every other case).
  local file
  file=$(make_file tty.osv --payload 300000 --seed 36)
  start_sim --detached || return
  run_terminal 40 probe
  expect_rc 5 "probe on a terminal"
  python3 - "$work/tty" >"$work/tty.check" <<'PY'
import sys
lines = open(sys.argv[1], encoding="utf-8").read().splitlines()
want = "absent: [1025] No GPS receiver found. Plug it in with its USB cable."
if " ".join(lines) != want:
    print("joined lines: %r" % lines)
if len(lines) < 2 or any(len(line) > 39 for line in lines):
    print("not wrapped to 39 columns: %r" % lines)
PY
  [ ! -s "$work/tty.check" ] || fail "probe: $(cat "$work/tty.check")"
  # Japanese, two columns a character, wrapped by columns.
  copy_program "$work/ja" "$library"
  cp "$top/lang/ja.ini" "$work/ja/lang.ini"
  local saved=$cli_program
  cli_program=$work/ja/osvane-cli
  run_terminal 30 probe
  cli_program=$saved
  python3 - "$work/tty" >"$work/tty.check" <<'PY'
import sys, unicodedata
def columns(text):
    return sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in text)
lines = open(sys.argv[1], encoding="utf-8").read().splitlines()
if len(lines) < 2 or any(columns(line) > 29 for line in lines):
    print("not wrapped to 29 columns: %r" % lines)
PY
  [ ! -s "$work/tty.check" ] || fail "Japanese probe: $(cat "$work/tty.check")"
  sim_control attach
  run_terminal 100 flash "$file"
  expect_rc 0 "flash on a terminal"
  # The bar's last drawing, on the line the final line follows.
  grep -qE '\] 100%  300000 / 300000 bytes  293\.0 KiB in [0-9]+\.[0-9] s *$' "$work/tty" ||
    fail "no finished bar: $(tail -c 600 "$work/tty" | tr '\r' '|')"
  stop_sim
}

run_case() {
  case_name=$1
  local function=case_${1//-/_}
  if ! declare -F "$function" >/dev/null; then
    echo "unknown case: $1" >&2
    failures=$((failures + 1))
    return
  fi
  work=$(mktemp -d "${TMPDIR:-/tmp}/osvane-e2e-$1.XXXXXX")
  # Cases run side by side, each as the one update of its own lock.
  export OSVANE_UPDATE_LOCK="e2e-$$-$1"
  local before=$failures
  local started=$SECONDS
  "$function"
  stop_sim
  rm -f "/run/lock/osvane-update.$OSVANE_UPDATE_LOCK.lock"
  if [ "$failures" = "$before" ]; then
    echo "ok   $1 ($((SECONDS - started)) s)"
    rm -rf "$work"
  else
    echo "FAIL $1 (files kept in $work)"
  fi
}

# interrupt runs the program directly; SIGTERM and SIGHUP end a Wine process at once, with no
# console event for the program to see. replaced-while-read relays the simulator's Unix socket.
native_only=" interrupt replaced-while-read stop-signals record-stopped terminal lock-runtime-dir lock-two-users lock-unusable stay-awake stay-awake-lean stay-awake-no-library stay-awake-granted stay-awake-wedged "
all_cases=(complete quiet unplug interrupt closed-output unread-output absent invalid-pipe no-simulator
  library-missing library-incomplete catalog refusals arguments inspect closed-streams
  simulator-closed-output inspect-long-rows wide-names not-regular refusal-causes shared-reading
  replaced-while-read catalog-fifo stop-stalled stop-signals unplug-near-end trace
  unicode-catalog unicode-folder flash-json flash-log log-torn log-is-update-file expect-sha256
  misspelled wait wait-file-changes size-first record-stopped repeat repeat-stops
  repeat-refusals repeat-file-changes repeat-twenty terminal one-update-at-a-time holder-killed
  lock-runtime-dir lock-two-users lock-name-refused lock-unusable stay-awake stay-awake-lean
  stay-awake-no-library stay-awake-granted stay-awake-wedged)

mode_cases() {
  local each
  for each in "${all_cases[@]}"; do
    if [ "$mode" = wine ] && [[ $native_only == *" $each "* ]]; then
      continue
    fi
    echo "$each"
  done
}
if [ -z "$bin" ]; then
  mode_cases
  exit 0
fi

trap 'stop_sim' EXIT
[ $# -gt 0 ] || set -- all
for name in "$@"; do
  if [ "$name" = all ]; then
    for each in $(mode_cases); do
      run_case "$each"
    done
  else
    run_case "$name"
  fi
done
[ "$failures" = 0 ]
