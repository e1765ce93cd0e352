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
