#!/usr/bin/env bash
# Processor time per MiB at USB full speed (the simulator throttled to 1,216,000 bytes/s):
#  1. osvane-cli flash, native (getrusage of the child: user + system);
#  2. osvane-cli.exe flash under Wine, and 3. Osvane.exe's window under Wine, driven by the
#     demo's window_run (the program's Wine processes sampled from /proc).
# Each program sends 1 MiB and 8 MiB; the difference over the 7 MiB between them is the
# processor time per MiB of the transfer itself, start-up and exit left out. A program that
# waits for the link uses a small fraction of the wall time; one that spins, close to all of it.
# Then the cost of waiting: osvane-cli flash --wait for 5 s with no receiver. Wine's server time
# in the same spans is shown apart (it also serves the simulator). Figures only, not a test.
# The table of ratios at the end is the one docs/benchmarks.md shows (`--header` prints its
# first lines). Nothing is pinned: the link's pace, not the scheduler, sets the wall time.
set -euo pipefail
title="bench/cpu_per_mib.sh: the first over the second"
[ "${1:-}" != --header ] || exec python3 "$(dirname "$0")/report.py" --header "$title"
export OSVANE_BENCH_PINNING="not pinned: the simulator is throttled to USB full speed"
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top"
# The set-up is the two README commands' part; this one only says what is missing.
bash scripts/setup.sh --check
rounds=${OSVANE_BENCH_ROUNDS:-3}
native=build/release
win=build/win
cmake --preset release >/dev/null
cmake --build --preset release --target osvane-cli devsim NorvekUSB >/dev/null
cmake --preset windows >/dev/null
cmake --build --preset windows --target Osvane devsim NorvekUSB osvane-cli window_run >/dev/null
native_bin="$top/$native/bin"
win_bin="$top/$win/bin"
source scripts/wine-common.sh
export WINEPREFIX="$top/$win/wineprefix"
boot_wine_prefix "$WINEPREFIX"

work=$(mktemp -d /tmp/osvane-cpu-bench.XXXXXX)
native_sim=""
cleanup() {
  [ -z "$native_sim" ] || "$native_bin/devsim" stop --endpoint "$work/device.sock" >/dev/null 2>&1 || true
  stop_simulator "$win_bin"
  wineserver -k 2>/dev/null || true
  stop_virtual_display
  rm -rf "$work"
}
trap cleanup EXIT
measure=(python3 "$top/bench/cpu_usage.py")
win() { winepath -w "$1" 2>/dev/null; }
python3 tools/make_update_file.py "$work/one.osv" --payload $((1 << 20)) --seed 41
python3 tools/make_update_file.py "$work/eight.osv" --payload $((8 << 20)) --seed 42

# runs NAME SIZE COMMAND...: appends one JSON line per round to $work/NAME-SIZE.json.
runs() {
  local name=$1 size=$2
  shift 2
  for _ in $(seq "$rounds"); do
    "${measure[@]}" "$@" >>"$work/$name-$size.json"
    "${idle[@]}" >/dev/null 2>&1 || true
  done
}

echo "== native osvane-cli flash, $rounds rounds of 1 MiB and 8 MiB"
"$native_bin/devsim" serve --endpoint "$work/device.sock" --record "$work/native.bin" \
  --ready-file "$work/native.ready" --rate full >/dev/null 2>&1 &
native_sim=$!
for _ in $(seq 100); do [ -e "$work/native.ready" ] && break; sleep 0.05; done
export OSVANE_DEVSIM="$work/device.sock"
idle=("$native_bin/devsim" wait-idle)
for size in one eight; do
  runs native "$size" -- "$native_bin/osvane-cli" flash --quiet "$work/$size.osv"
done
"$native_bin/devsim" detach >/dev/null
"${measure[@]}" -- "$native_bin/osvane-cli" flash --wait 5 "$work/one.osv" >"$work/native-wait.json" || true
"$native_bin/devsim" stop >/dev/null
native_sim=""

