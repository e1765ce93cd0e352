# End-to-end cases, sourced by e2e.sh. Stopping on request: signals, a stalled receiver, an unplug
# near the end.

# stop_on_signal SIGNAL COUNT [NOTICE_MS]: a flash to a receiver that stalls after 100000
# bytes, stopped by COUNT signals once it waits for the receiver (and, with NOTICE_MS, once it
# has said after that long that the receiver takes nothing). The last line must come within
# 0.5 s of the first signal, with exit code 8; the times are printed.
stop_on_signal() {
  local signal=$1 count=$2 notice_ms=${3:-}
  local file
  file=$(make_file stall.osv --payload $((4 * 1024 * 1024)) --seed 17)
  start_sim --stall-after 100000 || return
  OSVANE_TEST_STALL_NOTICE_MS=$notice_ms \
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
  local notice
  notice="note: [1110] The receiver has taken nothing for $(awk "BEGIN { print ${notice_ms:-10000} / 1000 }") s; the update waits for it. Ctrl+C stops the update."
  if [ -n "$notice_ms" ]; then
    wait_for_line err.raw "$notice" 30 || { kill -KILL "$pid"; stop_sim; return; }
  fi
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
  # Said once for the stall; not at all before 10 s have passed without the setting.
  if [ -n "$notice_ms" ]; then
    [ "$(grep -cxF -- "$notice" "$work/err")" = 1 ] || fail "the stall's notices: $(cat "$work/err")"
  else
    expect_not_in err "[1110]"
  fi
  last_line out | grep -qE '^stopped on request: [0-9]+ of 4194304 bytes in .*\. \[1104\] Replug the receiver and update again before using it\.$' ||
    fail "last line: $(last_line out)"
  if [ -z "$line_at" ]; then
    fail "no last line after SIG$signal"
    stop_sim
    return
  fi
  local stop_ms=$(((line_at - sent_at) / 1000000)) exit_ms=$(((exit_at - sent_at) / 1000000))
  echo "     $count x SIG$signal: last line after $stop_ms ms, process ended after $exit_ms ms"
  [ "$stop_ms" -lt 500 ] || fail "the stop took $stop_ms ms (SIG$signal)"
  # The receiver holds the start of the stream, exactly the writes it took whole before it
  # stalled (its session stays open while it stalls).
  local held
  held=$(taken_before 100000 $((4 * 1024 * 1024)))
  cmp -s <(expected_stream "$file" | head -c "$held") "$work/record" ||
    fail "the record is not the first $held bytes of the stream ($(stat -c %s "$work/record") bytes)"
  stop_sim
}

case_stop_stalled() {
  # Ctrl+C, once or again and again, ends a transfer that waits for a stalled receiver; under
  # Wine the signal reaches the program as a console Ctrl+C event.
  stop_on_signal INT 1
  stop_on_signal INT 3
}

case_stall_notice() {
  # A receiver that takes nothing: the command line says so (once) and that Ctrl+C stops the
  # update; Ctrl+C then ends it as ever. The notice comes after 0.3 s here, not 10 s.
  stop_on_signal INT 1 300
}

case_stop_signals() {
  # SIGTERM and SIGHUP stop the transfer as Ctrl+C does, instead of ending the program mutely.
  stop_on_signal TERM 1
  stop_on_signal HUP 2
}

