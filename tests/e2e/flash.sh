# End-to-end cases, sourced by e2e.sh. A flash and how it ends: complete, quiet, unplugged,
# interrupted, its output closed or unread, no receiver or simulator, the device library missing or
# incomplete, standard streams closed at start, on a terminal.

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
  last_line out | grep -qE "$(complete_line $payload)" ||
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
  grep -qE "$(complete_line 5000)" "$work/out" || fail "no complete line: $(cat "$work/out")"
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
  # The device took the writes that fitted whole in 100000 bytes, and the count on the last
  # line is exactly their payload.
  local recorded line sent held
  held=$(taken_before 100000 $((1024 * 1024)))
  recorded=$(stat -c %s "$work/record")
  [ "$recorded" = "$held" ] || fail "recorded $recorded bytes, not $held"
  cmp -s <(expected_stream "$file" | head -c "$recorded") "$work/record" ||
    fail "the recorded bytes are not the start of the stream"
  line=$(last_line out)
  sent=$(printf '%s\n' "$line" | sed -n 's/^cut short: \([0-9]*\) of 1048576 bytes in .*\. \[1032\] .*/\1/p')
  [ "${sent:-x}" = $((recorded - 20)) ] || fail "sent ${sent:-none} bytes, recorded $recorded: $line"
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
  last_line out | grep -qE '^stopped on request: [0-9]+ of 1048576 bytes in .*\. \[1104\] Replug the receiver and update again before using it\.$' ||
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
    # A terminal shows the end in colour: green when complete.
    [ "$kind" != tty ] || grep -q $'^\e\\[32mcomplete: ' "$work/held.txt" ||
      fail "a held tty: the final line is not green: $(tail -c 600 "$work/held.txt" | cat -v)"
    sed $'s/\e\\[[0-9;]*m//g' "$work/held.txt" | grep -qE "$(complete_line $payload)" ||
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
  expect_in out "[1025] "
  # Attached again, the same simulator takes the file.
  sim_control attach || fail "attach: $(cat "$work/control.out")"
  cli probe
  expect_rc 0 "probe, attached"
  expect_in out "[1024] "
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
      last_line out | grep -qE "$(complete_line $payload)" ||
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
want = "[1025] No GPS receiver found. Plug it in with its USB cable."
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

case_size_limit() {
  # A file size limit (ulimit -f) that standard output or the log is past: the write fails
  # and the transfer goes on to the end, the receiver gets every byte; the run ends 0 when it
  # asked for no record, 11 when the record was not written.
  local file payload=300000 args
  file=$(make_file limit.osv --payload $payload --seed 34)
  head -c 4096 /dev/zero | tr '\0' 'o' >"$work/limit.log"
  start_sim || return
  for args in "" "--json" "--log $work/limit.log"; do
    head -c 4096 /dev/zero | tr '\0' 'o' >"$work/out.limit"
    # shellcheck disable=SC2086
    (
      ulimit -f 2
      exec "$cli_program" flash $args "$file"
    ) >>"$work/out.limit" 2>"$work/err"
    rc=$?
    expect_rc "$([ -z "$args" ] && echo 0 || echo 11)" "flash $args under a file size limit"
    [ "$(stat -c %s "$work/out.limit")" = 4096 ] || fail "flash $args: standard output grew past the limit"
    wait_idle
    expected_stream "$file" | cmp -s - "$work/record" ||
      fail "flash $args: the receiver got $(stat -c %s "$work/record") of $((20 + payload)) bytes"
  done
  expect_in err "osvane-cli: the record could not be appended to the log file ($work/limit.log: it would pass the file size limit)"
  [ "$(stat -c %s "$work/limit.log")" = 4096 ] || fail "the log kept part of a record"
  stop_sim
}

case_early_stop() {
  # A stop in the first moments of a flash, from before its main begins (held back by a signal
  # mask that the program is started with) to the device library's load: every run ends as
  # stopped, exit code 8, with its record.
  local file log=$work/early.log
  file=$(make_file early.osv --payload 400000 --seed 35)
  start_sim --rate 200000 || return
  python3 - "$cli_program" "$file" "$log" >"$work/early.out" 2>&1 <<'PY'
import os, signal, subprocess, sys
program, update, log = sys.argv[1:4]
stops = [signal.SIGINT, signal.SIGTERM, signal.SIGHUP]

def holding_stops():
    signal.pthread_sigmask(signal.SIG_BLOCK, stops)

def reached(pid, moment):
    # Whether the program has got as far as `moment`, seen from /proc.
    try:
        if moment == "log open":
            return any(os.readlink("/proc/%d/fd/%s" % (pid, fd)) == log
                       for fd in os.listdir("/proc/%d/fd" % pid))
        if moment == "library loaded":
            return "NorvekUSB" in open("/proc/%d/maps" % pid).read()
    except OSError:
        return True  # it has ended already
    return True

moments = ["exec", "log open", "library loaded"]
for run in range(30):
    moment, stop = moments[run % 3], stops[run % 3]
    child = subprocess.Popen([program, "flash", "--quiet", "--log", log, update],
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                             preexec_fn=holding_stops)
    while child.poll() is None and not reached(child.pid, moment):
        pass
    if child.poll() is None:
        child.send_signal(stop)
    err = child.communicate()[1].decode(errors="replace")
    if child.returncode != 8:
        print("run %d, %s at %s: exit %s, stderr %r" % (run, stop.name, moment, child.returncode, err))
PY
  [ ! -s "$work/early.out" ] || fail "$(head -c 2000 "$work/early.out")"
  log_checks "$log" 30 <<'END'
0 j["outcome"] == "stopped" and j["exitCode"] == 8 and j["bytesSent"] < 400000
END
  stop_sim
}
