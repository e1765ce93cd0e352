# Sourced by the native benchmarks: the top of the tree as the working folder, the set-up
# checked (the two README commands install it; a benchmark only says what is missing), and
# the optimised native tree built through its preset. `release_tree TARGET...` builds the
# targets a benchmark needs; $build is the tree.
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top"
bash scripts/setup.sh --check
build=build/release
release_tree() {
  cmake --preset release >/dev/null
  cmake --build --preset release --target "$@" >/dev/null
}
# `older_build NAME`: the older build's folder that OSVANE_BENCH_BEFORE names, measured beside
# this one's (empty for none); a folder without osvane-cli stops benchmark NAME.
older_build() {
  before=${OSVANE_BENCH_BEFORE:-}
  if [ -n "$before" ] && [ ! -x "$before/osvane-cli" ]; then
    echo "$1: no osvane-cli in $before" >&2
    exit 2
  fi
}
