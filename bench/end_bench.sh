#!/usr/bin/env bash
# A run ends when its work ends: `osvane-cli flash` against bench/stream_writer.cpp, the least
# a program does to write the same stream the same way (the 20-byte block, then 2048-byte
# writes each confirmed by the simulator), side by side in alternating rounds, each run timed
# from its start to its exit:
#  - 1 MiB to the unthrottled simulator, where the run's start and end weigh most: the tool
#    with --quiet and with its progress lines (to a file), against the plain writer (goal:
#    at most 1.3 ×);
#  - 64 and 256 MiB at USB high speed (`devsim serve --rate high`), against the writer that
#    reads the whole file first as the tool's load does (goal: at most 1.01 ×).
# Prints each one's fastest and median and the tool's over the writer's.
#
#   bash bench/end_bench.sh
#
# OSVANE_END_ROUNDS sets the rounds (21 at 1 MiB, a third of them at high speed: 7);
# OSVANE_BENCH_BEFORE=DIR adds the osvane-cli in DIR (an earlier build, say) to every round.
# Each side runs pinned (bench/pin.sh); the table of ratios at the end is the one
# docs/benchmarks.md shows (`--header` prints its first lines).
set -euo pipefail
title="bench/end_bench.sh: the first over the second"
[ "${1:-}" != --header ] || exec python3 "$(dirname "$0")/report.py" --header "$title"
source "$(dirname "${BASH_SOURCE[0]}")/release_tree.sh"
source bench/pin.sh
rounds=${OSVANE_END_ROUNDS:-21}
release_tree osvane-cli devsim NorvekUSB stream_writer
bin="$top/$build/bin"
older_build end_bench

work=$(mktemp -d /tmp/osvane-end-bench.XXXXXX)
cleanup() {
  for link in fast high; do
    "$bin/devsim" stop --endpoint "$work/$link.sock" >/dev/null 2>&1 || true
  done
  rm -rf "$work"
  rm -f "/tmp/osvane-update-$(id -u).$OSVANE_UPDATE_LOCK.lock"  # where the computer has no lock of its own
}
trap cleanup EXIT
# A lock of its own: the rounds neither wait for nor refuse another update on this computer.
export OSVANE_UPDATE_LOCK="end-bench-$$"
# The records go nowhere: the sink costs the same for every writer and measures no disk.
"${on_sim[@]}" "$bin/devsim" serve --endpoint "$work/fast.sock" --record /dev/null --ready-file "$work/fast.ready" \
  >/dev/null &
"${on_sim[@]}" "$bin/devsim" serve --endpoint "$work/high.sock" --rate high --record /dev/null \
  --ready-file "$work/high.ready" >/dev/null &
for _ in $(seq 100); do [ -e "$work/fast.ready" ] && [ -e "$work/high.ready" ] && break; sleep 0.05; done
for mib in 1 64 256; do
  python3 tools/make_update_file.py "$work/$mib.osv" --payload $((mib << 20)) >/dev/null
done

python3 - "$rounds" "$work" "$bin" "$before" "$tool_cpu" "$title" <<'PY'
import os, statistics, subprocess, sys, time
sys.path.insert(0, "bench")
import report
rounds, work, bin, before = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
pin, title = ["taskset", "-c", sys.argv[5]], sys.argv[6]
writer = os.path.join(bin, "stream_writer")

def tools(cli_dir, label, mib):
    cli = os.path.join(cli_dir, "osvane-cli")
    path = os.path.join(work, f"{mib}.osv")
    rows = [(f"{label} --quiet", [cli, "flash", "--quiet", path])]
    if mib == 1:
        rows.append((label, [cli, "flash", path]))  # the progress lines, into a file
    return rows

cases = []  # (title, link, mib, rounds, the writer's row, the tool's rows, goal)
for mib, link, n, flag, goal in ((1, "fast", rounds, [], 1.3),
                                 (64, "high", max(3, rounds // 3), ["--load-first"], 1.01),
                                 (256, "high", max(3, rounds // 3), ["--load-first"], 1.01)):
    name = "writer" + (" --load-first" if flag else "")
    rows = tools(bin, "osvane-cli", mib)
    if before:
        rows += tools(before, "before", mib)
    rate = "unthrottled" if link == "fast" else "USB high speed"
    cases.append((f"{mib} MiB, {rate}", link, mib, n,
                  (name, [writer] + flag + [os.path.join(work, f"{mib}.osv")]), rows, goal))

def run(link, argv):
    env = dict(os.environ, OSVANE_DEVSIM=os.path.join(work, f"{link}.sock"))
    with open(os.path.join(work, "out"), "w") as out, open(os.path.join(work, "err"), "w") as err:
        start = time.monotonic()
        code = subprocess.call(pin + argv, env=env, stdout=out, stderr=err)
        seconds = time.monotonic() - start
    # Untimed: the simulator done with the session before the next run.
    subprocess.run([os.path.join(bin, "devsim"), "wait-idle", "--endpoint", env["OSVANE_DEVSIM"]],
                   stdout=subprocess.DEVNULL, check=True)
    if code != 0:
        sys.exit(f"end_bench: {' '.join(argv)} ended with {code}: {open(os.path.join(work, 'err')).read()}")
    return seconds

table = []
for case, link, mib, n, base, rows, goal in cases:
    times = {label: [] for label, _ in [base] + rows}
    for i in range(n):
        # Alternating: the writer first in one round, last in the next.
        order = [base] + rows if i % 2 == 0 else rows + [base]
        for label, argv in order:
            times[label].append(run(link, argv))
    print(f"== {case}, {n} alternating rounds")
    unit, scale = ("ms", 1e3) if mib == 1 else ("s", 1)
    for label, t in times.items():
        print(f"  {label:22} fastest {min(t) * scale:8.3f} {unit}, median {statistics.median(t) * scale:8.3f} {unit}")
    b = times[base[0]]
    for label, _ in rows:
        table.append(report.ratio(f"`{label}` / `{base[0]}`, {case}", times[label], b))
report.table(title, table)
PY
