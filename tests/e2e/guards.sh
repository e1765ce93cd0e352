# End-to-end cases, sourced by e2e.sh. The machine's guards: one update at a time, the update lock,
# the stay-awake.

# A throttled simulator, and a first flash of $first in the background, well into its
# transfer: its pid in $holder_pid, its output in $work/holder.out.raw; $second is a small
# file for the next flash. The flash runs under the command ${holder_as[@]} (none when empty).
holder_as=()
start_holder() {  # start_holder SEED
  first=$(make_file first.osv --payload $((1536 * 1024)) --seed "$1")
  second=$(make_file second.osv --payload 30000 --seed $(($1 + 1)))
  start_sim --rate 150000 || return
  # The background shell opens (and empties) the output only when it runs: a line left by an
  # earlier holder must not pass for this one's.
  rm -f "$work/holder.out.raw" "$work/holder.err.raw"
  "${holder_as[@]}" "${wine_run[@]}" "$cli_program" flash "$(host_path "$first")" >"$work/holder.out.raw" 2>"$work/holder.err.raw" &
  holder_pid=$!
  wait_for_line holder.out.raw "progress " 60
}

# The refusal for another update on stderr, naming the holder where the lock can say it: the
# process of $holder_pid on Linux, or the user's own file where the computer has no lock.
expect_another_update() {  # expect_another_update WHAT
  local line="osvane-cli: [1035] Another update is running on this computer. Wait until it has ended."
  local said
  said=$(cat "$work/err")
  case $said in
    "$line") [ "$mode" = wine ] || fail "$1: the holder is not named: $said" ;;
    "$line (@osvane-update.$OSVANE_UPDATE_LOCK: held by process $holder_pid of "*")") ;;
    "$line (@osvane-update.$OSVANE_UPDATE_LOCK: no socket for it: "*": held by another update of this user's)") ;;
    *) fail "$1: stderr: $said" ;;
  esac
}

expect_next_flash_completes() {  # expect_next_flash_completes FILE WHEN: a 30000-byte payload
  cli flash "$(host_path "$1")"
  expect_rc 0 "the next update, $2"
  last_line out | grep -qE "$(complete_line 30000)" || fail "last line: $(last_line out)"
}

case_one_update_at_a_time() {
  # While one flash transfers, a second is refused before it opens anything on the device;
  # once the first has ended, the next one runs.
  local first second
  start_holder 41 || return
  local started ended
  started=$(date +%s%N)
  cli flash --json "$(host_path "$second")"
  ended=$(date +%s%N)
  expect_rc 10 "a second update while one runs"
  expect_another_update "a second update while one runs"
  record_checks out <<'END'
j["outcome"] == "refused" and j["key"] == "1035" and j["bytesSent"] == 0
END
  echo "refused in $(((ended - started) / 1000000)) ms (the whole program); the command: $(python3 -c 'import json,sys; print(json.loads(open(sys.argv[1]).read().splitlines()[-1])["seconds"])' "$work/out") s"
  kill -0 "$holder_pid" 2>/dev/null || fail "the first update ended before the second was refused"
  wait "$holder_pid"
  rc=$?
  expect_rc 0 "the first update, undisturbed"
  tr -d '\r' <"$work/holder.out.raw" | tail -n 1 | grep -qF "complete: you may now unplug the receiver" ||
    fail "first update: $(tail -n 2 "$work/holder.out.raw")"
  wait_idle
  # The refused one sent nothing: the record is the first file's stream alone.
  expected_stream "$first" | cmp -s - "$work/record" ||
    fail "record is not the first file alone ($(stat -c %s "$work/record") bytes)"
  expect_next_flash_completes "$second" "once the first has ended"
  stop_sim
}

case_holder_killed() {
  # A flash killed outright mid-transfer leaves no lock behind.
  local first second
  start_holder 43 || return
  kill -KILL "$holder_pid"
  wait "$holder_pid" 2>/dev/null
  wait_idle
  expect_next_flash_completes "$second" "after the holder was killed"
  stop_sim
}

