# End-to-end cases, sourced by e2e.sh. The text catalog: found, missing, a FIFO, in UTF-8 or UTF-16
# or an ANSI code page, in a folder of any name.

case_catalog() {
  # No lang.ini: built-in English with the key. A translated lang.ini: its text.
  local file
  file=$(make_file ok.osv --payload 3000)
  copy_program "$work/bare" "$library"
  start_sim --detached || return
  run_copy "$work/bare" flash "$(host_path "$file")"
  expect_rc 5 "no catalog, no device"
  grep -qE '^osvane-cli: \[1021\] [A-Za-z].+' "$work/err" || fail "stderr: $(cat "$work/err")"
  run_copy "$work/bare" flash "$(host_path "$work/missing.osv")"
  expect_rc 3 "no catalog, missing file"
  grep -qE '^osvane-cli: \[1020\] [A-Za-z].+' "$work/err" || fail "stderr: $(cat "$work/err")"

  copy_program "$work/translated" "$library"
  printf '[message]\r\n1021=KATALOG EINS NULL ZWEI EINS\r\n1027=KATALOG NOTIZ\r\n' \
    >"$work/translated/lang.ini"
  run_copy "$work/translated" flash "$(host_path "$file")"
  expect_rc 5 "translated catalog, no device"
  expect_in err "osvane-cli: [1021] KATALOG EINS NULL ZWEI EINS"
  # The refusal is the last line: no note for a transfer that never starts.
  [ ! -s "$work/out" ] || fail "a refusal without a receiver printed: $(cat "$work/out")"
  sim_control attach || fail "attach: $(cat "$work/control.out")"
  run_copy "$work/translated" flash "$(host_path "$file")"
  expect_rc 0 "translated catalog, a receiver"
  expect_in out "note: [1027] KATALOG NOTIZ"
  sim_control detach || fail "detach: $(cat "$work/control.out")"
  # A key the translation lacks falls back to the built-in text.
  run_copy "$work/translated" flash "$(host_path "$work/missing.osv")"
  expect_rc 3 "translated catalog without 1020"
  grep -qE '^osvane-cli: \[1020\] [A-Za-z].+' "$work/err" || fail "stderr: $(cat "$work/err")"

  # A shipped translation beside the program: the words around its messages are its own too.
  copy_program "$work/german" "$library"
  cp "$top/lang/de.ini" "$work/german/lang.ini"
  sim_control attach || fail "attach: $(cat "$work/control.out")"
  run_copy "$work/german" flash "$(host_path "$file")"
  expect_rc 0 "German catalog, a receiver"
  grep -q '^Hinweis: \[1027\] ' "$work/out" || fail "German note: $(cat "$work/out")"
  last_line out | grep -qE '^abgeschlossen: 3000 Bytes in [0-9.:]+( s)? \([^)]+\)\. \[1030\] Update abgeschlossen' ||
    fail "German last line: $(last_line out)"
  sim_control detach || fail "detach: $(cat "$work/control.out")"
  run_copy "$work/german" flash --wait 0.2 "$(host_path "$file")"
  expect_rc 5 "German catalog, no receiver within the wait"
  expect_in err "osvane-cli: [1021] Innerhalb von 0.2 s wurde kein GPS-Empfänger angeschlossen."
  stop_sim
}

case_catalog_fifo() {
  # A lang.ini that is a FIFO counts as missing: the built-in texts, at once.
  copy_program "$work/app" "$library"
  mkfifo "$work/app/lang.ini"
  run_within 20 "$work/app/osvane-cli$exe" flash "$(host_path "$work/missing.osv")"
  expect_rc 3 "catalog FIFO, missing file"
  grep -qE '^osvane-cli: \[1020\] [A-Za-z].+' "$work/err" || fail "stderr: $(cat "$work/err")"
  run_within 20 "$work/app/osvane-cli$exe" probe
  expect_rc 5 "catalog FIFO, probe without a receiver"
  grep -qE '^\[1025\] [A-Za-z].+' "$work/out" || fail "stdout: $(cat "$work/out")"
}

