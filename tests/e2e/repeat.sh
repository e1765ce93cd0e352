# End-to-end cases, sourced by e2e.sh. The production bench: flash --repeat.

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
  grep -o '^\[102[45]\] ' "$work/out" | sed 's/\[1025\] /absent/; s/\[1024\] /present/' | tr '\n' ' '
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
  wait_for_count out.raw '^\[1025\] ' 1 30 || { end_repeat KILL; return; }
  # 1: complete.
  sim_control attach
  wait_for_count out.raw '^next: ' 1 60 || { end_repeat KILL; return; }
  sim_control detach
  wait_for_count out.raw '^\[1025\] ' 2 30 || { end_repeat KILL; return; }
  # 2: unplugged once a sixth of the image has arrived.
  sim_control attach
  unplug_mid_transfer 100000
  wait_for_count out.raw '^cut short: ' 1 60 || { end_repeat KILL; return; }
  wait_for_count out.raw '^\[1025\] ' 3 30 || { end_repeat KILL; return; }
  # 3: complete.
  sim_control attach
  wait_for_count out.raw '^next: ' 3 60 || { end_repeat KILL; return; }
  wait_idle
  expected_stream "$file" | cmp -s - "$work/record" || fail "the third receiver's record differs"
  sim_control detach
  wait_for_count out.raw '^\[1025\] ' 4 30 || { end_repeat KILL; return; }
  end_repeat INT
  expect_rc 8 "Ctrl+C between receivers after one was cut short"
  [ "$(status_sequence)" = "absent present absent present absent present absent " ] ||
    fail "status lines: $(status_sequence)"
  [ "$(grep -cE "$(complete_line 600000)" "$work/out")" = 2 ] ||
    fail "complete lines: $(grep '^complete' "$work/out")"
  grep -qE '^cut short: [0-9]+ of 600000 bytes in .*\. \[1032\] ' "$work/out" ||
    fail "no cut-short line: $(cat "$work/out")"
  last_line out | grep -qE '^summary: 3 receivers flashed, 2 complete \(1 updated again after a cut short\), 1 cut short, in [0-9.:]+( s)?; ended on request\.$' ||
    fail "summary: $(last_line out)"
  expect_not_in err "stopped on request"
  log_checks "$log" 3 <<END
0 j["file"].endswith("bench.osv") and j["fileSha256"] == "$sha" and j["payloadSize"] == $payload
1 j["outcome"] == "complete" and j["key"] == "1030" and j["bytesSent"] == $payload
2 j["outcome"] == "cut-short" and j["key"] == "1032" and 100000 - 20 - 4096 <= j["bytesSent"] < $payload
3 j["outcome"] == "complete" and j["bytesSent"] == $payload and j["seconds"] > 1
END
  stop_sim
}

# bench_lines: the bench's human lines, wherever they went (standard output or, beside --json,
# standard error), without the records.
bench_lines() { cat "$work/out.raw" "$work/err.raw" | tr -d '\r' | grep -v '^{'; }

# wait_for_bench REGEX N SECONDS: until the bench's human lines hold N that match REGEX.
wait_for_bench() {
  local deadline=$((SECONDS + $3))
  until [ "$(bench_lines | grep -cE -- "$1")" -ge "$2" ]; do
    if ! kill -0 "$repeat_pid" 2>/dev/null || [ "$SECONDS" -ge "$deadline" ]; then
      fail "no $2 lines '$1' within $3 s: $(bench_lines | tail -n 5)"
      return 1
    fi
    sleep 0.05
  done
}

