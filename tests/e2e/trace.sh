# End-to-end cases, sourced by e2e.sh. The diagnostic trace.

trace_count() {  # trace_count: the trace lines on stderr that carry a system error code
  grep -cE '^osvane trace: .+ \(.*system error [0-9]+' "$work/err"
}

set_trace() {  # set_trace unset|VALUE
  if [ "$1" = unset ]; then
    unset OSVANE_TRACE
  else
    export OSVANE_TRACE=$1
  fi
}

case_trace() {
  # Failures that end without a message of their own write one line each, with the system's
  # error code, on stderr: only while OSVANE_TRACE is set and not empty, and never into a file.
  local file value expected lines
  file=$(make_file ok.osv --payload 3000)
  copy_program "$work/app" lang.ini  # no device library beside it
  mkdir -p "$work/cwd"
  start_sim || return
  pushd "$work/cwd" >/dev/null || return
  for value in unset "" 1; do
    set_trace "$value"
    run_copy "$work/app" flash "$(host_path "$file")"
    expect_rc 6 "library missing, OSVANE_TRACE=$value"
    expect_in err "[1031] "
    expected=$([ "$value" = 1 ] && echo 1 || echo 0)
    lines=$(trace_count)
    [ "$lines" = "$expected" ] ||
      fail "library missing, OSVANE_TRACE=$value: $lines trace lines, expected $expected: $(cat "$work/err")"
  done
  grep -qE "^osvane trace: the device library $library could not be loaded \(system error [1-9]" \
    "$work/err" || fail "library trace: $(cat "$work/err")"
  popd >/dev/null || return
  [ -z "$(ls -A "$work/cwd")" ] || fail "files appeared in the current directory: $(ls -A "$work/cwd")"
  [ "$(ls -A "$work/app" | sort | tr '\n' ' ')" = "lang.ini osvane-cli$exe " ] ||
    fail "files appeared beside the program: $(ls -A "$work/app")"
  stop_sim

  # A receiver that rejects every write: the command block's 3002 refusals make one line.
  start_sim --reject || return
  for value in 1 unset; do
    set_trace "$value"
    cli flash --quiet "$(host_path "$file")"
    expect_rc 8 "every write rejected, OSVANE_TRACE=$value"
    expected=$([ "$value" = 1 ] && echo 1 || echo 0)
    lines=$(trace_count)
    [ "$lines" = "$expected" ] ||
      fail "writes rejected, OSVANE_TRACE=$value: $lines trace lines, expected $expected: $(cat "$work/err")"
    wait_idle
  done
  set_trace 1
  cli flash --quiet "$(host_path "$work/missing.osv")"  # a refusal with a message: no line
  expect_rc 3 "missing file, OSVANE_TRACE=1"
  [ "$(trace_count)" = 0 ] || fail "a refusal with a message was traced: $(cat "$work/err")"
  set_trace unset
  [ ! -s "$work/record" ] || fail "the device recorded bytes"
  stop_sim
}

case_crypto_broken() {
  # A libcrypto found through LD_LIBRARY_PATH that crashes when it is loaded or called, or that
  # lacks an entry point, built here: the crash comes before the receiver's data channel opens,
  # and the lack is named, on stderr and in the trace, beside a record whose digest is null.
  local file kind
  file=$(make_file crypto.osv --payload 9000 --seed 36)
  cat >"$work/fake_crypto.c" <<'C'
#include <signal.h>
#include <stddef.h>
#ifdef CRASH_AT_LOAD
__attribute__((constructor)) static void crash_at_load(void) { raise(SIGSEGV); }
#endif
static int context;
void* EVP_MD_CTX_new(void) {
#ifdef CRASH_AT_CALL
  raise(SIGSEGV);
#endif
  return &context;
}
void EVP_MD_CTX_free(void* c) { (void)c; }
const void* EVP_sha256(void) { return &context; }
int EVP_DigestInit_ex(void* c, const void* t, void* e) { (void)c; (void)t; (void)e; return 1; }
int EVP_DigestUpdate(void* c, const void* d, size_t n) { (void)c; (void)d; (void)n; return 1; }
#ifndef NO_FINAL
int EVP_DigestFinal_ex(void* c, unsigned char* d, unsigned* n) { (void)c; (void)d; *n = 0; return 0; }
#endif
C
  for kind in CRASH_AT_LOAD CRASH_AT_CALL NO_FINAL; do
    mkdir -p "$work/$kind"
    ${CC:-cc} -shared -fPIC -D"$kind" -o "$work/$kind/libcrypto.so.3" "$work/fake_crypto.c" ||
      { fail "the fake libcrypto $kind was not built"; return; }
  done
  start_sim || return
  for kind in CRASH_AT_LOAD CRASH_AT_CALL; do
    # The shell's own word on the crash goes nowhere; a sanitizer leaves the crash to the
    # system, as in any other build.
    rc=$( {
      TSAN_OPTIONS="${TSAN_OPTIONS:+$TSAN_OPTIONS:}handle_segv=0" \
        LD_LIBRARY_PATH=$work/$kind "$cli_program" flash --json "$file" >"$work/out" 2>"$work/err"
      echo $?
    } 2>/dev/null)
    [ "$rc" -gt 128 ] || fail "$kind: exit code $rc, expected the crash: $(cat "$work/err")"
    sim_control status
    grep -q ' sessions=0 ' "$work/control.out" ||
      fail "$kind: the data channel was opened before the crash: $(cat "$work/control.out")"
  done
  OSVANE_TRACE=1 LD_LIBRARY_PATH=$work/NO_FINAL cli flash --json "$file"
  expect_rc 0 "a libcrypto without EVP_DigestFinal_ex"
  expect_in err "osvane trace: the digest library libcrypto.so.3 lacks the entry point EVP_DigestFinal_ex"
  expect_in err "osvane-cli: the update file's SHA-256 cannot be computed here (libcrypto.so.3 lacks the entry point EVP_DigestFinal_ex); the record gives it as null"
  record_checks out <<'END'
j["outcome"] == "complete" and j["fileSha256"] is None and j["bytesSent"] == 9000
END
  wait_idle
  expected_stream "$file" | cmp -s - "$work/record" || fail "the receiver's bytes differ"
  # With a digest to check, the file is refused before the receiver, saying why.
  LD_LIBRARY_PATH=$work/NO_FINAL cli flash --expect-sha256 "$(file_sha "$file")" "$file"
  expect_rc 1 "an expected digest that cannot be computed"
  expect_in err "osvane-cli: the update file's SHA-256 cannot be computed here (libcrypto.so.3 lacks the entry point EVP_DigestFinal_ex); nothing was sent"
  stop_sim
}

