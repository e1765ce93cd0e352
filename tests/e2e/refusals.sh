# End-to-end cases, sourced by e2e.sh. What is refused and why: update files of every kind,
# arguments, the update file by any name and length, only regular files, a file shared or replaced
# while it is read.

case_refusals() {
  # Each refused file, with a device that would take it: nothing is sent.
  start_sim || return
  local recipe name expected key
  while IFS='|' read -r name expected key recipe; do
    # shellcheck disable=SC2086
    make_file "$name" $recipe >/dev/null
    cli flash "$(host_path "$work/$name")"
    expect_rc "$expected" "flash $name"
    expect_in err "osvane-cli: [$key] "
    cli inspect --json "$(host_path "$work/$name")"
    expect_rc "$expected" "inspect $name"
    expect_in out "\"outcome\":\"refused\",\"key\":\"$key\""
  done <<'EOF'
short.osv|4|1023|--total 1027
tiny.osv|4|1023|--total 10
magic.osv|4|1022|--magic 0x23 --payload 3000
uart.osv|4|1022|--port 0 --payload 3000
EOF
  # A UART file's refusal is the last line: its flash note is for a transfer that starts.
  cli flash "$(host_path "$work/uart.osv")"
  expect_not_in out "note:"
  [ "$(tail -n 1 "$work/err")" = "$(grep '\[1022\]' "$work/err")" ] || fail "uart: $(cat "$work/err")"
  cli flash "$(host_path "$work/missing.osv")"
  expect_rc 3 "missing file"
  expect_in err "osvane-cli: [1020] "
  cli inspect "$(host_path "$work/missing.osv")"
  expect_rc 3 "inspect missing file"
  expect_in err "[1020] "
  # A directory opens on POSIX but cannot be read as a file.
  mkdir -p "$work/dir.osv"
  cli flash "$(host_path "$work/dir.osv")"
  expect_rc 3 "a directory"
  cli flash ""
  expect_rc 3 "an empty file name"
  expect_in err "[1020] "
  wait_idle
  [ ! -s "$work/record" ] || fail "something reached the device"
  stop_sim
}

case_arguments() {
  # Every refusal of the arguments, the parser's own included, in the tool's words: what is
  # wrong and what to do, then where the usage of the command being read is (exit 2).
  local args what command
  while IFS='|' read -r args what command; do
    # shellcheck disable=SC2086
    cli $args
    expect_rc 2 "arguments: '$args'"
    if [[ " $args " == *" --json "* ]]; then
      # The refusal's record alone on standard output.
      [ "$(wc -l <"$work/out")" = 1 ] || fail "'$args': stdout: $(cat "$work/out")"
      record_checks out <<<'j["outcome"] == "refused" and j["key"] is None and j["exitCode"] == 2'
    else
      [ ! -s "$work/out" ] || fail "'$args' wrote to stdout: $(cat "$work/out")"
    fi
    printf 'osvane-cli: %s\nRun '"'"'osvane-cli%s --help'"'"' for the usage.\n' "$what" \
      "${command:+ $command}" >"$work/expected"
    cmp -s "$work/expected" "$work/err" || fail "'$args': $(cat "$work/err")"
  done <<'EOF'
|no command given; name one: inspect, probe or flash|
bogus|unknown command 'bogus'; the commands are inspect, probe and flash|
flash|flash needs the update file; name it after flash, as in 'osvane-cli flash fw.osv'|flash
inspect --json|inspect needs the update file; name it after inspect, as in 'osvane-cli inspect fw.osv'|inspect
flash --bogus x.osv|'--bogus' is no option of flash; leave it out or check its spelling|flash
inspect -z x.osv|'-z' is no option of inspect; leave it out or check its spelling|inspect
-x|'-x' is no option of osvane-cli; put the command first, then its options|
probe extra|probe takes no file or other word, not 'extra'; leave it out|probe
flash a.osv b.osv|flash takes one update file, not also 'b.osv'; name one file|flash
flash x.osv --wait|--wait needs a value; write it after the option, as in '--wait SECONDS'|flash
flash x.osv --wait 1h|--wait takes a number of seconds from 0 to 86400, not '1h'; write it plainly, as in --wait 30|flash
flash x.osv --wait 86401|--wait takes a number of seconds from 0 to 86400, not '86401'; write it plainly, as in --wait 30|flash
flash x.osv --log|--log needs a value; write it after the option, as in '--log FILE'|flash
flash x.osv --expect-sha256 abc|--expect-sha256 takes a SHA-256 of 64 hex digits, not 'abc'; copy it whole from sha256sum or inspect|flash
EOF
  cli --help
  expect_rc 0 "--help"
  local word
  for word in "Usage: osvane-cli" inspect probe flash "Exit codes:" "   0  flash: " "  10  "; do
    expect_in out "$word"
  done
  # The whole table is in the program's help alone; each command names only its own codes.
  cli flash --help
  expect_rc 0 "flash --help"
  expect_in out "--quiet"
  expect_in out "   8  the transfer was cut short [1032] or stopped on request [1104]"
  expect_not_in out "inspect: the header passes"
  cli probe --help
  expect_rc 0 "probe --help"
  [ "$(grep -cE '^ +[0-9]+  ' "$work/out")" = 5 ] || fail "probe's codes: $(cat "$work/out")"
  expect_not_in out "[1020]"
  cli --version
  expect_rc 0 "--version"
  [ "$(cat "$work/out")" = "osvane-cli 1.1.0.0" ] || fail "--version: $(cat "$work/out")"
}