# While a holder runs under ${holder_as[@]}, a second flash under ${second_as[@]} is refused with
# 1035 before it sends anything; the holder, undisturbed, is then stopped with Ctrl+C.
second_as=()
expect_refused_beside_holder() {  # expect_refused_beside_holder SEED WHAT
  local first second
  start_holder "$1" || return
  run "${second_as[@]}" "$cli_program" flash --json "$second"
  expect_rc 10 "$2"
  expect_another_update "$2"
  record_checks out <<'END'
j["outcome"] == "refused" and j["key"] == "1035" and j["bytesSent"] == 0
END
  kill -0 "$holder_pid" 2>/dev/null || fail "$2: the holder ended before the second was refused"
  kill -INT "$holder_pid"
  wait "$holder_pid"
  rc=$?
  expect_rc 8 "the holder, stopped after the refusal, $2"
  wait_idle
  local recorded
  recorded=$(stat -c %s "$work/record")
  [ "$recorded" -gt 0 ] && expected_stream "$first" | head -c "$recorded" | cmp -s - "$work/record" ||
    fail "$2: the record is not the start of the holder's file alone ($recorded bytes)"
  stop_sim
}

# The file that earlier versions locked in /run/lock: anyone may put anything under its name.
old_lock_file() { echo "/run/lock/osvane-update.$OSVANE_UPDATE_LOCK.lock"; }

case_lock_runtime_dir() {
  # One lock whatever XDG_RUNTIME_DIR says: a flash with it and one without refuse each other,
  # also where something else stands under the name of the old lock file.
  local old
  old=$(old_lock_file)
  mkdir -m 700 "$work/runtime"
  mkdir "$old"
  holder_as=(env XDG_RUNTIME_DIR="$work/runtime")
  second_as=(env -u XDG_RUNTIME_DIR)
  expect_refused_beside_holder 51 "without XDG_RUNTIME_DIR, beside a holder with it"
  holder_as=(env -u XDG_RUNTIME_DIR)
  second_as=(env XDG_RUNTIME_DIR="$work/runtime")
  expect_refused_beside_holder 53 "with XDG_RUNTIME_DIR, beside a holder without it"
  holder_as=()
  second_as=()
  rmdir "$old"
  [ -z "$(ls -A "$work/runtime")" ] || fail "a file in the runtime directory: $(ls -A "$work/runtime")"
}

case_lock_two_users() {
  # One lock for every user: root's flash and a throwaway user's refuse each other, whatever
  # one of them left under the name of the old lock file.
  if [ "$(id -u)" != 0 ]; then
    echo "skipped [$case_name]: making a second user takes root, and this runs as uid $(id -u)"
    return
  fi
  local user=osve2e$$ uid gid saved_umask old plant
  old=$(old_lock_file)
  useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user" ||
    { fail "useradd $user failed"; return; }
  uid=$(id -u "$user")
  gid=$(id -g "$user")
  # The other user reaches the files, the simulator's socket and the programs.
  saved_umask=$(umask)
  umask 000
  chmod 755 "$work"
  local as_user=(setpriv --reuid="$uid" --regid="$gid" --clear-groups env -u XDG_RUNTIME_DIR)
  local seed=61
  for plant in none "touch '$old' && chmod 000 '$old'" "mkdir '$old'"; do
    rm -rf "$old"
    [ "$plant" = none ] || "${as_user[@]}" sh -c "$plant" || fail "the user could not plant: $plant"
    holder_as=()
    second_as=("${as_user[@]}")
    expect_refused_beside_holder "$seed" "as user $user, beside root's holder, planted: $plant"
    holder_as=("${as_user[@]}")
    second_as=()
    expect_refused_beside_holder $((seed + 2)) "as root, beside the holder of user $user, planted: $plant"
    seed=$((seed + 4))
  done
  rm -rf "$old"
  holder_as=()
  second_as=()
  umask "$saved_umask"
  userdel "$user" || fail "userdel $user failed"
}

