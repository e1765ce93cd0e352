#!/usr/bin/env bash
# The transfer's rate through the simulated link, side by side for one or more builds, in
# interleaved rounds on an optimised native build: `osvane-cli flash` of one payload to each
# build's own simulator at USB full speed (--rate full), at high speed (--rate high) and
# unthrottled. Prints each build's fastest and median transfer time and rate (from the
# record's "seconds"), the first build's time over each other's (above 1: the first is
# slower), and, unthrottled, the time per 2048-byte chunk and the first build's less each
# other's.
#
#   bash bench/link_bench.sh [LABEL=BIN_DIR...]
#
# This tree's release build comes first; each LABEL=BIN_DIR adds the osvane-cli, devsim and
# device library of another build (an older commit, say). OSVANE_LINK_ROUNDS sets the rounds
# (7). Each side runs pinned (bench/pin.sh); the table of ratios at the end is the one
# docs/benchmarks.md shows (`--header` prints its first lines): at the two USB speeds each
# build's time over the link's own time for the stream, and this build's over each other's.
set -euo pipefail
title="bench/link_bench.sh: the first over the second"
[ "${1:-}" != --header ] || exec python3 "$(dirname "$0")/report.py" --header "$title"
source "$(dirname "${BASH_SOURCE[0]}")/release_tree.sh"
source bench/pin.sh
rounds=${OSVANE_LINK_ROUNDS:-7}
release_tree osvane-cli devsim NorvekUSB
builds=("this=$top/build/release/bin")
for each in "$@"; do
  [[ $each == *=* ]] || { echo "link_bench: expected LABEL=BIN_DIR, got $each" >&2; exit 2; }
  builds+=("${each%%=*}=$(cd "${each#*=}" && pwd)")
done
work=$(mktemp -d /tmp/osvane-link-bench.XXXXXX)
trap 'kill $(jobs -p) 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT

# rate payload: full speed takes 1.7 s for its payload, high speed and unthrottled about 1 s.
speeds=("full 2097152" "high 67108864" "unthrottled 67108864")
for speed in "${speeds[@]}"; do
  read -r rate payload <<<"$speed"
  [ -e "$work/$payload.osv" ] || python3 tools/make_update_file.py "$work/$payload.osv" --payload "$payload" >/dev/null
done

# One flash; appends the record's seconds to $work/LABEL-RATE.
one_flash() {
  local label=$1 bin=$2 rate=$3 payload=$4
  local endpoint="$work/$label-$rate.sock" options=()
  [ "$rate" = unthrottled ] || options=(--rate "$rate")
  rm -f "$work/ready"
  "${on_sim[@]}" "$bin/devsim" serve --endpoint "$endpoint" --record "$work/record" --ready-file "$work/ready" \
    "${options[@]}" >/dev/null 2>&1 &
  until [ -e "$work/ready" ]; do sleep 0.01; done
  OSVANE_DEVSIM=$endpoint "${on_tool[@]}" "$bin/osvane-cli" flash --quiet --json "$work/$payload.osv" \
    2>/dev/null | tail -n 1 | python3 -c 'import json, sys; print(json.load(sys.stdin)["seconds"])' \
    >>"$work/$label-$rate"
  "$bin/devsim" wait-idle --endpoint "$endpoint" >/dev/null
  "$bin/devsim" stop --endpoint "$endpoint" >/dev/null
  wait
}

for round in $(seq "$rounds"); do
  for speed in "${speeds[@]}"; do
    read -r rate payload <<<"$speed"
    for build in "${builds[@]}"; do
      one_flash "${build%%=*}" "${build#*=}" "$rate" "$payload"
    done
  done
done

labels=()
for build in "${builds[@]}"; do labels+=("${build%%=*}"); done
python3 - "$title" "$work" "${labels[*]}" "${speeds[@]}" <<'PY'
import statistics, sys
sys.path.insert(0, "bench")
import report
title, work, labels, speeds = sys.argv[1], sys.argv[2], sys.argv[3].split(), [s.split() for s in sys.argv[4:]]
# The link's own time for the stream (the 20-byte block and the payload) at each USB speed.
ideal = {"full": 1216000, "high": 53248000}
table = []
for rate, payload in speeds:
    payload = int(payload)
    print(f"== {rate}, {payload / 2**20:g} MiB")
    times = {l: [float(t) for t in open(f"{work}/{l}-{rate}").read().split()] for l in labels}
    first = labels[0]
    name = f"{payload / 2**20:g} MiB, {'unthrottled' if rate == 'unthrottled' else rate + ' speed'}"
    if rate in ideal:
        seconds = (20 + payload) / ideal[rate]
        table.append(report.ratio(f"{first}, {name} / the link's time ({seconds:.3f} s)",
                                  times[first], [seconds]))
    table.extend(report.ratio(f"{first} / {l}, {name}", times[first], times[l]) for l in labels[1:])
    for l in labels:
        t = times[l]
        line = (f"  {l:8} fastest {min(t):7.3f} s ({payload / min(t) / 1e6:6.2f} MB/s), "
                f"median {statistics.median(t):7.3f} s ({payload / statistics.median(t) / 1e6:6.2f} MB/s), {len(t)} runs")
        if l != first:
            line += (f"; time {first}/{l}: fastest {min(times[first]) / min(t):.3f}, "
                     f"median {statistics.median(times[first]) / statistics.median(t):.3f}")
        print(line)
    if rate == "unthrottled":
        chunks = (payload + 2047) // 2048
        for l in labels:
            per = statistics.median(times[l]) / chunks * 1e6
            line = f"  {l:8} per chunk (median): {per:.2f} us"
            if l != first:
                line += f"; {first} less {l}: {statistics.median(times[first]) / chunks * 1e6 - per:+.2f} us"
            print(line)
report.table(title, table)
PY
