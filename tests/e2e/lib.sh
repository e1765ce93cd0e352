# The shared part of the end-to-end tests, sourced by e2e.sh after it has set $here, $top,
# $mode and $bin: the programs of the mode, the fixtures, the assertion helpers, the simulator
# control, and run_case.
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
# in any language (case stay-awake looks at that one).
not_ours() {
  grep -av -e 'Read access denied for device' -e '^[^[]*\[1107\] '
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

# complete_line PAYLOAD: the pattern (grep -E) of a flash's last line after a complete transfer.
complete_line() {
  printf '^complete: %s bytes in [0-9.:]+( s)? \\([^)]+\\)\\. \\[1030\\] ' "$1"
}

# taken_before AT PAYLOAD: the stream bytes that a receiver which vanishes after AT bytes
# holds: the writes that fit whole (the 20-byte command block, then 2048-byte chunks); the
# write under way is not taken.
taken_before() {
  local at=$1 rest=$2 taken=0 size=20
  while [ "$size" -gt 0 ] && [ $((taken + size)) -le "$at" ]; do
    taken=$((taken + size))
    [ "$taken" -gt 20 ] && rest=$((rest - size))
    size=$((rest < 2048 ? rest : 2048))
  done
  echo "$taken"
}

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

# Helpers that cases of several areas use.
run_copy() {  # run_copy DIR ARGS...: the copied program in DIR, from $work
  local dir=$1
  shift
  run "$dir/osvane-cli$exe" "$@"
}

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

# Every record that the checks below look at is held to src/cli/record_schema.json too.
schema_check='
sys.path.insert(0, sys.argv[-1])
import record_schema
def schema_faults(record, where=""):
    for fault in record_schema.record_faults(record):
        print("schema%s: %s" % (where, fault))
'

# checks_on_json FILE all|last: the failures of the Python expressions on stdin over `j`,
# the JSON object that is the whole of FILE or its last line, the schema's among them.
checks_on_json() {
  python3 -c '
import json, sys'"$schema_check"'
text = open(sys.argv[1], encoding="utf-8").read()
try:
    j = json.loads(text) if sys.argv[2] == "all" else json.loads(text.splitlines()[-1])
except (ValueError, IndexError) as error:
    print(("not JSON: %s" if sys.argv[2] == "all" else "last line not JSON: %s") % error)
    sys.exit()
schema_faults(j)
for check in sys.stdin.read().splitlines():
    if check.strip() and eval(check) is not True:
        print(check)
' "$1" "$2" "$here"
}

# json_checks: each line of stdin is a Python expression over `j`, the JSON object in
# $work/out; every one that is not true is a failure.
json_checks() {
  local failed
  failed=$(checks_on_json "$work/out" all)
  [ -z "$failed" ] || fail "JSON checks failed: $failed; JSON: $(cat "$work/out")"
}

now_ns() { date +%s%N; }

# record_checks FILE: each line of stdin is a Python expression over `j`, the JSON object on
# the last line of $work/FILE; every one that is not true is a failure.
record_checks() {
  local failed
  failed=$(checks_on_json "$work/$1" last)
  [ -z "$failed" ] || fail "record checks failed: $failed; last line: $(tail -n 1 "$work/$1")"
}

file_sha() { sha256sum <"$1" | cut -d' ' -f1; }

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

# log_checks LOG COUNT: the log has COUNT lines, each one JSON object; each line of stdin is
# "N EXPRESSION", an expression over `j`, the object on line N (0 for every line).
log_checks() {
  local failed
  failed=$(python3 -c '
import json, sys'"$schema_check"'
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
    schema_faults(records[-1], " of line %d" % n)
for check in sys.stdin.read().splitlines():
    if not check.strip():
        continue
    n, expression = check.split(" ", 1)
    for at, j in enumerate(records, 1):
        if int(n) in (0, at) and eval(expression) is not True:
            print("line %d: %s" % (at, expression))
' "$1" "$2" "$here")
  [ -z "$failed" ] || fail "log checks failed: $failed; log: $(head -c 1500 "$1")"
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

# A tree built with ThreadSanitizer: the options its tests run with (a report ends the
# process, exit 66). Each case gives them a folder of its own for the reports.
tsan_options=${TSAN_OPTIONS:-}

# Fails the case for every race report in FOLDER, from any of its processes (the simulator's
# too, whose exit code no case looks at).
check_race_reports() {
  local report
  for report in "$1"/report*; do
    [ -e "$report" ] || continue
    fail "ThreadSanitizer reported in $(basename "$report"): $(head -c 4000 "$report")"
  done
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
  local reports=""
  if [ -n "$tsan_options" ]; then
    # Writable by the other users that some cases run programs as.
    reports=$(mktemp -d "${TMPDIR:-/tmp}/osvane-e2e-races-$1.XXXXXX")
    chmod 1777 "$reports"
    export TSAN_OPTIONS="$tsan_options:log_path=$reports/report"
  fi
  "$function"
  stop_sim
  if [ -n "$reports" ]; then
    check_race_reports "$reports"
    rm -rf "$reports"
  fi
  if [ "$failures" = "$before" ]; then
    echo "ok   $1 ($((SECONDS - started)) s)"
    rm -rf "$work"
  else
    echo "FAIL $1 (files kept in $work)"
  fi
}
