# What both demo tests share (sourced, after `top` and `out` are set):
#   fail WHAT                       says what failed; the test fails at its end
#   said FILE SENTENCE_REGEX WHAT   the sentence stands in FILE, its lines joined, and as the
#                                   demo wraps every paragraph: at the spaces, to 78 columns
#   without_guard_notes FILE        none of the notes of this computer's guards (1107, 1108)
#   end_test SUCCESS                the outputs removed and SUCCESS said, or kept and named;
#                                   the test's exit code
failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}

end_test() {
  if [ "$failed" = 0 ]; then
    rm -rf "$out"
    echo "ok: $1"
  else
    echo "outputs kept in $out" >&2
  fi
  [ "$failed" = 0 ]
}

said() {
  local file=$1 pattern=$2 what=$3 joined sentence folded
  joined=$(tr '\n' ' ' <"$file" | tr -s ' ')
  sentence=$(grep -oE -- "$pattern" <<<"$joined" | head -n 1)
  if [ -z "$sentence" ]; then
    fail "no sentence on $what (/$pattern/)"
    return
  fi
  folded=$(printf '%s\n' "$sentence" | fold -s -w 78 | sed 's/ *$//')
  [[ $(<"$file") == *"$folded"* ]] ||
    fail "the sentence on $what is not wrapped at 78 columns as the demo's paragraphs are:
$folded"
}

without_guard_notes() {
  if grep -nE '\[110[78]\]' "$1"; then
    fail "a note of this computer's guards is shown: it does not concern the demo"
  fi
}
