#!/usr/bin/env python3
"""Runs a command and prints the processor time of the program it measures, as JSON.

    cpu_usage.py [--marker TEXT] -- COMMAND [ARGS...]

Without --marker: the user + system seconds of the command itself and of the children it
waited for (wait4's usage), which is exact for a native program. With --marker: the processes
whose command line holds TEXT (any case), sampled from /proc every 20 ms until the command ends,
for a Wine program that runs in a process Wine starts apart from the command. Either way, also
the wall time and the processor time that Wine's server spent meanwhile (shared with the
simulator, so reported apart). Only the processes of the Wine prefix in $WINEPREFIX count:
other prefixes on the machine have programs and servers of their own."""
import json
import os
import subprocess
import sys
import time

TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    """utime + stime of a live process, or None once it has gone."""
    try:
        with open(f"/proc/{pid}/stat", "rb") as stat:
            fields = stat.read().rsplit(b")", 1)[1].split()
    except OSError:
        return None
    return (int(fields[11]) + int(fields[12])) / TICKS  # fields 14 and 15 of the whole line


def command_line(pid):
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as cmdline:
            return cmdline.read().replace(b"\0", b" ").decode("utf-8", "replace").lower()
    except OSError:
        return ""


def in_prefix(pid, prefix):
    try:
        with open(f"/proc/{pid}/environ", "rb") as environ:
            return b"WINEPREFIX=" + prefix in environ.read().split(b"\0")
    except OSError:
        return False


PREFIX = os.fsencode(os.path.abspath(os.environ.get("WINEPREFIX", os.path.expanduser("~/.wine"))))


def sample(marker, seen, server):
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        pid = int(entry)
        if pid == os.getpid():
            continue  # the sampler's own command line holds the marker too
        line = command_line(pid)
        if not (marker and marker in line or "wineserver" in line) or not in_prefix(pid, PREFIX):
            continue
        if marker and marker in line:
            value = cpu_seconds(pid)
            if value is not None:
                seen[pid] = value
        elif "wineserver" in line:
            value = cpu_seconds(pid)
            if value is not None:
                server.setdefault(pid, [value, value])[1] = value


def main():
    args = sys.argv[1:]
    marker = None
    if args[:1] == ["--marker"]:
        marker, args = args[1].lower(), args[2:]
    if args[:1] == ["--"]:
        args = args[1:]
    seen, server = {}, {}
    sample(None, seen, server)  # the server's time before the run
    started = time.monotonic()
    child = subprocess.Popen(args, stdout=subprocess.DEVNULL)
    status = None
    while status is None:
        if marker:
            sample(marker, seen, server)
        pid, code, usage = os.wait4(child.pid, os.WNOHANG)
        if pid == child.pid:
            status = code
        else:
            time.sleep(0.02)
    wall = time.monotonic() - started
    sample(None, seen, server)
    own = usage.ru_utime + usage.ru_stime
    print(json.dumps({
        "wall": round(wall, 3),
        "cpu": round(sum(seen.values()) if marker else own, 3),
        "processes": len(seen) if marker else 1,
        "wineserver": round(sum(end - begin for begin, end in server.values()), 3),
        "exit": os.waitstatus_to_exitcode(status),
    }))


if __name__ == "__main__":
    main()
