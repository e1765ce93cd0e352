#!/usr/bin/env bash
# The load in front of the transfer, at high speed: `osvane-cli flash`, plain and with --json
# (whose record carries the file's SHA-256), against `dd bs=2048` of the same payload through
# the same unthrottled simulator, at 64 and 256 MiB, in interleaved rounds.
# OSVANE_BENCH_BEFORE=DIR adds a second osvane-cli (DIR/osvane-cli, an earlier build, say) to
# the same rounds, so that before and after are measured side by side.
# Where strace is installed, rounds of their own then time the load alone, which the
# simulator's wandering pace does not blur: from the pipe's connect to the start of the worker
# thread (the load, its digest and checks), and from the program's start to it (the first write
# follows at once).
# Against bench/stream_writer.cpp too, which writes the same stream with each write confirmed as
# the tool's are (dd waits for no confirmation). Each side runs pinned (bench/pin.sh); the table
# of ratios at the end is the one docs/benchmarks.md shows (`--header` prints its first lines).
set -euo pipefail
title="bench/load_bench.sh: the first over the second"
[ "${1:-}" != --header ] || exec python3 "$(dirname "$0")/report.py" --header "$title"
source "$(dirname "${BASH_SOURCE[0]}")/release_tree.sh"
source bench/pin.sh
rounds=${OSVANE_BENCH_ROUNDS:-7}
sizes=${OSVANE_BENCH_SIZES:-64 256}
release_tree osvane-cli devsim NorvekUSB stream_writer
bin="$top/$build/bin"
older_build load_bench

work=$(mktemp -d /tmp/osvane-load-bench.XXXXXX)
cleanup() {
  "$bin/devsim" stop --endpoint "$work/device.sock" >/dev/null 2>&1 || true
  rm -rf "$work"
  rm -f "/tmp/osvane-update-$(id -u).$OSVANE_UPDATE_LOCK.lock"  # where the computer has no lock of its own
}
trap cleanup EXIT
export OSVANE_DEVSIM="$work/device.sock"
# A lock of its own: the rounds neither wait for nor refuse another update on this computer.
export OSVANE_UPDATE_LOCK="load-bench-$$"
# The record goes nowhere: the sink costs the same for every writer and measures no disk.
"${on_sim[@]}" "$bin/devsim" serve --record /dev/null --ready-file "$work/ready" >/dev/null &
for _ in $(seq 100); do [ -e "$work/ready" ] && break; sleep 0.05; done

# timed NAME COMMAND...: one round of COMMAND, until the simulator is idle again; appends its
# wall seconds, processor seconds (user + system, of COMMAND and its children) and minor page
# faults to $work/NAME.
timed() {
  local name=$1
  shift
  # The warning of a computer that may sleep (no system bus here) is no failure.
  if ! python3 -c '
import os, subprocess, sys, time
start = time.monotonic()
child = subprocess.Popen(sys.argv[2:], stdout=subprocess.DEVNULL, stderr=open(sys.argv[1], "w"))
_, status, usage = os.wait4(child.pid, 0)
idle = subprocess.run([os.environ["DEVSIM"], "wait-idle"], stdout=subprocess.DEVNULL)
wall = time.monotonic() - start
print(wall, usage.ru_utime + usage.ru_stime, usage.ru_minflt)
sys.exit(1 if os.waitstatus_to_exitcode(status) != 0 or idle.returncode != 0 else 0)
' "$work/stderr" "$@" >>"$work/$name"; then
    echo "load_bench: $name failed: $(cat "$work/stderr")" >&2
    return 1
  fi
}
export DEVSIM="$bin/devsim" TOOL_CPU="$tool_cpu"

for mib in $sizes; do
  python3 tools/make_update_file.py "$work/big.osv" --payload $((mib << 20)) >/dev/null
  tail -c +1025 "$work/big.osv" >"$work/payload.bin"
  names=(cli cli-json writer dd)
  [ -z "$before" ] || names+=(before before-json)
  rm -f "${names[@]/#/$work/}"
  for _ in $(seq "$rounds"); do
    timed cli "${on_tool[@]}" "$bin/osvane-cli" flash "$work/big.osv" --quiet
    timed writer "${on_tool[@]}" "$bin/stream_writer" --load-first "$work/big.osv"
    timed dd "${on_tool[@]}" "$bin/devsim" feed -- dd if="$work/payload.bin" bs=2048 status=none
    timed cli-json "${on_tool[@]}" "$bin/osvane-cli" flash "$work/big.osv" --quiet --json
    if [ -n "$before" ]; then
      timed before "${on_tool[@]}" "$before/osvane-cli" flash "$work/big.osv" --quiet
      timed before-json "${on_tool[@]}" "$before/osvane-cli" flash "$work/big.osv" --quiet --json
    fi
  done
  echo "== $mib MiB to the unthrottled simulator, $rounds interleaved rounds"
  python3 - "$work" "$mib" "${names[@]}" <<'PY'