# What the tool counts as sent after an unplug, against what the device recorded: exactly the
# same, and "complete" exactly when the receiver has every byte.
# unplug_flash FILE PAYLOAD AT: one flash with --json against a receiver that vanishes after
# AT bytes of the stream; sets $sent (bytesSent), $recorded (the payload bytes in the record)
# and $complete (1 when the outcome is complete).
unplug_flash() {
  local file=$1 payload=$2 at=$3 stream expected outcome
  cli flash --quiet --json "$(host_path "$file")"
  wait_idle
  stream=$(stat -c %s "$work/record")
  recorded=$((stream < 20 ? 0 : stream - 20))
  expected=$(taken_before "$at" "$payload")
  [ "$stream" = "$expected" ] ||
    fail "unplug at $at: the receiver holds $stream stream bytes, not the $expected of the whole writes before it"
  cmp -s <(expected_stream "$file" | head -c "$stream") "$work/record" ||
    fail "unplug at $at: the $stream recorded bytes are not the start of the stream"
  read -r outcome sent < <(tr -d '\r' <"$work/out" | tail -n 1 |
    python3 -c 'import json, sys; j = json.load(sys.stdin); print(j["outcome"], j["bytesSent"])' 2>/dev/null)
  complete=0
  if [ "$outcome" = complete ]; then
    complete=1
    expect_rc 0 "unplug at $at: a complete transfer"
  else
    expect_rc 8 "unplug at $at: a transfer cut short ($outcome)"
  fi
  [ "${sent:-x}" = "$recorded" ] || fail "unplug at $at: bytesSent ${sent:-none}, the device recorded $recorded"
  if [ "$complete" = 1 ] && [ "$recorded" != "$payload" ]; then
    fail "unplug at $at: complete, with $recorded of $payload bytes recorded"
  fi
  if [ "$complete" = 0 ] && [ "$recorded" = "$payload" ]; then
    fail "unplug at $at: cut short, with every byte recorded"
  fi
}

# unplug_at RATE AT...: unplug_flash of the near-end file for each AT, unthrottled or at
# USB full speed. The file has 13 chunks, the last one of 1000 bytes.
near_end_payload=$((12 * 2048 + 1000))
near_end_last=$((20 + 12 * 2048))  # where the last chunk starts in the stream
unplug_at() {
  local rate=$1 file at
  shift
  file=$(make_file near-end.osv --payload "$near_end_payload" --seed 17)
  for at in "$@"; do
    local options=(--vanish-after "$at")
    [ "$rate" = full ] && options+=(--rate full)
    start_sim "${options[@]}" || return
    unplug_flash "$file" "$near_end_payload" "$at"
    stop_sim
  done
}

case_unplug_near_end() {
  # Unplugs at the last chunk's start, one byte either side of it, in its middle, one byte
  # before the end and at the end.
  local last=$near_end_last
  unplug_at unthrottled $((last - 1)) "$last" $((last + 1)) $((last + 500)) \
    $((20 + near_end_payload - 1)) $((20 + near_end_payload))
}

case_unplug_chunk_boundaries() {
  # Unplugs at the two chunks before the last: one byte either side of a boundary, on one, and
  # in a chunk's middle.
  local last=$near_end_last
  unplug_at unthrottled $((last - 2 * 2048 - 1)) $((last - 2 * 2048 + 1)) $((last - 2048 - 1)) \
    $((last - 2048)) $((last - 1024))
}

case_unplug_full_speed() {
  # Unplugs at USB full speed in the last three chunks; then one timed unplug (devsim detach)
  # during a transfer.
  local last=$near_end_last payload file
  unplug_at full $((last + 999)) $((last - 2048 + 7)) $((last - 2 * 2048))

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
  sent=$(printf '%s\n' "$line" | sed -n "s/^cut short: \([0-9]*\) of $payload bytes in .*\. \[1032\] .*/\1/p")
  if [ "$recorded" -lt "$payload" ]; then
    expect_rc 8 "unplugged by detach"
    [ -n "$sent" ] || fail "last line after the detach: $line"
    [ "${sent:-x}" = "$recorded" ] || fail "detach: sent $sent, the device recorded $recorded"
  fi
  stop_sim
}

case_unplug_command_block() {
  # An unplug within the 20-byte command block leaves nothing in the record; one right after
  # it leaves the block alone. Neither counts a payload byte as sent.
  local payload=$((3 * 2048)) file at
  file=$(make_file command-block.osv --payload "$payload" --seed 29)
  for at in 19 20; do
    start_sim --vanish-after "$at" || return
    unplug_flash "$file" "$payload" "$at"
    stop_sim
  done
}

