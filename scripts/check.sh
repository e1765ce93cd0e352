#!/usr/bin/env bash
# The static checks, fast enough to run before every build: every C++ file must be formatted
# as .clang-format says, and clang-tidy with .clang-tidy must find nothing in src/: the core
# and the command line with the native build's compile commands, the window (afx, controls,
# app) with those of a Windows build, as clang for the MinGW target with its headers.
#
#   scripts/check.sh [NATIVE_BUILD_DIR [WINDOWS_BUILD_DIR]]
#       default build/native and build/tidy-windows, configured here if need be (the Windows
#       tree is only configured, never built)
#
# OSVANE_JOBS sets how many checks run at once (default: one per processor).
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top"
build=${1:-build/native}
windows=${2:-build/tidy-windows}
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
# The window's code builds only for Windows: its compile commands come from a tree of the
# MinGW toolchain, configured again each time so that files moved since stay out of them.
cmake -S . -B "$windows" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-i686.cmake" >/dev/null

# sources_in COMPILE_COMMANDS TAKEN FOLDER...: the C++ sources under the folders that a
# build compiles (not its resource scripts), less those listed in the file TAKEN (the
# portable files of src/controls are the native build's too).
sources_in() {
  python3 - "$@" <<'EOF'
import json, os, sys
commands, taken, folders = sys.argv[1], sys.argv[2], sys.argv[3:]
files = {os.path.normpath(os.path.join(entry["directory"], entry["file"]))
         for entry in json.load(open(commands))}
skip = set(open(taken).read().split()) if taken else set()
print("\n".join(sorted(f for f in files
                       if f.endswith(".cpp") and f not in skip
                       and any(f.startswith(d) for d in folders))))
EOF
}
taken=$(mktemp)
trap 'rm -f "$taken"' EXIT
mapfile -t tidy_files < <(sources_in "$build/compile_commands.json" "" "$top/src/")
printf '%s\n' "${tidy_files[@]}" >"$taken"
mapfile -t window_files < <(sources_in "$windows/compile_commands.json" "$taken" \
  "$top/src/afx/" "$top/src/controls/" "$top/src/app/")
if [ "${#tidy_files[@]}" -eq 0 ]; then
  echo "check: no sources under src/ in $build/compile_commands.json" >&2
  exit 1
fi
if [ "${#window_files[@]}" -eq 0 ]; then
  echo "check: no sources of the window in $windows/compile_commands.json" >&2
  exit 1
fi

# Clang as the MinGW compiler: its target, and the MinGW compiler's C++ header folders
# without its own compiler headers (clang has its own; the C headers it finds by the target).
mingw_cxx=$(python3 -c 'import json, shlex, sys
entry = json.load(open(sys.argv[1]))[0]
print(entry["arguments"][0] if "arguments" in entry else shlex.split(entry["command"])[0])' \
  "$windows/compile_commands.json")
window_args=(--extra-arg=--target=i686-w64-mingw32)
while read -r folder; do
  window_args+=("--extra-arg=-isystem$folder")
done < <("$mingw_cxx" -xc++ -E -v - </dev/null 2>&1 |
  sed -n '/^#include <\.\.\.> search starts here:$/,/^End of search list\.$/s/^ \(\/.*\)$/\1/p' |
  grep -Ev '/lib/gcc/[^/]+/[^/]+/include(-fixed)?$')

# tidy_one BUILD_DIR [EXTRA_ARG...] FILE: one file per run; a run with a finding prints it
# whole, without the count of the suppressed warnings in system headers.
tidy_one() {
  local output
  if ! output=$(clang-tidy --quiet --warnings-as-errors='*' -p "$@" 2>&1); then
    printf '%s\n' "$output" | grep -v ' warnings\? generated\.$' >&2
    return 1
  fi
}
export -f tidy_one
# tidy_all BUILD_DIR [EXTRA_ARG...] < NUL-separated files
tidy_all() {
  xargs -0 -P "$jobs" -n 1 bash -c 'tidy_one "$@"' tidy_one "$@"
}

echo "clang-tidy: ${#tidy_files[@]} files of the core and the command line"
if ! printf '%s\0' "${tidy_files[@]}" | tidy_all "$build"; then
  echo "check: clang-tidy has findings in the core or the command line (see above)" >&2
  status=1
fi
echo "clang-tidy: ${#window_files[@]} files of the window, as for Windows"
if ! printf '%s\0' "${window_files[@]}" | tidy_all "$windows" "${window_args[@]}"; then
  echo "check: clang-tidy has findings in the window's code (see above)" >&2
  status=1
fi

[ "$status" = 0 ] && echo "check: clean"
exit "$status"