case_lock_planted() {
  # Nothing that stands under the name of the old lock file, nor its deletion while held, nor
  # a read-only or missing /run/lock lets a second update run beside the first.
  local old elsewhere=$work/elsewhere seed=71 plant
  old=$(old_lock_file)
  echo x >"$elsewhere"
  while IFS= read -r plant; do
    rm -rf "$old"
    sh -c "$plant" sh "$old" "$elsewhere" || { fail "cannot plant: $plant"; continue; }
    expect_refused_beside_holder "$seed" "planted: $plant"
    seed=$((seed + 2))
  done <<'END'
true
touch "$1" && chmod 000 "$1"
touch "$1" && chmod 600 "$1"
ln -s "$2" "$1"
mkdir "$1"
mkfifo "$1"
ln "$2" "$1"
END
  rm -rf "$old"
  [ "$(cat "$elsewhere")" = x ] || fail "what a planted name led to was changed: $(cat "$elsewhere")"
  # The old lock file, deleted while the holder runs.
  : >"$old"
  second_as=(sh -c 'rm -f "$0" && exec "$@"' "$old")
  expect_refused_beside_holder 91 "the old lock file deleted while held"
  # /run/lock read-only, or missing, for the second update alone.
  second_as=(unshare --map-root-user --mount sh -c 'mount -t tmpfs -o ro none /run/lock && exec "$@"' sh)
  expect_refused_beside_holder 93 "with /run/lock read-only"
  second_as=(unshare --map-root-user --mount sh -c 'mount -t tmpfs none /run && exec "$@"' sh)
  expect_refused_beside_holder 95 "without /run/lock"
  second_as=()
  rm -f "$old"
  # A program that holds the lock's name and does not say who it is: refused all the same.
  local small
  small=$(make_file small.osv --payload 20000 --seed 97)
  start_sim || return
  hold_lock_name "$cli_program" flash "$small" >"$work/out" 2>"$work/err"
  rc=$?
  expect_rc 10 "beside a program that holds the lock's name"
  [ "$(cat "$work/err")" = "osvane-cli: [1035] Another update is running on this computer. Wait until it has ended. (@osvane-update.$OSVANE_UPDATE_LOCK: held by a program that does not say which)" ] ||
    fail "beside a program that holds the lock's name: stderr: $(cat "$work/err")"
  [ ! -s "$work/record" ] || fail "something was sent: $(stat -c %s "$work/record") bytes"
  stop_sim
}

case_lock_name_refused() {
  # A lock's name that cannot be one is a usage error, before anything is sent.
  local file name
  file=$(make_file badname.osv --payload 20000 --seed 57)
  start_sim || return
  for name in "a/b" ".." "with space" "x$(printf '%064d' 0)"; do
    OSVANE_UPDATE_LOCK=$name cli flash --json "$(host_path "$file")"
    expect_rc 2 "OSVANE_UPDATE_LOCK='$name'"
    grep -qxF "osvane-cli: OSVANE_UPDATE_LOCK may hold up to 64 letters, digits, '.', '_' and '-', and not dots alone, not '$name'; unset it or give it such a name" "$work/err" ||
      fail "OSVANE_UPDATE_LOCK='$name': stderr: $(cat "$work/err")"
    record_checks out <<'END'
j["outcome"] == "refused" and j["bytesSent"] == 0
END
  done
  sim_control status
  grep -qE '(^| )sessions=0( |$)' "$work/control.out" || fail "a data session was opened: $(cat "$work/control.out")"
  [ ! -s "$work/record" ] || fail "something was sent: $(stat -c %s "$work/record") bytes"
  stop_sim
}

