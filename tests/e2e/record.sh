# End-to-end cases, sourced by e2e.sh. The record of a flash: --json, --log, --expect-sha256,
# --wait, misspelled commands.

case_flash_json() {
  local file sha
  file=$(make_file rec.osv --payload 70000 --seed 21)
  sha=$(file_sha "$file")
  start_sim || return
  cli flash --json "$(host_path "$file")"
  expect_rc 0 "complete with --json"
  # The record alone on standard output; the final line on standard error.
  [ "$(wc -l <"$work/out")" = 1 ] || fail "--json: stdout: $(cat "$work/out")"
  grep -qE "$(complete_line 70000)" "$work/err" || fail "no complete line: $(cat "$work/err")"
  record_checks out <<END
list(j) == ["schema", "record", "time", "outcome", "key", "text", "file", "fileSize", "fileSha256", "payloadSize", "bytesSent", "seconds", "bytesPerSecond", "lock", "exitCode", "version"]
j["outcome"] == "complete" and j["key"] == "1030" and j["text"].startswith("Update complete")
j["lock"] == "computer"
j["fileSize"] == 71024 and j["fileSha256"] == "$sha"
j["payloadSize"] == 70000 and j["bytesSent"] == 70000
j["seconds"] >= 0 and (j["bytesPerSecond"] is None or j["bytesPerSecond"] > 0)
j["version"] == "1.1.0.0"
END
  # --quiet keeps the final line, on standard error beside the record.
  cli flash --quiet --json "$(host_path "$file")"
  expect_rc 0 "quiet with --json"
  [ "$(wc -l <"$work/out")" = 1 ] || fail "quiet --json: $(cat "$work/out")"
  grep -qE "$(complete_line 70000)" "$work/err" || fail "quiet --json: stderr: $(cat "$work/err")"
  wait_idle
  stop_sim
  # Every other end has its record as well.
  start_sim --vanish-after 30000 || return
  cli flash --json "$(host_path "$file")"
  expect_rc 8 "cut short with --json"
  record_checks out <<'END'
j["outcome"] == "cut-short" and j["key"] == "1032"
0 < j["bytesSent"] < 70000 and j["payloadSize"] == 70000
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
  expect_in err "osvane-cli: the log file cannot be opened for appending ($(host_path "$work/no-such-dir/flash.log"): "
  expect_in err "); name one that can be read and written"
  [ "$(tail -n 1 "$work/err")" = "Run 'osvane-cli flash --help' for the usage." ] ||
    fail "no pointer to the usage: $(cat "$work/err")"
  [ ! -s "$work/out" ] || fail "the run went on without its log: $(cat "$work/out")"
  stop_sim
}