# A name of Latin, Cyrillic, CJK and Hangul characters: outside code page 1252 and every other.
wide_name="Prüfung – Тест ファーム 한국어.osv"

case_wide_names() {
  start_sim || return
  local file sha
  file=$(make_file "$wide_name" --payload 70000 --seed 11)
  sha=$(tail -c +1025 "$file" | sha256sum | cut -d' ' -f1)
  cli_within 30 inspect --json "$(host_path "$file")"
  expect_rc 0 "inspect of a wide name"
  WIDE_PATH=$(host_path "$file") json_checks <<EOF
j['file'] == __import__('os').environ['WIDE_PATH'] and j['payloadSha256'] == '$sha'
EOF
  cli_within 60 flash "$(host_path "$file")"
  expect_rc 0 "flash of a wide name"
  wait_idle
  expected_stream "$file" | cmp -s - "$work/record" || fail "record differs for the wide name"
  # A refusal names the file as it is, and says why.
  cli_within 30 flash "$(host_path "$work/missing $wide_name")"
  expect_rc 3 "missing file with a wide name"
  expect_in err "osvane-cli: [1020] "
  expect_in err "missing $wide_name: no such file)"
  stop_sim

  # A path of more than 260 characters, the file itself under the wide name.
  local relative="" level
  for level in a b c d e; do
    relative="$relative/$(printf "$level%.0s" $(seq 60))"
  done
  mkdir -p "$work$relative"
  cp "$file" "$work$relative/$wide_name"
  local long="$work$relative/$wide_name"
  if [ "$mode" = wine ]; then
    # winepath cuts its answer at 260 characters: the short head goes through it.
    long="$(host_path "$work")${relative//\//\\}\\$wide_name"
  fi
  [ "${#long}" -gt 300 ] || fail "the long path has only ${#long} characters"
  cli_within 30 inspect --json "$long"
  expect_rc 0 "inspect of a long path"
  json_checks <<<"j['payloadSha256'] == '$sha' and j['outcome'] == 'pass'"
  start_sim || return
  cli_within 60 flash --quiet "$long"
  expect_rc 0 "flash of a long path"
  wait_idle
  expected_stream "$file" | cmp -s - "$work/record" || fail "record differs for the long path"
  if [ "$mode" = wine ]; then
    # The extended-length form, as a user may give it.
    cli_within 30 inspect --json "\\\\?\\$long"
    expect_rc 0 "inspect of a long path in the extended-length form"
    json_checks <<<"j['payloadSha256'] == '$sha'"
  fi
  stop_sim
}

