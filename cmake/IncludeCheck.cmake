# Fails the configure step, and the build, when an include runs against the layers of
# Layers.cmake (see check_includes.cmake for the rules).
set(OSVANE_INCLUDE_CHECK_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/check_includes.cmake)
execute_process(
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -P ${OSVANE_INCLUDE_CHECK_SCRIPT}
  RESULT_VARIABLE include_check_result)
if(NOT include_check_result EQUAL 0)
  message(FATAL_ERROR "an include runs against the layers")
endif()
add_custom_target(include_check ALL
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -P ${OSVANE_INCLUDE_CHECK_SCRIPT}
  COMMENT "Checking that every include keeps to the layers")
