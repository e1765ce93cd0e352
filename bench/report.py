#!/usr/bin/env python3
"""What every benchmark prints at its end, and where its two sides run.

A benchmark's figures are ratios of two programs measured side by side in one run: the
fastest runs' ratio and the medians', as one markdown table that docs/benchmarks.md shows as
it is printed, followed by the line that says when and on what it was measured.

    report.py --header TITLE        the table's first two lines (what the page's table starts with)
    report.py --idle-cpus N         the N processors least busy over a short look, one line
    report.py --machine PINNING     the line of the date, the machine and its load

As a module: table(title, rows) prints the table and the machine line; rows are
(comparison, fastest, median), or (comparison, a_times, b_times) through ratio()."""
import datetime
import os
import statistics
import sys
import time

# Every benchmark's table has these columns; the title names the benchmark and its ratio.
COLUMNS = ("fastest", "median")


def header(title):
    return [f"| {title} | " + " | ".join(COLUMNS) + " |", "|---|" + "---:|" * len(COLUMNS)]


def ratio(name, a, b):
    """The row of a over b: the fastest a over the fastest b, the median over the median."""
    return (name, min(a) / min(b), statistics.median(a) / statistics.median(b))


def cpu_model():
    try:
        for line in open("/proc/cpuinfo"):
            if line.startswith("model name"):
                return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return "processor model unknown"


def machine(pinning):
    load = " ".join(f"{x:.1f}" for x in os.getloadavg())
    day = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC")
    return (f"Measured {day} on {os.cpu_count()} processors ({cpu_model()}), load average {load}"
            f"{'; ' + pinning if pinning else ''}.")


def table(title, rows, digits=3):
    print()
    for line in header(title):
        print(line)
    for name, fastest, median in rows:
        print(f"| {name} | {fastest:.{digits}f} | {median:.{digits}f} |")
    print()
    print(machine(os.environ.get("OSVANE_BENCH_PINNING", "")))


def busy_ticks():
    ticks = {}
    for line in open("/proc/stat"):
        words = line.split()
        if words[0].startswith("cpu") and words[0] != "cpu":
            values = [int(v) for v in words[1:]]
            ticks[int(words[0][3:])] = (sum(values) - values[3] - values[4], sum(values))
    return ticks


def idle_cpus(count):
    """The count processors (of those this process may use) that were least busy over 1 s."""
    allowed = os.sched_getaffinity(0)
    before = busy_ticks()
    time.sleep(1)
    after = busy_ticks()
    share = {}
    for cpu in allowed & before.keys() & after.keys():
        busy = after[cpu][0] - before[cpu][0]
        total = max(1, after[cpu][1] - before[cpu][1])
        share[cpu] = busy / total
    return sorted(share, key=lambda cpu: (share[cpu], cpu))[:count]


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--header":
        print("\n".join(header(sys.argv[2])))
    elif len(sys.argv) == 3 and sys.argv[1] == "--idle-cpus":
        print(" ".join(str(cpu) for cpu in idle_cpus(int(sys.argv[2]))))
    elif len(sys.argv) == 3 and sys.argv[1] == "--machine":
        print(machine(sys.argv[2]))
    else:
        sys.exit(__doc__)
