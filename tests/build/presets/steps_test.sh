#!/usr/bin/env bash
# The test command's steps: each prints its time, a failure names its step, and the tests
# under Wine run one per processor as long as memory lasts.
#
#   steps_test.sh SOURCE_DIR
set -uo pipefail
steps=$1/scripts/steps.sh
[ -f "$steps" ] || { echo "no $steps" >&2; exit 1; }
source "$steps"
failures=0
expect() {  # expect WHAT GOT WANTED
  if [ "$2" != "$3" ]; then
    printf '%s: got [%s], wanted [%s]\n' "$1" "$2" "$3" >&2
    failures=$((failures + 1))
  fi
}

for case in "0:0 s" "59:59 s" "60:1 min 00 s" "305:5 min 05 s" "3725:62 min 05 s"; do
  expect "seconds ${case%%:*}" "$(seconds "${case%%:*}")" "${case#*:}"
done

# processors, available MiB, jobs
for case in "15 21000 15" "2 21000 2" "15 2048 4" "4 100 1" "1 0 1"; do
  read -r processors memory wanted <<<"$case"
  expect "wine_test_jobs $processors $memory" "$(wine_test_jobs "$processors" "$memory")" "$wanted"
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A command of two steps as scripts/test.sh makes it; the second fails when told to.
cat >"$work/command.sh" <<COMMAND
set -euo pipefail
source "$steps"
trap report_failed_step EXIT
step "first step"
true
step "second step"
[ "\$1" = pass ]
all_steps_done "all passed"
COMMAND

# Times as N: a step can cross a second's boundary on a busy machine.
times() { sed -E 's/[0-9]+ s\b/N s/g' "$1"; }
bash "$work/command.sh" pass >"$work/out" 2>"$work/err"
expect "passing command: exit" "$?" 0
expect "passing command: output" "$(times "$work/out")" $'\n=== first step\n=== first step: N s\n\n=== second step\n=== second step: N s\n\n=== all passed in N s'
expect "passing command: errors" "$(cat "$work/err")" ""

bash "$work/command.sh" fail >"$work/out" 2>"$work/err"
expect "failing command: exit" "$?" 1
expect "failing command: output" "$(times "$work/out")" $'\n=== first step\n=== first step: N s\n\n=== second step'
expect "failing command: errors" "$(times "$work/err")" $'\n=== FAILED in step "second step" after N s (exit 1); the whole command ran N s'

exit $((failures > 0))