case_repeat_retried() {
  # A receiver cut short, then one complete (the same one replugged, most likely): after the
  # cut short one instruction that covers both, and the summary counts one updated again.
  local payload=300000 file
  file=$(make_file retry.osv --payload "$payload" --seed 35)
  start_sim --rate 300000 || return
  start_repeat --json "$(host_path "$file")"
  unplug_mid_transfer 60000 || { end_repeat KILL; return; }
  wait_for_bench '^next: ' 1 60 || { end_repeat KILL; return; }
  sim_control attach
  wait_for_bench '^next: ' 2 60 || { end_repeat KILL; return; }
  end_repeat INT
  expect_rc 8 "Ctrl+C after a cut-short receiver and a complete one"
  bench_lines >"$work/lines"
  local instructions
  instructions=$(grep -A1 -E '^cut short: ' "$work/lines" | tail -n 1)
  [ "$instructions" = "next: replug this receiver to update it again, or plug in the next one (Ctrl+C ends the bench)." ] ||
    fail "after the cut short: $instructions"
  [ "$(grep -c '^next: unplug this receiver' "$work/lines")" = 1 ] ||
    fail "instructions: $(grep '^next: ' "$work/lines")"
  grep -qE '^summary: 2 receivers flashed, 1 complete \(1 updated again after a cut short\), 1 cut short, in ' "$work/lines" ||
    fail "summary: $(grep '^summary' "$work/lines")"
  grep '^{' "$work/out" >"$work/records"
  [ "$(wc -l <"$work/records")" = 3 ] || fail "records: $(cat "$work/records")"
  record_checks records <<'END'
j["record"] == "summary" and j["flashed"] == 2 and j["complete"] == 1 and j["cutShort"] == 1
j["retried"] == 1 and j["end"] == "stopped" and j["exitCode"] == 8
END
  stop_sim
}

