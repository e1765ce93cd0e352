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
# The cases that look at colour ask for it or set NO_COLOR themselves.
unset NO_COLOR
top=$(cd "$here/../.." && pwd)
mode=${1:?mode: native or wine}
if [ "${2:-}" = --list ]; then
  bin=""
else
  bin=$(cd "${2:?bin dir}" && pwd)
fi
shift 2

source "$here/lib.sh"
for area in flash catalog refusals inspect stopping trace record guards repeat json_output; do
  source "$here/$area.sh"
done

# interrupt runs the program directly; SIGTERM and SIGHUP end a Wine process at once, with no
# console event for the program to see. replaced-while-read relays the simulator's Unix socket.
native_only=" interrupt replaced-while-read stop-signals record-stopped terminal lock-runtime-dir lock-two-users lock-planted lock-fallback stay-awake stay-awake-lean stay-awake-no-library stay-awake-granted stay-awake-wedged size-limit early-stop log-full log-unusable crypto-broken colour-terminal "
all_cases=(complete quiet unplug interrupt closed-output unread-output absent invalid-pipe no-simulator
  library-missing library-incomplete catalog refusals arguments inspect closed-streams
  simulator-closed-output inspect-long-rows wide-names not-regular refusal-causes shared-reading
  replaced-while-read catalog-fifo stop-stalled stall-notice stop-signals unplug-near-end
  unplug-chunk-boundaries unplug-full-speed unplug-command-block trace
  unicode-catalog unicode-folder flash-json flash-log record-schema log-torn log-is-update-file expect-sha256
  misspelled wait wait-file-changes size-first record-stopped repeat repeat-retried repeat-stops
  repeat-refusals repeat-file-changes repeat-twenty terminal one-update-at-a-time holder-killed
  lock-runtime-dir lock-two-users lock-planted lock-name-refused lock-fallback stay-awake stay-awake-lean
  stay-awake-no-library stay-awake-granted stay-awake-wedged size-limit early-stop log-held log-full
  log-unusable crypto-broken command-line-words json-alone
  verbose-colour colour-terminal ctrl-c-asks ctrl-c-bench repeat-colour)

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
