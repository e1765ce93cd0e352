# What both demos share (sourced by demo.sh and demo-cli.sh with their arguments): the --keep
# option, bold headings on a terminal only, their own sentences wrapped at one width, a folder
# of their own that goes at the end unless --keep (named either way), preparation steps that
# speak only when they fail, osvane-cli without the notes of this computer's guards, and the
# sentence that says what each byte count is.
#
# A demo sets demo_files (NAME:WHAT pairs, listed when the folder is kept) and may define
# stop_demo, which runs at the end whatever happened.
keep=0
for argument in "$@"; do
  case $argument in
    --keep) keep=1 ;;
    *)
      echo "demo: unknown argument '$argument'; the only option is --keep" >&2
      exit 2
      ;;
  esac
done

# The demos' own sentences, as one paragraph wrapped at the spaces to 78 columns.
paragraph() { printf '%s\n' "$*" | fold -s -w 78 | sed 's/ *$//'; }
# Bold headings on a terminal only: in a file or a pipe the codes would be noise.
bold='' plain=''
if [ -t 1 ]; then
  bold=$'\033[1m' plain=$'\033[0m'
fi
say() {
  printf '\n%s' "$bold"
  paragraph "$*"
  printf '%s' "$plain"
}

# The notes of the computer's guards (it may go to sleep, it has no update lock for every
# user) tell of this machine, not of the demo: only those lines of osvane-cli's standard error
# are dropped, all else it says still shows.
guard_notes='^note: \[110[78]\] '
without_guard_notes() {
  { "$@" 2>&1 1>&3 3>&- | { grep -vE -e "$guard_notes" >&2 || true; }; } 3>&1
}

work=$(mktemp -d /tmp/osvane-demo.XXXXXX)
log=$work/preparation.log
demo_files=()
# A step that fails names itself, so that no run ends without a word.
failed_step=''
trap 'failed_step=$BASH_COMMAND' ERR
finish_demo() {
  local status=$? entry
  if declare -F stop_demo >/dev/null; then
    stop_demo || true
  fi
  if [ "$status" != 0 ] && [ -n "$failed_step" ]; then
    echo "demo: stopped: '$failed_step' failed (exit code $status)." >&2
  fi
  echo
  if [ "$keep" = 1 ] || [ "$status" != 0 ]; then
    paragraph "The demo's files are kept in $work:"
    for entry in "${demo_files[@]}" "preparation.log:what the installation and the build said"; do
      [ ! -s "$work/${entry%%:*}" ] || printf '  %-17s %s\n' "${entry%%:*}" "${entry#*:}"
    done
  else
    rm -rf "$work"
    paragraph "The demo's files were in $work; removed (run with --keep to keep them)."
  fi
}
trap finish_demo EXIT

# quietly WHAT COMMAND...: the command's output goes to the log, shown whole if it fails.
quietly() {
  local what=$1
  shift
  if ! "$@" >>"$log" 2>&1; then
    echo "demo: $what failed; its output:" >&2
    cat "$log" >&2
    failed_step=''
    exit 1
  fi
}

# byte_counts UPDATE_FILE RECEIVED: what the file's size, the payload and the record count.
byte_counts() {
  local size received
  size=$(stat -c %s "$1")
  received=$(stat -c %s "$2")
  paragraph "The update file is $size bytes: a 1024-byte header and $((size - 1024)) bytes of" \
    "image; a complete update sends the header's first 20 bytes (the command block) and the" \
    "image, $((size - 1024 + 20)) bytes; the receiver recorded $received."
}