case_verbose_colour() {
  # -v writes the trace to stderr as OSVANE_TRACE=1 does; --color always colours the end
  # wherever it goes (complete green, cut short and refused red), never and a file none.
  local file option colour esc=$'\e'
  file=$(make_file colour.osv --payload 5000)
  set_trace unset
  copy_program "$work/app" lang.ini  # no device library beside it
  for option in -v --verbose ""; do
    run_copy "$work/app" flash $option --color always "$(host_path "$file")"
    expect_rc 6 "library missing, '$option'"
    [ "$(trace_count)" = "$([ -n "$option" ] && echo 1 || echo 0)" ] ||
      fail "library missing, '$option': the trace lines are wrong: $(cat "$work/err")"
    grep -qE "^${esc}\[31mosvane-cli: \[1031\] .*${esc}\[0m\$" "$work/err" ||
      fail "library missing, '$option': the refusal is not red: $(cat -v "$work/err")"
  done

  start_sim --vanish-after 3000 || return
  cli flash --quiet --color always "$(host_path "$file")"
  expect_rc 8 "cut short, --color always"
  grep -qE "^${esc}\[31mcut short: [0-9]+ of 5000 bytes .*\[1032\] .*${esc}\[0m\$" "$work/out" ||
    fail "the cut-short line is not red: $(cat -v "$work/out")"
  stop_sim

  start_sim || return
  for colour in always never auto; do
    cli flash --quiet --color "$colour" "$(host_path "$file")"
    expect_rc 0 "complete, --color $colour"
    if [ "$colour" = always ]; then
      grep -qE "^${esc}\[32mcomplete: 5000 bytes .*\[1030\] .*${esc}\[0m\$" "$work/out" ||
        fail "the complete line is not green: $(cat -v "$work/out")"
    else
      ! grep -q "$esc" "$work/out" "$work/err" || fail "--color $colour wrote colour to a file: $(cat -v "$work/out")"
    fi
    wait_idle
  done
  cli flash --color bright "$(host_path "$file")"
  expect_rc 2 "--color bright"
  expect_in err "osvane-cli: --color takes auto, always or never, not 'bright'"
  stop_sim
}

case_colour_terminal() {
  # On a terminal (a pseudo-terminal for both streams) the end is coloured by default: the
  # complete line green, a refusal red; NO_COLOR set (not empty) or --color never keeps it plain.
  local file
  file=$(make_file tty-colour.osv --payload 5000)
  start_sim || return
  python3 - "$cli_program" "$(host_path "$file")" "$work/missing.osv" >"$work/pty.check" <<'PY'
import os, pty, sys
cli, file, missing = sys.argv[1:]

def on_terminal(args, **env):
    pid, fd = pty.fork()
    if pid == 0:
        os.environ.pop("NO_COLOR", None)
        os.environ.update(env, TERM="xterm")
        os.execv(cli, [cli] + args)
    out = b""
    while True:
        try:
            got = os.read(fd, 4096)
        except OSError:  # the terminal's end once the program has gone
            break
        if not got:
            break
        out += got
    _, status = os.waitpid(pid, 0)
    return os.waitstatus_to_exitcode(status), out.decode("utf-8", "replace")

GREEN, RED, RESET = "\x1b[32m", "\x1b[31m", "\x1b[0m"
for env, coloured in (({}, True), ({"NO_COLOR": ""}, True), ({"NO_COLOR": "1"}, False)):
    code, shown = on_terminal(["flash", "--quiet", file], **env)
    if code != 0:
        print(f"flash {env}: exit {code}: {shown!r}")
    elif coloured and not (GREEN + "complete: 5000 bytes" in shown and shown.rstrip().endswith(RESET)):
        print(f"flash {env}: no green end: {shown!r}")
    elif not coloured and "\x1b[" in shown:
        print(f"flash {env}: colour despite NO_COLOR: {shown!r}")
    code, shown = on_terminal(["flash", missing], **env)
    if code != 3:
        print(f"refusal {env}: exit {code}: {shown!r}")
    elif coloured and RED + "osvane-cli: [1020] " not in shown:
        print(f"refusal {env}: not red: {shown!r}")
    elif not coloured and "\x1b[" in shown:
        print(f"refusal {env}: colour despite NO_COLOR: {shown!r}")
code, shown = on_terminal(["flash", "--quiet", "--color", "never", file])
if code != 0 or "\x1b[" in shown:
    print(f"--color never: exit {code}: {shown!r}")
PY
  [ ! -s "$work/pty.check" ] || fail "$(cat "$work/pty.check")"
  stop_sim
}
