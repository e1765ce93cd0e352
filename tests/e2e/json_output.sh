# End-to-end cases, sourced by e2e.sh. With --json, standard output carries JSON records alone,
# one a line, for every command and every refusal; the lines meant for a person go to standard
# error.

# json_alone COUNT WHAT: standard output is COUNT lines, each a JSON object that the schema
# takes; each line of stdin is "N EXPRESSION" over `j`, the object on line N (0: every line).
json_alone() {
  log_checks "$work/out" "$1"
  [ -s "$work/out" ] || fail "$2: nothing on standard output"
}

case_json_alone() {
  local file payload=300000
  file=$(make_file json.osv --payload "$payload" --seed 61)
  make_file short.osv --total 1027 >/dev/null
  start_sim || return
  # Complete, with its note, progress and final line: all of them on standard error.
  cli flash --json "$(host_path "$file")"
  expect_rc 0 "complete"
  json_alone 1 "complete" <<END
1 j["record"] == "flash" and j["outcome"] == "complete" and j["bytesSent"] == $payload
END
  expect_in err "note: [1027] "
  expect_in err "progress 100%"
  grep -qE "$(complete_line "$payload")" "$work/err" || fail "complete: stderr: $(cat "$work/err")"
  # probe, the receiver there: its status line on standard error.
  cli probe --json
  expect_rc 0 "probe, present"
  json_alone 1 "probe, present" <<'END'
1 j["record"] == "probe" and j["outcome"] == "present" and j["key"] == "1024"
1 j["libraryLoaded"] is True and j["present"] is True and j["exitCode"] == 0
END
  expect_in err "[1024] "
  # inspect: the record, nothing else.
  cli inspect --json "$(host_path "$file")"
  expect_rc 0 "inspect"
  json_alone 1 "inspect" <<<'1 j["record"] == "inspect" and j["outcome"] == "pass"'
  [ ! -s "$work/err" ] || fail "inspect: stderr: $(cat "$work/err")"
  wait_idle
  stop_sim

  # Cut short by the receiver.
  start_sim --vanish-after 100000 || return
  cli flash --json "$(host_path "$file")"
  expect_rc 8 "cut short"
  json_alone 1 "cut short" <<<'1 j["outcome"] == "cut-short" and j["key"] == "1032"'
  grep -qE '^cut short: [0-9]+ of 300000 bytes in .*\[1032\] ' "$work/err" ||
    fail "cut short: stderr: $(cat "$work/err")"
  stop_sim

  # Refusals: of the file, of the arguments, of inspect's file and words, of probe's words.
  start_sim --detached || return
  local args want_rc want_record want_err
  while IFS='|' read -r args want_rc want_record want_err; do
    # shellcheck disable=SC2086
    cli $args </dev/null
    expect_rc "$want_rc" "$args"
    json_alone 1 "$args" <<END
1 j["outcome"] == "refused" and j["exitCode"] == $want_rc and $want_record
END
    expect_in err "$want_err"
  done <<EOF
flash --json $(host_path "$work/missing.osv")|3|j["record"] == "flash" and j["key"] == "1020"|osvane-cli: [1020] 
flash --json $(host_path "$work/short.osv")|4|j["record"] == "flash" and j["key"] == "1023"|osvane-cli: [1023] 
flash --json --bogus $(host_path "$file")|2|j["record"] == "flash" and j["key"] is None and "--bogus" in j["text"]|osvane-cli: '--bogus' is no option of flash
flash --json --wait 1h $(host_path "$file")|2|j["record"] == "flash" and j["fileSize"] == 301024|osvane-cli: --wait takes a number
flash --json --wait 5 --bogus $(host_path "$file")|2|j["file"].endswith("json.osv") and j["fileSize"] == 301024|osvane-cli: '--bogus' is no option of flash
flash --json --color never --nope $(host_path "$file")|2|j["file"].endswith("json.osv") and j["fileSize"] == 301024|osvane-cli: '--nope' is no option of flash
flash --expect-sha256 abc --json --nope $(host_path "$file")|2|j["file"].endswith("json.osv") and j["fileSize"] == 301024|osvane-cli: '--nope' is no option of flash
flash --json --log $(host_path "$work") $(host_path "$file")|2|j["record"] == "flash" and "log file cannot be opened" in j["text"]|osvane-cli: the log file cannot be opened
inspect --json $(host_path "$work/missing.osv")|3|j["record"] == "inspect" and j["key"] == "1020" and j["fileSize"] is None and j["header"] is None|osvane-cli: [1020] 
inspect --json --bogus $(host_path "$file")|2|j["record"] == "inspect" and j["key"] is None and "--bogus" in j["text"]|osvane-cli: '--bogus' is no option of inspect
probe --json extra|2|j["record"] == "probe" and j["libraryLoaded"] is None and j["present"] is None|osvane-cli: probe takes no file
EOF
  # A value that --log refuses is no log file, whatever else refuses the words.
  pushd "$work" >/dev/null || return
  for args in "--json --color bad --log -x" "--log --json --nope"; do
    # shellcheck disable=SC2086
    cli flash $args "$(host_path "$file")"
    expect_rc 2 "flash $args"
  done
  popd >/dev/null || return
  [ ! -e "$work/-x" ] && [ ! -e "$work/--json" ] || fail "a refused --log value became a log file"
  # No receiver: probe says so, and a --wait that runs out refuses after the status line.
  cli probe --json
  expect_rc 5 "probe, absent"
  json_alone 1 "probe, absent" <<'END'
1 j["outcome"] == "absent" and j["key"] == "1025" and j["libraryLoaded"] is True and j["present"] is False
END
  expect_in err "[1025] "
  cli flash --json --wait 0.3 "$(host_path "$file")"
  expect_rc 5 "--wait ran out"
  json_alone 1 "--wait ran out" <<<'1 j["outcome"] == "refused" and j["key"] == "1021"'
  expect_in err "[1025] "
  expect_in err "osvane-cli: [1021] "
  stop_sim

  # A bench of two receivers, the first there from the start: a record each, then the summary.
  start_sim --rate 3000000 || return
  start_repeat --json --wait 3 "$(host_path "$file")"
  wait_for_count err.raw '^next: ' 1 60 || { end_repeat KILL; return; }
  sim_control detach
  wait_for_count err.raw '^\[1025\] ' 1 30 || { end_repeat KILL; return; }
  sim_control attach
  wait_for_count err.raw '^next: ' 2 60 || { end_repeat KILL; return; }
  sim_control detach
  end_repeat
  expect_rc 0 "a bench of two receivers, then none within the limit"
  json_alone 3 "--repeat" <<END
1 j["record"] == "flash" and j["outcome"] == "complete"
2 j["record"] == "flash" and j["outcome"] == "complete"
3 j["record"] == "summary" and j["flashed"] == 2 and j["complete"] == 2 and j["end"] == "no-receiver"
END
  [ "$(grep -cE "$(complete_line "$payload")" "$work/err")" = 2 ] || fail "--repeat: stderr: $(cat "$work/err")"
  expect_in err "summary: 2 receivers flashed, 2 complete, 0 cut short"
  stop_sim

  # probe without the library beside the program.
  copy_program "$work/app" lang.ini
  run_copy "$work/app" probe --json
  expect_rc 6 "probe, no library"
  json_alone 1 "probe, no library" <<'END'
1 j["outcome"] == "library-missing" and j["key"] == "1031" and j["libraryLoaded"] is False and j["present"] is None
END
  expect_in err "osvane-cli: [1031] "
}
