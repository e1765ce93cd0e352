# Run with -DMODE=plain|as_errors -DSOURCE_DIR -DWORK -DGENERATOR -DMAKE_PROGRAM -DC_COMPILER
# -DCXX_COMPILER -DTARGET. Configures SOURCE_DIR in WORK as a stranger would (plain) or as our
# checks do (as_errors), with a #warning in front of every C++ file, and builds TARGET: the
# plain build must finish and show the warning, the other must stop on it.
cmake_minimum_required(VERSION 3.20)
foreach(arg MODE SOURCE_DIR WORK GENERATOR C_COMPILER CXX_COMPILER TARGET)
  if(NOT DEFINED ${arg} OR "${${arg}}" STREQUAL "")
    message(FATAL_ERROR "warning_policy_test.cmake: pass -D${arg}=...")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(marker "osvane-new-compiler-warning")
file(WRITE ${WORK}/new_warning.h "#warning \"${marker}\"\n")

set(configure_args -S ${SOURCE_DIR} -B ${WORK}/build -G ${GENERATOR}
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=${C_COMPILER}
    -DCMAKE_CXX_COMPILER=${CXX_COMPILER} "-DCMAKE_CXX_FLAGS=-include ${WORK}/new_warning.h"
    -DOSVANE_TESTS=OFF -DOSVANE_BENCH=OFF)
if(MAKE_PROGRAM)
  list(APPEND configure_args -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM})
endif()
if(MODE STREQUAL "as_errors")
  list(APPEND configure_args -DCMAKE_COMPILE_WARNING_AS_ERROR=ON)
elseif(NOT MODE STREQUAL "plain")
  message(FATAL_ERROR "warning_policy_test.cmake: MODE is plain or as_errors, not ${MODE}")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} ${configure_args}
                RESULT_VARIABLE configured OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "the configure step failed:\n${out}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK}/build --target ${TARGET}
                RESULT_VARIABLE built OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT out MATCHES "${marker}")
  message(FATAL_ERROR "the forced warning never showed, so nothing was tested:\n${out}")
endif()
if(MODE STREQUAL "plain" AND NOT built EQUAL 0)
  message(FATAL_ERROR "a plain build stopped on a warning:\n${out}")
endif()
if(MODE STREQUAL "as_errors" AND built EQUAL 0)
  message(FATAL_ERROR "CMAKE_COMPILE_WARNING_AS_ERROR=ON let a warning through:\n${out}")
endif()
if(built EQUAL 0)
  message(STATUS "plain: the build warned and went on")
else()
  message(STATUS "as_errors: the build stopped on the warning")
endif()
