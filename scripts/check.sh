#!/usr/bin/env bash
# The static checks, fast enough to run before every build: every C++ file must be formatted
# as .clang-format says, and clang-tidy with .clang-tidy must find nothing in the core and the
# command line (the code the native build compiles from src/, with its compile commands).
#
#   scripts/check.sh [NATIVE_BUILD_DIR]   default build/native, configured here if need be
#
# OSVANE_JOBS sets how many checks run at once (default: one per processor).
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top"
build=${1:-build/native}
jobs=${OSVANE_JOBS:-$(nproc)}
status=0

echo "clang-format: every C++ file"
if ! find src tools tests bench \( -name '*.cpp' -o -name '*.h' \) -print0 |
  xargs -0 -r -P "$jobs" -n 16 clang-format --dry-run -Werror; then
  echo "check: not formatted as .clang-format says (clang-format -i FILE mends it)" >&2
  status=1
fi

if [ ! -f "$build/compile_commands.json" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
# The sources under src/ that the native build compiles: the core and the command line.
mapfile -t tidy_files < <(python3 - "$build/compile_commands.json" "$top/src/" <<'EOF'
import json, os, sys
commands, src = sys.argv[1], sys.argv[2]
files = {os.path.normpath(os.path.join(entry["directory"], entry["file"]))
         for entry in json.load(open(commands))}
print("\n".join(sorted(f for f in files if f.startswith(src))))
EOF
)
if [ "${#tidy_files[@]}" -eq 0 ]; then
  echo "check: no sources under src/ in $build/compile_commands.json" >&2
  exit 1
fi

echo "clang-tidy: ${#tidy_files[@]} files of the core and the command line"
# One file per run; a run with a finding prints it whole, without the count of the
# suppressed warnings in system headers.
tidy_one() {
  local output
  if ! output=$(clang-tidy -p "$1" --quiet --warnings-as-errors='*' "$2" 2>&1); then
    printf '%s\n' "$output" | grep -v ' warnings\? generated\.$' >&2
    return 1
  fi
}
export -f tidy_one
if ! printf '%s\0' "${tidy_files[@]}" | xargs -0 -P "$jobs" -n 1 bash -c 'tidy_one "$0" "$1"' "$build"; then
  echo "check: clang-tidy has findings (see above)" >&2
  status=1
fi

[ "$status" = 0 ] && echo "check: clean"
exit "$status"
