# Run with -DSOURCE_DIR=<top>. The core is update, device, text, the gradient geometry and the
# platform services' shared headers and POSIX halves; of the platform only *_win.cpp may
# include windows.h or any other Windows header.
file(GLOB_RECURSE core_files
  ${SOURCE_DIR}/src/update/*
  ${SOURCE_DIR}/src/device/*
  ${SOURCE_DIR}/src/text/*
  ${SOURCE_DIR}/src/cli/*
  ${SOURCE_DIR}/src/controls/gradient_geometry*
  ${SOURCE_DIR}/src/platform/*.h
  ${SOURCE_DIR}/src/platform/*_posix.cpp)
set(offenders "")
foreach(file IN LISTS core_files)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](windows|winbase|winuser|windef|winnt|wincon|bcrypt|mmsystem)\\.h[>\"]")
  if(lines)
    list(APPEND offenders ${file})
  endif()
endforeach()
if(offenders)
  string(REPLACE ";" "\n  " listing "${offenders}")
  message(FATAL_ERROR "Windows headers included in the portable core:\n  ${listing}")
endif()
