# Sourced by scripts/test.sh: named steps that print how long each took, and the job count
# of the tests under Wine.

# seconds N: N seconds as "1 min 05 s" (or "42 s").
seconds() {
  if [ "$1" -ge 60 ]; then printf '%d min %02d s' $(($1 / 60)) $(($1 % 60)); else printf '%d s' "$1"; fi
}

step_name="" step_start=$SECONDS
# end_step: prints the time of the step that runs, if one does.
end_step() {
  [ -z "$step_name" ] || printf '=== %s: %s\n' "$step_name" "$(seconds $((SECONDS - step_start)))"
  step_name=""
}
# step NAME...: ends the step before and begins this one.
step() {
  end_step
  step_name=$*
  step_start=$SECONDS
  printf '\n=== %s\n' "$*"
}
# all_steps_done WHAT: ends the last step and prints the whole time.
all_steps_done() {
  end_step
  printf '\n=== %s in %s\n' "$*" "$(seconds "$SECONDS")"
}
# An exit trap: a failure names the step it ended and when.
report_failed_step() {
  local status=$?
  [ "$status" = 0 ] && return 0
  printf '\n=== FAILED in step "%s" after %s (exit %s); the whole command ran %s\n' \
    "$step_name" "$(seconds $((SECONDS - step_start)))" "$status" "$(seconds "$SECONDS")" >&2
}

# wine_test_jobs PROCESSORS AVAILABLE_MIB: how many tests under Wine run at once. Each
# real-window test has a display and a Wine prefix of its own, so they all may: one per
# processor, as long as memory lasts (about 512 MiB each with its Xvfb and wineserver).
wine_test_jobs() {
  local jobs=$(($2 / 512))
  [ "$jobs" -le "$1" ] || jobs=$1
  [ "$jobs" -ge 1 ] || jobs=1
  echo "$jobs"
}
