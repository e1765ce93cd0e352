# Fails the configure step, and the build, when a core file includes windows.h.
set(OSVANE_CORE_CHECK_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/check_core_includes.cmake)
execute_process(
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -P ${OSVANE_CORE_CHECK_SCRIPT}
  RESULT_VARIABLE core_check_result)
if(NOT core_check_result EQUAL 0)
  message(FATAL_ERROR "a core source includes windows.h")
endif()
add_custom_target(core_include_check ALL
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -P ${OSVANE_CORE_CHECK_SCRIPT}
  COMMENT "Checking that the portable core stays free of windows.h")
