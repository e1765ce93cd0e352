#!/usr/bin/env bash
# All tests: the static checks (formatting, clang-tidy), native unit and end-to-end tests, the
# unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer, a Release build with
# Clang and its unit tests, a short run of each fuzzer, and the Windows build, its release
# archive and their tests under Wine. Installs what is missing first. Every tree is built
# through the presets of CMakePresets.json, with warnings as errors. Each step prints how long
# it took, and the end the whole time.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top"

jobs=$(nproc)
fuzz_seconds=${OSVANE_FUZZ_SECONDS:-20}

# seconds N: N seconds as "1 min 05 s" (or "42 s").
seconds() {
  if [ "$1" -ge 60 ]; then printf '%d min %02d s' $(($1 / 60)) $(($1 % 60)); else printf '%d s' "$1"; fi
}
step_name="" step_start=$SECONDS
end_step() {
  [ -n "$step_name" ] && printf '=== %s: %s\n' "$step_name" "$(seconds $((SECONDS - step_start)))"
  step_name=""
}
step() {
  end_step
  step_name=$*
  step_start=$SECONDS
  printf '\n=== %s\n' "$*"
}
# A failure names the step it ended and when.
finish() {
  local status=$?
  if [ "$status" != 0 ]; then
    printf '\n=== FAILED in step "%s" after %s (exit %s); the whole command ran %s\n' \
      "$step_name" "$(seconds $((SECONDS - step_start)))" "$status" "$(seconds "$SECONDS")" >&2
  fi
}
trap finish EXIT

step "set-up: the packages building and testing need"
bash scripts/setup.sh

source scripts/wine-common.sh
# The Windows build's tests all run in its one prefix.
export WINEPREFIX="$top/build/win/wineprefix"

# The native build's configuration gives clang-tidy its compile commands.
step "static checks: clang-format and clang-tidy"
cmake --preset native >/dev/null
OSVANE_JOBS=$jobs bash scripts/check.sh build/native

step "native build and tests"
cmake --build --preset native -j "$jobs"
ctest --preset native -j "$jobs"

step "unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -j "$jobs"
ctest --preset sanitize -j "$jobs"

# The second compiler, at the optimisation a packager uses, so that its warnings stay away.
step "Release build with Clang and its unit tests"
cmake --preset clang-release >/dev/null
cmake --build --preset clang-release -j "$jobs"
ctest --preset clang-release -j "$jobs"

step "fuzzers, ${fuzz_seconds} s each"
fuzzers=(fuzz_profile_reader fuzz_update_header)
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"
for name in "${fuzzers[@]}"; do
  fuzzer="build/fuzz/bin/$name"
  corpus="build/fuzz/corpus/$name"
  mkdir -p "$corpus"
  seeds="tests/fuzz/corpus/$name"
  [ -d "$seeds" ] || seeds=""
  "$fuzzer" -max_total_time="$fuzz_seconds" -print_final_stats=0 "$corpus" $seeds \
    2>"build/fuzz/$name.log" || { tail -40 "build/fuzz/$name.log"; exit 1; }
  echo "$name: ran ${fuzz_seconds} s, $(find "$corpus" -type f | wc -l) inputs in its corpus, no finding"
done

step "Windows build and the release archive"
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"
# The release archive a user downloads; tests/package checks it as unpacked.
cmake --build --preset windows-package -j "$jobs"

# Every real-window test has a display and a Wine prefix of its own, so they all may run at
# once: one per processor, as long as memory lasts (about 512 MiB each with its Xvfb and
# wineserver).
memory_mib=$(awk '/^MemAvailable:/ { print int($2 / 1024) }' /proc/meminfo)
wine_jobs=$((memory_mib / 512))
[ "$wine_jobs" -le "$jobs" ] || wine_jobs=$jobs
[ "$wine_jobs" -ge 1 ] || wine_jobs=1
step "Windows tests under Wine, $wine_jobs at a time"
boot_wine_prefix "$WINEPREFIX"
ctest --preset windows -j "$wine_jobs"

end_step
printf '\n=== all tests passed in %s\n' "$(seconds "$SECONDS")"