case_repeat_stops() {
  # Ctrl+C during a transfer stops it as a single flash does, and ends the bench with the
  # summary; Ctrl+C before any receiver ends it with success and logs nothing. With --json, one
  # object per receiver and the summary's object last on standard output, the lines on
  # standard error.
  local file log=$work/stops.log
  file=$(make_file stop.osv --payload $((1024 * 1024)) --seed 32)
  start_sim --rate 150000 || return
  start_repeat --json --log "$(host_path "$log")" "$(host_path "$file")"
  wait_for_count err.raw '^progress ' 1 30 || { end_repeat KILL; return; }
  end_repeat INT
  expect_rc 8 "Ctrl+C during a transfer"
  grep -qE '^stopped on request: [0-9]+ of 1048576 bytes in .*\. \[1104\] Replug the receiver and update again before using it\.$' "$work/err" ||
    fail "no stop line: $(cat "$work/err")"
  expect_in err "summary: 1 receiver flashed, 0 complete, 1 cut short, in "
  expect_in err "; ended on request during a transfer."
  [ "$(grep -c '^{' "$work/out")" = 2 ] && [ "$(wc -l <"$work/out")" = 2 ] ||
    fail "stdout: $(cat "$work/out")"
  record_checks out <<'END'
j["record"] == "summary" and j["flashed"] == 1 and j["complete"] == 0 and j["cutShort"] == 1
j["retried"] == 0
j["end"] == "stopped-in-transfer" and j["exitCode"] == 8 and j["seconds"] > 0
END
  grep '^{' "$work/out" | head -n 1 >"$work/first.json"
  record_checks first.json <<'END'
j["outcome"] == "stopped" and 0 < j["bytesSent"] < 1048576
END
  log_checks "$log" 1 <<'END'
1 j["outcome"] == "stopped" and j["key"] == "1104"
END
  wait_idle
  sim_control detach || fail "detach: $(cat "$work/control.out")"
  start_repeat --log "$(host_path "$log")" "$(host_path "$file")"
  wait_for_count out.raw '^\[1025\] ' 1 30 || { end_repeat KILL; return; }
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
j["record"] == "summary" and j["flashed"] == 0 and j["end"] == "file-refused" and j["exitCode"] == 3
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
  expect_in out "[1025] "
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
  wait_for_count out.raw '^\[1025\] ' 1 30 || { end_repeat KILL; return; }
  sim_control attach
  wait_for_count out.raw '^next: ' 1 60 || { end_repeat KILL; return; }
  wait_idle
  expected_stream "$first" | cmp -s - "$work/record" || fail "the first receiver did not get the first file"
  cp "$second" "$file"
  sim_control detach
  wait_for_count out.raw '^\[1025\] ' 2 30 || { end_repeat KILL; return; }
  sim_control attach
  wait_for_count out.raw '^next: ' 2 60 || { end_repeat KILL; return; }
  wait_idle
  expected_stream "$second" | cmp -s - "$work/record" || fail "the second receiver did not get the second file"
  sim_control detach
  wait_for_count out.raw '^\[1025\] ' 3 30 || { end_repeat KILL; return; }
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
  wait_for_count out.raw '^\[1025\] ' 1 30 || { end_repeat KILL; return; }
  for n in $(seq 20); do
    sim_control attach
    wait_for_count out.raw '^next: ' "$n" 60 || { end_repeat KILL; return; }
    sim_control detach
    wait_for_count out.raw '^\[1025\] ' $((n + 1)) 30 || { end_repeat KILL; return; }
  done
  end_repeat INT
  local total_ms=$((($(now_ns) - started_ns) / 1000000))
  expect_rc 0 "twenty complete receivers"
  [ "$(grep -cE "$(complete_line $payload)" "$work/out")" = 20 ] ||
    fail "complete lines: $(grep -c '^complete' "$work/out")"
  last_line out | grep -qE '^summary: 20 receivers flashed, 20 complete, 0 cut short, in [0-9.:]+( s)?; ended on request\.$' ||
    fail "summary: $(last_line out)"
  sim_control status
  grep -q 'sessions=20 ' "$work/control.out" || fail "simulator: $(cat "$work/control.out")"
  expected_stream "$file" | cmp -s - "$work/record" || fail "the last receiver's record differs"
  log_checks "$log" 20 <<END
0 j["outcome"] == "complete" and j["key"] == "1030" and j["bytesSent"] == $payload
0 j["fileSha256"] == "$sha" and j["payloadSize"] == $payload and j["seconds"] >= 0
END
  python3 -c '
import json, statistics, sys
seconds = [json.loads(line)["seconds"] for line in open(sys.argv[1])]
print("     20 receivers in %.1f s of the script: per flash median %.3f s, longest %.3f s" %
      (int(sys.argv[2]) / 1000, statistics.median(seconds), max(seconds)))
' "$log" "$total_ms"
  stop_sim
}

case_repeat_colour() {
  # The bench's summary is its end: green only when every receiver it flashed is complete, red
  # for any other end, like a single flash's last line; plain without colour asked for.
  local file esc=$'\e'
  file=$(make_file bench-colour.osv --payload 5000 --seed 35)
  start_sim --detached || return
  cli flash --repeat --wait 0 --quiet --color always "$(host_path "$file")"
  expect_rc 5 "a bench that no receiver came to"
  grep -qE "^${esc}\[31msummary: 0 receivers flashed, .*${esc}\[0m\$" "$work/out" ||
    fail "the summary of a bench without a receiver is not red: $(cat -v "$work/out")"
  sim_control attach
  start_repeat --wait 1 --quiet --color always "$(host_path "$file")"
  wait_for_count out.raw '^.*complete: 5000 bytes' 1 30 || { end_repeat KILL; return; }
  sim_control detach
  end_repeat
  expect_rc 0 "a bench whose one receiver is complete"
  grep -qE "^${esc}\[32msummary: 1 receiver flashed, 1 complete, .*${esc}\[0m\$" "$work/out" ||
    fail "the summary of a complete bench is not green: $(cat -v "$work/out")"
  start_repeat --wait 0 --quiet --color never "$(host_path "$file")"
  end_repeat
  ! grep -q "$esc" "$work/out" "$work/err" || fail "--color never: $(cat -v "$work/out")"
  stop_sim
}