case_lock_fallback() {
  # Where the computer's lock has no place (here: no Unix socket of its kind may be made), the
  # user's own file in /tmp serves, the same whatever XDG_RUNTIME_DIR says, with a note that
  # --json does not hide and the record's "lock". What stands there and is not that refuses.
  local file fallback no_socket=$bin/without_lock_socket
  [ -x "$no_socket" ] || { fail "no $no_socket"; return; }
  file=$(make_file fallback.osv --payload 20000 --seed 45)
  fallback=/tmp/osvane-update-$(id -u).$OSVANE_UPDATE_LOCK.lock
  rm -rf "$fallback"
  mkdir -m 700 "$work/runtime"
  holder_as=("$no_socket" env XDG_RUNTIME_DIR="$work/runtime")
  second_as=("$no_socket" env -u XDG_RUNTIME_DIR)
  expect_refused_beside_holder 47 "without a place for the computer's lock, without XDG_RUNTIME_DIR"
  local note="note: [1108] Another update could run at the same time: this computer has no update lock for every user and session. (@osvane-update.$OSVANE_UPDATE_LOCK: no socket for it: Address family not supported by protocol (system error 97); held instead: $fallback)"
  tr -d '\r' <"$work/holder.err.raw" | grep -qxF "$note" || fail "the holder's stderr: $(cat "$work/holder.err.raw")"
  holder_as=()
  second_as=()
  start_sim || return
  # --quiet: standard error holds the final line beside the note.
  run "$no_socket" "$cli_program" flash --quiet --json "$file"
  expect_rc 0 "an update with the user's own lock"
  [ "$(grep -vE "$(complete_line 20000)" "$work/err")" = "$note" ] || fail "stderr: $(cat "$work/err")"
  record_checks out <<'END'
j["outcome"] == "complete" and j["lock"] == "user"
END
  [ "$(stat -c '%F %a %u' "$fallback")" = "regular empty file 600 $(id -u)" ] ||
    fail "the user's own lock file: $(stat -c '%F %a %u' "$fallback")"
  # With the computer's lock, nothing is said and the record names it.
  cli flash --quiet --json "$file"
  expect_rc 0 "an update with the computer's lock"
  [ -z "$(grep -vE "$(complete_line 20000)" "$work/err")" ] || fail "stderr: $(cat "$work/err")"
  record_checks out <<'END'
j["outcome"] == "complete" and j["lock"] == "computer"
END
  # Something else at the user's own place: refused before anything is sent, and named.
  rm -f "$fallback"
  mkdir "$fallback"
  : >"$work/record"
  run "$no_socket" "$cli_program" flash --json "$file"
  rmdir "$fallback"
  expect_rc 10 "an update whose own lock is a directory"
  local refusal="osvane-cli: [1037] The update lock of this computer cannot be taken safely. Remove what stands in its place, or have it removed, then update again. (@osvane-update.$OSVANE_UPDATE_LOCK: no socket for it: Address family not supported by protocol (system error 97); $fallback: Is a directory (system error 21); remove it, then update again)"
  [ "$(cat "$work/err")" = "$refusal" ] || fail "stderr: $(cat "$work/err")"
  record_checks out <<'END'
j["outcome"] == "refused" and j["key"] == "1037" and j["lock"] is None and j["bytesSent"] == 0 and "Is a directory" in j["text"]
END
  [ ! -s "$work/record" ] || fail "something was sent: $(stat -c %s "$work/record") bytes"
  stop_sim
}

case_stay_awake() {
  # No login manager answers: the update goes on and says so in exactly one line.
  local file
  file=$(make_file awake.osv --payload 20000 --seed 46)
  start_sim || return
  DBUS_SYSTEM_BUS_ADDRESS=unix:path=$work/no-bus cli flash "$file"
  expect_rc 0 "an update without a login manager"
  [ "$(wc -l <"$work/err.raw")" = 1 ] || fail "expected one line on stderr: $(cat "$work/err.raw")"
  grep -qE '^note: \[1107\] This computer may go to sleep during the update\. \(the system bus cannot be reached: .+\)$' "$work/err.raw" ||
    fail "stderr: $(cat "$work/err.raw")"
  last_line out | grep -qE "$(complete_line 20000)" || fail "last line: $(last_line out)"
  # Beside a record on standard output it is not told at all: standard error has the final
  # line alone.
  DBUS_SYSTEM_BUS_ADDRESS=unix:path=$work/no-bus cli flash --quiet --json "$file"
  expect_rc 0 "an update with --json without a login manager"
  [ -z "$(grep -vE "$(complete_line 20000)" "$work/err.raw")" ] ||
    fail "--json: stderr: $(cat "$work/err.raw")"
  stop_sim
  # A bench tells it once, not for every receiver.
  start_sim --detached || return
  DBUS_SYSTEM_BUS_ADDRESS=unix:path=$work/no-bus start_repeat "$file"
  local receiver
  for receiver in 1 2; do
    wait_for_count out.raw '^\[1025\] ' "$receiver" 30 || { end_repeat KILL; return; }
    sim_control attach
    wait_for_count out.raw '^complete: ' "$receiver" 60 || { end_repeat KILL; return; }
    wait_idle
    sim_control detach
  done
  end_repeat INT
  expect_rc 0 "a bench of two receivers without a login manager"
  [ "$(grep -c '^note: \[1107\] ' "$work/err.raw")" = 1 ] || fail "the bench's notes: $(cat "$work/err.raw")"
  stop_sim
}