case_not_regular() {
  # Nothing that is not a regular file is held open or read: each is refused at once.
  start_sim || return
  mkfifo "$work/fifo.osv"
  mkdir -p "$work/folder.osv"
  local path reason command
  while IFS='|' read -r path reason; do
    for command in inspect flash; do
      cli_within 20 "$command" "$(host_path "$path")"
      expect_rc 3 "$command $path"
      expect_in err "osvane-cli: [1020] "
      expect_in err ": $reason)"
    done
  done <<EOF
$work/fifo.osv|not a regular file (a pipe, a device or a socket)
/dev/zero|not a regular file (a pipe, a device or a socket)
/dev/urandom|not a regular file (a pipe, a device or a socket)
$work/folder.osv|a directory, not a file
$work/missing.osv|no such file
EOF
  wait_idle
  [ ! -s "$work/record" ] || fail "something reached the device"

  # A (sparse) file of 4 GiB whose header passes: flash ends before a byte is sent, so
  # inspect does not pass it either.
  make_file huge.osv --payload 100 >/dev/null
  truncate -s 4G "$work/huge.osv"
  for command in inspect flash; do
    cli_within 60 "$command" "$(host_path "$work/huge.osv")"
    expect_rc 9 "$command of a 4 GiB file"
    expect_in err "huge.osv: 4 GiB or more, beyond what a transfer can count)"
  done
  wait_idle
  [ ! -s "$work/record" ] || fail "something of the 4 GiB file reached the device"
  rm -f "$work/huge.osv"
  stop_sim
}

case_refusal_causes() {
  # No permission, and a file in use by another program: the cause comes from the system.
  local file
  file=$(make_file ok.osv --payload 3000)
  if [ "$mode" = native ]; then
    chmod 000 "$file"
    if [ "$(id -u)" = 0 ]; then
      # Root may read anything: the program runs as nobody, from a copy nobody can reach.
      copy_program "$work/nobody" lang.ini "$library"
      chmod 755 "$work" "$work/nobody"
      LC_ALL=C.UTF-8 timeout 20 setpriv --reuid=65534 --regid=65534 --clear-groups \
        "$work/nobody/osvane-cli" inspect "$file" >"$work/out" 2>"$work/err"
      rc=$?
    else
      cli_within 20 inspect "$file"
    fi
    expect_rc 3 "inspect without permission"
    expect_in err "osvane-cli: [1020] "
    expect_in err "ok.osv: no permission to read it)"
  else
    # The simulator holds its probe log open for writing while it runs.
    start_sim --probe-log "$(host_path "$work/probes.osv")" || return
    local command
    for command in inspect flash; do
      cli_within 20 "$command" "$(host_path "$work/probes.osv")"
      expect_rc 3 "$command of a file in use"
      expect_in err "osvane-cli: [1020] "
      expect_in err "probes.osv: in use by another program)"
    done
    stop_sim
  fi
}

# start_file_holder read|write|lock FILE: another program holds FILE open (or locked) until
# stop_file_holder.
holder_of_file=""
start_file_holder() {
  rm -f "$work/held" "$work/release"
  "${wine_run[@]}" "$bin/file_holder$exe" "$1" "$(host_path "$2")" "$(host_path "$work/held")" \
    "$(host_path "$work/release")" >"$work/file_holder.out" 2>&1 &
  holder_of_file=$!
  local waited=0
  while [ ! -e "$work/held" ]; do
    if ! kill -0 "$holder_of_file" 2>/dev/null || [ "$waited" -gt 300 ]; then
      fail "the file holder did not open $2: $(cat "$work/file_holder.out")"
      holder_of_file=""
      return 1
    fi
    sleep 0.1
    waited=$((waited + 1))
  done
}

stop_file_holder() {
  [ -n "$holder_of_file" ] || return 0
  : >"$work/release"
  wait "$holder_of_file" 2>/dev/null
  holder_of_file=""
}