# on_terminal ACTIONS ARGS...: `osvane-cli ARGS` with standard input, output and error on a
# pseudo-terminal of 400 columns (so that no line wraps) that is its controlling terminal,
# driven by ACTIONS, a space-separated list done in turn: bytes:N waits until the receiver's
# record holds N bytes, shown:TEXT until the terminal shows TEXT, ctrl-c types Ctrl+C, and
# signal:NAME sends SIGNAME. Then waits for the end: exit code in $rc, what the terminal
# showed (line ends made Unix, no colour) in $work/tty; a wait that fails fails the case.
on_terminal() {
  local actions=$1
  shift
  : >"$work/record"
  NO_COLOR=1 python3 - "$work/record" "$work/tty.raw" "$actions" "${wine_run[@]}" "$cli_program" "$@" >"$work/tty.rc" 2>"$work/tty.fault" <<'PY'
import fcntl, os, pty, signal, struct, sys, termios, threading, time
record, shown, actions, argv = sys.argv[1], sys.argv[2], sys.argv[3].split(), sys.argv[4:]
pid, fd = pty.fork()
if pid == 0:
    fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 50, 400, 0, 0))
    os.execv(argv[0], argv)
got = bytearray()
def read_all():
    while True:
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            return
        if not chunk:
            return
        got.extend(chunk)
reading = threading.Thread(target=read_all, daemon=True)
reading.start()
def wait(condition, what):
    deadline = time.monotonic() + 30
    while not condition():
        if time.monotonic() > deadline:
            print("no %s within 30 s; the terminal showed: %r" % (what, bytes(got[-600:])), file=sys.stderr)
            return False
        time.sleep(0.005)
    return True
ended = None
for action in actions:
    kind, _, value = action.partition(":")
    if kind == "bytes":
        ok = wait(lambda: os.path.getsize(record) >= int(value), "%s bytes at the receiver" % value)
    elif kind == "shown":
        ok = wait(lambda: value.encode() in got, "'%s'" % value)
    elif kind == "ctrl-c":
        os.write(fd, b"\x03")
        ok = True
    elif kind == "signal":
        os.kill(pid, getattr(signal, "SIG" + value))
        ok = True
    if not ok:
        os.kill(pid, signal.SIGKILL)
        break
deadline = time.monotonic() + 60
while True:
    done, status = os.waitpid(pid, os.WNOHANG)
    if done:
        break
    if time.monotonic() > deadline:
        print("the program did not end within 60 s", file=sys.stderr)
        os.kill(pid, signal.SIGKILL)
    time.sleep(0.01)
reading.join(10)
open(shown, "wb").write(bytes(got))
print(os.WEXITSTATUS(status) if os.WIFEXITED(status) else 128 + os.WTERMSIG(status))
PY
  rc=$(cat "$work/tty.rc")
  [ ! -s "$work/tty.fault" ] || fail "$(cat "$work/tty.fault")"
  # Without the terminal's echo of each Ctrl+C, nor the cursor's moves of Wine's console.
  tr -d '\r' <"$work/tty.raw" | sed -E 's/\^C//g; s/\x1b\[[0-9;?]*[A-Za-z]//g' >"$work/tty"
}

ask_note="note: [1115] An update is in progress: stopping it now can leave the receiver unusable, without the whole image. Press Ctrl+C again within 5 s to stop it anyway; otherwise the update goes on."
bench_note="note: [1116] The bench ends once this receiver's update has ended. Press Ctrl+C again to stop that update now, which can leave the receiver unusable, without the whole image."

# The bytesSent of the record on the last line of $work/FILE against the payload bytes that the
# receiver recorded.
sent_as_recorded() {
  wait_idle
  record_checks "$1" <<END
j["bytesSent"] == $(($(stat -c %s "$work/record") - 20))
END
}