# hold_lock_name COMMAND...: runs COMMAND while another process holds the update lock's name.
hold_lock_name() {
  python3 -c '
import socket, subprocess, sys
held = socket.socket(socket.AF_UNIX, socket.SOCK_SEQPACKET)
held.bind("\0osvane-update." + sys.argv[1])
sys.exit(subprocess.call(sys.argv[2:]))
' "$OSVANE_UPDATE_LOCK" "$@"
}

# loaded_by_cli ARGS...: runs osvane-cli with the loader's list of the files it loads in
# $work/loaded (whatever it dlopens too); stdout, stderr and $rc as run gives them.
loaded_by_cli() {
  rm -f "$work"/ld.*
  LD_DEBUG=files LD_DEBUG_OUTPUT=$work/ld cli "$@"
  cat "$work"/ld.* >"$work/loaded" 2>/dev/null
}

case_stay_awake_lean() {
  # Only a flash that asks for the sleep inhibitor where a system bus may answer loads
  # libsystemd: every run that ends before the ask starts as lean as one built without it,
  # and so does a flash on a machine whose system bus socket is not there. Likewise only a
  # run that takes a digest (inspect here) loads libcrypto.
  local file uart
  file=$(make_file lean.osv --payload 4096 --seed 50)
  uart=$(make_file uart.osv --port 0 --payload 4096)
  start_sim || return
  local expected what crypto
  while IFS='|' read -r expected what crypto; do
    case $what in
      version) loaded_by_cli --version ;;
      inspect) loaded_by_cli inspect "$file" ;;
      probe) loaded_by_cli probe ;;
      no-bus) DBUS_SYSTEM_BUS_ADDRESS=unix:path=$work/no-bus loaded_by_cli flash "$file" ;;
      uart) loaded_by_cli flash "$uart" ;;
      no-receiver) "$devsim_program" detach >/dev/null; loaded_by_cli flash "$file"; "$devsim_program" attach >/dev/null ;;
      locked) rm -f "$work"/ld.*; hold_lock_name env LD_DEBUG=files LD_DEBUG_OUTPUT="$work/ld" "$cli_program" flash "$file" \
                >"$work/out" 2>"$work/err"; rc=$?; cat "$work"/ld.* >"$work/loaded" 2>/dev/null ;;
    esac
    expect_rc "$expected" "$what"
    grep -q 'file=' "$work/loaded" || fail "$what: the loader's list is empty"
    ! grep -q 'libsystemd' "$work/loaded" || fail "$what loaded $(grep -m1 libsystemd "$work/loaded")"
    if [ "$crypto" = digest ]; then
      grep -q 'file=libcrypto.so.3 .*dynamically loaded' "$work/loaded" || fail "$what did not load libcrypto for its digest"
    else
      ! grep -q 'libcrypto' "$work/loaded" || fail "$what loaded $(grep -m1 libcrypto "$work/loaded")"
    fi
  done <<'EOF'
0|version|none
0|inspect|digest
0|probe|none
4|uart|none
5|no-receiver|none
10|locked|none
0|no-bus|none
EOF
  expected_stream "$file" | cmp -s - "$work/record" || fail "the flash's record differs"
  grep -qF 'note: [1107] This computer may go to sleep during the update. (the system bus cannot be reached: No such file or directory)' "$work/err.raw" ||
    fail "the flash with no bus: $(cat "$work/err.raw")"
  stop_sim
}

