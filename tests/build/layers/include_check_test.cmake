# Run with -DCHECK=<check_includes.cmake> -DWORK=<scratch directory>. Every case is one small
# source tree: the clean tree, which must pass, with one file added or replaced, which must
# make the check fail and name that file.
cmake_minimum_required(VERSION 3.20)

# The clean tree: every layer including only what is below it, by every path form in use.
set(clean_tree
  "src/version.h=// version"
  "src/platform/file_io.h=// file service"
  "src/platform/file_io_win.cpp=#include <windows.h>\n#include \"platform/file_io.h\""
  "src/platform/file_io_posix.cpp=#include <unistd.h>\n#include \"file_io.h\""
  "src/text/catalog.h=#include \"platform/file_io.h\""
  "src/text/catalog.cpp=#include \"catalog.h\"\n#include \"text/catalog.h\""
  "src/device/link.h=#include \"text/catalog.h\""
  "src/update/command.h=#include \"device/link.h\"\n#include \"platform/file_io.h\""
  "src/afx/afx_wnd.h=#include <windows.h>"
  "src/geometry/gradient_geometry.h=#include <cstdint>"
  "src/geometry/gradient_geometry.cpp=#include \"geometry/gradient_geometry.h\""
  "src/controls/bar.h=#include \"afx/afx_wnd.h\"\n#include \"geometry/gradient_geometry.h\""
  "src/app/main.cpp=#include <windows.h>\n#include \"controls/bar.h\"\n#include \"update/command.h\"\n#include \"version.h\""
  "src/cli/main.h=#include \"update/command.h\""
  "src/cli/main.cpp=#include \"cli/main.h\"\n#include \"version.h\""
  "tools/devsim/sync.h=#include <windows.h>"
  "tools/devsim/sim.cpp=#include \"sync.h\"\n#include \"platform/file_io.h\"\n#include \"cli/main.h\""
  "tools/window_driver/driver.h=#include \"tools/devsim/sync.h\"\n#include \"controls/bar.h\"\n#include \"app/main.cpp\""
  "tools/window_run/run.cpp=#include \"tools/window_driver/driver.h\"\n#include \"update/command.h\""
  "tests/support/builder.h=#include \"update/command.h\""
  "tests/update/test.cpp=#include \"support/builder.h\"\n#include \"tools/devsim/sync.h\"\n#include \"app/main.cpp\""
  "tests/gui/test.cpp=#include \"tools/window_driver/driver.h\"\n#include \"geometry/gradient_geometry.h\""
  "bench/bench.cpp=#include \"update/command.h\"\n#include \"tools/devsim/sync.h\"")

# name, then the file that breaks the rules and its text
set(refused_cases
  "device_above_update|src/device/probe.cpp|#include \"update/command.h\""
  "platform_above_text|src/platform/profile_string_posix.cpp|#include \"text/catalog.h\""
  "text_above_device|src/text/keys.h|#include \"device/link.h\""
  "afx_above_controls|src/afx/afx_dialog.cpp|#include \"controls/bar.h\""
  "core_reaches_window|src/update/window.cpp|#include \"afx/afx_wnd.h\""
  "geometry_reaches_afx|src/geometry/gradient_geometry.cpp|#include \"afx/afx_wnd.h\""
  "geometry_reaches_platform|src/geometry/gradient_geometry.cpp|#include \"platform/file_io.h\""
  "cli_reaches_window|src/cli/bar.cpp|#include \"controls/bar.h\""
  "cli_beside_app|src/cli/app.cpp|#include \"app/main.cpp\""
  "app_above_tools|src/app/sim.cpp|#include \"tools/devsim/sync.h\""
  "tools_above_tests|tools/devsim/builder.cpp|#include \"tests/support/builder.h\""
  "devsim_above_window_driver|tools/devsim/drive.cpp|#include \"tools/window_driver/driver.h\""
  "window_driver_above_window_run|tools/window_driver/run.h|#include \"tools/window_run/run.cpp\""
  "window_driver_above_tests|tools/window_driver/builder.h|#include \"tests/support/builder.h\""
  "bench_beside_tests|bench/builder.cpp|#include \"tests/support/builder.h\""
  "windows_in_text|src/text/console.cpp|#include <windows.h>"
  "windows_in_platform_header|src/platform/console.h|#include <windows.h>"
  "windows_in_posix_half|src/platform/console_posix.cpp|#  include <winbase.h>"
  "windows_in_cli|src/cli/console.cpp|#include \"windows.h\""
  "no_such_file|src/update/transfer.cpp|#include \"update/transfer.h\""
  "bare_name_elsewhere|tests/update/sync_test.cpp|#include \"sync.h\"")

function(write_tree root)
  file(REMOVE_RECURSE ${root})
  foreach(entry IN LISTS clean_tree)
    string(FIND "${entry}" "=" at)
    string(SUBSTRING "${entry}" 0 ${at} path)
    math(EXPR at "${at} + 1")
    string(SUBSTRING "${entry}" ${at} -1 text)
    file(WRITE ${root}/${path} "${text}\n")
  endforeach()
endfunction()

function(run_check root out_result out_output)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${root} -P ${CHECK}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(${out_result} ${result} PARENT_SCOPE)
  set(${out_output} "${output}" PARENT_SCOPE)
endfunction()

set(failures "")
write_tree(${WORK}/clean)
run_check(${WORK}/clean result output)
if(NOT result EQUAL 0)
  list(APPEND failures "the clean tree was refused:\n${output}")
endif()

foreach(entry IN LISTS refused_cases)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 name)
  list(GET parts 1 path)
  list(GET parts 2 text)
  write_tree(${WORK}/${name})
  file(WRITE ${WORK}/${name}/${path} "${text}\n")
  run_check(${WORK}/${name} result output)
  if(result EQUAL 0)
    list(APPEND failures "${name}: ${path} with '${text}' passed the check")
  elseif(NOT output MATCHES "Includes that break the layers" OR NOT output MATCHES "  ${path}: ")
    list(APPEND failures "${name}: the check failed without naming ${path}:\n${output}")
  endif()
endforeach()

if(failures)
  list(JOIN failures "\n" listing)
  message(FATAL_ERROR "${listing}")
endif()
message(STATUS "the clean tree passed; every tree with a wrong include was refused")