case_record_schema() {
  # Every kind of record that the commands write, held to src/cli/record_schema.json: inspect
  # (a pass and each failed test), flash (complete, cut short, refused, stopped by bad
  # arguments) on standard output and in the log, and flash --repeat with its summary. The
  # checker itself turns away records that break the schema.
  local file log=$work/schema.log all=$work/all.json each
  file=$(make_file schema.osv --payload 9000 --seed 23)
  make_file uart.osv --port 0 --payload 100 >/dev/null
  make_file magic.osv --magic 0x23 --payload 100 >/dev/null
  make_file short.osv --total 1000 >/dev/null
  : >"$all"
  for each in "$file" "$work/uart.osv" "$work/magic.osv" "$work/short.osv"; do
    cli inspect --json "$(host_path "$each")"
    cat "$work/out" >>"$all"
  done
  start_sim || return
  for each in "$file" "$work/uart.osv" "$work/missing.osv"; do
    cli flash --json --log "$(host_path "$log")" "$(host_path "$each")"
    cat "$work/out" >>"$all"
  done
  cli flash --json --log "$(host_path "$log")" --wait 1h "$(host_path "$file")"
  expect_rc 2 "a bad --wait"
  cat "$work/out" >>"$all"
  wait_idle
  stop_sim
  start_sim --vanish-after 3000 || return
  cli flash --json --log "$(host_path "$log")" "$(host_path "$file")"
  expect_rc 8 "cut short"
  cat "$work/out" >>"$all"
  stop_sim
  start_sim --detached || return
  cli flash --repeat --wait 0.2 --json --log "$(host_path "$log")" "$(host_path "$file")"
  expect_rc 5 "a bench that no receiver came to"
  cat "$work/out" >>"$all"
  stop_sim
  python3 "$here/record_schema.py" "$all" "$log" >"$work/faults" ||
    fail "records outside the schema: $(head -c 2000 "$work/faults")"
  # Each kind is there: 4 inspect, 5 flash records on standard output and 5 in the log, 1 summary.
  [ "$(grep -c '^{"schema":1,"record":"inspect",' "$all")" = 4 ] || fail "inspect records: $(cat "$all")"
  [ "$(grep -c '^{"schema":1,"record":"flash",' "$all")" = 5 ] || fail "flash records: $(cat "$all")"
  [ "$(grep -c '^{"schema":1,"record":"summary",' "$all")" = 1 ] || fail "summary: $(cat "$all")"
  [ "$(grep -c '^{"schema":1,"record":"flash",' "$log")" = 5 ] || fail "log: $(cat "$log")"
  # A record that breaks the schema in any one way is turned away.
  python3 - "$here" "$all" <<'END' || fail "the checker let a broken record pass"
import json, sys
sys.path.insert(0, sys.argv[1])
import record_schema
records = [json.loads(line) for line in open(sys.argv[2], encoding="utf-8") if line.startswith("{")]
flash = next(r for r in records if r["record"] == "flash" and r["outcome"] == "complete")
inspect = next(r for r in records if r["record"] == "inspect" and r["outcome"] == "refused")
def broken(record, change):
    copy = json.loads(json.dumps(record))
    change(copy)
    return copy
bad = [
    broken(flash, lambda r: r.pop("time")),
    broken(flash, lambda r: r.update(time="2026-12-19T07:00:00Z")),
    broken(flash, lambda r: r.update(time="2026-12-19 07:00:00.123")),
    broken(flash, lambda r: r.update(payloadBytes=1)),
    broken(flash, lambda r: r.update(fileSize="6024")),
    broken(flash, lambda r: r.update(schema=2)),
    broken(flash, lambda r: r.update(outcome="done")),
    broken(flash, lambda r: r.update(key=1030)),
    broken(inspect, lambda r: r["failedTest"].pop("wanted")),
    broken(inspect, lambda r: r["header"].update(fileSize=1)),
    broken(inspect, lambda r: r.update(record="flash")),
]
good = [flash, inspect]
sys.exit(any(record_schema.record_faults(r) for r in good) or
         not all(record_schema.record_faults(r) for r in bad))
END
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
      exec "$cli_program" flash --quiet --log "$log" "$file"
    ) >"$work/out" 2>"$work/err"
    rc=$?
    expect_rc 11 "a record the disk took only part of"
    expect_in err "the record could not be appended to the log file ($log: it would pass the file size limit)"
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
    # Then where the usage is: of the command when one was named, else of the program.
    case $typed in
      flash\ *|inspect\ *) [ "$(sed -n 2p "$work/err")" = "Run 'osvane-cli ${typed%% *} --help' for the usage." ] ;;
      *) [ "$(sed -n 2p "$work/err")" = "Run 'osvane-cli --help' for the usage." ] ;;
    esac || fail "'$typed' points elsewhere: $(sed -n 2p "$work/err")"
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
flash --log --json a.osv|--log takes a file name, not '--json'; write ./--json for a file so named
END
  [ ! -e "$work/--json" ] && [ ! -e ./--json ] || fail "a log named --json was created"
  # A misspelled option of a flash that asked for its record still gets it.
  cli flash --json --quite a.osv
  expect_rc 2 "misspelled with --json"
  record_checks out <<'END'
