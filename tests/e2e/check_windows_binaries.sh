#!/usr/bin/env bash
# The Windows executables and the stand-in device library must need nothing but system DLLs,
# and the library must export its two entry points under their plain names.
set -u
bin=${1:?bin dir}
objdump=${OBJDUMP:-i686-w64-mingw32-objdump}
system_dlls=" kernel32.dll msvcrt.dll bcrypt.dll winmm.dll user32.dll gdi32.dll comctl32.dll comdlg32.dll advapi32.dll shell32.dll ole32.dll oleaut32.dll oleacc.dll version.dll psapi.dll "
failures=0
for file in "$bin"/*.exe "$bin"/*.dll; do
  [ -e "$file" ] || continue
  for dll in $("$objdump" -p "$file" | awk '/DLL Name:/ {print tolower($3)}'); do
    if [[ $system_dlls != *" $dll "* ]]; then
      echo "FAIL: $(basename "$file") imports $dll, which is not a system DLL"
      failures=$((failures + 1))
    fi
  done
done
exports=$("$objdump" -p "$bin/NorvekUSB.dll" | awk '/\[Ordinal\/Name Pointer\] Table/ {on=1; next} on && NF==0 {on=0} on {print $NF}' | sort | tr '\n' ' ')
if [ "$exports" != "open_dev open_file " ]; then
  echo "FAIL: NorvekUSB.dll exports '$exports', expected exactly open_dev and open_file"
  failures=$((failures + 1))
fi
[ "$failures" = 0 ] && echo "ok: system DLLs only; NorvekUSB.dll exports open_dev, open_file"
[ "$failures" = 0 ]
