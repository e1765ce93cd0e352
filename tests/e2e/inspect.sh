# End-to-end cases, sourced by e2e.sh. inspect: its text and JSON reports, rows of any length.

case_inspect() {
  local file
  file=$(make_file nand.osv --flash 3 --start 0x00801234 --file-size 999 --packets 7 \
    --payload 10000 --seed 9)
  local sha
  sha=$(tail -c +1025 "$file" | sha256sum | cut -d' ' -f1)
  cli inspect "$(host_path "$file")"
  expect_rc 0 "inspect text"
  local line
  while IFS= read -r line; do
    grep -qE -- "$line" "$work/out" || fail "text lacks /$line/: $(cat "$work/out")"
  done <<EOF
^magic +0x24 '\\$'$
^port kind +1 \\(USB\\)$
^flash kind +3 \\(NAND flash\\)$
^start address +8393268 \\(0x00801234\\).*byte address 4297353216 \\(0x100246800\\)$
^file size +11024 bytes actual, 999 declared
^packet count +7 declared$
^payload +10000 bytes in 5 chunks
^payload SHA-256 +$sha$
^verdict +pass
^note +\\(none\\)$
EOF
  cli inspect --json "$(host_path "$file")"
  expect_rc 0 "inspect json"
  [ "$(wc -l <"$work/out")" = 1 ] || fail "JSON on more than one line"
  json_checks <<EOF
j['header']['magic'] == 36
j['header']['portKind'] == 1 and j['header']['portKindName'] == 'USB'
j['header']['flashKind'] == 3 and j['header']['flashKindName'] == 'NAND flash'
j['header']['startAddress'] == 0x00801234
j['header']['startByteAddress'] == 0x00801234 << 9
j['header']['declaredFileSize'] == 999 and j['header']['declaredPacketCount'] == 7
j['fileSize'] == 11024 and j['sizeMatchesDeclared'] is False
j['payloadSize'] == 10000 and j['chunkCount'] == 5
j['payloadSha256'] == '$sha'
j['outcome'] == 'pass' and j['key'] is None and j['failedTest'] is None
j['noteKey'] is None and j['noteText'] is None and j['exitCode'] == 0
EOF

  # The notes of the other flash kinds, the UART refusal, and a file too short for fields.
  make_file serial-high.osv --flash 2 --start 0x00050000 --payload 2048 >/dev/null
  cli inspect --json "$(host_path "$work/serial-high.osv")"
  json_checks <<<"j['noteKey'] == '1026' and len(j['noteText']) > 0 and j['chunkCount'] == 1"
  make_file serial-low.osv --flash 2 --start 0x0000ffff --payload 2049 >/dev/null
  cli inspect --json "$(host_path "$work/serial-low.osv")"
  json_checks <<<"j['noteKey'] == '1028' and j['chunkCount'] == 2"
  make_file uart.osv --port 0 --flash 1 --payload 100 >/dev/null
  cli inspect "$(host_path "$work/uart.osv")"
  expect_rc 4 "inspect UART"
  grep -qE '^port kind +0 \(UART\)$' "$work/out" || fail "UART port: $(cat "$work/out")"
  grep -qE '^verdict +refused: port kind 0 \(UART\) at offset 1, expected a USB port kind' "$work/out" ||
    fail "UART verdict: $(cat "$work/out")"
  grep -qE '^message +\[1022\] .+' "$work/out" || fail "UART message: $(cat "$work/out")"
  grep -qE '^note +\[1027\] .+' "$work/out" || fail "UART note: $(cat "$work/out")"
  make_file magic.osv --magic 0x23 --payload 100 >/dev/null
  cli inspect "$(host_path "$work/magic.osv")"
  expect_rc 4 "inspect magic"
  grep -qxF "verdict           refused: magic byte 0x23 at offset 0, expected 0x24 ('\$')" \
    "$work/out" || fail "magic verdict: $(cat "$work/out")"
  make_file short.osv --total 1026 --flash 3 >/dev/null
  cli inspect --json "$(host_path "$work/short.osv")"
  expect_rc 4 "inspect short"
  json_checks <<'EOF'
j['outcome'] == 'refused' and j['key'] == '1023' and len(j['text']) > 0 and j['header']['flashKind'] == 3
j['failedTest'] == {'name': 'length', 'offset': 0, 'found': 1026, 'wanted': 1028, 'text': 'length 1026 bytes, expected at least 1028'}
j['payloadSize'] == 2 and j['chunkCount'] == 1 and j['fileSize'] == 1026
EOF
  make_file tiny.osv --total 9 >/dev/null
  cli inspect --json "$(host_path "$work/tiny.osv")"
  expect_rc 4 "inspect tiny"
  json_checks <<'EOF'
j['key'] == '1023' and j['header'] is None and j['sizeMatchesDeclared'] is None
j['payloadSize'] == 0 and j['chunkCount'] == 0 and j['headerBytesRead'] == 9
EOF
  cli inspect "$(host_path "$work/tiny.osv")"
  grep -qE '^verdict +refused: length 9 bytes, expected at least 1028$' "$work/out" ||
    fail "tiny text: $(cat "$work/out")"
  grep -qE '^message +\[1023\] .+' "$work/out" || fail "tiny message: $(cat "$work/out")"

  # Strings in the JSON are escaped: a path with a quote, a backslash and a tab (POSIX only).
  if [ "$mode" = native ]; then
    local odd="$work/o\"dd\\na	me.osv"
    cp "$file" "$odd"
    cli inspect --json "$odd"
    python3 -c 'import json,sys; j=json.load(open(sys.argv[1])); sys.exit(j["file"] != sys.argv[2])' \
      "$work/out" "$odd" || fail "escaped path: $(cat "$work/out")"
  fi
}