case_shared_reading() {
  # Another program that reads the update file meanwhile (a scanner, an indexer, a second
  # inspect) stops no update; one that writes it does, with the cause.
  start_sim || return
  local file command sent
  file=$(make_file shared.osv --payload 30000 --seed 47)
  start_file_holder read "$file" || return
  cli_within 30 inspect "$(host_path "$file")"
  expect_rc 0 "inspect while another program reads the file"
  cli_within 60 flash --quiet "$(host_path "$file")"
  expect_rc 0 "flash while another program reads the file"
  wait_idle
  stop_file_holder
  expected_stream "$file" | cmp -s - "$work/record" || fail "record differs for the shared file"
  if [ "$mode" = wine ]; then
    sent=$(stat -c %s "$work/record")
    start_file_holder write "$file" || return
    for command in inspect flash; do
      cli_within 20 "$command" "$(host_path "$file")"
      expect_rc 3 "$command while another program writes the file"
      expect_in err "osvane-cli: [1020] "
      expect_in err "shared.osv: in use by another program)"
    done
    stop_file_holder
    wait_idle
    [ "$(stat -c %s "$work/record")" = "$sent" ] || fail "something reached the device while the file was written"
  fi
  stop_sim
}

case_replaced_while_read() {
  # A file renamed into place between the header read and the load, as a download tool does
  # it, is refused before a byte is sent. A relay in front of the simulator renames it in at
  # the one moment in that gap where the program waits: when it opens the data session.
  start_sim || return
  local good uart relay=$work/relay.sock relay_pid
  good=$(make_file swap.osv --payload 20000 --seed 48)
  uart=$(make_file uart.osv --payload 20000 --seed 48 --port 0)
  python3 - "$relay" "$sim_endpoint" "$work/swap-armed" "$uart" "$good" <<'PY' >"$work/relay.out" 2>&1 &
import os, socket, sys, threading
relay, simulator, armed, replacement, target = sys.argv[1:]

def pump(source, sink):
    try:
        while True:
            data = source.recv(65536)
            if not data:
                break
            sink.sendall(data)
    except OSError:
        pass
    for end in (sink, source):
        try:
            end.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass

def serve(client):
    request = client.recv(1)
    if request == b"D" and os.path.exists(armed):
        os.remove(armed)
        os.rename(replacement, target)
    upstream = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    upstream.connect(simulator)
    upstream.sendall(request)
    threading.Thread(target=pump, args=(upstream, client), daemon=True).start()
    pump(client, upstream)

server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
server.bind(relay)
server.listen(16)
while True:
    connection, _ = server.accept()
    threading.Thread(target=serve, args=(connection,), daemon=True).start()
PY
  relay_pid=$!
  local waited=0
  while [ ! -S "$relay" ] && [ "$waited" -lt 100 ]; do
    sleep 0.1
    waited=$((waited + 1))
  done
  [ -S "$relay" ] || { fail "the relay did not start: $(cat "$work/relay.out")"; kill "$relay_pid"; return; }
  # Through the relay, unarmed, the file goes whole.
  OSVANE_DEVSIM=$relay cli_within 60 flash --quiet "$good"
  expect_rc 0 "flash through the relay"
  wait_idle
  expected_stream "$good" | cmp -s - "$work/record" || fail "record differs through the relay"
  : >"$work/swap-armed"
  OSVANE_DEVSIM=$relay cli_within 60 flash --quiet "$good"
  expect_rc 3 "a file replaced before the load"
  expect_in err "osvane-cli: [1020] "
  expect_in err "swap.osv: the file changed while it was read)"
  [ ! -e "$work/swap-armed" ] || fail "the relay did not replace the file"
  wait_idle
  # The record holds the last data session: the refused one's, opened and closed empty.
  [ ! -s "$work/record" ] || fail "the replaced file reached the device ($(stat -c %s "$work/record") bytes)"
  kill "$relay_pid" 2>/dev/null
  wait "$relay_pid" 2>/dev/null
  stop_sim
}