case_unicode_catalog() {
  # A catalog saved as UTF-8 with a mark, or as UTF-16, prints as UTF-8 (to a file here, under
  # Wine too). A code-page-949 one is an ANSI catalog: natively its bytes as they stand, under
  # Wine (code page 1252 here) those bytes read in that code page, as UTF-8.
  local fixtures=$top/tests/fixtures/catalog
  local absent no_file encoding expected
  absent='GPS 수신기를 찾을 수 없습니다. USB 케이블로 연결하십시오.'
  no_file='업데이트 파일을 열지 못했습니다. 업데이트 파일(.osv)을 선택하고 다시 시도하십시오.'
  start_sim --detached || return
  for encoding in utf8_bom utf16le cp949; do
    copy_program "$work/$encoding" "$library"
    cp "$fixtures/korean_$encoding.ini" "$work/$encoding/lang.ini"
    run_copy "$work/$encoding" probe
    expect_rc 5 "probe, $encoding catalog"
    expected="[1025] $absent"
    if [ "$encoding" = cp949 ]; then
      if [ "$mode" = wine ]; then
        expected="[1025] $(printf '%s' "$absent" | iconv -f UTF-8 -t CP949 | iconv -f CP1252 -t UTF-8)"
      else
        expected="[1025] $(printf '%s' "$absent" | iconv -f UTF-8 -t CP949)"
      fi
    fi
    [ "$(cat "$work/out")" = "$expected" ] ||
      fail "$encoding catalog: stdout $(xxd "$work/out" | head -n 8)"
    run_copy "$work/$encoding" flash "$(host_path "$work/missing.osv")"
    expect_rc 3 "missing file, $encoding catalog"
    if [ "$encoding" != cp949 ]; then
      expect_in err "osvane-cli: [1020] $no_file ("
    fi
  done
  stop_sim
}

case_unicode_folder() {
  # Installed in a folder named in Cyrillic, in Hangul and in both, under an English locale
  # (code page 1252 under Wine): the catalog beside the program is found. An ANSI catalog
  # keeps its code-page text (its 0xFC an 'ü' under Wine, the byte itself natively); a UTF-8
  # one prints as it stands.
  local fixtures=$top/tests/fixtures/catalog
  local absent folder dir expected
  absent='GPS 수신기를 찾을 수 없습니다. USB 케이블로 연결하십시오.'
  start_sim --detached || return
  for folder in 'Осване' '오스반 펌웨어' 'Осване 오스반'; do
    dir="$work/$folder/ansi"
    copy_program "$dir" "$library"
    printf '[message]\r\n1025="Empf\xe4nger fehlt: Pr\xfcfung"\r\n' >"$dir/lang.ini"
    LANG=C.UTF-8 LC_ALL=C.UTF-8 run_copy "$dir" probe
    expect_rc 5 "probe, ANSI catalog in $folder"
    if [ "$mode" = wine ]; then
      expected='[1025] Empfänger fehlt: Prüfung'
    else
      expected=$(printf '[1025] Empf\xe4nger fehlt: Pr\xfcfung')
    fi
    [ "$(cat "$work/out")" = "$expected" ] ||
      fail "ANSI catalog in $folder: stdout $(xxd "$work/out" | head -n 4)"

    dir="$work/$folder/utf8"
    copy_program "$dir" "$library"
    cp "$fixtures/korean_utf8_bom.ini" "$dir/lang.ini"
    LANG=C.UTF-8 LC_ALL=C.UTF-8 run_copy "$dir" probe
    expect_rc 5 "probe, UTF-8 catalog in $folder"
    [ "$(cat "$work/out")" = "[1025] $absent" ] ||
      fail "UTF-8 catalog in $folder: stdout $(xxd "$work/out" | head -n 4)"
  done
  # The device library beside it loads too, and the end is told in the catalog's words.
  sim_control attach
  LANG=C.UTF-8 LC_ALL=C.UTF-8 run_copy "$dir" flash "$(host_path "$(make_file ok.osv --payload 3000)")"
  expect_rc 0 "flash from $folder"
  expect_in out "[1030] 업데이트가 완료되었습니다."
  stop_sim
}