case_inspect_long_rows() {
  # The longest catalog texts (259 characters) and, natively, a path of 300 characters: every
  # row whole and on its own line, in the text and the JSON report.
  local verdict note
  verdict="$(printf 'V%.0s' $(seq 255))<END"
  note="$(printf 'N%.0s' $(seq 255))<END"
  copy_program "$work/long" "$library"
  printf '[message]\r\n1022=%s\r\n1027=%s\r\n' "$verdict" "$note" >"$work/long/lang.ini"
  local file=$work/uart.osv
  if [ "$mode" = native ]; then
    local folder
    folder="$work/$(printf 'd%.0s' $(seq 120))"
    mkdir -p "$folder"
    file="$folder/"
    file="$file$(printf 'f%.0s' $(seq $((300 - ${#file} - 4)))).osv"
    [ ${#file} = 300 ] || fail "the long path has ${#file} characters"
  fi
  "${generator[@]}" "$file" --port 0 --flash 1 --payload 100 || fail "generator failed"
  local shown
  shown=$(host_path "$file")
  run_copy "$work/long" inspect "$shown"
  expect_rc 4 "inspect with long rows"
  [ "$(wc -l <"$work/out")" = 13 ] || fail "not 13 rows: $(cat "$work/out")"
  grep -qxF -- "file              $shown" "$work/out" || fail "file row: $(head -n 1 "$work/out")"
  grep -qxF -- "message           [1022] $verdict" "$work/out" ||
    fail "message row: $(grep '^message' "$work/out")"
  grep -qxF -- "note              [1027] $note" "$work/out" || fail "note row: $(grep '^note' "$work/out")"
  run_copy "$work/long" inspect --json "$shown"
  expect_rc 4 "inspect --json with long rows"
  python3 -c 'import json, sys
j = json.load(open(sys.argv[1]))
sys.exit(not (j["file"] == sys.argv[2] and j["text"] == sys.argv[3] and j["noteText"] == sys.argv[4]))' \
    "$work/out" "$shown" "$verdict" "$note" || fail "JSON: $(cat "$work/out")"
}