j["outcome"] == "refused" and j["key"] is None and "did you mean '--quiet'" in j["text"]
END
}

case_wait() {
  local file
  file=$(make_file wait.osv --payload 20000 --seed 24)
  start_sim --detached || return
  # Detached at the start: the wait shows the status, the receiver comes, the update runs.
  "${wine_run[@]}" "$cli_program" flash --wait 60 "$(host_path "$file")" >"$work/out.raw" 2>"$work/err.raw" &
  local pid=$!
  wait_for_line out.raw "[1025] " 30
  sim_control attach || fail "attach: $(cat "$work/control.out")"
  wait "$pid"
  rc=$?
  tr -d '\r' <"$work/out.raw" >"$work/out"
  expect_rc 0 "a receiver that came while waiting"
  [ "$(grep -o '^\[102[45]\] ' "$work/out" | tr -d '\n')" = "[1025] [1024] " ] ||
    fail "status lines: $(cat "$work/out")"
  last_line out | grep -qE "$(complete_line 20000)" || fail "last line: $(last_line out)"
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
  # With --json the status line goes to standard error; the refusal says that the wait ran
  # out, not to wait, and it is the last line there.
  printf '%s\n' "[1025] No GPS receiver found. Plug it in with its USB cable." \
    "osvane-cli: [1021] No GPS receiver came within 1.5 s. Plug it in with its USB cable, then run the update again." >"$work/expected"
  cmp -s "$work/expected" "$work/err" || fail "stderr after the wait: $(cat "$work/err")"
  [ "$(wc -l <"$work/out")" = 1 ] || fail "stdout after the wait: $(cat "$work/out")"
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
  for each in -1 abc 86401 "" nan inf 1,5 0x10 1e999; do
    cli flash --wait "$each" "$(host_path "$file")"
    expect_rc 2 "--wait '$each'"
    expect_in err "--wait takes a number of seconds from 0 to 86400, not '$each'; write it plainly"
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
  wait_for_line err.raw "[1025] " 30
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
j["outcome"] == "complete" and j["fileSize"] == 31024 and j["payloadSize"] == 30000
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
  wait_for_line err "note: [1027] " 30
  sleep 0.5
  kill -INT "$pid"
  wait "$pid"
  rc=$?
  expect_rc 8 "stopped transfer"
  record_checks out <<'END'
j["outcome"] == "stopped" and j["key"] == "1104" and 0 < j["bytesSent"] < 1048576
END
  wait_idle
  sim_control detach || fail "detach: $(cat "$work/control.out")"
  # Emptied here, not by the background shell, which may open it only after the wait below
  # has read the first run's lines.
  rm -f "$work/out" "$work/err"
  "$cli_program" flash --json --log "$log" --wait 60 "$file" >"$work/out" 2>"$work/err" &
  pid=$!
  wait_for_line err "[1025] " 30
  kill -INT "$pid"
  wait "$pid"
  rc=$?
  expect_rc 8 "stopped wait"
  expect_in err "osvane-cli: [1106] Stopped on request; nothing was sent. (while waiting for a receiver)"
  record_checks out <<'END'
j["outcome"] == "stopped" and j["bytesSent"] == 0
END
  # SIGTERM while the file is hashed for its expected digest (a sparse file just under 4 GiB,
  # read for seconds): a stop like any other.
  truncate -s 4294967295 "$work/sparse.osv"
  dd if="$file" of="$work/sparse.osv" bs=4096 count=1 conv=notrunc status=none
  "$cli_program" flash --json --log "$log" --expect-sha256 "$(file_sha "$file")" "$work/sparse.osv" \
    >"$work/out" 2>"$work/err" &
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
  expect_in err "osvane-cli: [1106] Stopped on request; nothing was sent. (while the update file was read)"
  record_checks out <<'END'
j["outcome"] == "stopped" and j["key"] == "1106" and j["bytesSent"] == 0
END
  cp "$log" "$work/log.out"
  [ "$(wc -l <"$log")" = 3 ] || fail "expected three logged stops: $(cat "$log")"
  record_checks log.out <<'END'
j["outcome"] == "stopped"
END
  stop_sim
}