case_ctrl_c_asks() {
  # On a terminal the first Ctrl+C during a transfer asks, and the transfer goes on to its end;
  # a second within 5 s stops it. SIGTERM stops at once, as does Ctrl+C before the transfer.
  local payload=$((3 * 1024 * 1024)) file log=$work/asks.log
  file=$(make_file asks.osv --payload $payload --seed 41)
  start_sim --rate full || return
  on_terminal "bytes:400000 ctrl-c shown:[1115]" flash --log "$(host_path "$log")" "$(host_path "$file")"
  expect_rc 0 "one Ctrl+C during the transfer"
  [ "$(grep -cxF -- "$ask_note" "$work/tty")" = 1 ] || fail "the note, once on a line of its own: $(cat "$work/tty")"
  grep -qE "$(complete_line $payload)" "$work/tty" || fail "no complete line: $(tail -c 600 "$work/tty")"
  wait_idle
  expected_stream "$file" | cmp -s - "$work/record" || fail "the receiver got $(stat -c %s "$work/record") of $((20 + payload)) bytes"
  record_checks asks.log <<END
j["outcome"] == "complete" and j["bytesSent"] == $payload and j["exitCode"] == 0
END
  # Also with --quiet, and the record on standard output: the note on standard error.
  on_terminal "bytes:400000 ctrl-c shown:[1115] ctrl-c" flash --quiet --json --log "$(host_path "$log")" "$(host_path "$file")"
  expect_rc 8 "two Ctrl+C within 5 s"
  [ "$(grep -cF -- "$ask_note" "$work/tty")" = 1 ] || fail "the note, once: $(cat "$work/tty")"
  grep -qE '^stopped on request: [0-9]+ of 3145728 bytes in ' "$work/tty" || fail "no stop line: $(tail -c 600 "$work/tty")"
  sent_as_recorded asks.log
  record_checks asks.log <<'END'
j["outcome"] == "stopped" and j["key"] == "1104" and 400000 - 20 <= j["bytesSent"] < 3145728
END
  # SIGTERM ends a Wine process at once, with no console event for the program to see.
  if [ "$mode" != wine ]; then
    on_terminal "bytes:400000 signal:TERM" flash --log "$(host_path "$log")" "$(host_path "$file")"
    expect_rc 8 "SIGTERM on a terminal"
    expect_not_in tty "[1115]"
    sent_as_recorded asks.log
    record_checks asks.log <<'END'
j["outcome"] == "stopped"
END
  fi
  # Before the transfer: Ctrl+C during --wait ends it at once.
  sim_control detach
  on_terminal "shown:[1025] ctrl-c" flash --wait 30 "$(host_path "$file")"
  expect_rc 8 "Ctrl+C during --wait on a terminal"
  expect_in tty "osvane-cli: [1106] Stopped on request; nothing was sent. (while waiting for a receiver)"
  expect_not_in tty "[1115]"
  stop_sim
}

case_ctrl_c_bench() {
  # Under --repeat on a terminal, the first Ctrl+C during a transfer lets that receiver finish
  # and ends the bench after it, without waiting for the next; a second stops the transfer.
  local payload=$((3 * 1024 * 1024)) file log=$work/bench.log
  file=$(make_file bench.osv --payload $payload --seed 42)
  start_sim --rate full || return
  on_terminal "bytes:400000 ctrl-c shown:[1116]" flash --repeat --log "$(host_path "$log")" "$(host_path "$file")"
  expect_rc 0 "one Ctrl+C during a bench's transfer"
  [ "$(grep -cxF -- "$bench_note" "$work/tty")" = 1 ] || fail "the note, once on a line of its own: $(cat "$work/tty")"
  grep -qE "$(complete_line $payload)" "$work/tty" || fail "no complete line: $(tail -c 600 "$work/tty")"
  last_line tty | grep -qE '^summary: 1 receiver flashed, 1 complete, 0 cut short, in [0-9.:]+( s)?; ended on request after the receiver that was being flashed\.$' ||
    fail "summary: $(last_line tty)"
  expect_not_in tty "next: "
  wait_idle
  expected_stream "$file" | cmp -s - "$work/record" || fail "the receiver got $(stat -c %s "$work/record") of $((20 + payload)) bytes"
  log_checks "$log" 1 <<END
1 j["outcome"] == "complete" and j["bytesSent"] == $payload
END
  rm -f "$log"
  sim_control detach
  sim_control attach
  on_terminal "bytes:400000 ctrl-c shown:[1116] ctrl-c" flash --repeat --json --log "$(host_path "$log")" "$(host_path "$file")"
  expect_rc 8 "two Ctrl+C during a bench's transfer"
  grep -qE '^stopped on request: [0-9]+ of 3145728 bytes in ' "$work/tty" || fail "no stop line: $(tail -c 600 "$work/tty")"
  grep -q '"record":"summary",.*"end":"stopped-in-transfer","exitCode":8' "$work/tty" || fail "no summary object: $(tail -c 600 "$work/tty")"
  expect_in tty "; ended on request during a transfer."
  log_checks "$log" 1 <<END
1 j["outcome"] == "stopped" and j["bytesSent"] < $payload
END
  cp "$log" "$work/one.log"
  sent_as_recorded one.log
  stop_sim
}
