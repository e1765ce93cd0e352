#!/usr/bin/env bash
# The benchmarks side by side, on an optimised native build, each in interleaved runs with the
# fastest and the median beside each other:
#  1. the transfer engine streaming 64 MiB into a sink that does nothing, against a bare loop
#     of the same 2048-byte writes through the same sink: the time per chunk of each;
#  2. `osvane-cli flash` of a 64 MiB payload to the unthrottled simulator against
#     bench/stream_writer.cpp writing the same stream the same way (each write confirmed by the
#     simulator) and against `dd bs=2048` of the same payload into the same kind of sink (a
#     simulator data session), which waits for no confirmation;
#  3. the start: bench/start_bench.sh, with this script's arguments (LABEL=BIN_DIR of other
#     builds to set beside this one).
# Each side runs pinned (bench/pin.sh); the table of ratios at the end is the one
# docs/benchmarks.md shows (`--header` prints its first lines).
set -euo pipefail
title="bench/run.sh: the first over the second"
[ "${1:-}" != --header ] || exec python3 "$(dirname "$0")/report.py" --header "$title"
source "$(dirname "${BASH_SOURCE[0]}")/release_tree.sh"
source bench/pin.sh
rounds=${OSVANE_BENCH_ROUNDS:-7}
release_tree transfer_bench osvane-cli devsim NorvekUSB stream_writer
bin="$build/bin"

echo "== transfer engine against a bare loop, 64 MiB into a sink that does nothing"
"${on_tool[@]}" "$bin/transfer_bench" --benchmark_repetitions=$((rounds * 3)) --benchmark_enable_random_interleaving=true \
  --benchmark_format=json >"$build/transfer_bench.json"
python3 - "$build/transfer_bench.json" "$build/transfer_bench.ratio" <<'PY'
import json, statistics, sys
chunk = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("run_type") == "iteration":
        chunk.setdefault(b["run_name"].split("/")[0], []).append(b["chunk"] * 1e9)
bare, engine = chunk["BareLoop"], chunk["TransferEngine"]
for name, t in (("bare loop", bare), ("transfer engine", engine)):
    print(f"  {name:16} per chunk: fastest {min(t):6.2f} ns, median {statistics.median(t):6.2f} ns, "
          f"{len(t)} runs")
print(f"  the engine's own cost per chunk: fastest {min(engine) - min(bare):.2f} ns, "
      f"median {statistics.median(engine) - statistics.median(bare):.2f} ns")
open(sys.argv[2], "w").write(f"{min(engine) / min(bare)} {statistics.median(engine) / statistics.median(bare)}")
PY

echo "== osvane-cli flash against stream_writer and dd bs=2048, 64 MiB to the unthrottled simulator"
work=$(mktemp -d /tmp/osvane-bench.XXXXXX)
# A lock of its own: the rounds neither wait for nor refuse another update on this computer.
export OSVANE_UPDATE_LOCK="run-bench-$$"
trap '"$bin/devsim" stop --endpoint "$work/device.sock" >/dev/null 2>&1 || true; rm -rf "$work"
  rm -f "/tmp/osvane-update-$(id -u).$OSVANE_UPDATE_LOCK.lock"' EXIT
python3 tools/make_update_file.py "$work/big.osv" --payload $((64 << 20))
tail -c +1025 "$work/big.osv" >"$work/payload.bin"
export OSVANE_DEVSIM="$work/device.sock"
"${on_sim[@]}" "$bin/devsim" serve --record "$work/received.bin" --ready-file "$work/ready" >/dev/null &
for _ in $(seq 100); do [ -e "$work/ready" ] && break; sleep 0.05; done

now() { date +%s%N; }
elapsed() { echo $(( $(now) - $1 )); }  # nanoseconds
cli_times=() writer_times=() dd_times=()
for round in $(seq "$rounds"); do
  # The line of a computer with no login manager to ask is the machine's, not the bench's.
  start=$(now); "${on_tool[@]}" "$bin/osvane-cli" flash "$work/big.osv" --quiet >/dev/null 2>"$work/flash.err"
  "$bin/devsim" wait-idle >/dev/null
  cli_times+=("$(elapsed "$start")")
  grep -v '^note: \[1107\] ' "$work/flash.err" >&2 || true
  start=$(now); "${on_tool[@]}" "$bin/stream_writer" --load-first "$work/big.osv"
  "$bin/devsim" wait-idle >/dev/null
  writer_times+=("$(elapsed "$start")")
  start=$(now); "${on_tool[@]}" "$bin/devsim" feed -- dd if="$work/payload.bin" bs=2048 status=none; "$bin/devsim" wait-idle >/dev/null
  dd_times+=("$(elapsed "$start")")
done
"$bin/devsim" stop --endpoint "$work/device.sock" >/dev/null
python3 - "$title" "$(cat "$build/transfer_bench.ratio")" "${cli_times[*]}" "${writer_times[*]}" "${dd_times[*]}" <<'PY'
import statistics, sys
sys.path.insert(0, "bench")
import report
title, engine = sys.argv[1], [float(r) for r in sys.argv[2].split()]
cli = [int(t) / 1e9 for t in sys.argv[3].split()]
writer = [int(t) / 1e9 for t in sys.argv[4].split()]
dd = [int(t) / 1e9 for t in sys.argv[5].split()]
mib = 64
for name, t in (("osvane-cli flash", cli), ("stream_writer", writer), ("dd bs=2048", dd)):
    print(f"  {name:17} fastest {min(t):6.3f} s ({mib / min(t):6.1f} MiB/s), "
          f"median {statistics.median(t):6.3f} s, {len(t)} runs")
report.table(title, [
    ("transfer engine / bare loop, per 2048-byte write into a sink that does nothing", *engine),
    report.ratio(f"`osvane-cli flash` / `stream_writer --load-first`, {mib} MiB to the unthrottled simulator",
                 cli, writer),
    report.ratio(f"`osvane-cli flash` / `dd bs=2048` (no confirmations), {mib} MiB, the same", cli, dd),
])
PY

echo "== the start"
bash bench/start_bench.sh "$@"