case_log_held() {
  # A log that another program holds locked (shared, as a reader that keeps writers out): the
  # run waits for it 2 s at most and then says that the record was not written, ending with
  # exit code 11 after a complete update; a stop ends that wait at once; once the log is let
  # go, the next record goes in.
  local file log=$work/held.log started
  file=$(make_file held.osv --payload 20000 --seed 31)
  printf 'kept: an earlier line\n' >"$log"
  start_sim || return
  start_file_holder lock "$log" || return
  started=$SECONDS
  cli_within 60 flash --json --log "$(host_path "$log")" "$(host_path "$file")"
  expect_rc 11 "a held log"
  [ $((SECONDS - started)) -le 15 ] || fail "a held log held the run for $((SECONDS - started)) s"
  # The final line first, the failure after it.
  tail -n 2 "$work/err" | head -n 1 | grep -qE "$(complete_line 20000)" ||
    fail "no complete line: $(cat "$work/err")"
  [ "$(tail -n 1 "$work/err")" = "osvane-cli: the record could not be appended to the log file ($(host_path "$log"): another program held its lock for 2.0 s; let it finish)" ] ||
    fail "stderr: $(cat "$work/err")"
  # The record on standard output says how the update ended, and the exit code of the run.
  record_checks out <<'END'
j["outcome"] == "complete" and j["bytesSent"] == 20000 and j["exitCode"] == 11
END
  wait_idle
  expected_stream "$file" | cmp -s - "$work/record" || fail "the receiver's bytes differ"
  if [ "$mode" = native ]; then
    # SIGINT for a flash, SIGTERM for a bench: each ends the wait for the log at once, and the
    # bench ends after the receiver whose record is missing.
    local each signal pid
    for each in "INT" "TERM --repeat"; do
      signal=${each%% *}
      rm -f "$work/out" "$work/err"
      # shellcheck disable=SC2086
      "$cli_program" flash ${each#"$signal"} --log "$log" "$file" >"$work/out" 2>"$work/err" &
      pid=$!
      wait_for_line out "complete: 20000 bytes" 30
      kill "-$signal" "$pid"
      wait "$pid"
      rc=$?
      expect_rc 11 "SIG$signal while the log is held"
      expect_in err "osvane-cli: the record could not be appended to the log file ($log: stopped on request while another program held its lock)"
      expect_not_in err "for 2.0 s"
      wait_idle
    done
    expect_in out "summary: 1 receiver flashed, 1 complete, 0 cut short, in "
    expect_in out "; ended: a receiver's record could not be written (exit code 11)."
  fi
  stop_file_holder
  [ "$(cat "$log")" = "kept: an earlier line" ] || fail "the held log changed: $(cat "$log")"
  cli flash --quiet --log "$(host_path "$log")" "$(host_path "$file")"
  expect_rc 0 "the log let go"
  tr -d '\r' <"$log" | tail -n +2 >"$work/held.rest"
  log_checks "$work/held.rest" 1 <<<'1 j["outcome"] == "complete" and j["exitCode"] == 0'
  stop_sim
}

case_log_full() {
  # A log on a full disk (/dev/full, and a full file system of its own) or --json onto a full
  # disk: every run that sent the whole image ends with exit code 11 and says why; a regular
  # log keeps exactly what it had.
  local file each n=0
  file=$(make_file full.osv --payload 5000 --seed 32)
  start_sim || return
  for each in $(seq 10); do
    cli flash --quiet --log /dev/full "$file"
    expect_rc 11 "--log /dev/full, run $each"
    expect_in err "osvane-cli: the record could not be appended to the log file (/dev/full: its disk is full)"
    wait_idle
  done
  "$cli_program" flash --quiet --json "$file" >/dev/full 2>"$work/err"
  rc=$?
  expect_rc 11 "--json onto /dev/full"
  expect_in err "osvane-cli: the record could not be written to standard output"
  wait_idle
  # Ten more on a file system that is full: a mount of its own, in a namespace of its own.
  mkdir -p "$work/small"
  if unshare -m true 2>/dev/null; then
    unshare -m bash -c '
      mount -t tmpfs -o size=4k none "$1" || exit 99
      python3 -c "import sys; open(sys.argv[1], \"w\").write((\"x\" * 63 + \"\\n\") * 64)" "$1/full.log"
      cp "$1/full.log" "$1/../before.log" 2>/dev/null
      for n in $(seq 10); do
        "$2" flash --quiet --log "$1/full.log" "$3" >/dev/null 2>>"$1/../full.err"
        echo $? >>"$1/../full.codes"
      done
      cmp -s "$1/full.log" "$1/../before.log" || echo changed >>"$1/../full.codes"
    ' full "$work/small" "$cli_program" "$file"
    [ "$(sort -u "$work/full.codes" | tr '\n' ' ')" = "11 " ] ||
      fail "runs on a full file system: exit codes $(sort "$work/full.codes" | uniq -c | tr '\n' ' ')"
    [ "$(grep -c "the record could not be appended to the log file ($work/small/full.log: its disk is full)" "$work/full.err")" = 10 ] ||
      fail "stderr on a full file system: $(head -c 600 "$work/full.err")"
  else
    echo "     (no mount namespace here: the full file system is left out)"
  fi
  stop_sim
}

case_log_unusable() {
  # A log that may be written but not read (its last line could not be seen), and a log on a
  # read-only file system: refused up front as other unusable logs are (exit 2), each with its
  # cause; nothing reaches the receiver.
  local file
  file=$(make_file unusable.osv --payload 5000 --seed 33)
  start_sim || return
  printf 'kept\n{"outcome":"comp' >"$work/writeonly.log"
  chmod 0622 "$work/writeonly.log"
  chmod 0755 "$work"
  chmod 0644 "$file"
  setpriv --reuid=65534 --regid=65534 --clear-groups \
    "$cli_program" flash --quiet --log "$work/writeonly.log" "$file" >"$work/out" 2>"$work/err"
  rc=$?
  expect_rc 2 "a log that may not be read"
  expect_in err "osvane-cli: the log file cannot be opened for appending ($work/writeonly.log: no permission to read and write it); name one that can be read and written"
  [ "$(cat "$work/writeonly.log")" = "$(printf 'kept\n{"outcome":"comp')" ] || fail "the log changed: $(cat "$work/writeonly.log")"
  mkdir -p "$work/ro"
  if unshare -m true 2>/dev/null; then
    unshare -m bash -c '
      mount -t tmpfs none "$1" && echo kept >"$1/old.log" && mount -o remount,ro "$1" || exit 99
      for log in old.log new.log; do
        "$2" flash --quiet --log "$1/$log" "$3" >/dev/null 2>>"$1/../ro.err"
        echo $? >>"$1/../ro.codes"
      done
    ' ro "$work/ro" "$cli_program" "$file"
    [ "$(tr '\n' ' ' <"$work/ro.codes")" = "2 2 " ] || fail "read-only logs: exit codes $(cat "$work/ro.codes")"
    local log
    for log in old.log new.log; do
      grep -qF "the log file cannot be opened for appending ($work/ro/$log: its file system is read-only: it cannot be written)" "$work/ro.err" ||
        fail "read-only $log: $(cat "$work/ro.err")"
    done
  else
    echo "     (no mount namespace here: the read-only file system is left out)"
  fi
  wait_idle
  [ ! -s "$work/record" ] || fail "the receiver got $(stat -c %s "$work/record") bytes"
  stop_sim
}