case_command_line_words() {
  # Where the window's words do not fit a command line, its own: 1020 names no dialog, 1021
  # no status line, 1031 the library's real file name and the folder looked in; a refused
  # header says what its test saw, as inspect does. In English, built in, and translated.
  local file uart short app_dir expected
  file=$(make_file ok.osv --payload 3000)
  uart=$(make_file uart.osv --port 0 --payload 3000)
  short=$(make_file short.osv --total 100)
  copy_program "$work/bare" "$library"
  copy_program "$work/english" "$library" lang.ini
  copy_program "$work/german" "$library"
  cp "$top/lang/de.ini" "$work/german/lang.ini"
  start_sim --detached || return
  local dir
  for dir in bare english; do
    run_copy "$work/$dir" flash "$(host_path "$work/missing.osv")"
    expect_rc 3 "$dir: missing file"
    expect_in err "osvane-cli: [1020] The update file cannot be opened. Check the name given on the command line (an update file ends in .osv). ($(host_path "$work/missing.osv"): no such file)"
    run_copy "$work/$dir" flash "$(host_path "$file")"
    expect_rc 5 "$dir: no receiver"
    expect_in err "osvane-cli: [1021] No GPS receiver is connected. Plug it in with its USB cable, then run the update again, or give --wait SECONDS to wait for it."
    expect_not_in err "shows as connected"
  done
  run_copy "$work/german" flash "$(host_path "$work/missing.osv")"
  expect_rc 3 "German: missing file"
  expect_in err "osvane-cli: [1020] Die Update-Datei lässt sich nicht öffnen. Prüfen Sie den in der Befehlszeile angegebenen Namen"
  run_copy "$work/german" flash --json "$(host_path "$file")"
  expect_rc 5 "German: no receiver"
  expect_in err "osvane-cli: [1021] Kein GPS-Empfänger angeschlossen. Schließen Sie ihn per USB-Kabel an und starten Sie das Update erneut, oder warten Sie mit --wait SECONDS auf ihn."
  grep '^{' "$work/out" >"$work/record.json"
  record_checks record.json <<'END'
j["key"] == "1021" and j["text"].startswith("Kein GPS-Empfänger angeschlossen. Schließen Sie ihn per USB-Kabel an und starten")
END

  # The header's refusals, by the command itself, by the look before a record and by a bench.
  local args
  for args in "" "--json" "--repeat"; do
    # shellcheck disable=SC2086
    run_copy "$work/english" flash $args "$(host_path "$uart")"
    expect_rc 4 "UART file, flash $args"
    expect_in err "osvane-cli: [1022] This file is not an update that can be sent to the receiver over USB. Check that you chose the right .osv file. ($(host_path "$uart"): port kind 0 (UART) at offset 1, expected a USB port kind (any value but 0))"
    # shellcheck disable=SC2086
    run_copy "$work/english" flash $args "$(host_path "$short")"
    expect_rc 4 "short file, flash $args"
    expect_in err "[1023] This file is too short to be an update file. It may be damaged or incomplete; download it again. ($(host_path "$short"): length 100 bytes, expected at least 1028)"
  done
  run_copy "$work/english" flash --log "$(host_path "$work/words.log")" "$(host_path "$uart")"
  log_checks "$work/words.log" 1 <<'END'
1 j["key"] == "1022" and j["text"].endswith(": port kind 0 (UART) at offset 1, expected a USB port kind (any value but 0))")
END
  run_copy "$work/german" flash "$(host_path "$uart")"
  expect_in err "osvane-cli: [1022] "
  expect_in err ": port kind 0 (UART) at offset 1, expected a USB port kind (any value but 0))"
  stop_sim

  # No library beside the program: the file it looks for, where, and beside which program.
  copy_program "$work/nolib" lang.ini
  copy_program "$work/nolib-de"
  cp "$top/lang/de.ini" "$work/nolib-de/lang.ini"
  app_dir=$(host_path "$work/nolib")
  expected="[1031] Copy $library from the maker's software into $app_dir, beside osvane-cli$exe."
  run_copy "$work/nolib" flash "$(host_path "$file")"
  expect_rc 6 "no library"
  expect_in err "osvane-cli: $expected"
  expect_not_in err "beside Osvane."
  run_copy "$work/nolib" probe
  expect_rc 6 "probe, no library"
  expect_in err "osvane-cli: $expected"
  run_copy "$work/nolib-de" probe
  expect_rc 6 "probe, no library, German"
  expect_in err "osvane-cli: [1031] Kopieren Sie $library vom Hersteller nach $(host_path "$work/nolib-de"), neben osvane-cli$exe."
}
