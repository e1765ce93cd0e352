#!/usr/bin/env bash
# What a user waits for before anything reaches the receiver, side by side for one or more
# builds, in interleaved rounds on an optimised native build:
#  1. the process baseline: maximum resident memory, processor time and shared libraries of
#     `osvane-cli --version` and of `inspect` of a tiny file;
#  2. the time from the start of `osvane-cli flash` of a tiny file (one chunk) to the first
#     byte the simulator records, with no system bus, and with a private bus on which the
#     stand-in login manager answers, is absent, is stopped (SIGSTOP), and with a bus socket
#     that takes the connection and never answers.
#
#   bash bench/start_bench.sh [LABEL=BIN_DIR...]
#
# This tree's release build comes first; each LABEL=BIN_DIR adds the osvane-cli, devsim and
# device library of another build (an older commit, say) to every round. OSVANE_START_ROUNDS
# sets the rounds (15). Each osvane-cli runs pinned, the simulators on another processor
# (bench/pin.sh). The table of ratios at the end is the one docs/benchmarks.md shows
# (`--header` prints its first lines).
set -euo pipefail
title="bench/start_bench.sh: the first over the second"
[ "${1:-}" != --header ] || exec python3 "$(dirname "$0")/report.py" --header "$title"
source "$(dirname "${BASH_SOURCE[0]}")/release_tree.sh"
source bench/pin.sh
command -v dbus-daemon >/dev/null || { echo "start_bench: dbus-daemon is not installed" >&2; exit 1; }
release_tree osvane-cli devsim NorvekUSB fake_login_manager
builds=("this=$top/build/release/bin")
for each in "$@"; do
  [[ $each == *=* ]] || { echo "start_bench: expected LABEL=BIN_DIR, got $each" >&2; exit 2; }
  builds+=("${each%%=*}=$(cd "${each#*=}" && pwd)")
done
work=$(mktemp -d /tmp/osvane-start-bench.XXXXXX)
trap 'kill $(jobs -p) 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT
python3 tools/make_update_file.py "$work/tiny.osv" --payload 2048 >/dev/null
# A child's peak memory counts what its parent held when it forked: a small C parent keeps a
# Python parent's 15 MiB out of the figures.
cat >"$work/usage.c" <<'END'
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
int main(int argc, char** argv) {
  (void)argc;
  pid_t child = fork();
  if (child == 0) {
    execv(argv[1], argv + 1);
    _exit(127);
  }
  int status = 0;
  struct rusage usage;
  if (child < 0 || wait4(child, &status, 0, &usage) != child) return 1;
  fprintf(stderr, "%ld %ld %d\n", usage.ru_maxrss,
          (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000L + usage.ru_utime.tv_usec +
              usage.ru_stime.tv_usec,
          WIFEXITED(status) ? WEXITSTATUS(status) : 128);
  return 0;
}
END
cc -O2 -o "$work/usage" "$work/usage.c"

# Two private buses: one with the stand-in login manager, one without it.
for bus in manager empty; do
  cat >"$work/$bus.conf" <<END
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <listen>unix:path=$work/$bus.bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*"/><allow receive_sender="*"/><allow own="*"/>
  </policy>
</busconfig>
END
  dbus-daemon --config-file="$work/$bus.conf" --nofork --nopidfile >/dev/null 2>&1 &
done
for _ in $(seq 300); do [ -S "$work/manager.bus" ] && [ -S "$work/empty.bus" ] && break; sleep 0.05; done
DBUS_SYSTEM_BUS_ADDRESS=unix:path=$work/manager.bus "$top/build/release/bin/fake_login_manager" \
  "$work/manager.log" >/dev/null 2>&1 &
manager_pid=$!
for _ in $(seq 300); do grep -q ready "$work/manager.log" 2>/dev/null && break; sleep 0.05; done

OSVANE_UPDATE_LOCK="start-bench-$$" python3 - "$work" "${OSVANE_START_ROUNDS:-15}" "$manager_pid" \
  "$tool_cpu" "$sim_cpu" "$title" "${builds[@]}" <<'PY'
import atexit, ctypes, os, select, signal, socket, statistics, subprocess, sys, threading, time
sys.path.insert(0, "bench")
import report

work, rounds, manager_pid = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
tool_cpu, sim_cpu, title = int(sys.argv[4]), sys.argv[5], sys.argv[6]
builds = [tuple(b.split("=", 1)) for b in sys.argv[7:]]
everywhere = os.sched_getaffinity(0)


def pinned(start):
    """Starts a child on the tool's processor: it takes this process's affinity at its start."""
    os.sched_setaffinity(0, {tool_cpu})
    try:
        return start()
    finally:
        os.sched_setaffinity(0, everywhere)

tiny = os.path.join(work, "tiny.osv")
libc = ctypes.CDLL(None, use_errno=True)
IN_MODIFY = 0x2

# A bus socket that takes every connection and never says a word.
silent_path = os.path.join(work, "silent.bus")
silent = socket.socket(socket.AF_UNIX)
silent.bind(silent_path)
silent.listen(64)
held = []

def take_and_keep():
    while True:
        held.append(silent.accept())

threading.Thread(target=take_and_keep, daemon=True).start()

buses = {
    "no bus": "unix:path=" + os.path.join(work, "no-bus"),
    "manager answers": "unix:path=" + os.path.join(work, "manager.bus"),
    "manager absent": "unix:path=" + os.path.join(work, "empty.bus"),
    "manager stopped": "unix:path=" + os.path.join(work, "manager.bus"),
    "silent bus": "unix:path=" + silent_path,
}

sims = {}
simulators = []
atexit.register(lambda: [each.terminate() for each in simulators])
for label, bindir in builds:
    endpoint, record, ready = (os.path.join(work, f"{label}.{n}") for n in ("sock", "rec", "ready"))
    simulators.append(subprocess.Popen(
        ["taskset", "-c", sim_cpu, os.path.join(bindir, "devsim"), "serve", "--endpoint", endpoint, "--record", record,
         "--ready-file", ready], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
    deadline = time.monotonic() + 30
    while not os.path.exists(ready):
        if time.monotonic() > deadline:
            sys.exit(f"start_bench: the simulator of {label} did not start")
        time.sleep(0.02)
    sims[label] = (endpoint, record)

def spawn_and_wait(program, args, env):
    started = time.perf_counter_ns()
    pid = pinned(lambda: os.posix_spawn(
        program, [program] + args, env,
        file_actions=[(os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0),
                      (os.POSIX_SPAWN_OPEN, 2, os.devnull, os.O_WRONLY, 0)]))
    return started, pid

def baseline(label, bindir, args):
    env = dict(os.environ, DBUS_SYSTEM_BUS_ADDRESS=buses["no bus"], OSVANE_DEVSIM=sims[label][0])
    done = pinned(lambda: subprocess.run(
        [os.path.join(work, "usage"), os.path.join(bindir, "osvane-cli")] + args,
        env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True))
    kib, microseconds, code = (int(n) for n in done.stderr.split()[-3:])
    if code != 0:
        sys.exit(f"start_bench: {label}'s osvane-cli {' '.join(args)} ended with {code}")
    return kib / 1024, microseconds / 1000

def first_write(label, bindir, bus):
    endpoint, record = sims[label]
    os.truncate(record, 0)
    watch = libc.inotify_init1(os.O_CLOEXEC)
    if watch < 0 or libc.inotify_add_watch(watch, record.encode(), IN_MODIFY) < 0:
        sys.exit("start_bench: inotify cannot watch the record")
    env = dict(os.environ, DBUS_SYSTEM_BUS_ADDRESS=buses[bus], OSVANE_DEVSIM=endpoint)
    started, pid = spawn_and_wait(os.path.join(bindir, "osvane-cli"), ["flash", tiny], env)
    took = None
    deadline = time.monotonic() + 20
    while took is None and time.monotonic() < deadline:
        if select.select([watch], [], [], 1.0)[0]:
            os.read(watch, 4096)
            if os.stat(record).st_size > 0:
                took = (time.perf_counter_ns() - started) / 1e6
    os.close(watch)
    _, status, _ = os.wait4(pid, 0)
    subprocess.run([os.path.join(bindir, "devsim"), "wait-idle"], check=True,
                   env=dict(os.environ, OSVANE_DEVSIM=endpoint), stdout=subprocess.DEVNULL)
    if took is None or os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"start_bench: {label}'s flash with '{bus}' sent nothing or failed ({status})")
    return took

def libraries(bindir):
    out = subprocess.run(["ldd", os.path.join(bindir, "osvane-cli")], capture_output=True,
                         text=True).stdout
    return sum(1 for line in out.splitlines() if line.strip())

rss = {(l, w): [] for l, _ in builds for w in ("--version", "inspect")}
cpu = {(l, w): [] for l, _ in builds for w in ("--version", "inspect")}
firsts = {(l, b): [] for l, _ in builds for b in buses}
for round_number in range(rounds):
    # Each round takes the builds in another order, so that none always runs first.
    order = builds[round_number % len(builds):] + builds[:round_number % len(builds)]
    for label, bindir in order:
        for what, args in (("--version", ["--version"]), ("inspect", ["inspect", tiny])):
            memory, processor = baseline(label, bindir, args)
            rss[(label, what)].append(memory)
            cpu[(label, what)].append(processor)
    for bus in buses:
        if bus == "manager stopped":
            os.kill(manager_pid, signal.SIGSTOP)
        try:
            for label, bindir in order:
                firsts[(label, bus)].append(first_write(label, bindir, bus))
        finally:
            if bus == "manager stopped":
                os.kill(manager_pid, signal.SIGCONT)

def cell(values, unit, digits):
    return f"{statistics.median(values):.{digits}f} {unit} (min {min(values):.{digits}f})"

first_label = builds[0][0]
print(f"== process baseline, medians of {rounds} interleaved rounds (min beside)")
print(f"  {'build':12} {'libraries':>9}  {'--version max RSS':22} {'--version CPU':20} "
      f"{'inspect max RSS':22}")
for label, bindir in builds:
    print(f"  {label:12} {libraries(bindir):9d}  {cell(rss[(label, '--version')], 'MiB', 2):22} "
          f"{cell(cpu[(label, '--version')], 'ms', 2):20} {cell(rss[(label, 'inspect')], 'MiB', 2):22}")
print(f"== time to first write, tiny file, ms from the start of osvane-cli flash to the first "
      f"recorded byte, {rounds} interleaved rounds")
print(f"  {'bus':16} " + " ".join(f"{label + ' median (min)':>26}" for label, _ in builds) +
      f"   {first_label}: above its no-bus run")
for bus in buses:
    medians = [statistics.median(firsts[(l, bus)]) for l, _ in builds]
    row = " ".join(f"{m:14.2f} ({min(firsts[(l, bus)]):8.2f})  " for m, (l, _) in zip(medians, builds))
    above = medians[0] - statistics.median(firsts[(first_label, "no bus")])
    print(f"  {bus:16} {row} {above:+8.2f} ms")
rows = [report.ratio(f"first write, {bus} / no bus", firsts[(first_label, bus)],
                     firsts[(first_label, "no bus")]) for bus in buses if bus != "no bus"]
for label, _ in builds[1:]:
    rows.append(report.ratio(f"`--version`, peak memory, {first_label} / {label}",
                             rss[(first_label, "--version")], rss[(label, "--version")]))
    rows.append(report.ratio(f"`--version`, processor time, {first_label} / {label}",
                             cpu[(first_label, "--version")], cpu[(label, "--version")]))
    rows.extend(report.ratio(f"first write, {bus}, {first_label} / {label}",
                             firsts[(first_label, bus)], firsts[(label, bus)]) for bus in buses)
report.table(title, rows)
PY
