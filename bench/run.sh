#!/usr/bin/env bash
# Both benchmarks side by side, on an optimised native build:
#  1. the transfer engine streaming 64 MiB into memory against a plain loop of the same
#     2048-byte writes;
#  2. `osvane-cli flash` of a 64 MiB payload to the unthrottled simulator against
#     `dd bs=2048` of the same payload into the same kind of sink (a simulator data session).
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top"
bash scripts/setup.sh
build=build/release
rounds=${OSVANE_BENCH_ROUNDS:-5}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DOSVANE_TESTS=OFF >/dev/null
cmake --build "$build" --target transfer_bench osvane-cli devsim NorvekUSB >/dev/null
bin="$build/bin"

echo "== transfer engine against a plain loop, 64 MiB into memory"
"$bin/transfer_bench" --benchmark_repetitions="$rounds" --benchmark_report_aggregates_only=true \
  --benchmark_format=json >"$build/transfer_bench.json"
python3 - "$build/transfer_bench.json" <<'PY'
import json, sys
runs = {b["run_name"].split("/")[0]: b for b in json.load(open(sys.argv[1]))["benchmarks"]
        if b.get("aggregate_name") == "median"}
plain, engine = runs["PlainLoop"], runs["TransferEngine"]
for name, b in (("plain loop", plain), ("transfer engine", engine)):
    print(f"  {name:16} {b['real_time']:8.2f} ms  {b['bytes_per_second'] / 1e9:6.2f} GB/s (median)")
print(f"  ratio engine / plain loop: {engine['real_time'] / plain['real_time']:.3f} (goal: at most 1.05)")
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
  start=$(now); "$bin/osvane-cli" flash "$work/big.osv" --quiet >/dev/null; "$bin/devsim" wait-idle >/dev/null
  cli_times+=("$(elapsed "$start")")
  start=$(now); "$bin/devsim" feed -- dd if="$work/payload.bin" bs=2048 status=none; "$bin/devsim" wait-idle >/dev/null
  dd_times+=("$(elapsed "$start")")
done
python3 - "${cli_times[*]}" "${dd_times[*]}" <<'PY'
import statistics, sys
cli = statistics.median(map(int, sys.argv[1].split())) / 1e9
dd = statistics.median(map(int, sys.argv[2].split())) / 1e9
mib = 64
print(f"  osvane-cli flash  {cli:6.3f} s  {mib / cli:7.1f} MiB/s (median)")
print(f"  dd bs=2048        {dd:6.3f} s  {mib / dd:7.1f} MiB/s (median)")
print(f"  ratio osvane-cli / dd: {cli / dd:.3f}")
PY