import os, statistics, sys
work, mib, names = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
rows = {n: [tuple(float(f) for f in l.split()) for l in open(os.path.join(work, n))] for n in names}
times = {n: [r[0] for r in rows[n]] for n in names}
labels = {"cli": "osvane-cli", "cli-json": "osvane-cli --json", "dd": "dd bs=2048",
          "writer": "stream_writer --load-first", "before": "before",
          "before-json": "before --json"}
for n in names:
    t = times[n]
    cpu = statistics.median(r[1] for r in rows[n])
    faults = statistics.median(r[2] for r in rows[n])
    print(f"  {labels[n]:18} fastest {min(t):6.3f} s ({mib / min(t):6.1f} MiB/s), "
          f"median {statistics.median(t):6.3f} s; median cpu {cpu:6.3f} s, {faults:7.0f} minor faults")
# One row of the table at the end for each ratio, kept in $work/rows.
with open(os.path.join(work, "rows"), "a") as out:
    def ratio(a, b):
        ta, tb = times[a], times[b]
        out.write(f"`{labels[a]}` / `{labels[b]}`, {mib} MiB\t{min(ta) / min(tb)}\t"
                  f"{statistics.median(ta) / statistics.median(tb)}\n")
    ratio("cli", "writer")
    ratio("cli-json", "writer")
    ratio("cli-json", "cli")
    ratio("cli", "dd")
    if "before" in times:
        ratio("cli", "before")
        ratio("cli-json", "before-json")
PY
  command -v strace >/dev/null || continue
  # Under strace the whole transfer runs several times slower: three rounds give the spans.
  traced=$((rounds < 3 ? rounds : 3))
  echo "== the load of $mib MiB, $traced interleaved rounds (strace of execve, connect, clone)"
  variants=("$bin/osvane-cli")
  [ -z "$before" ] || variants+=("$before/osvane-cli")
  python3 - "$traced" "$work" "$work/big.osv" "${variants[@]}" <<'PY'
import os, re, statistics, subprocess, sys
rounds, work, path, clis = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4:]
log = os.path.join(work, "strace.log")
spans = {}
for _ in range(rounds):
    for cli in clis:
        for extra in ([], ["--json"]):
            subprocess.run(["strace", "-f", "--seccomp-bpf", "-ttt", "-o", log, "-e",
                            "trace=execve,connect,clone,clone3", "taskset", "-c",
                            os.environ["TOOL_CPU"], cli, "flash", path, "--quiet"] + extra,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
            subprocess.run([os.environ["DEVSIM"], "wait-idle"], stdout=subprocess.DEVNULL, check=True)
            started = connected = worker = None
            for line in open(log):
                m = re.match(r"\d+\s+([\d.]+)\s+(\w+)\(", line)
                if not m:
                    continue
                at, call = float(m.group(1)), m.group(2)
                started = at if call == "execve" else started  # the last: the tool's, not taskset's
                connected = at if call == "connect" else connected  # the last: the pipe's
                worker = at if call.startswith("clone") else worker  # the last: the worker's
            spans.setdefault((cli, bool(extra)), []).append(
                ((worker - connected) * 1000, (worker - started) * 1000))
for (cli, json), v in spans.items():
    name = ("osvane-cli" if cli == clis[0] else "before") + (" --json" if json else "")
    load = [x[0] for x in v]
    print(f"  {name:18} load median {statistics.median(load):6.1f} ms (fastest {min(load):6.1f}), "
          f"first write after {statistics.median(x[1] for x in v):6.1f} ms")
PY
done

python3 - "$title" "$work/rows" <<'PY'
import sys
sys.path.insert(0, "bench")
import report
rows = [line.rstrip("\n").split("\t") for line in open(sys.argv[2])]
report.table(sys.argv[1], [(name, float(fastest), float(median)) for name, fastest, median in rows])
PY
