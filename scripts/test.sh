#!/usr/bin/env bash
# All tests: the static checks (formatting, clang-tidy), native unit and end-to-end tests, the
# unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer, a short run of each
# fuzzer, and the Windows build, its release archive and their tests under Wine. Installs
# what is missing first.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top"
bash scripts/setup.sh

jobs=$(nproc)
fuzz_seconds=${OSVANE_FUZZ_SECONDS:-20}
source scripts/wine-common.sh
# The Windows build's tests all run in its one prefix.
export WINEPREFIX="$top/build/win/wineprefix"
step() { printf '\n=== %s\n' "$*"; }

# The native build's configuration gives clang-tidy its compile commands.
step "static checks: clang-format and clang-tidy"
cmake -S . -B build/native -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
OSVANE_JOBS=$jobs bash scripts/check.sh build/native

step "native build and tests"
cmake --build build/native -j "$jobs"
ctest --test-dir build/native --output-on-failure -j "$jobs"

step "unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DOSVANE_SANITIZE=ON \
  -DOSVANE_BENCH=OFF >/dev/null
cmake --build build/sanitize -j "$jobs"
ctest --test-dir build/sanitize --output-on-failure -j "$jobs" -L unit

step "fuzzers, ${fuzz_seconds} s each"
fuzzers=(fuzz_profile_reader fuzz_update_header)
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSVANE_FUZZ=ON \
  -DOSVANE_BENCH=OFF -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build/fuzz -j "$jobs" --target "${fuzzers[@]}"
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

step "Windows build, the release archive and their tests under Wine"
cmake -S . -B build/win -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-i686.cmake" >/dev/null
cmake --build build/win -j "$jobs"
# The release archive a user downloads; tests/package checks it as unpacked.
cmake --build build/win -j "$jobs" --target package
boot_wine_prefix "$WINEPREFIX"
ctest --test-dir build/win --output-on-failure -j 4

step "all tests passed"
