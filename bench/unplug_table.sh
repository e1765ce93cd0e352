#!/usr/bin/env bash
# What osvane-cli says after an unplug at each of the last ten chunks, against what the
# simulated receiver recorded: the receiver vanishes (--vanish-after) at the start and in the
# middle of each of those chunks, unthrottled and at USB full speed, natively and under Wine.
# Prints one table row per run. Not a timed test: figures only.
#
#   bash bench/unplug_table.sh [native|wine|both]     (default both)
#
# Uses the build trees build/native and build/win (building the three programs it needs).
# Ends with the summary that docs/benchmarks.md shows (`--header` prints its first lines).
set -euo pipefail
summary=("| bench/unplug_table.sh: where, rate | runs | tool's count less the record | last line |"
         "|---|---:|---|---|")
if [ "${1:-}" = --header ]; then printf '%s\n' "${summary[@]}"; exit 0; fi
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top"
which=${1:-both}
jobs=${OSVANE_UNPLUG_JOBS:-4}
payload=$((64 * 2048 + 1000))  # 65 chunks, the last one of 1000 bytes
chunks=$(((payload + 2047) / 2048))

work=$(mktemp -d /tmp/osvane-unplug.XXXXXX)
trap 'rm -rf "$work"' EXIT
python3 tools/make_update_file.py "$work/update.osv" --payload "$payload" --seed 23
{ head -c 20 "$work/update.osv"; tail -c +1025 "$work/update.osv"; } >"$work/stream.bin"

build() {  # build PRESET: native (build/native) or windows (build/win)
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1" -j 6 --target osvane-cli devsim NorvekUSB >/dev/null
}

# one_run PLATFORM RATE AT WHERE: one flash against a receiver that vanishes after AT bytes
# of the stream; prints a row.
one_run() {
  local platform=$1 rate=$2 at=$3 where=$4
  local dir
  dir=$(mktemp -d "$work/run.XXXXXX")
  local run=() exe="" bin endpoint
  local options=(--vanish-after "$at")
  [ "$rate" = full ] && options+=(--rate full)
  if [ "$platform" = wine ]; then
    run=(wine) exe=.exe bin=build/win/bin endpoint="\\\\.\\pipe\\osvane-unplug-$$-${dir##*.}"
  else
    bin=build/native/bin endpoint="$dir/device.sock"
  fi
  path() {  # the path as the programs see it
    if [ "$platform" = wine ]; then winepath -w "$1" 2>/dev/null; else printf '%s\n' "$1"; fi
  }
  "${run[@]}" "$bin/devsim$exe" serve --endpoint "$endpoint" --record "$(path "$dir/record")" \
    --ready-file "$(path "$dir/ready")" "${options[@]}" >"$dir/devsim.log" 2>&1 &
  local server=$!
  for _ in $(seq 300); do
    [ -e "$dir/ready" ] && break
    sleep 0.05
  done
  local rc=0 lock="unplug-table-$$-${dir##*.}"
  # Runs side by side: each takes a lock of its own for the one update on the computer.
  OSVANE_UPDATE_LOCK=$lock OSVANE_DEVSIM=$endpoint "${run[@]}" "$bin/osvane-cli$exe" flash --quiet \
    "$(path "$work/update.osv")" >"$dir/out" 2>&1 || rc=$?
  rm -f "/tmp/osvane-update-$(id -u).$lock.lock"  # where the computer has no lock of its own
  "${run[@]}" "$bin/devsim$exe" wait-idle --endpoint "$endpoint" >/dev/null 2>&1 || true
  "${run[@]}" "$bin/devsim$exe" stop --endpoint "$endpoint" >/dev/null 2>&1 || true
  wait "$server" || true
  local line recorded sent verdict
  line=$(tr -d '\r' <"$dir/out" | tail -n 1)
  recorded=$(($(stat -c %s "$dir/record") - 20))
  cmp -s <(head -c $((recorded + 20)) "$work/stream.bin") "$dir/record" || recorded="$recorded (wrong bytes)"
  case $line in
    complete:*) verdict="complete [1030]" sent=$payload ;;
    "cut short:"*) verdict="cut short [1032]" sent=$(sed -n 's/^cut short: \([0-9]*\) of .*/\1/p' <<<"$line") ;;
    *) verdict="?? $line" sent=0 ;;
  esac
  printf '| %-6s | %-11s | %6d | %-14s | %4d | %-16s | %6d | %6s | %5d |\n' "$platform" "$rate" \
    "$at" "$where" "$rc" "$verdict" "$sent" "$recorded" $((sent - ${recorded%% *}))
  rm -rf "$dir"
}

platforms=()
case $which in
  native) platforms=(native) ;;
  wine) platforms=(wine) ;;
  both) platforms=(native wine) ;;
  *) echo "usage: $0 [native|wine|both]" >&2; exit 2 ;;
esac
for platform in "${platforms[@]}"; do
  if [ "$platform" = wine ]; then
    build windows
    source scripts/wine-common.sh
    export WINEPREFIX="$top/build/win/wineprefix"
    boot_wine_prefix "$WINEPREFIX"
  else
    build native
  fi
done

echo "payload $payload bytes in $chunks chunks; the stream is the 20-byte command block, then the payload;"
echo "'unplug' counts the stream bytes the receiver took, 'sent' is the count on the tool's last line,"
echo "'recorded' the payload bytes in the record, 'ahead' sent less recorded."
echo
echo "| where  | rate        | unplug | chunk          | exit | last line        |   sent | recorded | ahead |"
echo "|--------|-------------|-------:|----------------|-----:|------------------|-------:|-------:|------:|"
rows=()
for platform in "${platforms[@]}"; do
  for rate in unthrottled full; do
    for chunk in $(seq $((chunks - 9)) "$chunks"); do
      start=$((20 + (chunk - 1) * 2048))
      size=$((chunk == chunks ? payload - (chunks - 1) * 2048 : 2048))
      rows+=("$platform $rate $start $chunk/$chunks-start")
      rows+=("$platform $rate $((start + size / 2)) $chunk/$chunks-middle")
    done
  done
done
index=0
for row in "${rows[@]}"; do
  # shellcheck disable=SC2086
  one_run $row >"$work/row-$(printf '%04d' "$index").txt" &
  index=$((index + 1))
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do
    wait -n || true
  done
done
wait
cat "$work"/row-*.txt
echo
printf '%s\n' "${summary[@]}"
cat "$work"/row-*.txt | python3 -c '
import collections, sys
runs = collections.defaultdict(list)
for line in sys.stdin:
    cells = [c.strip() for c in line.strip().strip("|").split("|")]
    runs[(cells[0], cells[1])].append(cells)
for (where, rate), rows in runs.items():
    ahead = sorted({int(r[8]) for r in rows})
    wrong = sum("wrong" in r[7] for r in rows)
    cut = sum(r[5].startswith("cut short") for r in rows)
    counts = "0 in every run" if ahead == [0] else "from %d to %d" % (ahead[0], ahead[-1])
    counts += ", %d with wrong bytes" % wrong if wrong else ""
    last = "\"cut short\" in every run" if cut == len(rows) else "\"cut short\" in %d of %d runs" % (cut, len(rows))
    print(f"| {where}, {rate} | {len(rows)} | {counts} | {last} |")
'
echo
python3 bench/report.py --machine "$jobs runs at a time, not pinned: a count, not a time"
