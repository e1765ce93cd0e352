#!/usr/bin/env bash
# scripts/demo.sh as a newcomer reads it in a file: no escape codes, none of Wine's known
# harmless lines, the byte counts said in words and its sentences wrapped at one width, the
# scripted update complete; its folder removed at the end and named, or kept with --keep.
#
#   demo_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
top=$1 build=$(cd "$2" && pwd)
out=$(mktemp -d "${TMPDIR:-/tmp}/osvane-demo-test.XXXXXX")
source "$top/tests/demo/demo_checks.sh"

# run NAME ARGS...: the demo without a display, its output (both streams) to a file.
run() {
  local name=$1
  shift
  (unset DISPLAY && OSVANE_DEMO_TREE=${OSVANE_DEMO_TREE:-$build} bash "$top/scripts/demo.sh" "$@") \
    >"$out/$name.txt" 2>&1
}
# The folder the demo's last line names.
named_folder() { grep -o '/tmp/osvane-demo\.[A-Za-z0-9]*' "$out/$1.txt" | tail -n 1; }

status=0
run plain || status=$?
[ "$status" = 0 ] || fail "the demo ended with exit code $status: $(cat "$out/plain.txt")"
if grep -q $'\033' "$out/plain.txt"; then
  fail "escape codes in the output to a file"
fi
if grep -qF 'Read access denied for device' "$out/plain.txt"; then
  fail "Wine's known harmless line is shown"
fi
said "$out/plain.txt" \
  'The update file is 4195328 bytes: a 1024-byte header and 4194304 bytes of image; [^;]*; the receiver recorded 4194324\.' \
  "what the file's byte counts are and the bytes sent and received"
said "$out/plain.txt" "The demo's files were in /tmp/osvane-demo\.[A-Za-z0-9]+; removed \(run with --keep to keep them\)\." \
  "the files removed"
grep -qF 'The stream is exactly the command block followed by the payload.' "$out/plain.txt" ||
  fail "the scripted update did not reach the receiver whole"
folder=$(named_folder plain)
if [ -z "$folder" ]; then
  fail "the output does not name the demo's folder"
elif [ -e "$folder" ]; then
  fail "$folder is left behind without --keep"
  rm -rf "$folder"
fi
tail -n 2 "$out/plain.txt" | tr '\n' ' ' | grep -qF "removed (run with --keep to keep them)" ||
  fail "the last lines do not say that the files were removed"
echo "the demo's output to a file: $(wc -l <"$out/plain.txt") lines"

status=0
run kept --keep || status=$?
[ "$status" = 0 ] || fail "the demo with --keep ended with exit code $status"
folder=$(named_folder kept)
if [ -z "$folder" ] || [ ! -d "$folder" ]; then
  fail "--keep: the folder '$folder' named in the output is not there"
else
  for file in sample.osv received.bin shots/start.png shots/mid.png shots/end.png; do
    [ -s "$folder/$file" ] || fail "--keep: $folder/$file is missing"
  done
  grep -qF "kept in $folder:" "$out/kept.txt" || fail "--keep: the output does not say where"
  rm -rf "$folder"
fi

# A tree without its programs: the demo fails, says what failed, and keeps its files.
tree=$out/tree
mkdir -p "$tree/bin"
# Hard links, as a clone of the prefix is made: a link to the folder itself would let the
# demo's clone write into the shared prefix.
cp -al "$build/wineprefix" "$tree/wineprefix" 2>/dev/null || true
status=0
(OSVANE_DEMO_TREE=$tree run broken) || status=$?
[ "$status" != 0 ] || fail "the demo ended with 0 although the simulated receiver is missing"
grep -qF "demo: the simulated receiver did not start" "$out/broken.txt" ||
  fail "the failure is not named: $(cat "$out/broken.txt")"
folder=$(named_folder broken)
if [ -n "$folder" ] && [ -d "$folder" ]; then
  rm -rf "$folder"
else
  fail "a failed demo did not keep its folder '$folder'"
fi

status=0
run wrong --kep || status=$?
[ "$status" = 2 ] || fail "an unknown argument ended with $status, not 2"
grep -qF "unknown argument '--kep'" "$out/wrong.txt" || fail "an unknown argument is not named"

end_test "the demo speaks plainly to a file, and cleans up unless --keep"
