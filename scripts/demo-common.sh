# What both demos share (sourced by demo.sh and demo-cli.sh with their arguments): the --keep
# option, bold headings on a terminal only, a folder of their own that goes at the end unless
# --keep (named either way), preparation steps that speak only when they fail, and the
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

# Bold headings on a terminal only: in a file or a pipe the codes would be noise.
bold='' plain=''
if [ -t 1 ]; then
  bold=$'\033[1m' plain=$'\033[0m'
fi
say() { printf '\n%s%s%s\n' "$bold" "$*" "$plain"; }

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
    echo "The demo's files are kept in $work:"
    for entry in "${demo_files[@]}" "preparation.log:what the installation and the build said"; do
      [ ! -s "$work/${entry%%:*}" ] || printf '  %-17s %s\n' "${entry%%:*}" "${entry#*:}"
    done
  else
    rm -rf "$work"
    echo "The demo's files were in $work; removed (run with --keep to keep them)."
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
  echo "The update file is $size bytes: a 1024-byte header and $((size - 1024)) bytes of"
  echo "image; a complete update sends the header's first 20 bytes (the command block) and the"
  echo "image, $((size - 1024 + 20)) bytes; the receiver recorded $received."
}
