#!/usr/bin/env bash
# All tests: the static checks (formatting, clang-tidy), native unit and end-to-end tests, the
# unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer, the unit and
# end-to-end tests under ThreadSanitizer, a Release build with
# Clang and its unit tests, a short run of each fuzzer, and the Windows build, its release
# archive and their tests under Wine. Installs what is missing first. Every tree is built
# through the presets of CMakePresets.json, with warnings as errors. Each step prints how long
# it took, and the end the whole time.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top"

jobs=$(nproc)
fuzz_seconds=${OSVANE_FUZZ_SECONDS:-20}

source scripts/steps.sh
trap report_failed_step EXIT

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

# Every thread of the programs and of the simulator watched for races; a report fails its test.
step "unit and end-to-end tests under ThreadSanitizer"
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs"
ctest --preset tsan -j "$jobs"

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
# The release archive a user downloads; tests/build/package checks it as unpacked.
cmake --build --preset windows-package -j "$jobs"

wine_jobs=$(wine_test_jobs "$jobs" "$(awk '/^MemAvailable:/ { print int($2 / 1024) }' /proc/meminfo)")
step "Windows tests under Wine, $wine_jobs at a time"
boot_wine_prefix "$WINEPREFIX"
ctest --preset windows -j "$wine_jobs"

all_steps_done "all tests passed"
