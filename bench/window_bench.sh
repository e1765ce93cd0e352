#!/usr/bin/env bash
# The window's transfer under Wine, side by side in one run:
#  1. Osvane.exe's window sending 16 MiB to the unthrottled simulator against `osvane-cli
#     flash` of the same file (and of a 1028-byte file, the command line's fixed costs), in
#     interleaved rounds (goal: the window at most 1.3 times the command line); the window's
#     cost per 2048-byte chunk over the command line's, each chunk being one synchronous
#     progress message to the window thread;
#  2. the window sending 8 MiB to the simulator throttled to USB full speed, against the
#     link's ideal time for the stream (goal: at most 1.01 times).
# Each transfer is timed from the file dialog's OK (the command line: from its start) until
# the result line (the command line: its exit). Other work on the machine moves single runs a
# lot: each ratio is shown for the fastest runs and the medians, and per round (a window run
# against the command-line run right after it). Not a timed test: figures only.
# The programs measured run pinned, the simulator and the wineserver each on a processor of its
# own (bench/pin.sh); the table of ratios at the end is the one docs/benchmarks.md shows
# (`--header` prints its first lines).
set -euo pipefail
title="bench/window_bench.sh: the first over the second"
[ "${1:-}" != --header ] || exec python3 "$(dirname "$0")/report.py" --header "$title"
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top"
# The set-up is the two README commands' part; this one only says what is missing.
bash scripts/setup.sh --check
rounds=${OSVANE_BENCH_ROUNDS:-5}
build=build/win
cmake --preset windows >/dev/null
cmake --build --preset windows --target Osvane devsim NorvekUSB osvane-cli window_run >/dev/null
bin="$top/$build/bin"
source scripts/wine-common.sh
export WINEPREFIX="$top/$build/wineprefix"
boot_wine_prefix "$WINEPREFIX"
source bench/pin.sh
OSVANE_BENCH_PINNING+=", the wineserver on $server_cpu"

work=$(mktemp -d /tmp/osvane-window-bench.XXXXXX)
cleanup() {
  stop_simulator "$bin"
  wineserver -k 2>/dev/null || true
  stop_virtual_display
  rm -rf "$work"
}
trap cleanup EXIT
start_virtual_display
"${on_server[@]}" wineserver -p 2>/dev/null || true  # serves both sides, on its own processor
export OSVANE_DEVSIM="\\\\.\\pipe\\osvane-bench-$$"
win() { winepath -w "$1" 2>/dev/null; }

# Prints the milliseconds of one run: "window" or "cli", then the file.
run_ms() {
  local line
  # A Wine desktop of its own, as a window manager gives one: without it, Wine spends a
  # couple of seconds on the file dialog's closing on a bare X display.
  line=$("${on_tool[@]}" wine explorer /desktop=osvane-bench,1024x768 "$bin/window_run.exe" "$1" "$bin" \
    "$(win "$2")" 2>>"$work/errors.log")
  wine "$bin/devsim.exe" wait-idle >/dev/null 2>&1 || true
  sed -n 's/.* bytes in \([0-9]*\) ms.*/\1/p' <<<"$line"
}

python3 tools/make_update_file.py "$work/big.osv" --payload $((16 << 20)) --seed 3
python3 tools/make_update_file.py "$work/full.osv" --payload $((8 << 20)) --seed 4
python3 tools/make_update_file.py "$work/tiny.osv" --payload 4 --seed 5

echo "== the window against osvane-cli flash, 16 MiB to the unthrottled simulator, $rounds runs each"
on_sim_side start_simulator "$bin" "$work"
window=() cli=() tiny=()
for _ in $(seq "$rounds"); do
  window+=("$(run_ms window "$work/big.osv")")
  cli+=("$(run_ms cli "$work/big.osv")")
  tiny+=("$(run_ms cli "$work/tiny.osv")")
done
stop_simulator "$bin"

echo "== the window at USB full speed (1,216,000 bytes/s), 8 MiB, $rounds runs"
on_sim_side start_simulator "$bin" "$work" --rate full
full=()
for _ in $(seq "$rounds"); do
  full+=("$(run_ms window "$work/full.osv")")
done
stop_simulator "$bin"

python3 - "${window[*]}" "${cli[*]}" "${tiny[*]}" "${full[*]}" "$title" <<'PY'
import statistics, sys
sys.path.insert(0, "bench")
import report
window, cli, tiny, full = ([int(x) for x in arg.split()] for arg in sys.argv[1:5])
mib = 16
chunks = (mib << 20) // 2048
med = statistics.median
def line(name, t):
    print(f"  {name:34} fastest {min(t):6d} ms ({mib / (min(t) / 1000):5.1f} MiB/s), "
          f"median {med(t):8.1f} ms")
def spread(values, unit="", digits=3):
    return f"fastest {min(values):.{digits}f}{unit}, median {med(values):.{digits}f}{unit}"
line("window, 16 MiB", window)
line("osvane-cli flash, 16 MiB", cli)
print(f"  {'osvane-cli flash, 1028-byte file':34} fastest {min(tiny):6d} ms, "
      f"median {med(tiny):8.1f} ms (start-up, probe, exit)")
per_chunk = [w * 1000 / chunks for w in window]
over = [(w - c) * 1000 / chunks for w, c in zip(window, cli)]
print(f"  per chunk ({chunks} chunks): window {spread(per_chunk, ' us', 1)}; command line "
      f"{spread([c * 1000 / chunks for c in cli], ' us', 1)}; the window over the command line, "
      f"per round: {spread(over, ' us', 1)}")
ideal_ms = (20 + (8 << 20)) / 1216000 * 1000
print(f"  full speed, 8 MiB: ideal {ideal_ms:.0f} ms; window fastest {min(full)} ms, "
      f"median {med(full):.0f} ms")
rounds_ratio = [w / c for w, c in zip(window, cli)]
report.table(sys.argv[5], [
    report.ratio(f"window / `osvane-cli flash`, {mib} MiB to the unthrottled simulator", window, cli),
    ("the same, per round (a window run over the command-line run after it)", min(rounds_ratio),
     med(rounds_ratio)),
    report.ratio(f"window / `osvane-cli flash` less its start and exit (the 1028-byte file's time), {mib} MiB",
                 window, [c - t for c, t in zip(cli, tiny)]),
    report.ratio(f"window at USB full speed, 8 MiB / the link's time ({ideal_ms / 1000:.3f} s)", full, [ideal_ms]),
])
PY
