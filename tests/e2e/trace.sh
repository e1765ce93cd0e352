# End-to-end cases, sourced by e2e.sh. The diagnostic trace.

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