case_stay_awake_no_library() {
  # Where libsystemd cannot be loaded the update goes on and says so in one line, as it does
  # where no system bus exists. A private mount hides the library from this one program.
  local file library empty
  file=$(make_file nolib.osv --payload 20000 --seed 51)
  library=$(ldconfig -p | awk '$1 == "libsystemd.so.0" { print $NF; exit }')
  [ -n "$library" ] || { fail "libsystemd.so.0 is not installed, so nothing can be hidden"; return; }
  empty=$work/empty.so
  : >"$empty"
  start_sim || return
  # A bus address that is there, so that only the library can tell whether a bus answers.
  DBUS_SYSTEM_BUS_ADDRESS=unix:path=$empty run unshare --map-root-user --mount sh -c 'mount --bind "$1" "$2" && shift 2 && exec "$@"' sh \
    "$empty" "$library" "$cli_program" flash "$file"
  expect_rc 0 "a flash without libsystemd"
  [ "$(wc -l <"$work/err.raw")" = 1 ] || fail "expected one line on stderr: $(cat "$work/err.raw")"
  grep -qE '^note: \[1107\] This computer may go to sleep during the update\. \(the system bus cannot be reached: .*libsystemd\.so\.0.*\)$' "$work/err.raw" ||
    fail "stderr: $(cat "$work/err.raw")"
  expected_stream "$file" | cmp -s - "$work/record" || fail "the record differs"
  stop_sim
}

# A private system bus (its pid in $bus_pid, its address exported) and, with the stand-in
# login manager on it, $manager_pid; false when either is missing.
start_private_bus() {
  command -v dbus-daemon >/dev/null || { fail "dbus-daemon is not installed"; return 1; }
  [ -x "$bin/fake_login_manager" ] || { fail "no $bin/fake_login_manager (built with libsystemd)"; return 1; }
  cat >"$work/bus.conf" <<END
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <listen>unix:path=$work/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
    <allow own="*"/>
  </policy>
</busconfig>
END
  dbus-daemon --config-file="$work/bus.conf" --nofork --nopidfile >"$work/bus.out" 2>&1 &
  bus_pid=$!
  local waited=0
  until [ -S "$work/bus" ] || [ "$waited" -gt 300 ]; do sleep 0.1; waited=$((waited + 1)); done
  export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$work/bus
  "$bin/fake_login_manager" "$work/manager.log" >"$work/manager.out" 2>&1 &
  manager_pid=$!
  wait_for_line manager.log "ready" 30
}

stop_private_bus() {
  unset DBUS_SYSTEM_BUS_ADDRESS
  kill -CONT "$manager_pid" "$bus_pid" 2>/dev/null
  kill "$manager_pid" "$bus_pid" 2>/dev/null
  wait "$manager_pid" "$bus_pid" 2>/dev/null
}

case_stay_awake_granted() {
  # A login manager that answers (a stand-in on a private bus): the inhibitor is taken for the
  # transfer and let go at its end; nothing is said.
  local file bus_pid manager_pid
  file=$(make_file awake.osv --payload $((512 * 1024)) --seed 47)
  start_private_bus || return
  start_sim --rate 150000 || { stop_private_bus; return; }
  LD_DEBUG=files LD_DEBUG_OUTPUT=$work/ld "$cli_program" flash "$file" >"$work/out" 2>"$work/err" &
  local pid=$!
  wait_for_line manager.log "inhibit what=sleep who=Osvane mode=block why=A firmware update is being written to the GPS receiver." 30
  # Loaded for the ask, not before.
  grep -q 'file=libsystemd.so.0 .*dynamically loaded' "$work"/ld.* || fail "the flash did not load libsystemd itself"
  wait_for_line out "progress " 30
  expect_not_in manager.log "released"
  wait "$pid"
  rc=$?
  expect_rc 0 "an update with a login manager"
  wait_for_line manager.log "released" 10
  [ "$(grep -c '^inhibit ' "$work/manager.log")" = 1 ] || fail "inhibitors: $(cat "$work/manager.log")"
  [ ! -s "$work/err" ] || fail "stderr: $(cat "$work/err")"
  stop_private_bus
  stop_sim
}