echo "== osvane-cli.exe flash and Osvane.exe's window under Wine, $rounds rounds of each size"
start_virtual_display
export OSVANE_DEVSIM="\\\\.\\pipe\\osvane-cpu-bench-$$"
start_simulator "$win_bin" "$work" --rate full
idle=(wine "$win_bin/devsim.exe" wait-idle)
for size in one eight; do
  runs wine-cli "$size" --marker osvane-cli.exe -- wine "$win_bin/osvane-cli.exe" flash --quiet \
    "$(win "$work/$size.osv")"
  runs window "$size" --marker osvane.exe -- wine explorer /desktop=osvane-cpu,1024x768 \
    "$win_bin/window_run.exe" window "$win_bin" "$(win "$work/$size.osv")"
done
wine "$win_bin/devsim.exe" detach >/dev/null 2>&1
"${measure[@]}" --marker osvane-cli.exe -- wine "$win_bin/osvane-cli.exe" flash --wait 5 \
  "$(win "$work/one.osv")" >"$work/wine-wait.json" || true

python3 - "$work" "$title" <<'PY'
import json, statistics, sys
sys.path.insert(0, "bench")
import report
work, title = sys.argv[1], sys.argv[2]
table, per_mib = [], {}
def rounds(name):
    return [json.loads(line) for line in open(f"{work}/{name}.json")]
def median(values):
    return statistics.median(values)
print(f"  {'program':26} {'1 MiB cpu':>10} {'8 MiB cpu':>10} {'8 MiB wall':>10} "
      f"{'cpu/wall':>8} {'cpu per MiB':>12} {'wineserver/MiB':>15}")
for name, label in (("native", "osvane-cli, native"), ("wine-cli", "osvane-cli.exe, Wine"),
                    ("window", "Osvane.exe window, Wine")):
    one, eight = rounds(f"{name}-one"), rounds(f"{name}-eight")
    if any(r["exit"] != 0 for r in one + eight):
        print(f"  {label}: a run failed: {one + eight}")
        continue
    cpu1, cpu8 = median([r["cpu"] for r in one]), median([r["cpu"] for r in eight])
    wall8 = median([r["wall"] for r in eight])
    server = (median([r["wineserver"] for r in eight]) - median([r["wineserver"] for r in one])) / 7
    print(f"  {label:26} {cpu1:9.3f}s {cpu8:9.3f}s {wall8:9.2f}s {cpu8 / wall8:7.1%} "
          f"{(cpu8 - cpu1) / 7 * 1000:9.1f} ms {server * 1000:12.1f} ms")
    shares = [r["cpu"] / r["wall"] for r in eight]
    table.append((f"{label}, 8 MiB: processor time / wall time", min(shares), median(shares)))
    per_mib[name] = ((min(r["cpu"] for r in eight) - min(r["cpu"] for r in one)) / 7,
                     (cpu8 - cpu1) / 7)
for name, label in (("native-wait", "osvane-cli --wait 5, native"),
                    ("wine-wait", "osvane-cli.exe --wait 5, Wine")):
    r = rounds(name)[0]
    print(f"  waiting, {label}: {r['cpu']:.3f} s of processor time in {r['wall']:.2f} s "
          f"({r['cpu'] / r['wall']:.1%}), exit code {r['exit']}")
    table.append((f"{label}, no receiver: processor time / wall time (one run)",
                  r["cpu"] / r["wall"], r["cpu"] / r["wall"]))
for a, b, name in (("wine-cli", "native", "osvane-cli.exe under Wine / osvane-cli native"),
                   ("window", "wine-cli", "Osvane.exe's window / osvane-cli.exe, both under Wine")):
    if a in per_mib and b in per_mib:
        table.append((f"{name}: processor time per MiB", per_mib[a][0] / per_mib[b][0],
                      per_mib[a][1] / per_mib[b][1]))
report.table(title, table)
PY
