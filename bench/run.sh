#!/usr/bin/env bash
# The benchmarks side by side, on an optimised native build, each in interleaved runs with the
# fastest and the median beside each other:
#  1. the transfer engine streaming 64 MiB into a sink that does nothing, against a bare loop
#     of the same 2048-byte writes through the same sink: the time per chunk of each;
#  2. `osvane-cli flash` of a 64 MiB payload to the unthrottled simulator against
#     `dd bs=2048` of the same payload into the same kind of sink (a simulator data session);
#  3. the start: bench/start_bench.sh, with this script's arguments (LABEL=BIN_DIR of other
#     builds to set beside this one).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/release_tree.sh"
rounds=${OSVANE_BENCH_ROUNDS:-7}
release_tree transfer_bench osvane-cli devsim NorvekUSB
bin="$build/bin"

echo "== transfer engine against a bare loop, 64 MiB into a sink that does nothing"
"$bin/transfer_bench" --benchmark_repetitions=$((rounds * 3)) --benchmark_enable_random_interleaving=true \
  --benchmark_format=json >"$build/transfer_bench.json"
python3 - "$build/transfer_bench.json" <<'PY'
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
      f"median {statistics.median(engine) - statistics.median(bare):.2f} ns "
      f"(ratio fastest {min(engine) / min(bare):.2f}, median "
      f"{statistics.median(engine) / statistics.median(bare):.2f})")
PY

echo "== osvane-cli flash against dd bs=2048, 64 MiB to the unthrottled simulator"
work=$(mktemp -d /tmp/osvane-bench.XXXXXX)
trap '"$bin/devsim" stop --endpoint "$work/device.sock" >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
python3 tools/make_update_file.py "$work/big.osv" --payload $((64 << 20))
tail -c +1025 "$work/big.osv" >"$work/payload.bin"
export OSVANE_DEVSIM="$work/device.sock"
"$bin/devsim" serve --record "$work/received.bin" --ready-file "$work/ready" >/dev/null &
for _ in $(seq 100); do [ -e "$work/ready" ] && break; sleep 0.05; done

now() { date +%s%N; }
elapsed() { echo $(( $(now) - $1 )); }  # nanoseconds
cli_times=() dd_times=()
for round in $(seq "$rounds"); do
  # The line of a computer with no login manager to ask is the machine's, not the bench's.
  start=$(now); "$bin/osvane-cli" flash "$work/big.osv" --quiet >/dev/null 2>"$work/flash.err"
  "$bin/devsim" wait-idle >/dev/null
  cli_times+=("$(elapsed "$start")")
  grep -v '^note: \[1107\] ' "$work/flash.err" >&2 || true
  start=$(now); "$bin/devsim" feed -- dd if="$work/payload.bin" bs=2048 status=none; "$bin/devsim" wait-idle >/dev/null
  dd_times+=("$(elapsed "$start")")
done
python3 - "${cli_times[*]}" "${dd_times[*]}" <<'PY'
import statistics, sys
cli = [int(t) / 1e9 for t in sys.argv[1].split()]
dd = [int(t) / 1e9 for t in sys.argv[2].split()]
mib = 64
for name, t in (("osvane-cli flash", cli), ("dd bs=2048", dd)):
    print(f"  {name:17} fastest {min(t):6.3f} s ({mib / min(t):6.1f} MiB/s), "
          f"median {statistics.median(t):6.3f} s, {len(t)} runs")
print(f"  ratio osvane-cli / dd: fastest {min(cli) / min(dd):.3f}, "
      f"median {statistics.median(cli) / statistics.median(dd):.3f}")
PY

"$bin/devsim" stop --endpoint "$work/device.sock" >/dev/null

echo "== the start"
bash bench/start_bench.sh "$@"