# The fastest of three flashes of FILE, whole program, in ms, into $took; WHAT names them.
time_flash() {  # time_flash FILE WHAT
  local each started ms
  took=""
  for each in 1 2 3; do
    started=$(date +%s%N)
    run timeout 20 "$cli_program" flash "$1"
    ms=$((($(date +%s%N) - started) / 1000000))
    expect_rc 0 "$2"
    [ "$rc" = 0 ] || return
    if [ -z "$took" ] || [ "$ms" -lt "$took" ]; then took=$ms; fi
  done
}

case_stay_awake_wedged() {
  # A system bus that takes the connection and never answers, a stopped bus daemon and a
  # stopped login manager each hold an update up by less than 300 ms, say so in one line, and
  # let Ctrl+C act at once.
  local file slow baseline bus_pid manager_pid silent_pid
  file=$(make_file tiny.osv --payload 4096 --seed 48)
  start_sim || return
  DBUS_SYSTEM_BUS_ADDRESS=unix:path=$work/no-bus time_flash "$file" "no system bus"
  baseline=$took
  python3 -c '
import socket, sys
server = socket.socket(socket.AF_UNIX)
server.bind(sys.argv[1])
server.listen(16)
held = []
while True:
    connection, _ = server.accept()
    held.append(connection)
    with open(sys.argv[2], "a") as log:
        log.write("accepted\n")
' "$work/silent" "$work/silent.log" &
  silent_pid=$!
  local waited=0
  until [ -S "$work/silent" ] || [ "$waited" -gt 300 ]; do sleep 0.1; waited=$((waited + 1)); done
  start_private_bus || { kill "$silent_pid"; return; }
  local wedge
  for wedge in silent-socket stopped-bus stopped-manager; do
    case $wedge in
      silent-socket) DBUS_SYSTEM_BUS_ADDRESS=unix:path=$work/silent time_flash "$file" "$wedge" ;;
      stopped-bus) kill -STOP "$bus_pid"; time_flash "$file" "$wedge"; kill -CONT "$bus_pid" ;;
      stopped-manager) kill -STOP "$manager_pid"; time_flash "$file" "$wedge"; kill -CONT "$manager_pid" ;;
    esac
    [ -n "$took" ] || continue
    echo "$wedge: $took ms, against $baseline ms without a bus (fastest of 3)"
    [ $((took - baseline)) -lt 300 ] || fail "$wedge held the update up by $((took - baseline)) ms"
    [ "$(wc -l <"$work/err.raw")" = 1 ] || fail "$wedge: expected one line on stderr: $(cat "$work/err.raw")"
    grep -qE '^note: \[1107\] This computer may go to sleep during the update\. \(the (system bus|login manager) did not answer within 250 ms\)$' "$work/err.raw" ||
      fail "$wedge: stderr: $(cat "$work/err.raw")"
    expected_stream "$file" | cmp -s - "$work/record" || fail "$wedge: the record differs"
  done
  stop_private_bus
  stop_sim

  # Ctrl+C while the silent bus is being asked.
  slow=$(make_file slow.osv --payload $((1024 * 1024)) --seed 49)
  start_sim --rate 150000 || { kill "$silent_pid"; return; }
  : >"$work/silent.log"
  DBUS_SYSTEM_BUS_ADDRESS=unix:path=$work/silent "$cli_program" flash "$slow" >"$work/out" 2>"$work/err" &
  local pid=$! stopped ended
  wait_for_line silent.log accepted 30
  stopped=$(date +%s%N)
  kill -INT "$pid"
  while kill -0 "$pid" 2>/dev/null && [ $((($(date +%s%N) - stopped) / 1000000)) -lt 20000 ]; do
    sleep 0.01
  done
  ended=$((($(date +%s%N) - stopped) / 1000000))
  echo "Ctrl+C while the silent bus was asked: the program ended $ended ms later"
  kill -KILL "$pid" 2>/dev/null
  wait "$pid"
  rc=$?
  expect_rc 8 "Ctrl+C while the bus is asked"
  [ "$ended" -lt 500 ] || fail "Ctrl+C acted after $ended ms"
  last_line out | grep -qE '^stopped on request: 0 of 1048576 bytes in .*\. \[1104\] Replug the receiver and update again before using it\.$' ||
    fail "last line: $(last_line out)"
  kill "$silent_pid"
  wait "$silent_pid" 2>/dev/null
  stop_sim
}
