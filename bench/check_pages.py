#!/usr/bin/env python3
"""The pages keep their word: every benchmark's table on docs/benchmarks.md is the one the
script prints (its first lines, from `--header`, appear on the page once, and the page shows
no benchmark table that no script prints), and every relative link of README.md and docs/*.md
names a file that is there, and a heading of it where it names one.

    check_pages.py SOURCE_DIR
"""
import glob
import os
import re
import subprocess
import sys

top = os.path.realpath(sys.argv[1])
failures = []
page_path = os.path.join(top, "docs", "benchmarks.md")
page = open(page_path, encoding="utf-8").read().split("\n")

# The benchmarks are the scripts run on their own; the others are sourced by them.
scripts = sorted(p for p in glob.glob(os.path.join(top, "bench", "*.sh"))
                 if open(p, encoding="utf-8").readline().startswith("#!"))
printed = set()
for script in scripts:
    name = os.path.relpath(script, top)
    done = subprocess.run(["bash", script, "--header"], capture_output=True, text=True,
                          timeout=20, cwd=top)
    header = done.stdout.rstrip("\n").split("\n")
    if done.returncode != 0 or len(header) != 2 or not header[0].startswith(f"| {name}"):
        failures.append(f"{name} --header printed no table header of its own: {done.stdout!r} "
                        f"{done.stderr!r}")
        continue
    printed.add(header[0])
    at = [i for i in range(len(page) - 1) if page[i:i + 2] == header]
    if len(at) != 1:
        failures.append(f"docs/benchmarks.md shows the table of {name} {len(at)} times, not once: "
                        f"{header[0]}")
for line in page:
    if re.match(r"^\| bench/\S+\.sh", line) and line not in printed:
        failures.append(f"docs/benchmarks.md shows a table that no script prints: {line}")


def slug(heading):
    """The anchor a heading gets: lower case, punctuation dropped, spaces as hyphens."""
    text = re.sub(r"[^\w\- ]", "", heading.strip().lower())
    return text.replace(" ", "-")


def anchors(path):
    found, fence = set(), False
    for line in open(path, encoding="utf-8"):
        fence = fence != line.startswith("```")
        match = None if fence else re.match(r"^#+\s+(.*)$", line)
        if match:
            found.add(slug(match.group(1)))
    return found


pages = [os.path.join(top, "README.md")] + sorted(glob.glob(os.path.join(top, "docs", "*.md")))
for path in pages:
    text = re.sub(r"```.*?```", "", open(path, encoding="utf-8").read(), flags=re.S)
    for target in re.findall(r"\]\(([^)\s]+)\)", text):
        if re.match(r"^[a-z]+:", target):
            continue  # a web address: not ours to check here
        file, _, anchor = target.partition("#")
        resolved = os.path.normpath(os.path.join(os.path.dirname(path), file)) if file else path
        where = os.path.relpath(path, top)
        if not os.path.exists(resolved):
            failures.append(f"{where}: the link {target} names no file")
        elif anchor and resolved.endswith(".md") and anchor not in anchors(resolved):
            failures.append(f"{where}: the link {target} names no heading of "
                            f"{os.path.relpath(resolved, top)}")

for text in failures:
    print(text, file=sys.stderr)
sys.exit(1 if failures else 0)
